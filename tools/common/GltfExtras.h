#pragma once

#include <nlohmann/json_fwd.hpp>
#include <tiny_gltf.h> // glTF model and its extras values

namespace tools {

// glTF extras travel as tinygltf values; the generator and the tests build
// and read them as JSON.
//
// NOTE: tinygltf cannot write an empty array or object (it comes out as
// null), so FromJson drops empty members of objects: an absent member means
// an empty list, an empty record or no references.
class GltfExtras {
public:
    static tinygltf::Value FromJson(const nlohmann::json& json);
    static nlohmann::json ToJson(const tinygltf::Value& value);
};

}

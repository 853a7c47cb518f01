#pragma once

#include <glm/glm.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace tools {

// Procedural textures of the sample cars, encoded as PNG. The same name is
// made at two sizes: a light one shipped inside the model and a heavy one
// for the texture bundle, which the showroom streams in by name.
class TextureMaker {
public:
    // Names the generator knows: "interior_fabric", "tyre_tread", "rim_metal",
    // "rim_sport" (the same brushed metal),
    // "shadow_blob". `tint` colours the fabric and the metal.
    static std::vector<std::uint8_t> MakePng(const std::string& name, int size, glm::vec4 tint);
    // RGBA rows, top row first, as PNG.
    static std::vector<std::uint8_t> EncodePng(const std::vector<std::uint8_t>& rgba, int width, int height);
};

}

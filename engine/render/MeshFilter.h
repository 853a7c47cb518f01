#pragma once

#include "engine/core/Component.h"
#include "engine/render/Mesh.h"

#include <memory>

namespace engine {

// The mesh a MeshRenderer on the same object draws. Meshes are shared
// assets: several filters may hold one.
class MeshFilter : public Component {
public:
    std::shared_ptr<Mesh> mesh;
};

}

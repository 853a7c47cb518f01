#pragma once

#include "AppManagement/SerializableDictionary.h"

#include "engine/core/Ref.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"

#include <memory>
#include <vector>

// The renderers of one material of a car.
struct RendererList {
    std::vector<engine::Ref<engine::MeshRenderer>> rends;
};

// Per material of a car, the renderers that draw with it: the work list of
// the texture streaming.
using MaterialsToRenderer = SerializableDictionary<std::shared_ptr<engine::Material>, RendererList>;

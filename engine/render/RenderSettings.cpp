#include "engine/render/RenderSettings.h"

#include "engine/core/World.h"

#include <memory>

namespace engine {

RenderSettings& RenderSettings::Of(World& world)
{
    if (auto* r = world.GetService<RenderSettings>()) {
        return *r;
    }
    return world.SetService(std::make_shared<RenderSettings>());
}

}

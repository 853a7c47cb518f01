/*
 * Fetches the settings from the world's services, so they belong to that world.
 */
#include "engine/render/RenderSettings.h"

#include "engine/core/World.h"

#include <memory>

namespace engine {

RenderSettings& RenderSettings::Of(World& world) { return world.Service<RenderSettings>(); }

}

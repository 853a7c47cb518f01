#include "Scenes/Scenes.h"

#include "engine/core/World.h"

namespace Scenes {

void RegisterAll(engine::World& world)
{
    world.Scenes().Register(0, "Splash", [](engine::Scene& scene) { scene.Create("Splash"); });
}

}

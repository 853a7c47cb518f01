#pragma once

namespace engine {
class World;
}

namespace Scenes {

// Registers every scene of the build: 0 is the splash scene.
void RegisterAll(engine::World& world);

}

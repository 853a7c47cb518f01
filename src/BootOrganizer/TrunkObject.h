#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

#include <string>

namespace engine {
class World;
}

// Authored marks on an object placed in a boot by hand; nothing reads them
// while the showroom runs.
class TrunkObject : public engine::Component {
public:
    // The "TrunkObject" record of model extras: `itemId`, `volume`, `debugSpawn`.
    static void Register(engine::World& world);

    std::string itemId;
    engine::Vec3 volume { 0.0f };
    bool debugSpawn { false };
};

#pragma once

#include "engine/core/Ref.h"

#include <string>

namespace engine {
class SceneObject;
class World;
}

namespace Orvalis {

// The portal's globals: whether the set-up is done (the external display
// mode waits for it), the portal root, and how many screens it shows. Kept
// per world, so two worlds in one process stay apart.
struct HalvexPortalVariables {
    bool isInitDone { false };
    engine::Ref<engine::SceneObject> portalObject;
    int nbScreens { 1 };
    std::string appName { "HalvexPortal SDK" };

    // Those of the current world; a world must be current.
    static HalvexPortalVariables& Get();
    static HalvexPortalVariables& Of(engine::World& world);
};

}

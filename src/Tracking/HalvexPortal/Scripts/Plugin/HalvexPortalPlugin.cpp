#include "Tracking/HalvexPortal/Scripts/Plugin/HalvexPortalPlugin.h"

#include "Tracking/HalvexPortal/Scripts/Config/HalvexPortalConfig.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

#include <memory>

namespace Orvalis {

HalvexPortalPlugin::Shared& HalvexPortalPlugin::SharedOf(engine::World& world) { return world.Service<Shared>(); }

void HalvexPortalPlugin::InitPortal(engine::Camera* newDebugCamera, engine::SceneObject* origin, engine::SceneObject* head,
    HalvexPortalConfig* portalConfig, engine::Camera* controlContentsCamera)
{
    debugCamera = newDebugCamera;
    PortalOrigin = origin;
    config = portalConfig;
    headObject = head;
    PortalControlContentsCamera = controlContentsCamera;
    isSplitScreen = false;
    if (portalConfig) {
        auto& shared = SharedOf(GetWorld());
        shared.portalCameraStartDisplay = portalConfig->StartDisplay();
        displayRotationOffset = portalConfig->DisplayRotationOffset();
        shared.defaultCyclopRotationOffset = engine::Vec3(0.0f, 0.0f, displayRotationOffset);
    }
}

}

#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/render/Camera.h"

namespace engine {
class SceneObject;
class World;
}

namespace Orvalis {

class HalvexPortalConfig;

// The portal's renderer: it makes the cyclop that follows the viewer's head
// and a left and right eye camera per channel under it. For now it holds
// only the state its eye cameras read; building the cameras comes with the
// rest of the renderer, and so does InitPortal's reading of the command line.
class HalvexPortalPlugin : public engine::Component {
public:
    // Values every plugin of a world shares (class-wide in the portal's
    // design); kept per world so two worlds in one process stay apart.
    struct Shared {
        // (0, 0, display rotation in degrees); zero before set-up.
        engine::Vec3 defaultCyclopRotationOffset { 0.0f };
        int portalCameraStartDisplay { 0 };
    };
    static Shared& SharedOf(engine::World& world);

    // One-time set-up by the portal's configuration component, which passes
    // its template camera, its own object as the origin, the head, itself and
    // its control camera. The start display and the display rotation come
    // from the configuration.
    void InitPortal(engine::Camera* debugCamera, engine::SceneObject* origin, engine::SceneObject* head, HalvexPortalConfig* portalConfig,
        engine::Camera* controlContentsCamera);

    // Given by InitPortal.
    engine::Ref<engine::Camera> debugCamera;
    engine::Ref<engine::SceneObject> PortalOrigin;
    engine::Ref<HalvexPortalConfig> config;
    engine::Ref<engine::SceneObject> headObject;
    engine::Ref<engine::Camera> PortalControlContentsCamera;
    float displayRotationOffset { 0.0f }; // degrees
    bool isSplitScreen { false };

    // Rotation offset, in degrees, that the eye cameras take out of the view.
    engine::Vec3 cyclopObjectRotationOffset { 0.0f };
    // Freezes the cyclop; the eye cameras then use the camera's own matrices.
    bool dontUpdateCyclop { false };
    bool isSideBySide { false };
    bool isAnaglyph { false };
    bool isHeadset { false };
};

}

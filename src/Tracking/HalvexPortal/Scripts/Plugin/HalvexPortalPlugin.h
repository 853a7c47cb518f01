#pragma once

#include "Tracking/HalvexPortal/Scripts/Config/ChannelParams.h"
#include "Tracking/HalvexPortal/Scripts/Data/Wall.h"

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderTexture.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {
class SceneObject;
class World;
}

namespace Orvalis {

class HalvexPortalConfig;
class HalvexPortalNetwork;
class HalvexPortalPrepareCamera;

// The portal's renderer. The portal set-up component adds it to the portal
// root and calls InitPortal once. It reads the display settings from the
// configuration and the command line, makes the cyclop (a child of the
// portal root that follows the viewer's head each frame) and, for every
// channel, a left and a right eye camera under it, cloned from the template
// camera, each with an eye component that knows its part of the wall, its
// viewport and its display. It also offers the split-screen operations and
// ends the process at once when the app quits.
class HalvexPortalPlugin : public engine::Component {
public:
    // Values every plugin of a world shares (class-wide in the portal's
    // design); kept per world so two worlds in one process stay apart.
    struct Shared {
        // (0, 0, display rotation in degrees); zero before set-up.
        engine::Vec3 defaultCyclopRotationOffset { 0.0f };
        int portalCameraStartDisplay { 0 };
        // Counter of cyclop names.
        int idCyclop { 0 };
    };
    static Shared& SharedOf(engine::World& world);

    // Set-up.
    // One-time set-up by the portal's configuration component, which passes
    // its template camera, its own object as the origin, the head, itself and
    // its control camera. The command line's "portal-rotation N" and
    // "portal-display N" win over the configuration.
    void InitPortal(engine::Camera* debugCamera, engine::SceneObject* origin, engine::SceneObject* head, HalvexPortalConfig* portalConfig,
        engine::Camera* controlContentsCamera);
    // Copies and logs the display settings; nothing without a configuration
    // or an origin.
    void UpdateConfig();
    // Places and configures the eye cameras of every channel.
    void UpdateCameras();
    // Centres the portal on x = wallShift: the plugin's object moves to -wallShift.
    void SetWallShiftToPortal(float wallShift);

    // Split screen: player `playerId` of `playerNb` takes a vertical strip of
    // every eye's wall and viewport, and the portal shifts to centre it. A
    // second call before DisableSplitScreenMode changes nothing.
    void SetSplitScreenMode(int playerId, int playerNb);
    void DisableSplitScreenMode();
    bool IsRunningSplitScreenMode() const { return isSplitScreen; }

    // Accessors.
    engine::SceneObject* GetCyclopObject() const { return CyclopObject.Get(); }
    engine::SceneObject* GetHeadObject() const { return headObject.Get(); }
    engine::SceneObject* GetCyclopLeftEyeObject() const { return CyclopLeftEyeObject.Get(); }
    engine::SceneObject* GetCyclopRightEyeObject() const { return CyclopRightEyeObject.Get(); }
    engine::SceneObject* getPortalOrigin() const { return PortalOrigin.Get(); }

    // Platform.
    // True when the graphics device's version text names OpenGL.
    static bool isRendererOpenGL(engine::World& world);
    // Windows are placed by the platform here: does nothing.
    static void SetScreenPosition(int x, int y, bool force);
    // Waits a frame; no device is loaded on this platform.
    engine::Routine LoadDevice(std::string newDevice);

    // Set-up data.
    engine::Ref<engine::SceneObject> PortalOrigin;
    engine::Ref<engine::SceneObject> headObject;
    engine::Ref<engine::Camera> PortalControlContentsCamera; // kept, not used
    engine::Ref<HalvexPortalConfig> config;
    engine::Ref<engine::SceneObject> CyclopObject;
    engine::Ref<engine::SceneObject> CyclopLeftEyeObject; // of the last channel
    engine::Ref<engine::SceneObject> CyclopRightEyeObject;
    std::string cyclopName;
    bool isSplitScreen { false };
    engine::Vec3 positionBeforeSplit { 0.0f };
    engine::Vec3 positionPlayerBeforeSplit { 0.0f }; // not used
    std::vector<ChannelParams> channelsParams;
    std::vector<Data::Wall> wallsParams;
    // The eye cameras: left then right, channel by channel.
    std::vector<engine::Ref<HalvexPortalPrepareCamera>> renderComponents;

    // Output settings, logged only.
    int PortalScreenWidth { 1024 };
    int PortalScreenHeight { 768 };
    int ControlScreenWidth { 800 };
    int ControlScreenHeight { 500 };
    int ControlWindowX { 2160 };
    int ControlWindowY { 134 };
    int ControlWindowSizeX { 800 };
    int ControlWindowSizeY { 500 };
    int PortalWindowX { 0 };
    int PortalWindowY { 0 };
    int PortalWindowSizeX { 2048 };
    int PortalWindowSizeY { 768 };

    engine::Ref<HalvexPortalNetwork> PortalNetwork;
    // The template cloned for the eyes; switched off after set-up.
    engine::Ref<engine::Camera> debugCamera;

    // Output layout and lens.
    bool isSideBySide { false };
    bool isAnaglyph { false };
    bool useIndividualDisplays { false };
    float displayRotationOffset { 0.0f }; // degrees
    // Negative puts the "-L" camera on the right.
    float interocularDistance { 0.065f };
    float NearPlane { 0.1f };
    float FarPlane { 10.0f };
    float ConvergenceFix { 0.0f }; // logged only

    // Rotation offset, in degrees, that the eye cameras take out of the view.
    engine::Vec3 cyclopObjectRotationOffset { 0.0f };
    // Freezes the cyclop; the eye cameras then use the camera's own matrices.
    bool dontUpdateCyclop { false };
    std::shared_ptr<engine::RenderTexture> mobileRenderTarget; // nothing renders into it
    bool isHeadset { true };

protected:
    void OnEnable() override;
    void OnDisable() override;
    // The cyclop follows the head once the tracking hub is found. NOTE: it
    // runs in the late step, after the frame steps, so the cyclop takes the
    // head where the player update left it this frame, and the third-person
    // view's reset of the cyclop never undoes the follow.
    void LateUpdate() override;

private:
    // The clone of the template camera named `name` under the cyclop, with its eye component.
    HalvexPortalPrepareCamera& CreateEyeCamera(const std::string& name);
    void OnApplicationQuit();

    engine::ScopedConnection quitConnection_;
};

}

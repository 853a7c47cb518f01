#pragma once

#include "AppManagement/Singleton.h"

#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

#include <functional>
#include <optional>
#include <string>

namespace engine {
class Camera;
class Scene;
class SceneObject;
namespace ui {
class InputField;
class Slider;
class Text;
class Toggle;
}
}
namespace Orvalis {
class HalvexPortalConfig;
}
namespace Pose {
class MediaPipeManager;
}
class AttachToObjectPosition;

// Puts the showroom on a second display when one is connected. From three
// stored switches it picks a set-up, once per connection:
//   clone          (extendedDisplay off): the platform mirrors; nothing is built;
//   monitor-only   (extendedDisplay on, useTracking off): a fixed camera draws
//                  on the second display;
//   portal         (both on): a tracking rig with the pose tracker and a portal
//                  rig that follows the view camera, its screen, planes, stereo
//                  and tracker position taken from the settings below.
// Unplugging the display destroys both rigs. Its panel's sliders act at once;
// its mode switches are kept and take effect through a reload of scene 0.
//
// It also answers the showroom's screens whether the external display is in
// use (IsDualScreenMode), which reads only the current world's displays.
class ExtendedDisplayManager : public Singleton<ExtendedDisplayManager> {
public:
    using Template = std::function<engine::SceneObject&(engine::World&)>;

    // True when more than one display output is connected, or while the
    // editor's stand-in for a second display is on.
    static bool IsDualScreenMode();
    // The display outputs of the current world (1 when there is none).
    static int ConnectedDisplays();
    static void SetMirrorMode(bool mirror);

    // Scene data.
    engine::Ref<engine::SceneObject> studioBackdrop;
    engine::Ref<engine::SceneObject> studioBackdropCanvas;
    // The portal rig: AttachToObjectPosition and HalvexPortalConfig on its root.
    Template portalTemplate;
    // The tracking rig: MediaPipeManager on its root, optionally an Orvalis::ActivateDualDisplay.
    Template trackingTemplate;
    engine::Ref<engine::Camera> viewCamera;
    engine::Ref<engine::SceneObject> cameraForExternalMonitorWithoutTracking;
    engine::Ref<engine::SceneObject> mainUI;
    engine::Ref<engine::ui::Toggle> toggleMonoStereo;
    engine::Ref<engine::ui::Toggle> sideBySideToggle;
    // Sliders and their labels.
    engine::Ref<engine::ui::Slider> movementXSlider;
    engine::Ref<engine::ui::Text> movementXText;
    engine::Ref<engine::ui::Slider> movementYSlider;
    engine::Ref<engine::ui::Text> movementYText;
    engine::Ref<engine::ui::Slider> headXOffset;
    engine::Ref<engine::ui::Text> headXOffsetText;
    engine::Ref<engine::ui::Slider> headYOffset;
    engine::Ref<engine::ui::Text> headYOffsetText;
    engine::Ref<engine::ui::Slider> zOffset;
    engine::Ref<engine::ui::Text> zOffsetText;
    engine::Ref<engine::ui::InputField> screenWidthInput;
    engine::Ref<engine::ui::InputField> screenHeightInput;
    engine::Ref<engine::ui::InputField> screenGroundDistanceInput;
    engine::Ref<engine::ui::InputField> cameraZPosInput;
    engine::Ref<engine::ui::Toggle> toggle3DMode;
    engine::Ref<engine::ui::Toggle> toggleTracking;
    engine::Ref<engine::ui::Toggle> toggleExtendedDisplay;

    // Set at run time, into the rigs this manager builds.
    engine::Ref<engine::SceneObject> portal;
    engine::Ref<Pose::MediaPipeManager> mediaPipeManager;
    engine::Ref<AttachToObjectPosition> attachPortal;
    engine::Ref<engine::SceneObject> leftEyeCamera;
    engine::Ref<engine::SceneObject> rightEyeCamera;
    engine::Vec3 initialLeftEyePosition { 0.0f };
    engine::Vec3 initialRightEyePosition { 0.0f };

    // Settings, metres, and their defaults.
    struct Settings {
        float farPlane { 30.0f };
        float nearPlane { 0.01f };
        float wallWidth { 1.7f };
        float wallHeight { 1.0f };
        float groundDistance { 0.8f };
        float cameraZPos { -1.5f };
    };
    float farPlane { Settings {}.farPlane };
    float nearPlane { Settings {}.nearPlane };
    float wallWidth { Settings {}.wallWidth };
    float wallHeight { Settings {}.wallHeight };
    float groundDistance { Settings {}.groundDistance };
    float cameraZPos { Settings {}.cameraZPos };
    bool isSideBySide { false };
    bool isTrackingInitialized { false };
    bool isMono { false };
    bool extendedDisplay { false };
    bool useTracking { false };
    // Only an authoring editor sets it; the creation step clears it.
    static bool activateDisplayInEditor;
    // The longest the set-up waits for the portal to report its set-up done.
    float portalInitTimeout { 10.0f };

    // Set-up and tear-down.
    void Init();
    void DestroyTracking();
    void SaveData();
    void LoadTrackingData();
    void SetupSpecificOrvalisParams(Orvalis::HalvexPortalConfig* config);

    // The panel's controls.
    void Show();
    void TogglehMono(bool mono);
    void ToggleExtendedDisplay(bool on);
    void Toggle3DMode(bool isOn);
    void ToggleTracking(bool isOn);
    // False (nothing stored, no reload) when an input does not read as a number.
    bool ApplyScreenSettings();
    void ResetData();

    // "1,25" and " 1.25 " read as 1.25; none for anything else.
    static std::optional<float> ParseDecimal(const std::string& text);

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    engine::Routine InitRoutine();
    void ReadSettings();
    void BuildMonitorOnly();
    void DestroyRigs();
    void BindSliders();
    void ShowTrackingValues();
    void SaveAndReload();
    void OnSceneLoaded(engine::Scene& scene);

    engine::RoutineHandle initRoutine_;
    engine::ScopedConnection sceneLoaded_;
};

namespace Orvalis {

// Turns the second display on at a requested size and points a camera (and
// a canvas, when the scene gives one) at the touch display "Zevra.ini" names.
class ActivateDualDisplay : public engine::Component {
public:
    int screenWidth { 1920 };
    int screenHeight { 1080 };
    int screenRefresh { 60 };
    int touchDisplayID { 0 };
    engine::Ref<engine::Camera> targetCamera;

    void InitDisplays();
    void ReadConfigFile();
    static void SetScreenPosition(int x, int y);
    static void HideMainWindow() { }

protected:
    void Start() override;
};

}

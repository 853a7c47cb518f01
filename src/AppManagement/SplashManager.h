#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

#include <string>

namespace engine {
class Animator;
class SceneObject;
}

// The splash of the first scene. It makes sure the app may use the camera
// (AR needs it): it asks for the permission when it is missing, offers the
// system's settings page of the app when it is refused, and once it is
// granted waits for the splash animation to reach "Wait" on layer 0 and
// loads the showroom scene "Showroom_AR".
//
//   state              shown                        leaves when
//   asking             the system dialog on top     the answer arrives
//   refused            help panel                   the user opens the settings page (the app quits)
//   granted            splash animation             layer 0 is in "Wait": the showroom loads
class SplashManager : public engine::Component {
public:
    static constexpr const char* CameraPermission = "android.permission.CAMERA";
    static constexpr const char* MainScene = "Showroom_AR";

    // Help panel shown when the camera permission is refused; its button calls GoToMobileSettings.
    engine::Ref<engine::SceneObject> helpAuthorization;
    // The splash animation; its layer 0 reaches "Wait" when the splash may give way.
    engine::Ref<engine::Animator> animator;

    void CheckPermissions();
    void PermissionCallbacks_PermissionGranted(const std::string& permissionName);
    void PermissionCallbacks_PermissionDenied(const std::string& permissionName);
    // The answer of a native dialog as text: "true" is granted, anything else refused.
    void PermissioniOSCallback(const std::string& permissionWasGranted);
    // Opens the app's settings page and quits; the next launch asks again.
    void GoToMobileSettings();
    engine::Routine GoToMainSceneRoutine();

protected:
    void OnEnable() override;

private:
    void Granted();
    void Refused();

    bool started_ { false };
    bool mainSceneStarted_ { false };
    engine::RoutineHandle mainSceneRoutine_;
};

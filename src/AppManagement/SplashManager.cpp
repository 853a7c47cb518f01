/*
 * Runs the splash: reports the start, settles the camera permission, then loads the main scene or
 * shows the help object. CheckPermissions starts the load routine at once when the permission is
 * already held; otherwise the answer comes back through the callbacks into Granted or Refused.
 * Both routes share mainSceneStarted_, so the routine starts once, and it waits for the splash
 * animation before it loads. Each event is sent only if the Analytics manager exists.
 */
#include "AppManagement/SplashManager.h"

#include "AppManagement/Analytics.h"

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/platform/AppQuit.h"
#include "engine/platform/AppSettingsPage.h"
#include "engine/platform/Permissions.h"

namespace {
// The first scene is meant to hold the Analytics manager; without one the
// splash goes on and only the event is lost.
Analytics* Events()
{
    auto* analytics = Analytics::instance();
    if (!analytics) {
        engine::Log::Error("[SplashManager] No Analytics manager in the scene");
    }
    return analytics;
}
}

void SplashManager::OnEnable()
{
    // If OnEnable runs again on this object, the start event and the permission request are not
    // repeated.
    if (started_) {
        return;
    }
    started_ = true;
    // Hidden before the check, because Refused may show it again within the same call.
    if (auto* help = helpAuthorization.Get()) {
        help->SetActive(false);
    }
    if (auto* analytics = Events()) {
        analytics->AddStartScreen();
    }
    CheckPermissions();
}

void SplashManager::CheckPermissions()
{
    auto* permissions = GetWorld().GetService<engine::Permissions>();
    if (!permissions) {
        engine::Log::Error("[SplashManager] No permission service on this platform");
        Refused();
        return;
    }
    if (permissions->HasUserAuthorizedPermission(CameraPermission)) {
        // Set on this route too, so a granted answer arriving later through PermissioniOSCallback
        // starts no second routine.
        mainSceneStarted_ = true;
        mainSceneRoutine_ = StartRoutine(GoToMainSceneRoutine());
        if (auto* analytics = Events()) {
            analytics->AddCameraPermissionGrantedEvent();
        }
        return;
    }
    // The answers may come after this splash is gone (the scene reloaded):
    // the handle then reads empty and the answer is dropped.
    engine::Ref<SplashManager> self(this);
    engine::PermissionCallbacks callbacks;
    callbacks.granted = [self](const std::string& name) {
        if (auto* s = self.Get()) {
            s->PermissionCallbacks_PermissionGranted(name);
        }
    };
    callbacks.denied = [self](const std::string& name) {
        if (auto* s = self.Get()) {
            s->PermissionCallbacks_PermissionDenied(name);
        }
    };
    // A final refusal is handled like a plain one: event, log line and help.
    callbacks.deniedAndDontAskAgain = callbacks.denied;
    permissions->RequestUserPermission(CameraPermission, std::move(callbacks));
}

void SplashManager::PermissionCallbacks_PermissionGranted(const std::string&) { Granted(); }
void SplashManager::PermissionCallbacks_PermissionDenied(const std::string&) { Refused(); }

void SplashManager::PermissioniOSCallback(const std::string& permissionWasGranted)
{
    // The match is exact: "True", "1" or an empty text counts as refused.
    if (permissionWasGranted == "true") {
        Granted();
    } else {
        Refused();
    }
}

void SplashManager::Granted()
{
    // The event goes out for each granted answer, even when the load has already been started.
    if (auto* analytics = Events()) {
        analytics->AddCameraPermissionGrantedEvent();
    }
    // A second answer must not start a second load.
    if (!mainSceneStarted_) {
        mainSceneStarted_ = true;
        mainSceneRoutine_ = StartRoutine(GoToMainSceneRoutine());
    }
}

void SplashManager::Refused()
{
    if (auto* analytics = Events()) {
        analytics->AddCameraPermissionRefusedEvent();
    }
    engine::Log::Info("[SplashManager] Camera permission refused: help shown");
    if (auto* help = helpAuthorization.Get()) {
        help->SetActive(true);
    }
}

void SplashManager::GoToMobileSettings()
{
    if (auto* analytics = Events()) {
        analytics->AddCameraPermissionGoToSettingsEvent();
    }
    if (auto* page = GetWorld().GetService<engine::AppSettingsPage>()) {
        page->OpenAppSettings();
    } else {
        engine::Log::Error("[SplashManager] No settings page on this platform");
    }
    // Runs whether or not the settings page could be opened.
    if (auto* quit = GetWorld().GetService<engine::AppQuit>()) {
        quit->Quit();
    } else {
        engine::Log::Error("[SplashManager] Cannot quit on this platform");
    }
}

engine::Routine SplashManager::GoToMainSceneRoutine()
{
    if (auto* analytics = Events()) {
        analytics->AddMainSceneEvent();
    }
    while (true) {
        // Without an animation there is nothing to wait for.
        auto* splash = animator.Get();
        // Tested once a frame on layer 0. The animator handle is read anew on each pass, so an
        // animator destroyed during the wait ends it and the scene still loads.
        if (!splash || splash->GetCurrentAnimatorStateInfo(0).IsName("Wait")) {
            GetWorld().Scenes().LoadSceneAsync(MainScene);
            co_return;
        }
        co_await engine::EndOfFrame {};
    }
}

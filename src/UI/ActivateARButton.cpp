/*
 * Decides on each update whether the button leading to AR is visible. Start launches a routine
 * that polls the device until its availability state settles and then sets arAllowed and
 * isInitDone. Update asks ButtonWanted, which combines that flag with the side panels, the menu,
 * the dual-screen state and the application mode, and touches mainUI only when the answer changes.
 */
#include "UI/ActivateARButton.h"

#include "AppManagement/AppUIManager.h"
#include "AppManagement/Utils/Application.h"
#include "Tracking/HalvexPortal/Scripts/Display/ExtendedDisplayManager.h"
#include "UI/FrameUI.h"
#include "UI/MenuBase.h"

#include "engine/ar/ARDevice.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

#include <string>

void ActivateARButton::Start()
{
    // The phone's AR framework answers the check itself on iOS; this build is the other kind.
    if constexpr (Utils::Application::platform == Utils::RuntimePlatform::IPhonePlayer) {
        arAllowed = true;
        isInitDone = true;
        return;
    }
    engine::ARDevice::Of(GetWorld()).CheckAvailability();
    checkRoutine = StartRoutine(CheckARAvailabilityRoutine());
}

engine::Routine ActivateARButton::CheckARAvailabilityRoutine()
{
    engine::Log::Info("Check if AR is supported...");
    auto& device = engine::ARDevice::Of(GetWorld());
    for (;;) {
        const auto state = device.State();
        // None is treated like a running check, so that a state from before the check is not taken
        // for its answer.
        if (state != engine::ARSessionState::None && state != engine::ARSessionState::CheckingAvailability) {
            break;
        }
        engine::Log::Info(std::string("Check if AR waiting state : ") + engine::ToString(state));
        co_await engine::Seconds { 0.5f };
    }
    const auto state = device.State();
    engine::Log::Info(std::string("Check AR availability check completed: ") + engine::ToString(state));
    arAllowed = state != engine::ARSessionState::Unsupported;
    engine::Log::Info(arAllowed ? "Check AR : supported" : "Check AR : unsupported");
    // Set last, so that whoever sees isInitDone finds arAllowed already decided.
    isInitDone = true;
}

bool ActivateARButton::ButtonWanted() const
{
    // One visible panel is enough to hide the button; a frame that is gone or has no main part
    // does not count.
    for (const auto& frame : frames) {
        auto* f = frame.Get();
        auto* main = f ? f->mainUI.Get() : nullptr;
        if (main && main->ActiveSelf()) {
            return false;
        }
    }
    auto* menu = radialMenu.Get();
    if (!isInitDone || (menu && menu->IsOpen()) || ExtendedDisplayManager::IsDualScreenMode()) {
        return false;
    }
    // Without a UI manager there is no mode to test, and the button stays hidden.
    auto* ui = AppUIManager::instance();
    return ui && (ui->mode == AppUIManager::CarDisplay3D || ui->mode == AppUIManager::CarDisplayAR);
}

void ActivateARButton::Update()
{
    auto* button = mainUI.Get();
    if (!button) {
        return;
    }
    const bool wanted = ButtonWanted();
    if (button->ActiveSelf() != wanted) {
        button->SetActive(wanted);
    }
}

/*
 * The click opens the store link on Android, then on every platform hides the prompt and asks the
 * app to quit; a missing service is logged and does not stop the later steps.
 */
#include "UI/UpdateUI.h"

#include "AppManagement/Utils/Application.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/platform/AppQuit.h"
#include "engine/platform/UrlOpener.h"

void UpdateUI::UpdateLink()
{
    engine::Log::Info("[UpdateUI] Click on Update");
    // Only the phone build has a store page to send the user to.
    if constexpr (Utils::Application::platform == Utils::RuntimePlatform::Android) {
        // Outside a template, the body of a false `if constexpr` is still compiled, so this code
        // must build on every platform.
        if (auto* opener = GetWorld().GetService<engine::UrlOpener>()) {
            opener->OpenURL(storeLink);
        } else {
            engine::Log::Error("[UpdateUI] No link opener on this platform");
        }
    }
    Owner().SetActive(false);
    if (auto* quit = GetWorld().GetService<engine::AppQuit>()) {
        quit->Quit();
    } else {
        engine::Log::Error("[UpdateUI] The app cannot quit on this platform");
    }
}

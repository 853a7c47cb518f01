/*
 * Sets both logos once at start from a compile-time platform constant; on a platform that is
 * neither, both are hidden.
 */
#include "UI/Logo.h"

#include "AppManagement/Utils/Application.h"

#include "engine/core/SceneObject.h"

void Logo::Start()
{
    constexpr auto platform = Utils::Application::platform;
    if (auto* ios = logoForiOS.Get()) {
        ios->SetActive(platform == Utils::RuntimePlatform::IPhonePlayer);
    }
    if (auto* android = logoForAndroid.Get()) {
        android->SetActive(platform == Utils::RuntimePlatform::Android);
    }
}

#include "AppManagement/DisableOnPlatform.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

bool DisableOnPlatform::Matches(const std::vector<AppPlatform>& platforms, Utils::RuntimePlatform current)
{
    Utils::RuntimePlatform mapped = Utils::RuntimePlatform::Android;
    for (AppPlatform entry : platforms) {
        switch (entry) {
        case OculusQuest:
            mapped = Utils::RuntimePlatform::Android;
            break;
        case Desktop:
            mapped = Utils::RuntimePlatform::WindowsPlayer;
            break;
        case Apple:
            mapped = Utils::RuntimePlatform::IPhonePlayer;
            break;
        default:
            // Keeps the previous entry's platform.
            break;
        }
        if (mapped == current) {
            return true;
        }
    }
    return false;
}

void DisableOnPlatform::Awake()
{
    if (!Matches(platform, Utils::Application::platform)) {
        return;
    }
    if (destroyObject) {
        // Deferred to the end of the frame, as every destruction in this engine.
        GetWorld().Destroy(Owner());
        return;
    }
    // NOTE: the engine has no colliders yet, so there is none to switch off.
    for (auto* child : Owner().ChildrenSnapshot()) {
        child->SetActive(false);
    }
    Owner().SetActive(false);
}

#include "AppManagement/DisableOnAndroidPlatform.h"

#include "AppManagement/Utils/Application.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/Image.h"

void DisableOnAndroidPlatform::Awake()
{
    if (Utils::Application::platform != Utils::RuntimePlatform::Android) {
        return;
    }
    // NOTE: the engine has no colliders and no interface-animation
    // component yet; the image is the only part there is to switch off.
    if (auto* image = GetComponent<engine::ui::Image>()) {
        image->SetEnabled(false);
    }
    for (auto* child : Owner().ChildrenSnapshot()) {
        child->SetActive(false);
    }
    Owner().SetActive(false);
}

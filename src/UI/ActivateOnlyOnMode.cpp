#include "UI/ActivateOnlyOnMode.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

#include <algorithm>

void ActivateOnlyOnMode::Start()
{
    auto* controller = AppUIManager::instance();
    if (!controller) {
        engine::Log::Error("ActivateOnlyOnMode: No AppUIManager instance found in the scene.");
        return;
    }
    // Kept while this component lives, also while its object is inactive:
    // that is when it must come back.
    modeConnection = controller->onAppModeChanged.Add(this, [this](AppUIManager::AppARMode newMode) { OnModeChanged(newMode); });
    OnModeChanged(controller->mode);
}

void ActivateOnlyOnMode::OnModeChanged(AppUIManager::AppARMode newMode)
{
    if (!AppUIManager::instance()) {
        return;
    }
    bool wanted = std::find(modes.begin(), modes.end(), newMode) != modes.end();
    Owner().SetActive(wanted);
}

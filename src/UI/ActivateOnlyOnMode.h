#pragma once

#include "AppManagement/AppUIManager.h"

#include "engine/core/Component.h"
#include "engine/core/Event.h"

#include <vector>

// Keeps its object active only in the listed showroom modes.
class ActivateOnlyOnMode : public engine::Component {
public:
    // NOTE: the controller raises its mode event before it stores the new
    // mode, so the mode must come from the argument, never from the controller.
    void OnModeChanged(AppUIManager::AppARMode newMode);

    std::vector<AppUIManager::AppARMode> modes;

protected:
    void Start() override;

private:
    engine::ScopedConnection modeConnection;
};

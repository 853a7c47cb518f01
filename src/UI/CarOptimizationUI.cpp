/*
 * Switches the texture download overlay's content on and off and shifts its rect; Show and Hide
 * touch only the content object, so the bar that Awake deactivates stays off until other code
 * activates it.
 */
#include "UI/CarOptimizationUI.h"

#include "AppManagement/AppManager.h"
#include "UI/DownloaderInfo.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

void CarOptimizationUI::Awake()
{
    Hide();
    rectTransform = GetComponent<engine::ui::RectTransform>();
    if (auto* bar = downloaderInfo.Get()) {
        bar->Owner().SetActive(false);
        if (auto* text = bar->textUI.Get()) {
            text->text = "0%";
        }
    }
}

void CarOptimizationUI::Show()
{
    engine::Log::Info("[CarOptimizationUI] Show");
    if (auto* content = mainUI.Get()) {
        content->SetActive(true);
    }
}

void CarOptimizationUI::Hide()
{
    engine::Log::Info("[CarOptimizationUI] Hide");
    if (auto* content = mainUI.Get()) {
        content->SetActive(false);
    }
}

void CarOptimizationUI::UpdatePosition(bool subMenu)
{
    // The headset's panels float beside the car; nothing to make room for.
    auto* app = AppManager::instance();
    if (app && app->isMR()) {
        return;
    }
    if (auto* rect = rectTransform.Get()) {
        // Offsets count from the rect's anchor with y pointing up: -180 drops the overlay while a
        // side panel is open, and 0 puts it back.
        rect->SetAnchoredPosition(subMenu ? engine::Vec2(0.0f, -180.0f) : engine::Vec2(0.0f, 0.0f));
    }
}

#pragma once

#include "Scenes/UiKit.h"
#include "UI/SlidingMenu.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"

#include <string>

namespace Scenes {

// A drawer along the right edge at `heightShare` of its parent's height,
// sliding left to open. Its container lays the buttons in a row and clips
// those that do not fit.
template<typename Menu>
Menu& Drawer(engine::SceneObject& parent, std::string name, bool toggleOutside, float heightShare = 0.52f, float height = 136.0f)
{
    using namespace UiKit;
    auto& rect = Placed(parent, std::move(name), { 1.0f, heightShare }, { 0.0f, 0.5f }, { 0.0f, 0.0f }, { 600.0f, height });
    auto& object = rect.Owner();
    auto& backdrop = Stretched(object, "Backdrop", { 0.0f, 0.0f }, { 1.0f, 1.0f });
    auto& plate = backdrop.Owner().AddComponent<engine::ui::Image>();
    plate.color = Palette::Sheet;
    plate.raycastTarget = false;
    auto& bg = backdrop.Owner().AddComponent<engine::ui::CanvasGroup>();

    auto& container = Stretched(object, "Container", { 0.0f, 0.0f }, { 1.0f, 1.0f });
    auto& row = container.Owner().AddComponent<engine::ui::HorizontalLayoutGroup>();
    row.padding = { 25.0f, 12.0f, 0.0f, 12.0f };
    row.spacing = 30.0f;
    row.childForceExpandWidth = false;
    row.childForceExpandHeight = false;
    row.childAlignment = engine::ui::TextAnchor::MiddleLeft;
    auto& mask = container.Owner().AddComponent<engine::ui::RectMask2D>();

    auto& menu = object.AddComponent<Menu>();
    menu.mainContainer = &container.Owner();
    menu.bg = &bg;
    menu.mask2DForScrolling = &mask;
    menu.slidingSpeed = 2600.0f;
    menu.buttonWidth = 200.0f;
    menu.spacing = 30.0f;
    menu.sizeOffset = 25.0f;
    menu.recalculateSize = true;
    menu.menuAxis = SlidingMenu::X;
    menu.hasOpenCloseButtonOutside = toggleOutside;
    // With the spacing, the room the toggle takes beside the open drawer.
    menu.iconWidth = 190.0f;
    return menu;
}

}

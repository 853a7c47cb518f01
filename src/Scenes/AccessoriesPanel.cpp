/*
 * Builds the accessories panel as a tree of scene objects and hands its parts to an `AxsUI`
 * component. The content holds a backdrop, two tabs and a masked carousel moved by a
 * `SlidingMenuSnap`. `AccessoryElement` is not called here but given to the panel as the template
 * for its elements. A press on a tab reaches `AxsUI::UpdateButtons` with true for the interior and
 * false for the exterior.
 */
#include "Scenes/AccessoriesPanel.h"

#include "Scenes/UiKit.h"
#include "UI/AxsUI.h"
#include "UI/ConfiguratorEltIconUI.h"
#include "UI/SlidingMenuSnap.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <utility>

namespace Scenes {

namespace {

using namespace UiKit;
using namespace UiKit::Palette;
using engine::ui::Color;
using engine::ui::TextAnchor;

// The width also sets where the carousel starts, so a change here moves the reference point with
// it.
constexpr float EltWidth { 200.0f };
constexpr float EltHeight { 250.0f };

// A strip along the bottom of `parent` that shows while its element is selected or on.
engine::SceneObject& Highlight(engine::SceneObject& parent)
{
    // The strip lies over the button, so it takes no raycasts; otherwise it would catch presses
    // meant for its parent.
    auto& strip = Panel(parent, "Highlight", { 0.0f, 0.0f }, { 1.0f, 0.06f }, Accent);
    strip.raycastTarget = false;
    strip.Owner().SetActive(false);
    return strip.Owner();
}

// Places a tab between the horizontal anchors `left` and `right`, just above the carousel, whose
// top is at 0.8. The press handler is added later, once the panel it calls exists.
ConfiguratorEltUI& Tab(engine::SceneObject& parent, const char* name, const char* key, float left, float right)
{
    // Tall enough for a finger on a small landscape screen.
    auto& button = LabelledButton(parent, name, key, { left, 0.81f }, { right, 0.99f }, Row, Paper);
    auto& tab = button.Owner().AddComponent<ConfiguratorEltUI>();
    tab.button = &button;
    tab.highlight = &Highlight(button.Owner());
    return tab;
}

// One accessory: its picture over its name, the strip when it is on.
engine::SceneObject& AccessoryElement(engine::SceneObject& parent)
{
    auto& rect = Placed(parent, "Accessory", { 0.5f, 0.5f }, { 0.5f, 0.5f }, { 0.0f, 0.0f }, { EltWidth, EltHeight });
    auto& object = rect.Owner();
    object.AddComponent<engine::ui::Image>().color = Row;
    auto& elt = object.AddComponent<ConfiguratorEltIconUI>();
    elt.button = &object.AddComponent<engine::ui::Button>();
    auto& icon = Panel(object, "Icon", { 0.08f, 0.34f }, { 0.92f, 0.94f }, Paper);
    // Pictures let raycasts through, so a press on them still lands on the element's button.
    icon.raycastTarget = false;
    icon.preserveAspect = true;
    elt.icon = &icon;
    auto& second = Panel(object, "SecondaryIconMask", { 0.6f, 0.34f }, { 0.92f, 0.6f }, Paper);
    second.raycastTarget = false;
    // The mask and the secondary icon are the same panel, once as an object and once as an image,
    // so switching the object off hides the icon too.
    elt.secondaryIconMask = &second.Owner();
    elt.secondaryIcon = &second;
    auto& label = Caption(object, "Label", 26.0f, Paper, TextAnchor::MiddleCenter, { 0.04f, 0.08f }, { 0.96f, 0.32f });
    ShrinkToFit(label, 26.0f, 14.0f);
    elt.text = &label;
    elt.highlight = &Highlight(object);
    return object;
}

}

AxsUI& BuildAccessoriesPanel(engine::SceneObject& view)
{
    auto& rect = Placed(view, "AccessoriesPanel", { 1.0f, 0.5f }, { 1.0f, 0.5f }, { -24.0f, 40.0f }, { 560.0f, 460.0f });
    auto& object = rect.Owner();
    auto& group = object.AddComponent<engine::ui::CanvasGroup>();
    // The component and its canvas group sit on the outer object, with the content below as
    // `mainUI`. The content can thus be switched off while the component's own object stays
    // active.
    auto& content = Stretched(object, "Content", { 0.0f, 0.0f }, { 1.0f, 1.0f });
    Panel(content.Owner(), "Backdrop", { 0.0f, 0.0f }, { 1.0f, 1.0f }, Sheet);

    auto& interior = Tab(content.Owner(), "Interior", "[DRAWER_AXS_INTERIOR]", 0.04f, 0.48f);
    auto& exterior = Tab(content.Owner(), "Exterior", "[DRAWER_AXS_EXTERIOR]", 0.52f, 0.96f);

    // The carousel: elements start at its left edge and slide under its mask.
    auto& carousel = Stretched(content.Owner(), "Carousel", { 0.02f, 0.04f }, { 0.98f, 0.8f });
    // A fully clear image draws nothing but gives the carousel's whole area a surface for
    // raycasts, also between the elements.
    carousel.Owner().AddComponent<engine::ui::Image>().color = Color { 0.0f, 0.0f, 0.0f, 0.0f };
    carousel.Owner().AddComponent<engine::ui::RectMask2D>();
    auto& carouselGroup = carousel.Owner().AddComponent<engine::ui::CanvasGroup>();
    auto& items = Placed(carousel.Owner(), "Items", { 0.0f, 0.5f }, { 0.0f, 0.5f }, { 0.0f, 0.0f }, { 0.0f, 0.0f });
    // Half an element plus a margin of 16 gives 116, so an element centred on this point has its
    // left edge 16 units inside the carousel. The items start at the same offset, which puts them
    // in line with the reference point from the beginning.
    auto& refPoint = Placed(carousel.Owner(), "RefPoint", { 0.0f, 0.5f }, { 0.0f, 0.5f }, { 0.5f * EltWidth + 16.0f, 0.0f }, { 0.0f, 0.0f });
    items.SetAnchoredPosition({ 0.5f * EltWidth + 16.0f, 0.0f });
    auto& snap = carousel.Owner().AddComponent<SlidingMenuSnap>();
    snap.itemsParent = &items;
    snap.refPoint = &refPoint.Owner();
    snap.mainCanvasGroup = &carouselGroup;
    snap.autoSwitchOrientation = false;
    snap.itemSpace = 20.0f;
    // A tab lists its accessories without switching the first one on.
    snap.clikToAction = true;

    auto& panel = object.AddComponent<AxsUI>();
    panel.mainUI = &content.Owner();
    panel.mainCanvasGroup = &group;
    panel.interiorButton = &interior;
    panel.exteriorButton = &exterior;
    panel.elementsParent = &items.Owner();
    panel.slidingMenu = &snap;
    panel.eltTemplate = &AccessoryElement;
    for (auto [tab, isInterior] : { std::pair { &interior, true }, std::pair { &exterior, false } }) {
        // The handler holds a `Ref` and tests it on each press, so it does nothing once the panel
        // is gone.
        tab->button->onClick.Add(tab->button.Get(), [target = engine::Ref<AxsUI>(&panel), interiorTab = isInterior] {
            if (auto* p = target.Get()) {
                p->UpdateButtons(interiorTab);
            }
        });
    }
    return panel;
}

}

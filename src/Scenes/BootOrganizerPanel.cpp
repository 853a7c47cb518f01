#include "Scenes/BootOrganizerPanel.h"

#include "BootOrganizer/BootOrganizerUIManager.h"
#include "BootOrganizer/TrunkDemoMenu.h"
#include "Scenes/UiKit.h"
#include "UI/ConfiguratorEltTextUI.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/VerticalLayoutGroup.h"

namespace Scenes {

namespace {

using namespace UiKit;
using namespace UiKit::Palette;
using engine::ui::RectTransform;
using engine::ui::TextAnchor;

constexpr float ItemWidth { 380.0f };
constexpr float ItemHeight { 72.0f };

// One button of the menu: a row with its label and a strip along its
// bottom while its demo shows.
engine::SceneObject& MenuItem(engine::SceneObject& parent)
{
    auto& rect = RectTransform::Create(parent, "Item");
    rect.SetSizeDelta({ ItemWidth, ItemHeight });
    auto& object = rect.Owner();
    object.AddComponent<engine::ui::Image>().color = Row;
    auto& elt = object.AddComponent<ConfiguratorEltTextUI>();
    elt.button = &object.AddComponent<engine::ui::Button>();
    auto& label = Caption(object, "Label", 28.0f, Paper, TextAnchor::MiddleCenter, { 0.04f, 0.1f }, { 0.96f, 0.9f });
    ShrinkToFit(label, 28.0f, 16.0f);
    elt.text = &label;
    elt.color = Paper;
    elt.highlightColor = Accent;
    auto& strip = Panel(object, "Highlight", { 0.0f, 0.0f }, { 1.0f, 0.08f }, Accent);
    strip.raycastTarget = false;
    strip.Owner().SetActive(false);
    elt.highlight = &strip.Owner();
    return object;
}

// Items are named after their place, so a script finds "Item0" or "Perso".
engine::SceneObject& NumberedItem(engine::SceneObject& parent)
{
    const size_t index = parent.ChildCount();
    engine::SceneObject& item = MenuItem(parent);
    item.SetName("Item" + std::to_string(index));
    return item;
}

}

BootOrganizerUIManager& BuildBootOrganizerPanel(engine::SceneObject& view)
{
    auto& rect = Placed(view, "BootOrganizer", { 1.0f, 0.5f }, { 1.0f, 0.5f }, { -24.0f, 40.0f }, { 440.0f, 620.0f });
    auto& object = rect.Owner();
    auto& group = object.AddComponent<engine::ui::CanvasGroup>();
    auto& content = Stretched(object, "Content", { 0.0f, 0.0f }, { 1.0f, 1.0f });
    Panel(content.Owner(), "Backdrop", { 0.0f, 0.0f }, { 1.0f, 1.0f }, Sheet);

    auto& menuObject = Stretched(content.Owner(), "DemoMenu", { 0.0f, 0.0f }, { 1.0f, 0.86f }).Owner();
    auto& title = Caption(content.Owner(), "DemoName", 32.0f, Paper, TextAnchor::MiddleLeft, { 0.06f, 0.87f }, { 0.7f, 0.98f });
    ShrinkToFit(title, 32.0f, 18.0f);
    auto& items = Placed(menuObject, "Items", { 0.5f, 1.0f }, { 0.5f, 1.0f }, { 0.0f, -12.0f }, { ItemWidth, 500.0f });
    auto& column = items.Owner().AddComponent<engine::ui::VerticalLayoutGroup>();
    column.spacing = 12.0f;
    column.childForceExpandHeight = false;
    column.childForceExpandWidth = false;

    auto& menu = menuObject.AddComponent<TrunkDemoMenu>();
    menu.demoNameUI = &title;
    menu.itemsParent = &items.Owner();
    menu.itemTemplate = NumberedItem;
    menu.itemPersoTemplate = [](engine::SceneObject& parent) -> engine::SceneObject& {
        engine::SceneObject& item = MenuItem(parent);
        item.SetName("Perso");
        return item;
    };

    auto& panel = object.AddComponent<BootOrganizerUIManager>();
    panel.mainUI = &content.Owner();
    panel.mainCanvasGroup = &group;
    panel.demoMenu = &menuObject;
    auto& close = LabelledButton(content.Owner(), "Close", "[BUTTON_CLOSE]", { 0.72f, 0.88f }, { 0.96f, 0.97f }, Paper, Ink);
    Bind(close, panel, &BootOrganizerUIManager::Hide);

    // The car view's trunk button, at the left edge under the night button.
    auto& corner = Placed(view, "TrunkButton", { 0.0f, 0.5f }, { 0.0f, 0.5f }, { 24.0f, -100.0f }, { 170.0f, 80.0f });
    auto& open = LabelledButton(corner.Owner(), "Button", "[BUTTON_TRUNK]", { 0.0f, 0.0f }, { 1.0f, 1.0f }, Row, Paper);
    Bind(open, panel, &BootOrganizerUIManager::Show);
    return panel;
}

}

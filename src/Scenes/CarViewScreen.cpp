#include "Scenes/CarViewScreen.h"

#include "AppManagement/AppUIManager.h"
#include "Scenes/ConfiguratorLinkPopup.h"
#include "Scenes/ConfiguratorPanel.h"
#include "AppManagement/NightDayManager.h"
#include "Scenes/AccessoriesPanel.h"
#include "Scenes/BootOrganizerPanel.h"
#include "UI/InfoTrunkAccessoryUI.h"
#include "Scenes/DrivingScreen.h"
#include "Scenes/Drawer.h"
#include "Scenes/SellingPointPopupParts.h"
#include "Scenes/SharePanel.h"
#include "Scenes/UiKit.h"
#include "UI/AxsUI.h"
#include "UI/ARDisplayWindow.h"
#include "UI/CarConfiguratorMenuUI.h"
#include "UI/ChooseCarUI.h"
#include "UI/ConfiguratorLinkUI.h"
#include "UI/InfoPopupDrag.h"
#include "UI/InfoPopupManager.h"
#include "UI/DiscoverMorePopup.h"
#include "UI/MainMenu.h"
#include "UI/MenuButton.h"
#include "UI/RadialMenu.h"
#include "UI/RadialMenuButton.h"
#include "UI/ShareUI.h"
#include "UI/SlidingMenu.h"
#include "UI/TopMenu.h"
#include "UI/TopMenuElement.h"
#include "UI/USPButton.h"
#include "UI/USPMarker.h"
#include "UI/UspUI.h"
#include "UI/VersionIconUI.h"
#include "UI/VersionMenu.h"

#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/PrimitiveColliders.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/VerticalLayoutGroup.h"

#include <functional>
#include <memory>

namespace Scenes {

namespace {

using namespace UiKit;
using namespace UiKit::Palette;
using engine::Vec2;
using engine::ui::Color;
using engine::ui::RectTransform;
using engine::ui::TextAnchor;

// The separators between the top menu's entries.
constexpr Color Line { 0.34f, 0.35f, 0.40f, 1.0f };

// Runs `action` on the controller while it exists.
std::function<void()> OnController(AppUIManager& ui, void (*action)(AppUIManager&))
{
    return [controller = engine::Ref<AppUIManager>(&ui), action] {
        if (auto* c = controller.Get()) {
            action(*c);
        }
    };
}

// The action of an entry whose screen this build does not have yet: the
// entry shows and takes its tap, and nothing opens.
std::function<void()> NotBuilt(std::string what)
{
    return [what] { engine::Log::Warning("[CarView] " + what + " is not available in this build"); };
}

// Opens the configurator panel, or closes it when it is open; `colors`
// opens it on the paints whatever it listed last.
std::function<void()> OnPanel(CarConfiguratorMenuUI& panel, bool colors)
{
    return [self = engine::Ref<CarConfiguratorMenuUI>(&panel), colors] {
        auto* p = self.Get();
        auto* content = p ? p->mainUI.Get() : nullptr;
        if (!content) {
            return;
        }
        if (content->ActiveSelf() && !colors) {
            p->Hide();
            return;
        }
        p->Show();
        if (colors) {
            p->DisplayColors();
        }
    };
}

// Opens a side panel, or closes it when open. The panel is set once built.
std::function<void()> TogglePanel(std::shared_ptr<engine::Ref<FrameUI>> panel)
{
    return [panel] {
        if (auto* p = panel->Get()) {
            if (p->mainUI && p->mainUI->ActiveSelf()) {
                p->Hide();
            } else {
                p->Show();
            }
        }
    };
}

// The night and day buttons in the top right corner, clear of the panels
// that open at the left and the drawers at the right: by day the night one
// shows, by night the day one. The scene's lighting manager switches them.
void BuildNightDayButtons(engine::SceneObject& view)
{
    for (const bool night : { true, false }) {
        auto& rect = Placed(view, night ? "NightButton" : "DayButton", { 1.0f, 1.0f }, { 1.0f, 1.0f }, { -24.0f, -24.0f }, { 170.0f, 80.0f });
        auto& button = LabelledButton(rect.Owner(), "Button", night ? "[BUTTON_NIGHT]" : "[BUTTON_DAY]", { 0.0f, 0.0f }, { 1.0f, 1.0f }, Row, Paper);
        button.onClick.Add(&button, [night] {
            if (auto* manager = NightDayManager::instance()) {
                manager->SetNight(night);
            }
        });
        rect.Owner().SetActive(night);
    }
}

// Leaving the car view for the catalogue, from the bar and from the top menu.
std::function<void()> BackToCatalogue(AppUIManager& ui, ChooseCarUI& catalogue)
{
    return [controller = engine::Ref<AppUIManager>(&ui), list = engine::Ref<ChooseCarUI>(&catalogue)] {
        if (auto* c = controller.Get()) {
            c->CloseVisualization();
        }
        if (auto* l = list.Get()) {
            l->Show(false);
        }
    };
}

// The bottom corners: back to the catalogue and the doors.
void BuildBar(engine::SceneObject& view, AppUIManager& ui, ChooseCarUI& catalogue)
{
    // A fixed size, so that a portrait screen does not stretch them up into the wheel's arc.
    auto& back = LabelledButton(view, "Back", "[BUTTON_BACK]", { 0.0f, 0.0f }, { 0.0f, 0.0f }, Paper, Ink);
    back.onClick.Add(&back, BackToCatalogue(ui, catalogue));
    auto& doors = LabelledButton(view, "Doors", "[BUTTON_DOORS]", { 1.0f, 0.0f }, { 1.0f, 0.0f }, Accent, Ink);
    for (auto* b : { &back, &doors }) {
        auto* r = b->GetComponent<RectTransform>();
        const float side = b == &back ? 0.0f : 1.0f;
        r->SetPivot({ side, 0.0f });
        r->SetSizeDelta({ 220.0f, 90.0f });
        r->SetAnchoredPosition({ side > 0.0f ? -30.0f : 30.0f, 20.0f });
    }
    Bind(doors, ui, &AppUIManager::SwitchAllDoors);
    ui.doorsButton = &doors;
}

// The main menu: a wheel centred below the bottom edge, so only its top arc
// shows, between the bar's two corner buttons. Its open and close buttons
// sit at the bottom centre; the selected entry grows at the top of the arc
// and shows its label above it.
struct WheelEntry {
    const char* name;
    const char* key;
    std::function<void()> action;
};

RadialMenu& BuildWheel(engine::SceneObject& view, const std::vector<WheelEntry>& entries)
{
    auto& rect = Placed(view, "RadialMenu", { 0.5f, 0.0f }, { 0.5f, 0.5f }, { 0.0f, -250.0f }, { 100.0f, 100.0f });
    auto& object = rect.Owner();
    auto& group = object.AddComponent<engine::ui::CanvasGroup>();

    // Behind the arc while the menu is open; also where the drags land.
    // A dark disc round the arc, so the selected entry's label reads over any studio.
    auto& backdrop = Placed(object, "Backdrop", { 0.5f, 0.5f }, { 0.5f, 0.5f }, { 0.0f, 0.0f }, { 1340.0f, 1340.0f });
    auto& shade = backdrop.Owner().AddComponent<engine::ui::Image>();
    shade.sprite = Disc();
    shade.color = Color { 0.06f, 0.07f, 0.09f, 0.72f };
    shade.raycastTarget = false;
    backdrop.Owner().SetActive(false);
    auto& area = Placed(object, "DragArea", { 0.5f, 0.5f }, { 0.5f, 0.0f }, { 0.0f, 250.0f }, { 980.0f, 360.0f });
    auto& dragArea = area.Owner().AddComponent<engine::ui::Image>();
    dragArea.color = Color { 0.0f, 0.0f, 0.0f, 0.0f };

    auto& wheel = RectTransform::Create(object, "Wheel").Owner();
    auto& items = RectTransform::Create(wheel, "Items").Owner();
    auto& icons = items.AddComponent<engine::ui::CanvasGroup>();

    auto& menu = object.AddComponent<RadialMenu>();
    const auto disc = Disc();
    for (const auto& entry : entries) {
        auto& item = RectTransform::Create(items, entry.name).Owner();
        auto& button = item.AddComponent<RadialMenuButton>();
        // The first child: the wheel sets its distance from the centre.
        auto& visual = Placed(item, "Visual", { 0.5f, 0.5f }, { 0.5f, 0.5f }, { 0.0f, 0.0f }, { 116.0f, 116.0f });
        auto& plate = visual.Owner().AddComponent<engine::ui::Image>();
        plate.sprite = disc;
        plate.color = Paper;
        button.visual = &visual.Owner();
        button.iconUI = &plate;
        button.button = &visual.Owner().AddComponent<engine::ui::Button>();
        auto& ring = Placed(visual.Owner(), "Ring", { 0.5f, 0.5f }, { 0.5f, 0.5f }, { 0.0f, 0.0f }, { 64.0f, 64.0f });
        auto& inner = ring.Owner().AddComponent<engine::ui::Image>();
        inner.sprite = disc;
        inner.color = Accent;
        inner.raycastTarget = false;
        // Above the picture, upright with it; it grows with it too.
        auto& label = Placed(visual.Owner(), "Label", { 0.5f, 1.0f }, { 0.5f, 0.0f }, { 0.0f, 14.0f }, { 420.0f, 56.0f });
        auto& text = label.Owner().AddComponent<engine::ui::Text>();
        text.fontSize = 34.0f;
        text.color = Paper;
        text.alignment = TextAnchor::MiddleCenter;
        text.enableWordWrapping = false;
        text.raycastTarget = false;
        button.textUI = &text;
        button.translationTagPrincipal = entry.key;
        button.button->onClick.Add(&button, entry.action);
        menu.buttons.emplace_back(&button);
    }

    auto& open = LabelledButton(object, "Open", "[MENU_OPEN]", { 0.5f, 0.5f }, { 0.5f, 0.5f }, Accent, Ink);
    auto& close = LabelledButton(object, "Close", "[BUTTON_CLOSE]", { 0.5f, 0.5f }, { 0.5f, 0.5f }, Paper, Ink);
    for (auto* b : { &open, &close }) {
        auto* r = b->GetComponent<RectTransform>();
        r->SetSizeDelta({ 240.0f, 76.0f });
        r->SetAnchoredPosition({ 0.0f, 300.0f });
    }

    menu.rotationParent = &wheel;
    menu.itemsParent = &items;
    // Six entries 30 degrees apart: the two beside the selected one stay
    // clear of the corner buttons, the next ones sink below the edge.
    menu.minAngle = 0.0f;
    menu.maxAngle = 180.0f;
    menu.width = 440.0f;
    menu.bg = &backdrop.Owner();
    menu.mainCanvasGroup = &group;
    menu.iconsCanvasGroup = &icons;
    menu.dragArea = &dragArea;
    menu.openButton = &open;
    menu.closeButton = &close;
    Bind(open, menu, &RadialMenu::Open);
    Bind(close, menu, &RadialMenu::Close);
    return menu;
}

// A row that lays its children out side by side at their own sizes.
void LayRow(engine::SceneObject& object, engine::ui::Edges padding, float spacing, TextAnchor alignment)
{
    auto& row = object.AddComponent<engine::ui::HorizontalLayoutGroup>();
    row.padding = padding;
    row.spacing = spacing;
    row.childForceExpandWidth = false;
    row.childForceExpandHeight = false;
    row.childAlignment = alignment;
}

// One button of a drawer: a plate with its caption, which the drawer hides
// and reveals as it slides.
MenuButton& DrawerButton(engine::SceneObject& container, std::string name, std::string key, Color fill, Color ink)
{
    auto& plate = RectTransform::Create(container, std::move(name));
    plate.SetSizeDelta({ 200.0f, 112.0f });
    plate.Owner().AddComponent<engine::ui::Image>().color = fill;
    plate.Owner().AddComponent<engine::ui::Button>();
    auto& label = Label(plate.Owner(), "Label", std::move(key), { 0.04f, 0.0f }, { 0.96f, 1.0f });
    label.color = ink;
    label.fontSize = 30.0f;
    ShrinkToFit(label, 30.0f, 16.0f);
    auto& button = plate.Owner().AddComponent<MenuButton>();
    button.textUI = &label;
    return button;
}

// The button bar: its toggle stands outside the drawer, at the screen's edge
// while it is shut; each of its five buttons slides it away and opens a
// sub-drawer, whose back button brings the bar back. The sub-drawers' own
// content belongs to screens this build does not have yet.
MainMenu& BuildButtonBar(engine::SceneObject& view, CarConfiguratorMenuUI& panel)
{
    auto& bar = Drawer<MainMenu>(view, "ButtonBar", true);
    auto& toggle = Placed(bar.Owner(), "Toggle", { 0.0f, 0.5f }, { 1.0f, 0.5f }, { -80.0f, 0.0f }, { 140.0f, 112.0f });
    toggle.Owner().AddComponent<engine::ui::Image>().color = Accent;
    auto& toggleButton = toggle.Owner().AddComponent<engine::ui::Button>();
    auto& toggleLabel = Label(toggle.Owner(), "Label", "[DRAWER_MENU]", { 0.04f, 0.0f }, { 0.96f, 1.0f });
    toggleLabel.color = Ink;
    toggleLabel.fontSize = 30.0f;
    ShrinkToFit(toggleLabel, 30.0f, 16.0f);
    bar.openCloseIcon = &toggle.Owner();
    Bind(toggleButton, static_cast<SlidingMenu&>(bar), &SlidingMenu::SwitchMenu);

    struct Sub {
        const char* name;
        const char* key;
        engine::Ref<SlidingMenu> MainMenu::*slot;
        void (MainMenu::*open)();
    };
    const Sub subs[] = {
        { "Colors", "[DRAWER_COLORS]", &MainMenu::colorsMenu, &MainMenu::OpenColorsMenu },
        { "AxsInterior", "[DRAWER_AXS_INTERIOR]", &MainMenu::axsInteriorMenu, &MainMenu::OpenAxsInteriorMenu },
        { "AxsExterior", "[DRAWER_AXS_EXTERIOR]", &MainMenu::axsExteriorMenu, &MainMenu::OpenAxsExteriorMenu },
        { "USP", "[DRAWER_USP]", &MainMenu::uspMenu, &MainMenu::OpenUSPMenu },
        { "Share", "[DRAWER_SHARE]", &MainMenu::shareMenu, &MainMenu::OpenShareMenu },
    };
    auto& container = *bar.mainContainer;
    for (const auto& sub : subs) {
        auto& button = DrawerButton(container, sub.name, sub.key, Row, Paper);
        bar.buttons.emplace_back(&button);
        Bind(*button.GetComponent<engine::ui::Button>(), bar, sub.open);

        auto& drawer = Drawer<SlidingMenu>(view, std::string(sub.name) + "Menu", false);
        auto& back = DrawerButton(*drawer.mainContainer, "Back", "[BUTTON_BACK]", Paper, Ink);
        auto& title = DrawerButton(*drawer.mainContainer, "Title", sub.key, Row, Accent);
        title.GetComponent<engine::ui::Button>()->interactable = false;
        drawer.buttons.emplace_back(&back);
        drawer.buttons.emplace_back(&title);
        back.GetComponent<engine::ui::Button>()->onClick.Add(&back,
            [self = engine::Ref<SlidingMenu>(&drawer), main = engine::Ref<MainMenu>(&bar)] {
                if (auto* d = self.Get()) {
                    d->SwitchMenu();
                }
                if (auto* m = main.Get()) {
                    m->OpenFromSubMenu();
                }
            });
        bar.*sub.slot = &drawer;
        // The paints drawer works through the configurator panel's paint list.
        if (sub.slot == &MainMenu::colorsMenu) {
            button.GetComponent<engine::ui::Button>()->onClick.Add(&button, OnPanel(panel, true));
            Bind(*back.GetComponent<engine::ui::Button>(), panel, &CarConfiguratorMenuUI::Hide);
        }
    }
    return bar;
}

// One version of the drop-down: the version's picture over its name, and
// the check mark on the current one.
engine::SceneObject& VersionIcon(engine::SceneObject& parent)
{
    auto& rect = RectTransform::Create(parent, "Icon");
    rect.SetSizeDelta({ 240.0f, 190.0f });
    auto& object = rect.Owner();
    object.AddComponent<engine::ui::Image>().color = Row;
    auto& icon = object.AddComponent<VersionIconUI>();
    icon.mainButton = &object.AddComponent<engine::ui::Button>();
    auto& picture = Stretched(object, "Picture", { 0.06f, 0.34f }, { 0.94f, 0.94f }).Owner().AddComponent<engine::ui::Image>();
    picture.preserveAspect = true;
    picture.raycastTarget = false;
    icon.carImgUI = &picture;
    auto& name = Caption(object, "Name", 26.0f, Paper, TextAnchor::MiddleCenter, { 0.04f, 0.04f }, { 0.96f, 0.32f });
    ShrinkToFit(name, 26.0f, 14.0f);
    icon.versionNameUI = &name;
    auto& check = Placed(object, "Check", { 1.0f, 1.0f }, { 1.0f, 1.0f }, { -10.0f, -10.0f }, { 30.0f, 30.0f });
    auto& mark = check.Owner().AddComponent<engine::ui::Image>();
    mark.sprite = Disc();
    mark.color = Accent;
    mark.raycastTarget = false;
    icon.check = &check.Owner();
    return object;
}

// The title bar at the top centre: the car's name and version over a plate,
// the arrow that opens the drop-down under it, and the drop-down's row of
// versions, which slides down from behind the bar.
VersionMenu& BuildVersionBar(engine::SceneObject& view)
{
    constexpr float height = 170.0f;
    auto& rect = Placed(view, "VersionMenu", { 0.5f, 1.0f }, { 0.5f, 1.0f }, { 0.0f, 0.0f }, { 580.0f, height });
    auto& object = rect.Owner();

    // The drop-down first, so the bar draws over it as it slides out.
    auto& panel = Placed(object, "Panel", { 0.5f, 0.0f }, { 0.5f, 1.0f }, { 0.0f, 0.0f }, { 560.0f, 230.0f });
    panel.Owner().AddComponent<engine::ui::Image>().color = Sheet;
    auto& list = Stretched(panel.Owner(), "List", { 0.0f, 0.0f }, { 1.0f, 1.0f });
    LayRow(list.Owner(), { 20.0f, 20.0f, 20.0f, 20.0f }, 20.0f, TextAnchor::MiddleCenter);

    // The bar's own plate stays; the lighter band over it fades while the
    // drop-down is open, so the title reads in both states.
    auto& base = Stretched(object, "Plate", { 0.0f, 0.0f }, { 1.0f, 1.0f }).Owner().AddComponent<engine::ui::Image>();
    base.color = Sheet;
    base.raycastTarget = false;
    auto& plate = Stretched(object, "Background", { 0.0f, 0.0f }, { 1.0f, 1.0f }).Owner().AddComponent<engine::ui::Image>();
    plate.color = Row;
    plate.raycastTarget = false;
    auto& title = Caption(object, "Title", 38.0f, Paper, TextAnchor::MiddleCenter, { 0.0f, 0.0f }, { 1.0f, 1.0f });
    auto* titleRect = title.GetComponent<RectTransform>();
    titleRect->SetOffsetMin({ 24.0f, 62.0f });
    titleRect->SetOffsetMax({ -24.0f, -6.0f });
    ShrinkToFit(title, 38.0f, 20.0f);

    // The arrow is the toggle: hidden with it for a car of one version.
    auto& arrow = Placed(object, "Toggle", { 0.5f, 1.0f }, { 0.5f, 0.5f }, { 0.0f, 0.0f }, { 220.0f, 76.0f });
    arrow.Owner().AddComponent<engine::ui::Image>().color = Color { 0.0f, 0.0f, 0.0f, 0.0f };
    auto& toggle = arrow.Owner().AddComponent<engine::ui::Button>();
    for (float side : { -1.0f, 1.0f }) {
        auto& stroke = Placed(arrow.Owner(), side < 0 ? "Left" : "Right", { 0.5f, 0.5f }, { 0.5f, 0.5f }, { side * 11.0f, 0.0f }, { 30.0f, 7.0f });
        auto& line = stroke.Owner().AddComponent<engine::ui::Image>();
        line.color = Accent;
        line.raycastTarget = false;
        stroke.Owner().GetTransform().SetLocalRotation(engine::Math::AngleAxis(side * 35.0f, { 0.0f, 0.0f, 1.0f }));
    }

    auto& bar = object.AddComponent<VersionMenu>();
    bar.carTextUI = &title;
    bar.bgImageName = &plate;
    bar.button = &toggle;
    bar.arrowDownButton = &arrow.Owner();
    bar.arrowDownButtonStartPositionY = -110.0f;
    bar.arrowDownButtonLineOffset = -10.0f;
    bar.arrowDownButtonPositionYWhenOpen = -130.0f;
    bar.panel = &panel;
    bar.titlePanel = &rect;
    bar.listParent = &list.Owner();
    bar.versionIconTemplate = VersionIcon;
    Bind(toggle, bar, &VersionMenu::SwitchPanel);
    return bar;
}

// The top corner's drop-down menu and its discover-more prompt, which
// opens the menu when tapped.
TopMenu& BuildTopMenu(engine::SceneObject& view, AppUIManager& ui, ChooseCarUI& catalogue)
{
    auto& object = Stretched(view, "TopMenu", { 0.0f, 0.0f }, { 1.0f, 1.0f }).Owner();
    auto& menuButton = Placed(object, "MenuButton", { 0.0f, 1.0f }, { 0.0f, 1.0f }, { 20.0f, -84.0f }, { 160.0f, 84.0f });
    menuButton.Owner().AddComponent<engine::ui::Image>().color = Paper;
    auto& openButton = menuButton.Owner().AddComponent<engine::ui::Button>();
    auto& openLabel = Label(menuButton.Owner(), "Label", "[TOPMENU_OPEN]", { 0.04f, 0.0f }, { 0.96f, 1.0f });
    openLabel.color = Ink;
    ShrinkToFit(openLabel, 32.0f, 16.0f);

    auto& list = Placed(object, "Menu", { 0.0f, 1.0f }, { 0.0f, 1.0f }, { 20.0f, -180.0f }, { 540.0f, 100.0f });
    list.Owner().AddComponent<engine::ui::Image>().color = Sheet;
    auto& column = list.Owner().AddComponent<engine::ui::VerticalLayoutGroup>();
    column.childForceExpandWidth = true;
    column.childForceExpandHeight = false;
    column.childControlWidth = true;
    column.padding = { 0.0f, 6.0f, 0.0f, 6.0f };
    list.Owner().AddComponent<engine::ui::ContentSizeFitter>().verticalFit = engine::ui::FitMode::PreferredSize;

    auto& menu = object.AddComponent<TopMenu>();
    auto entry = [&](const char* name, const char* key, engine::Ref<TopMenuElement> TopMenu::*slot, std::function<void()> action) {
        auto& rect = RectTransform::Create(list.Owner(), name);
        rect.SetSizeDelta({ 540.0f, 76.0f });
        auto& button = rect.Owner().AddComponent<engine::ui::Button>();
        rect.Owner().AddComponent<engine::ui::Image>().color = Color { 0.0f, 0.0f, 0.0f, 0.0f };
        auto& element = rect.Owner().AddComponent<TopMenuElement>();
        auto& text = Caption(rect.Owner(), "Label", 30.0f, Paper, TextAnchor::MiddleLeft, { 0.0f, 0.0f }, { 1.0f, 1.0f });
        text.GetComponent<RectTransform>()->SetOffsetMin({ 28.0f, 0.0f });
        text.GetComponent<RectTransform>()->SetOffsetMax({ -28.0f, 0.0f });
        text.enableWordWrapping = false;
        ShrinkToFit(text, 30.0f, 18.0f);
        element.textUI = &text;
        element.translateTAG = key;
        auto separator = [&](const char* part, float y) {
            auto& image = Panel(rect.Owner(), part, { 0.05f, y }, { 0.95f, y }, Line);
            image.GetComponent<RectTransform>()->SetSizeDelta({ 0.0f, 2.0f });
            image.raycastTarget = false;
            return &image;
        };
        element.topLine = separator("TopLine", 1.0f);
        element.bottomLine = separator("BottomLine", 0.0f);
        element.clickEvent = std::move(action);
        Bind(button, element, &TopMenuElement::OnClick);
        menu.*slot = &element;
    };
    engine::Ref<TopMenu> self(&menu);
    auto onMenu = [self](void (TopMenu::*operation)()) {
        return [self, operation] {
            if (auto* m = self.Get()) {
                (m->*operation)();
            }
        };
    };
    entry("CarList", "[TOPMENU_CARLIST]", &TopMenu::carListElt, BackToCatalogue(ui, catalogue));
    entry("Scale", "[TOPMENU_SCALE]", &TopMenu::scaleElt, OnController(ui, [](AppUIManager& c) { c.SetRealScaleFromButton(); }));
    // The brand's pages open their address; the top menu sets it per car.
    entry("Info", "[TOPMENU_INFO]", &TopMenu::infoElt, {});
    entry("BuyPass", "[TOPMENU_BUYPASS]", &TopMenu::buyPassElt, {});
    entry("Try", "[TOPMENU_TRY]", &TopMenu::tryElt, {});
    entry("StayInfo", "[TOPMENU_STAYINFO]", &TopMenu::stayInfoElt, {});
    entry("Config", "[TOPMENU_CONFIG]", &TopMenu::configElt, onMenu(&TopMenu::OpenConfiguratorUri));
    entry("Export", "[TOPMENU_EXPORT]", &TopMenu::exportElt, onMenu(&TopMenu::ExportPDF));
    entry("Share", "[TOPMENU_SHARE]", &TopMenu::shareElt, NotBuilt("The share panel"));
    // Leaves the car view for the settings, which close onto the catalogue.
    entry("Parameters", "[TOPMENU_PARAMETERS]", &TopMenu::parametersElt, OnController(ui, [](AppUIManager& c) {
        c.CloseVisualization();
        if (auto* settings = c.settingsUI.Get()) {
            settings->SetActive(true);
        }
    }));
    entry("Trackers", "[TOPMENU_TRACKERS]", &TopMenu::trackersElt, NotBuilt("The tracker settings"));

    // The menu button opens the menu, and closes it when it is open.
    openButton.onClick.Add(&openButton, [self] {
        auto* m = self.Get();
        auto* shown = m ? m->mainUI.Get() : nullptr;
        if (shown && shown->ActiveSelf()) {
            m->Hide();
        } else if (m) {
            m->Show();
        }
    });

    auto& prompt = Placed(object, "DiscoverMore", { 0.0f, 1.0f }, { 0.0f, 1.0f }, { 20.0f, -180.0f }, { 540.0f, 120.0f });
    prompt.Owner().AddComponent<engine::ui::Image>().color = Accent;
    auto& promptButton = prompt.Owner().AddComponent<engine::ui::Button>();
    auto& promptText = Caption(prompt.Owner(), "Text", 32.0f, Ink, TextAnchor::MiddleCenter, { 0.05f, 0.05f }, { 0.95f, 0.95f });
    ShrinkToFit(promptText, 32.0f, 18.0f);
    auto& popup = prompt.Owner().AddComponent<DiscoverMorePopup>();
    popup.defaultTranslationTag = "[DISCOVER_MORE_DEFAULT]";
    popup.textUI = &promptText;
    promptButton.onClick.Add(&promptButton, onMenu(&TopMenu::Show));

    menu.mainUI = &list.Owner();
    menu.topMenuButton = &menuButton.Owner();
    menu.discoverMorePopup = &popup;
    menu.appUIManager = &ui;
    return menu;
}


// The selling-point popup: a sheet over the lower half with the title, the
// text and the picture, paged by a horizontal swipe on its content, and a
// tap on its close button. It starts hidden; the car's selling points fill it.
InfoPopupManager& BuildSellingPointPopup(engine::SceneObject& view)
{
    auto& sheet = Panel(view, "SellingPointPopup", { 0.05f, 0.18f }, { 0.95f, 0.52f }, Sheet);
    auto& object = sheet.Owner();
    auto& group = object.AddComponent<engine::ui::CanvasGroup>();
    group.alpha = 0.0f;
    group.blocksRaycasts = false;
    auto& popup = object.AddComponent<InfoPopupManager>();
    popup.canvasGroup = &group;

    auto& content = Stretched(object, "Content", { 0.0f, 0.0f }, { 1.0f, 1.0f }).Owner();
    auto& contentGroup = content.AddComponent<engine::ui::CanvasGroup>();
    // The swipe lands on a clear image that covers the sheet.
    auto& area = content.AddComponent<engine::ui::Image>();
    area.color = Color { 0.0f, 0.0f, 0.0f, 0.0f };
    popup.title = &Caption(content, "Title", 40.0f, Accent, TextAnchor::MiddleLeft, { 0.05f, 0.78f }, { 0.95f, 0.95f });
    popup.description = &Caption(content, "Description", 28.0f, Paper, TextAnchor::UpperLeft, { 0.05f, 0.08f }, { 0.6f, 0.74f });
    // The picture and the clip sit above the close button, at their own shape.
    auto& picture = Stretched(content, "Picture", { 0.64f, 0.28f }, { 0.95f, 0.76f }).Owner().AddComponent<engine::ui::Image>();
    picture.raycastTarget = false;
    picture.preserveAspect = true;
    popup.descriptionImg = &picture;
    BuildSellingPointVideo(content, popup, { 0.64f, 0.28f }, { 0.95f, 0.76f });

    auto& drag = content.AddComponent<InfoPopupDrag>();
    drag.infoPopupManager = &popup;
    drag.mainContentCanvasGroup = &contentGroup;
    drag.dragPercentToChangePage = 0.2f;
    drag.popupTemplate = [](engine::SceneObject& parent) -> engine::SceneObject& {
        auto& copy = Panel(parent, "PageCopy", { 0.05f, 0.18f }, { 0.95f, 0.52f }, Row);
        copy.raycastTarget = false;
        auto& parts = copy.Owner().AddComponent<InfoPopupDraggableChild>();
        parts.title = &Caption(copy.Owner(), "Title", 40.0f, Accent, TextAnchor::MiddleLeft, { 0.05f, 0.78f }, { 0.95f, 0.95f });
        parts.content = &Caption(copy.Owner(), "Description", 28.0f, Paper, TextAnchor::UpperLeft, { 0.05f, 0.08f }, { 0.6f, 0.74f });
        auto& thumbnail = Stretched(copy.Owner(), "Picture", { 0.64f, 0.28f }, { 0.95f, 0.76f }).Owner().AddComponent<engine::ui::Image>();
        thumbnail.raycastTarget = false;
        thumbnail.preserveAspect = true;
        parts.thumbnail = &thumbnail;
        return copy.Owner();
    };

    BuildSellingPointPages(object, popup, { 0.25f, 0.0f }, { 0.75f, 0.09f });

    auto& close = LabelledButton(object, "Close", "[BUTTON_CLOSE]", { 0.78f, 0.03f }, { 0.97f, 0.25f }, Paper, Ink);
    Bind(close, popup, &InfoPopupManager::AskClosePopup);
    return popup;
}

// The selling-point screen: a strip at the top with its close button; it
// opens the popup and shows the car's markers, bright balls on the car;
// a tap on one opens or closes its selling point.
UspUI& BuildSellingPoints(engine::SceneObject& view, InfoPopupManager& popup)
{
    auto& strip = Panel(view, "SellingPoints", { 0.0f, 0.86f }, { 1.0f, 0.95f }, Shade);
    auto& object = strip.Owner();
    auto& group = object.AddComponent<engine::ui::CanvasGroup>();
    Label(object, "Heading", "[RADIAL_USP]", { 0.04f, 0.0f }, { 0.7f, 1.0f }).alignment = TextAnchor::MiddleLeft;
    auto& screen = object.AddComponent<UspUI>();
    screen.mainUI = &object;
    screen.mainCanvasGroup = &group;
    screen.popup = &popup;
    screen.infoPopupManager = &popup;
    auto& close = LabelledButton(object, "Close", "[BUTTON_CLOSE]", { 0.78f, 0.1f }, { 0.97f, 0.9f }, Paper, Ink);
    Bind(close, screen, &UspUI::Hide);
    // A bright ball a tap's ray can hit; the screen scales it to where it sits.
    auto markerMesh = std::make_shared<engine::Mesh>(engine::Mesh::Sphere(0.5f, 24, 12));
    auto markerMaterial = std::make_shared<engine::Material>("Standard");
    markerMaterial->SetMainColor(engine::Color(1.0f, 0.55f, 0.1f, 1.0f));
    screen.uspMarkerTemplate = [markerMesh, markerMaterial](engine::SceneObject& car) -> engine::SceneObject& {
        auto& marker = car.CreateChild("USPMarker");
        marker.SetLayer(USPMarker::MarkerLayer);
        marker.AddComponent<engine::MeshFilter>().mesh = markerMesh;
        marker.AddComponent<engine::MeshRenderer>().SetSharedMaterial(markerMaterial);
        marker.AddComponent<engine::SphereCollider>().SetRadius(0.5f);
        auto& item = marker.AddComponent<USPMarker>();
        marker.AddComponent<InfoPopupReference>().referenceItem = &item;
        return marker;
    };
    return screen;
}

}

ARDisplayWindow& BuildCarView(engine::SceneObject& canvas, AppUIManager& ui, ChooseCarUI& catalogue)
{
    auto& view = Stretched(canvas, "CarDisplay", { 0.0f, 0.0f }, { 1.0f, 1.0f });
    view.Owner().AddComponent<engine::ui::CanvasGroup>();

    auto& sellingPoints = BuildSellingPoints(view.Owner(), BuildSellingPointPopup(view.Owner()));
    auto& uspButton = sellingPoints.Owner().AddComponent<USPButton>();
    uspButton.uspUI = &sellingPoints;
    uspButton.appUIManager = &ui;

    // The wheel opens the panels, which are built after it to draw above it.
    auto accessories = std::make_shared<engine::Ref<FrameUI>>();
    auto share = std::make_shared<engine::Ref<FrameUI>>();

    // Drawn bottom up: the wheel, the drawers, the configurator panel, the
    // corner buttons, then the bars at the top, whose drop-downs open over
    // everything else. The panel is made first for the entries that open
    // it, then moved up to its place.
    auto& panel = BuildConfiguratorPanel(view.Owner());
    const std::vector<WheelEntry> entries {
        { "Configurator", "[RADIAL_CONFIGURATOR]", OnPanel(panel, false) },
        { "Accessories", "[RADIAL_ACCESSORIES]", TogglePanel(accessories) },
        { "SellingPoints", "[RADIAL_USP]", [entry = engine::Ref<USPButton>(&uspButton)] {
              if (auto* e = entry.Get()) {
                  e->Click();
              }
          } },
        { "DriverView", "[RADIAL_DRIVERVIEW]", OnController(ui, [](AppUIManager& c) {
              if (c.IsDriverView()) {
                  c.NormalView();
              } else {
                  c.DriverView(nullptr);
              }
          }) },
        { "AR", "[RADIAL_AR]", OnController(ui, [](AppUIManager& c) { c.SwitchMode(); }) },
        { "Share", "[RADIAL_SHARE]", TogglePanel(share) },
    };
    ui.mainMenu = &BuildWheel(view.Owner(), entries);
    BuildButtonBar(view.Owner(), panel);
    panel.Owner().SetSiblingIndex(static_cast<int>(view.Owner().ChildCount()) - 1);
    BuildBar(view.Owner(), ui, catalogue);
    BuildDriveEntry(view.Owner(), ui);
    ui.versionMenu = &BuildVersionBar(view.Owner());
    // The version bar is left to the entry: nothing would bring it back once the screen closes.
    uspButton.radialMenu = ui.mainMenu;
    *accessories = &BuildAccessoriesPanel(view.Owner());
    BuildBootOrganizerPanel(view.Owner());
    ui.trunkAccInfoUI = &BuildTrunkAccessoryInfo(view.Owner());
    // The trunk button sits at the left edge, where the configurator panel
    // opens: drawn under the panel, it never takes a tap meant for a choice.
    if (auto* trunkButton = view.Owner().Find("TrunkButton")) {
        trunkButton->SetSiblingIndex(panel.Owner().SiblingIndex());
    }
    *share = &BuildSharePanel(view.Owner(), ui);
    BuildNightDayButtons(view.Owner());
    auto& topMenu = BuildTopMenu(view.Owner(), ui, catalogue);
    // The configuration link popup opens from the top menu's entries and the accessories panel.
    auto& linkPopup = BuildConfiguratorLinkPopup(view.Owner());
    topMenu.popupConfigGeneration = &linkPopup;
    if (auto* axs = dynamic_cast<AxsUI*>(accessories->Get())) {
        axs->popupConfigGeneration = &linkPopup;
    }
    // The popup and its screen over everything else.
    for (auto* layer : { &sellingPoints.popup->Owner(), &sellingPoints.Owner(), &linkPopup.Owner() }) {
        layer->SetSiblingIndex(static_cast<int>(view.Owner().ChildCount()) - 1);
    }

    // The window last: its creation step hides the view, and the parts of
    // the view must take their own creation steps while it is still shown
    // (the version bar's would otherwise run at its first showing, after
    // the car was bound, and undo the binding).
    auto& window = view.Owner().AddComponent<ARDisplayWindow>();
    window.startDisplayStatus = ARDisplayWindow::Hidden;
    window.fadeInTime = 0.3f;
    window.fadeOutTime = 0.2f;
    topMenu.carDisplayUI = &window;
    return window;
}

}

/*
 * Builds the boot organizer's screens as scene objects and wires them to the components that run
 * them. The demo menu, seat layout, luggage choice and luggage editor share one content object,
 * while the packed list and the trunk button hang from the view itself. The seat layout leads on
 * to the luggage choice, and the editor is built from that choice, which fixes the order of
 * construction. The functions for menu items, luggage rows and packed entries are handed over as
 * templates, so the menus can make as many as they need. Screens that must return to their
 * starting state are gathered in one list for the manager.
 */
#include "Scenes/BootOrganizerPanel.h"

#include "BootOrganizer/BootOrganizerUIManager.h"
#include "BootOrganizer/SeatUI.h"
#include "BootOrganizer/TrunkCarConfigurationUI.h"
#include "BootOrganizer/TrunkDemoMenu.h"
#include "Scenes/Drawer.h"
#include "Scenes/LuggageEditor.h"
#include "Scenes/UiKit.h"
#include "UI/ConfiguratorEltTextUI.h"
#include "UI/InfoTrunkAccessoryUI.h"
#include "UI/MenuButton.h"
#include "UI/TrunkObjectDisplayUI.h"
#include "UI/TrunkObjectEditPanelUI.h"
#include "UI/TrunkObjectsDisplayMenu.h"
#include "UI/TrunkObjectUI.h"
#include "UI/TrunkSelectObjectsUI.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Slider.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/VerticalLayoutGroup.h"

namespace Scenes {

namespace {

using namespace UiKit;
using namespace UiKit::Palette;
using engine::ui::RectTransform;
using engine::ui::TextAnchor;

// Shared by the menu items, the luggage rows and the columns that hold them. The panel is 440
// wide, so 60 units remain for the two sides together. The height is for menu items only; luggage
// rows set their own.
constexpr float ItemWidth { 380.0f };
constexpr float ItemHeight { 72.0f };

// One button of the menu: a row with its label and a strip along its
// bottom while its demo shows.
engine::SceneObject& MenuItem(engine::SceneObject& parent)
{
    // Only the size is set, because the layout group of the parent decides the position.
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
    // The strip overlaps the button, so it must let presses through.
    strip.raycastTarget = false;
    strip.Owner().SetActive(false);
    elt.highlight = &strip.Owner();
    return object;
}

// Items are named after their place, so a script finds "Item0" or "Perso".
engine::SceneObject& NumberedItem(engine::SceneObject& parent)
{
    // Read before the new item is added, so the first one is "Item0". The count takes in all
    // children of the parent, whatever their names.
    const size_t index = parent.ChildCount();
    engine::SceneObject& item = MenuItem(parent);
    item.SetName("Item" + std::to_string(index));
    return item;
}

// The seat layout screen: three rows of up to three seats, each button
// tinted and captioned by its seat's state; a row keeps only the buttons
// of the seats the car has, centred.
TrunkCarConfigurationUI& SeatLayout(engine::SceneObject& content)
{
    auto& object = Stretched(content, "SeatLayout", { 0.0f, 0.0f }, { 1.0f, 0.86f }).Owner();
    auto& screen = object.AddComponent<TrunkCarConfigurationUI>();
    auto& hint = Label(object, "Hint", "[TRUNK_SEATS_HINT]", { 0.05f, 0.9f }, { 0.95f, 1.0f });
    ShrinkToFit(hint, 24.0f, 14.0f);
    // Pointers to the screen's own lists let one loop fill the three rows in place.
    TrunkCarConfigurationUI::SeatButtons* rows[] = { &screen.row1, &screen.row2, &screen.row3 };
    for (int r = 0; r < 3; ++r) {
        // The rows start at 0.88, 0.66 and 0.44, each 0.2 tall with a gap of 0.02. The last one
        // ends at 0.24, just above the error text, which starts at 0.22.
        const float top = 0.88f - 0.22f * static_cast<float>(r);
        auto& row = Stretched(object, "Row" + std::to_string(r), { 0.0f, top - 0.2f }, { 1.0f, top });
        auto& layout = row.Owner().AddComponent<engine::ui::HorizontalLayoutGroup>();
        layout.spacing = 14.0f;
        layout.childAlignment = TextAnchor::MiddleCenter;
        // Without forced expansion the buttons keep their size, and a row with fewer seats stays
        // together in the middle. A full row takes 3 x 124 + 2 x 14 = 400 units, which fits the
        // panel's 440.
        layout.childForceExpandWidth = false;
        layout.childForceExpandHeight = false;
        for (int i = 0; i < 3; ++i) {
            auto& rect = RectTransform::Create(row.Owner(), "Seat" + std::to_string(i));
            rect.SetSizeDelta({ 124.0f, 104.0f });
            auto& seat = rect.Owner().AddComponent<SeatUI>();
            seat.image = &rect.Owner().AddComponent<engine::ui::Image>();
            auto& caption = Caption(rect.Owner(), "Label", 22.0f, Ink, TextAnchor::MiddleCenter, { 0.05f, 0.05f }, { 0.95f, 0.95f });
            ShrinkToFit(caption, 22.0f, 12.0f);
            seat.labelUI = &caption;
            // The caption is created without text; each state brings its own tint and caption key
            // for it.
            seat.used = { {}, Paper, "[TRUNK_SEAT_USED]" };
            seat.notAvailable = { {}, Row, "[TRUNK_SEAT_USED]" };
            seat.backRestFolded = { {}, Accent, "[TRUNK_SEAT_BACKREST_FOLDED]" };
            seat.fullFolded = { {}, engine::ui::Color { 0.95f, 0.52f, 0.18f, 1.0f }, "[TRUNK_SEAT_FULL_FOLDED]" };
            seat.removed = { {}, engine::ui::Color { 0.45f, 0.46f, 0.50f, 1.0f }, "[TRUNK_SEAT_REMOVED]" };
            // Both ids count from zero. Seats are appended from left to right, so `seatID` follows
            // the order of the row's list.
            seat.rowID = r;
            seat.seatID = i;
            Bind(rect.Owner().AddComponent<engine::ui::Button>(), seat, &SeatUI::Click);
            rows[r]->emplace_back(&seat);
        }
    }
    auto& error = Label(object, "Error", "[TRUNK_SEATS_NO_VOLUME]", { 0.05f, 0.14f }, { 0.95f, 0.22f });
    error.color = Accent;
    ShrinkToFit(error, 22.0f, 12.0f);
    // The wording of the error is fixed, so the screen gets the object to switch rather than the
    // text to fill.
    screen.errorText = &error.Owner();
    auto& validate = LabelledButton(object, "Validate", "[BUTTON_VALIDATE]", { 0.2f, 0.02f }, { 0.8f, 0.12f }, Paper, Ink);
    Bind(validate, screen, &TrunkCarConfigurationUI::Validate);
    screen.validateButton = &validate;
    object.SetActive(false);
    return screen;
}

// A small square button with a sign, running `operation` on the row.
void SignButton(engine::SceneObject& row, std::string name, const char* sign, engine::Vec2 anchorMin, engine::Vec2 anchorMax, TrunkObjectUI& target,
    void (TrunkObjectUI::*operation)(), engine::Ref<engine::ui::Button>& field)
{
    // One function serves both signs: the caller passes the member function to run and the field
    // that is to remember the button.
    auto& image = Panel(row, std::move(name), anchorMin, anchorMax, Paper);
    auto& button = image.Owner().AddComponent<engine::ui::Button>();
    Caption(image.Owner(), "Label", 30.0f, Ink, TextAnchor::MiddleCenter, { 0.0f, 0.0f }, { 1.0f, 1.0f }).text = sign;
    Bind(button, target, operation);
    // `field` refers to the row's own `minusButton` or `plusButton`, so this assignment is how the
    // row gets hold of the button.
    field = &button;
}

// One luggage row: name and size on the left, minus, quantity and plus on
// the right.
engine::SceneObject& LuggageRow(engine::SceneObject& parent)
{
    // The right part is split into three equal boxes of 0.1 with gaps of 0.02, from 0.62 to 0.96.
    // At a width of 380 each box is 38 units wide and about 42 high.
    auto& rect = RectTransform::Create(parent, "Row");
    rect.SetSizeDelta({ ItemWidth, 58.0f });
    auto& object = rect.Owner();
    object.AddComponent<engine::ui::Image>().color = Row;
    auto& row = object.AddComponent<TrunkObjectUI>();
    auto& name = Caption(object, "Name", 22.0f, Paper, TextAnchor::MiddleLeft, { 0.03f, 0.45f }, { 0.6f, 0.98f });
    ShrinkToFit(name, 22.0f, 12.0f);
    row.nameUI = &name;
    row.dimUI = &Caption(object, "Size", 16.0f, Paper, TextAnchor::MiddleLeft, { 0.03f, 0.04f }, { 0.6f, 0.45f });
    SignButton(object, "Minus", "-", { 0.62f, 0.14f }, { 0.72f, 0.86f }, row, &TrunkObjectUI::Minus, row.minusButton);
    auto& qty = Panel(object, "Quantity", { 0.74f, 0.14f }, { 0.84f, 0.86f }, Paper);
    auto& qtyText = Caption(qty.Owner(), "Text", 24.0f, Ink, TextAnchor::MiddleCenter, { 0.0f, 0.0f }, { 1.0f, 1.0f });
    auto& field = qty.Owner().AddComponent<engine::ui::InputField>();
    field.textComponent = &qtyText;
    // The quantity changes through the signs only.
    field.interactable = false;
    row.qtyUI = &field;
    // The input field and this reference share one text object, so both show the same number.
    row.qtyTextUI = &qtyText;
    SignButton(object, "Plus", "+", { 0.86f, 0.14f }, { 0.96f, 0.86f }, row, &TrunkObjectUI::Plus, row.plusButton);
    return object;
}

// Stacks children from the top centre and leaves their sizes alone unless the caller turns size
// control on. Used for the luggage lists and for the column around them.
engine::ui::VerticalLayoutGroup& Column(engine::SceneObject& object, float spacing)
{
    auto& column = object.AddComponent<engine::ui::VerticalLayoutGroup>();
    column.spacing = spacing;
    column.childAlignment = TextAnchor::UpperCenter;
    column.childForceExpandHeight = false;
    column.childForceExpandWidth = false;
    return column;
}

// The luggage choice screen, and beside it what outlives it while packing
// runs: the loading panel, the popup of luggage that did not fit and the
// button that brings the choice back.
TrunkSelectObjectsUI& LuggageChoice(engine::SceneObject& content, std::vector<engine::Ref<engine::SceneObject>>& toReset)
{
    auto& object = Stretched(content, "Luggage", { 0.0f, 0.0f }, { 1.0f, 0.86f }).Owner();
    auto& screen = object.AddComponent<TrunkSelectObjectsUI>();
    auto& hint = Label(object, "Hint", "[TRUNK_LUGGAGE_HINT]", { 0.05f, 0.9f }, { 0.95f, 1.0f });
    ShrinkToFit(hint, 24.0f, 14.0f);
    // The anchor at 0.89 lies just below the hint, whose lower edge is at 0.9.
    auto& lists = Placed(object, "Lists", { 0.5f, 0.89f }, { 0.5f, 1.0f }, { 0.0f, 0.0f }, { ItemWidth, 400.0f });
    auto& outer = Column(lists.Owner(), 10.0f);
    // The outer column sizes the two lists by their contents, so the second moves down as the
    // first gains rows. The inner columns leave this off, and their rows keep the size
    // `LuggageRow` gave them.
    outer.childControlHeight = true;
    outer.childControlWidth = true;
    for (const char* name : { "Mine", "Others" }) {
        // The name also chooses which field of the screen receives the list. It is wrapped in a
        // `std::string` below because comparing two `const char*` values would compare addresses,
        // not letters.
        auto& list = RectTransform::Create(lists.Owner(), name);
        Column(list.Owner(), 8.0f);
        (std::string(name) == "Mine" ? screen.parentListMy : screen.parentListOthers) = &list.Owner();
    }
    screen.trunkObjectTemplate = LuggageRow;
    // Between the editor's two buttons.
    auto& validate = LabelledButton(object, "Validate", "[BUTTON_VALIDATE]", { 0.32f, 0.02f }, { 0.68f, 0.12f }, Paper, Ink);
    Bind(validate, screen, &TrunkSelectObjectsUI::Validate);

    // This button, the loading panel and the popup are children of `content`. Under the luggage
    // screen they would vanish whenever that screen is switched off.
    auto& change = LabelledButton(content, "ChangeLuggage", "[TRUNK_LUGGAGE_CHANGE]", { 0.2f, 0.02f }, { 0.8f, 0.12f }, Paper, Ink);
    // The handler captures a `Ref` by value and tests it, since a captured local reference would
    // not tell whether the object still exists.
    engine::Ref<engine::SceneObject> luggage(&object);
    change.onClick.Add(&change, [luggage] {
        if (luggage) {
            luggage->SetActive(true);
        }
    });
    // The screen's `editButton` is this button that reopens the choice, not a button of the
    // luggage editor.
    screen.editButton = &change.Owner();

    auto& loading = Panel(content, "Loading", { 0.0f, 0.3f }, { 1.0f, 0.6f }, Sheet);
    // The two captions have the same anchors, so they would overlap if both were shown at once.
    screen.loadingPackingTextUI = &Label(loading.Owner(), "Packing", "[TRUNK_LOADING_PACKING]", { 0.05f, 0.65f }, { 0.95f, 0.95f });
    screen.loadingObjectsTextUI = &Label(loading.Owner(), "Placing", "[TRUNK_LOADING_PLACING]", { 0.05f, 0.65f }, { 0.95f, 0.95f });
    auto& track = Panel(loading.Owner(), "Progress", { 0.1f, 0.38f }, { 0.9f, 0.52f }, Row);
    screen.loadingSliderUI = &FillBar(track.Owner(), Accent);
    // The packed count is aligned right and the total left, on either side of a fixed slash. The
    // pair reads like "3 / 12", and the slash does not move as the numbers grow.
    screen.loadingPackedUI = &Caption(loading.Owner(), "Packed", 24.0f, Paper, TextAnchor::MiddleRight, { 0.1f, 0.05f }, { 0.46f, 0.3f });
    Caption(loading.Owner(), "Slash", 24.0f, Paper, TextAnchor::MiddleCenter, { 0.46f, 0.05f }, { 0.54f, 0.3f }).text = "/";
    screen.loadingNbPackUI = &Caption(loading.Owner(), "Total", 24.0f, Paper, TextAnchor::MiddleLeft, { 0.54f, 0.05f }, { 0.9f, 0.3f });
    screen.loadingPackingUI = &loading.Owner();

    auto& popup = Panel(content, "NotAllAdded", { 0.04f, 0.3f }, { 0.96f, 0.6f }, Row);
    auto& message = Label(popup.Owner(), "Message", "[TRUNK_NOT_ALL_ADDED]", { 0.05f, 0.45f }, { 0.95f, 0.95f });
    ShrinkToFit(message, 24.0f, 12.0f);
    auto& ok = LabelledButton(popup.Owner(), "OK", "[BUTTON_OK]", { 0.3f, 0.08f }, { 0.7f, 0.38f }, Paper, Ink);
    engine::Ref<engine::SceneObject> popupRef(&popup.Owner());
    // Closing only hides the popup, so the same object can be shown again for a later packing run.
    ok.onClick.Add(&ok, [popupRef] {
        if (popupRef) {
            popupRef->SetActive(false);
        }
    });
    screen.popupNotAllAdded = &popup.Owner();

    object.SetActive(false);
    change.Owner().SetActive(false);
    // The caller passes these four on to the manager as `uiToReset`. The screen and its reopening
    // button are also hidden right here.
    toReset.insert(toReset.end(), { &object, &change.Owner(), &loading.Owner(), &popup.Owner() });
    return screen;
}

// One entry of the packed list: the name over a framed plate, the count in
// a badge at its right.
engine::SceneObject& PackedEntry(engine::SceneObject& parent)
{
    // The count is taken before the entry is created, so names start at "Entry0".
    auto& rect = RectTransform::Create(parent, "Entry" + std::to_string(parent.ChildCount()));
    rect.SetSizeDelta({ 200.0f, 84.0f });
    auto& object = rect.Owner();
    auto& entry = object.AddComponent<TrunkObjectDisplayUI>();
    entry.border = &object.AddComponent<engine::ui::Image>();
    entry.button = &object.AddComponent<engine::ui::Button>();
    entry.normalColor = Paper;
    entry.normalTextColor = Ink;
    auto& name = Caption(object, "Name", 22.0f, Ink, TextAnchor::MiddleLeft, { 0.06f, 0.05f }, { 0.72f, 0.95f });
    ShrinkToFit(name, 22.0f, 12.0f);
    entry.nameUI = &name;
    auto& badge = Panel(object, "Count", { 0.75f, 0.22f }, { 0.95f, 0.78f }, Accent);
    // The badge lies on top of the entry's button and must not swallow its presses.
    badge.raycastTarget = false;
    entry.numberBG = &badge;
    entry.numberUI = &Caption(badge.Owner(), "Text", 24.0f, Ink, TextAnchor::MiddleCenter, { 0.0f, 0.0f }, { 1.0f, 1.0f });
    // Called after the images, texts and colours are assigned, so that the update has them all to
    // work with.
    entry.UpdateUI(false);
    object.AddComponent<MenuButton>().textUI = &name;
    return object;
}

// The packed-object list: a drawer along the bottom right edge of the car
// view, sliding left to open over the boot panel's foot.
TrunkObjectsDisplayMenu& PackedList(engine::SceneObject& view)
{
    auto& menu = Drawer<TrunkObjectsDisplayMenu>(view, "PackedList", false, 0.12f, 110.0f);
    // Entries go straight into the drawer's own container, which `Drawer` must have set by the
    // time it returns.
    menu.trunkObjectDisplayParent = menu.mainContainer;
    menu.trunkObjectDisplayTemplate = PackedEntry;
    return menu;
}

}

BootOrganizerUIManager& BuildBootOrganizerPanel(engine::SceneObject& view)
{
    // Uses the same anchor and offset as the accessories panel, so the two cover the same part of
    // the view.
    auto& rect = Placed(view, "BootOrganizer", { 1.0f, 0.5f }, { 1.0f, 0.5f }, { -24.0f, 40.0f }, { 440.0f, 620.0f });
    auto& object = rect.Owner();
    auto& group = object.AddComponent<engine::ui::CanvasGroup>();
    // The manager and the canvas group go on the outer object and the screens below this one.
    // Switching the content off therefore leaves the manager's own object active.
    auto& content = Stretched(object, "Content", { 0.0f, 0.0f }, { 1.0f, 1.0f });
    Panel(content.Owner(), "Backdrop", { 0.0f, 0.0f }, { 1.0f, 1.0f }, Sheet);

    // Each screen stops at 0.86, which keeps the strip above free for the title and the close
    // button. The title belongs to the content, not to the menu, so it can stay visible while the
    // menu is switched off.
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

    // Built under the view rather than the content, so the packed list does not disappear with the
    // panel's screens.
    menu.displayMenu = &PackedList(view);
    std::vector<engine::Ref<engine::SceneObject>> toReset;
    auto& seats = SeatLayout(content.Owner());
    menu.carConfiguration = &seats.Owner();
    toReset.emplace_back(&seats.Owner());
    auto& luggage = LuggageChoice(content.Owner(), toReset);
    // The seat layout was made before the luggage screen existed, so the link to the next step is
    // set here.
    seats.selectObjectsUI = &luggage.Owner();
    auto& editor = BuildLuggageEditor(content.Owner(), luggage);
    // `LuggageChoice` does not set `editObjectsPanel`, so it is read only after
    // `BuildLuggageEditor` has been given the luggage screen. Copying it into the list earlier
    // would store an empty reference.
    toReset.insert(toReset.end(), { luggage.editObjectsPanel, &editor.Owner() });

    auto& panel = object.AddComponent<BootOrganizerUIManager>();
    // The list is moved from here, so everything to be reset must have been added before this
    // point.
    panel.uiToReset = std::move(toReset);
    panel.mainUI = &content.Owner();
    panel.mainCanvasGroup = &group;
    panel.demoMenu = &menuObject;
    auto& close = LabelledButton(content.Owner(), "Close", "[BUTTON_CLOSE]", { 0.72f, 0.88f }, { 0.96f, 0.97f }, Paper, Ink);
    // The close button is part of the content and goes away with it, while the button that opens
    // the panel is a child of the view and stays within reach.
    Bind(close, panel, &BootOrganizerUIManager::Hide);

    // The car view's trunk button, at the left edge under the night button.
    auto& corner = Placed(view, "TrunkButton", { 0.0f, 0.5f }, { 0.0f, 0.5f }, { 24.0f, -100.0f }, { 170.0f, 80.0f });
    auto& open = LabelledButton(corner.Owner(), "Button", "[BUTTON_TRUNK]", { 0.0f, 0.0f }, { 1.0f, 1.0f }, Row, Paper);
    Bind(open, panel, &BootOrganizerUIManager::Show);
    return panel;
}

InfoTrunkAccessoryUI& BuildTrunkAccessoryInfo(engine::SceneObject& view)
{
    auto& rect = Placed(view, "TrunkAccessoryInfo", { 0.5f, 0.0f }, { 0.5f, 0.0f }, { 0.0f, 110.0f }, { 380.0f, 120.0f });
    auto& object = rect.Owner();
    object.AddComponent<engine::ui::Image>().color = Sheet;
    auto& info = object.AddComponent<InfoTrunkAccessoryUI>();
    auto& name = Caption(object, "Name", 30.0f, Paper, TextAnchor::MiddleCenter, { 0.04f, 0.5f }, { 0.96f, 0.95f });
    ShrinkToFit(name, 30.0f, 16.0f);
    info.nameUI = &name;
    // Width x height x depth, each in whole centimetres.
    engine::Ref<engine::ui::Text>* sides[] = { &info.dimXUI, &info.dimYUI, &info.dimZUI };
    const char* marks[] = { "x", "x", "cm" };
    for (int a = 0; a < 3; ++a) {
        // The columns start at 0.1, 0.37 and 0.64. Each has 0.16 for a right-aligned number and
        // 0.11 for the mark after it, so the three read as one line, such as "60 x 40 x 25 cm".
        // Adding `a` to 'X' names the numbers DimX, DimY and DimZ.
        const float left = 0.1f + 0.27f * static_cast<float>(a);
        *sides[a] = &Caption(object, "Dim" + std::string(1, static_cast<char>('X' + a)), 28.0f, Accent, TextAnchor::MiddleRight, { left, 0.08f },
            { left + 0.16f, 0.48f });
        Caption(object, std::string("Mark") + std::to_string(a), 24.0f, Paper, TextAnchor::MiddleCenter, { left + 0.16f, 0.08f },
            { left + 0.27f, 0.48f })
            .text
            = marks[a];
    }
    // The button sits on the panel's own object, so a press anywhere on the panel closes it.
    auto& close = object.AddComponent<engine::ui::Button>();
    Bind(close, info, &InfoTrunkAccessoryUI::Hide);
    object.SetActive(false);
    return info;
}

}

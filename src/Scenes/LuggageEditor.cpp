/*
 * Builds the screens for a user's own luggage objects: a list with edit and delete buttons, and an
 * editing panel with its type picker. BuildLuggageEditor makes both hidden under `content`, then
 * connects them to the luggage choice. The list opens the panel through editTrunkObject, and the
 * panel's `saved` event makes the choice update itself. Rows and type entries come from template
 * functions that the list and picker hold, so none exist when building ends.
 */
#include "Scenes/LuggageEditor.h"

#include "AppManagement/TranslationManager.h"
#include "Scenes/UiKit.h"
#include "UI/TrunkEditObjectsUI.h"
#include "UI/TrunkObjectEditPanelUI.h"
#include "UI/TrunkObjectEditUI.h"
#include "UI/TrunkObjectTypeUI.h"
#include "UI/TrunkSelectObjectTypeUI.h"
#include "UI/TrunkSelectObjectsUI.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/VerticalLayoutGroup.h"

#include <string>

namespace Scenes {

namespace {

using namespace UiKit;
using namespace UiKit::Palette;
using engine::ui::RectTransform;
using engine::ui::TextAnchor;

// Shared by the columns and the rows in them. The layout does not stretch its children, so the
// rows fill the column only because both use this width.
constexpr float RowWidth { 380.0f };
constexpr engine::ui::Color Refused { 0.95f, 0.35f, 0.30f, 1.0f };

// Runs `shown` on an object that may be gone by then.
void ShowOnClick(engine::ui::Button& button, engine::SceneObject& object, bool shown)
{
    // The flag is fixed when the button is connected, so one helper serves for opening and
    // closing. It only adds a listener, and a button can carry further actions beside it.
    engine::Ref<engine::SceneObject> target(&object);
    button.onClick.Add(&button, [target, shown] {
        if (target) {
            target->SetActive(shown);
        }
    });
}

// A column of rows from the top of `parent`, each at its own height.
engine::SceneObject& RowsColumn(engine::SceneObject& parent, float top, float height)
{
    // The pivot is the middle of the top edge, so the column hangs down from `top`, a share of the
    // parent's height, while its own height is in canvas units.
    auto& rows = Placed(parent, "Rows", { 0.5f, top }, { 0.5f, 1.0f }, { 0.0f, 0.0f }, { RowWidth, height });
    auto& column = rows.Owner().AddComponent<engine::ui::VerticalLayoutGroup>();
    column.spacing = 8.0f;
    column.childAlignment = TextAnchor::UpperCenter;
    // Without this, a short list would be spread over the whole column instead of being stacked
    // from the top.
    column.childForceExpandHeight = false;
    column.childForceExpandWidth = false;
    return rows.Owner();
}

// A button of a row made while the screen shows, captioned in the language
// of the moment: the rows are made again each time the list shows.
engine::ui::Button& RowButton(engine::SceneObject& row, std::string name, const std::string& key, engine::Vec2 anchorMin, engine::Vec2 anchorMax)
{
    auto& image = Panel(row, std::move(name), anchorMin, anchorMax, Paper);
    auto& caption = Caption(image.Owner(), "Label", 20.0f, Ink, TextAnchor::MiddleCenter, { 0.0f, 0.0f }, { 1.0f, 1.0f });
    // The text is translated here, once, and stored as plain text, so a language change reaches
    // the button only when its row is made again.
    caption.text = TranslationManager::Translate(key);
    ShrinkToFit(caption, 20.0f, 10.0f);
    return image.Owner().AddComponent<engine::ui::Button>();
}

// One own object in the list: its name, then its edit and delete buttons.
engine::SceneObject& EditRow(engine::SceneObject& parent)
{
    // Serves as the list's row template: each call makes a separate row under `parent`. The column
    // places it, so only a size is set here.
    auto& rect = RectTransform::Create(parent, "Row");
    rect.SetSizeDelta({ RowWidth, 54.0f });
    auto& object = rect.Owner();
    object.AddComponent<engine::ui::Image>().color = Row;
    auto& row = object.AddComponent<TrunkObjectEditUI>();
    auto& name = Caption(object, "Name", 22.0f, Paper, TextAnchor::MiddleLeft, { 0.03f, 0.0f }, { 0.5f, 1.0f });
    ShrinkToFit(name, 22.0f, 12.0f);
    // The row component gets its widgets after it has been added, so it cannot count on them while
    // it is being added.
    row.nameUI = &name;
    row.editButton = &RowButton(object, "Edit", "[TRUNK_EDIT_EDIT]", { 0.52f, 0.14f }, { 0.74f, 0.86f });
    row.deleteButton = &RowButton(object, "Delete", "[TRUNK_EDIT_DELETE]", { 0.76f, 0.14f }, { 0.98f, 0.86f });
    return object;
}

// One type in the picker, by its name (the sample types have no icon).
engine::SceneObject& TypeEntry(engine::SceneObject& parent)
{
    // The whole entry is the button, unlike a row of the own objects, where only the two small
    // buttons react.
    auto& rect = RectTransform::Create(parent, "Type");
    rect.SetSizeDelta({ RowWidth, 46.0f });
    auto& object = rect.Owner();
    auto& entry = object.AddComponent<TrunkObjectTypeUI>();
    object.AddComponent<engine::ui::Image>().color = Paper;
    entry.button = &object.AddComponent<engine::ui::Button>();
    entry.nameUI = &Caption(object, "Name", 22.0f, Ink, TextAnchor::MiddleCenter, { 0.0f, 0.0f }, { 1.0f, 1.0f });
    return object;
}

// A caption on the left of a row of the panel and a field on its right.
engine::ui::InputField& LabelledField(engine::SceneObject& panel, const std::string& name, const std::string& key, float bottom)
{
    // Rows are 0.1 high and callers step down by 0.13, which leaves gaps of 0.03: the field at
    // 0.58 ends at 0.68, below the type row that starts at 0.71.
    auto& label = Label(panel, name + "Label", key, { 0.04f, bottom }, { 0.4f, bottom + 0.1f });
    label.alignment = TextAnchor::MiddleLeft;
    ShrinkToFit(label, 24.0f, 12.0f);
    return TextField(panel, name, key, { 0.42f, bottom }, { 0.96f, bottom + 0.1f });
}

TrunkObjectEditPanelUI& EditPanel(engine::SceneObject& content)
{
    auto& object = Panel(content, "LuggageEdit", { 0.0f, 0.0f }, { 1.0f, 0.86f }, Sheet).Owner();
    auto& panel = object.AddComponent<TrunkObjectEditPanelUI>();
    panel.nameUI = &LabelledField(object, "Name", "[TRUNK_EDIT_NAME]", 0.84f);
    // Taken from the field just made, so it has to follow the assignment of nameUI.
    panel.nameTextUI = panel.nameUI->textComponent;
    panel.nameUI->characterLimit = 40;
    engine::Ref<TrunkObjectEditPanelUI> target(&panel);
    // Passes each change of the name on to the panel as it happens, not only on saving. The Ref
    // guards against a panel that is already gone.
    panel.nameUI->onValueChanged.Add(&panel, [target](const std::string& name) {
        if (auto* p = target.Get()) {
            p->NameUpdated(name);
        }
    });
    // The type row is laid out by hand because it holds a button instead of a field, but it keeps
    // the same columns and step: 0.84 - 0.13 = 0.71.
    auto& typeLabel = Label(object, "TypeLabel", "[TRUNK_EDIT_TYPE]", { 0.04f, 0.71f }, { 0.4f, 0.81f });
    typeLabel.alignment = TextAnchor::MiddleLeft;
    // The type's button shows the chosen type's name.
    auto& typeBox = Panel(object, "Type", { 0.42f, 0.71f }, { 0.96f, 0.81f }, Row);
    auto& type = typeBox.Owner().AddComponent<engine::ui::Button>();
    panel.typeNameUI = &Caption(typeBox.Owner(), "Name", 24.0f, Paper, TextAnchor::MiddleCenter, { 0.04f, 0.0f }, { 0.96f, 1.0f });
    panel.widthUI = &LabelledField(object, "Width", "[TRUNK_EDIT_WIDTH]", 0.58f);
    panel.heightUI = &LabelledField(object, "Height", "[TRUNK_EDIT_HEIGHT]", 0.45f);
    panel.depthUI = &LabelledField(object, "Depth", "[TRUNK_EDIT_DEPTH]", 0.32f);
    // The three sizes share a limit of 8 characters, enough for an entry such as 1234.567.
    for (engine::ui::InputField* field : { panel.widthUI.Get(), panel.heightUI.Get(), panel.depthUI.Get() }) {
        field->characterLimit = 8;
    }
    auto& error = Label(object, "SizeError", "[TRUNK_EDIT_SIZE_ERROR]", { 0.04f, 0.2f }, { 0.96f, 0.3f });
    error.color = Refused;
    ShrinkToFit(error, 22.0f, 12.0f);
    // The message starts hidden, and the panel gets its object to switch it. It also gets both
    // colours, with the error colour the same as the message's own.
    error.Owner().SetActive(false);
    panel.sizeErrorUI = &error.Owner();
    panel.errorColor = Refused;
    panel.normalColor = Paper;
    auto& back = LabelledButton(object, "Back", "[BUTTON_BACK]", { 0.04f, 0.03f }, { 0.34f, 0.15f }, Row, Paper);
    // Back only hides the panel. It neither saves nor raises `saved`, so the luggage choice is not
    // updated.
    ShowOnClick(back, object, false);
    Bind(LabelledButton(object, "Measure", "[TRUNK_SCAN_MEASURE]", { 0.36f, 0.03f }, { 0.64f, 0.15f }, Row, Paper), panel,
        &TrunkObjectEditPanelUI::Measure);
    Bind(LabelledButton(object, "Save", "[TRUNK_EDIT_SAVE]", { 0.66f, 0.03f }, { 0.96f, 0.15f }, Paper, Ink), panel, &TrunkObjectEditPanelUI::Save);

    // The picker is the panel's last child and covers it completely, so it draws over the fields
    // while open. Being a child, it also disappears when the panel is hidden.
    auto& pickerObject = Panel(object, "TypePicker", { 0.0f, 0.0f }, { 1.0f, 1.0f }, Sheet).Owner();
    auto& picker = pickerObject.AddComponent<TrunkSelectObjectTypeUI>();
    picker.parentList = &RowsColumn(pickerObject, 0.95f, 420.0f);
    picker.typeObjectTemplate = TypeEntry;
    panel.trunkSelectObjectTypeUI = &picker;
    // The type button was made earlier, but it can be connected only now that the picker exists.
    ShowOnClick(type, pickerObject, true);
    pickerObject.SetActive(false);
    // Hiding the panel leaves its children's own states alone, so when it is shown again the
    // picker and the size message stay off unless something has turned them on.
    object.SetActive(false);
    return panel;
}

// The list of own objects; its Back button also rebuilds the luggage choice
// below, which a deletion changed.
TrunkEditObjectsUI& EditList(engine::SceneObject& content, TrunkSelectObjectsUI& screen)
{
    auto& object = Panel(content, "LuggageMine", { 0.0f, 0.0f }, { 1.0f, 0.86f }, Sheet).Owner();
    auto& list = object.AddComponent<TrunkEditObjectsUI>();
    auto& title = Label(object, "Title", "[TRUNK_EDIT_MINE]", { 0.05f, 0.9f }, { 0.95f, 1.0f });
    ShrinkToFit(title, 24.0f, 14.0f);
    list.parentList = &RowsColumn(object, 0.89f, 380.0f);
    // The list gets the function itself, so it can make one row for each object whenever it fills
    // the column.
    list.trunkObjectTemplate = EditRow;
    auto& back = LabelledButton(object, "Back", "[BUTTON_BACK]", { 0.04f, 0.03f }, { 0.34f, 0.15f }, Row, Paper);
    ShowOnClick(back, object, false);
    Bind(back, screen, &TrunkSelectObjectsUI::UpdateUI);
    // Add goes through the list, which reaches the panel by editTrunkObject. That reference is
    // still unset here and is filled in by BuildLuggageEditor.
    Bind(LabelledButton(object, "Add", "[TRUNK_EDIT_ADD]", { 0.5f, 0.03f }, { 0.96f, 0.15f }, Paper, Ink), list, &TrunkEditObjectsUI::AddObj);
    object.SetActive(false);
    return list;
}

}

// Call it once the choice screen exists: it adds two buttons to the screen's own object and stores
// references in it. The returned panel lets the caller connect more to it.
TrunkObjectEditPanelUI& BuildLuggageEditor(engine::SceneObject& content, TrunkSelectObjectsUI& screen)
{
    // The list first, so that the panel it opens draws over it.
    TrunkEditObjectsUI& list = EditList(content, screen);
    TrunkObjectEditPanelUI& panel = EditPanel(content);
    // This closes the link that EditList could not make, because the panel is built after the
    // list.
    list.editTrunkObject = &panel;
    // The screen gets the list's object rather than its component, which is enough to show or hide
    // it.
    screen.editObjectsPanel = &list.Owner();

    auto& modify = LabelledButton(screen.Owner(), "Modify", "[TRUNK_EDIT_MINE]", { 0.04f, 0.02f }, { 0.3f, 0.12f }, Row, Paper);
    Bind(modify, screen, &TrunkSelectObjectsUI::EditObjects);
    screen.modifyButton = &modify;
    auto& add = LabelledButton(screen.Owner(), "Add", "[TRUNK_EDIT_ADD]", { 0.7f, 0.02f }, { 0.96f, 0.12f }, Row, Paper);
    // This Add calls the panel directly, so a new object can be started from the choice without
    // passing through the list.
    Bind(add, panel, &TrunkObjectEditPanelUI::Display);

    // The choice shows the stored own objects again after every save.
    engine::Ref<TrunkSelectObjectsUI> choice(&screen);
    // The screen is named as the listener and the callback also checks its Ref, so a save after
    // the screen has gone updates nothing.
    panel.saved.Add(&screen, [choice] {
        if (auto* s = choice.Get()) {
            s->UpdateUI();
        }
    });
    return panel;
}

}

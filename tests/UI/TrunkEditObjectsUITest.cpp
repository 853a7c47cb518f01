// The user object editor over the stored own objects and two built-in ones:
// the name and size checks of its edit panel, what it stores, and its list.
#include "../BootOrganizer/OrganizerCar.h"

#include "UI/TrunkEditObjectsUI.h"
#include "UI/TrunkObjectEditPanelUI.h"
#include "UI/TrunkObjectEditUI.h"
#include "UI/TrunkObjectTypeUI.h"
#include "UI/TrunkSelectObjectTypeUI.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Text and input field share one object, and the field refers to the text, through which the tests
// read the colour that marks a refused value.
engine::ui::InputField& Field(engine::SceneObject& parent, const std::string& name)
{
    auto& o = parent.CreateChild(name);
    auto& field = o.AddComponent<engine::ui::InputField>();
    field.textComponent = &o.AddComponent<engine::ui::Text>();
    return field;
}

// Serves as the list's row template: the list calls it with the parent it fills and gets back a
// complete row whose buttons the tests can click.
engine::SceneObject& EditRow(engine::SceneObject& parent)
{
    auto& o = parent.CreateChild("Row");
    auto& row = o.AddComponent<TrunkObjectEditUI>();
    row.nameUI = &o.CreateChild("Name").AddComponent<engine::ui::Text>();
    row.editButton = &o.CreateChild("Edit").AddComponent<engine::ui::Button>();
    row.deleteButton = &o.CreateChild("Delete").AddComponent<engine::ui::Button>();
    return o;
}

// Serves as the picker's template in the same way, with text and button on the entry's own object.
engine::SceneObject& TypeEntry(engine::SceneObject& parent)
{
    auto& o = parent.CreateChild("Type");
    auto& entry = o.AddComponent<TrunkObjectTypeUI>();
    entry.nameUI = &o.AddComponent<engine::ui::Text>();
    entry.button = &o.AddComponent<engine::ui::Button>();
    return o;
}

// The members are initialised in the order they are declared, after the base class that provides
// the world. Each object must therefore stay above the component or child made from it, as
// panelObject does for panel and sizeError.
struct Editor : OrganizerCar {
    engine::SceneObject& panelObject { d.world.CreateObject("EditPanel") };
    TrunkObjectEditPanelUI& panel { panelObject.AddComponent<TrunkObjectEditPanelUI>() };
    engine::SceneObject& listObject { d.world.CreateObject("EditList") };
    TrunkEditObjectsUI& list { listObject.AddComponent<TrunkEditObjectsUI>() };
    engine::SceneObject& pickerObject { d.world.CreateObject("Picker") };
    TrunkSelectObjectTypeUI& picker { pickerObject.AddComponent<TrunkSelectObjectTypeUI>() };
    engine::SceneObject& sizeError { panelObject.CreateChild("SizeError") };

    explicit Editor(std::vector<TrunkUserObject> own)
    {
        // The position in this list is the type's id, so picking the second entry gives typeID 1.
        data.trunkAccessoryTypes = { { "Case", "Case", "CaseModel" }, { "Bag", "Bag", "BagModel" } };
        data.defaultTrunkUserObjects = { LuggageObject("Suitcase", { 0.405f, 0.3f, 0.2f }, true), LuggageObject("Skis", { 0.2f, 0.1f, 1.7f }, true) };
        // Own objects are stored apart from the built-in ones, but GetTrunkUserObjects returns
        // both, own ones first. With none stored it gives two objects.
        app.SaveTrunkUserObjects(own);
        panel.nameUI = &Field(panelObject, "Name");
        // The same text serves as the field's content and as the name label, so a colour set on
        // either is seen on both.
        panel.nameTextUI = panel.nameUI->textComponent;
        panel.widthUI = &Field(panelObject, "Width");
        panel.heightUI = &Field(panelObject, "Height");
        panel.depthUI = &Field(panelObject, "Depth");
        panel.sizeErrorUI = &sizeError;
        panel.trunkSelectObjectTypeUI = &picker;
        list.trunkObjectTemplate = EditRow;
        list.parentList = &listObject.CreateChild("Rows");
        list.editTrunkObject = &panel;
        picker.typeObjectTemplate = TypeEntry;
        picker.parentList = &pickerObject.CreateChild("Types");
        // The panel takes part in the first frame and is hidden only afterwards. A test then opens
        // it with Display, EditObj or AddObj.
        d.Step();
        panelObject.SetActive(false);
    }

    // Fills the panel as a user would. The name check is called by hand here, while the sizes are
    // only put in their fields and are read when the panel is saved.
    void Type(const std::string& name, const std::string& width, const std::string& height, const std::string& depth)
    {
        panel.nameUI->SetText(name);
        panel.NameUpdated(name);
        panel.widthUI->SetText(width);
        panel.heightUI->SetText(height);
        panel.depthUI->SetText(depth);
    }
    std::vector<std::string> StoredNames()
    {
        std::vector<std::string> names;
        for (const TrunkUserObject& o : app.GetTrunkUserObjects()) {
            names.push_back(o.name);
        }
        return names;
    }
    // The list replaces its rows when the stored objects change, so a test fetches them again
    // after a step instead of keeping old pointers.
    std::vector<TrunkObjectEditUI*> Rows() { return list.parentList->GetComponentsInChildren<TrunkObjectEditUI>(); }
};

}

TEST(TrunkEditObjectsUITest, TypedSizesAreReadWithACommaOrADotAndKeptFromOneCentimetreToThreeMetres)
{
    // Sizes are typed in centimetres and stored in metres, so "12,5" becomes 0.125. Both limits
    // are accepted, as "1" and "300" show, and "0,9" and "300.5" fall just outside them. The
    // metres of a refused case are not looked at.
    struct Case {
        const char* typed;
        bool stored;
        float metres;
    } cases[] = {
        { "12,5", true, 0.125f },
        { "12.5", true, 0.125f },
        { " 40 ", true, 0.4f },
        { "1", true, 0.01f },
        { "300", true, 3.0f },
        { "0,9", false, 0.0f },
        { "300.5", false, 0.0f },
        { "-20", false, 0.0f },
        { "", false, 0.0f },
        { "12cm", false, 0.0f },
        { "1,2,3", false, 0.0f },
        { "nan", false, 0.0f },
    };
    for (const Case& c : cases) {
        Editor e({});
        e.panel.Display();
        // Only the width varies. Height and depth are in range, so a refusal comes from the width
        // alone and the height has to keep its normal colour.
        e.Type("Crate", c.typed, "30", "20");
        e.panel.Save();
        const std::vector<TrunkUserObject> objects = e.app.GetTrunkUserObjects();
        if (c.stored) {
            // Two built-in objects and the new one make three; the new one is at index 0 because
            // own objects come first.
            ASSERT_EQ(objects.size(), 3u) << "'" << c.typed << "' is a size in range, so the new object is stored";
            EXPECT_FLOAT_EQ(objects[0].dimensions.x, c.metres) << "'" << c.typed << "' is read in centimetres";
            EXPECT_FLOAT_EQ(objects[0].dimensions.y, 0.3f) << "the height is read too";
            EXPECT_FALSE(e.panelObject.ActiveSelf()) << "a saved panel closes";
            EXPECT_FALSE(e.sizeError.ActiveSelf()) << "no size message after a save";
        } else {
            EXPECT_EQ(objects.size(), 2u) << "'" << c.typed << "' is refused: nothing is stored";
            EXPECT_TRUE(e.panelObject.ActiveSelf()) << "the panel stays open on '" << c.typed << "'";
            EXPECT_TRUE(e.sizeError.ActiveSelf()) << "a message says why '" << c.typed << "' was refused";
            EXPECT_EQ(e.panel.widthUI->textComponent->color, e.panel.errorColor) << "the refused field takes the error colour";
            EXPECT_EQ(e.panel.heightUI->textComponent->color, e.panel.normalColor) << "a field in range keeps its colour";
        }
    }
}

TEST(TrunkEditObjectsUITest, ANameIsRefusedWhenAnotherObjectHasItInAnyLetterCase)
{
    Editor e({ LuggageObject("Crate", { 0.5f, 0.4f, 0.3f }), LuggageObject("Box", { 0.3f, 0.3f, 0.3f }) });
    e.panel.Display();
    e.Type("sUITCASE", "40", "30", "20");
    EXPECT_EQ(e.panel.nameTextUI->color, e.panel.errorColor) << "the name of a built-in object in another case shows as taken";
    e.panel.Save();
    // Two own and two built-in objects make four, the number stored before the attempt.
    EXPECT_EQ(e.StoredNames().size(), 4u) << "a new object named like a built-in one is refused";
    EXPECT_TRUE(e.panelObject.ActiveSelf()) << "the refused panel stays open";

    // The index counts the own objects from zero, so 1 is "Box".
    e.list.EditObj(1);
    EXPECT_EQ(e.panel.nameUI->GetText(), "Box") << "editing shows the stored object's name";
    EXPECT_EQ(e.panel.widthUI->GetText(), "30") << "and its width in centimetres";
    // The name check leaves out the object being edited; otherwise no object could be saved under
    // its unchanged name.
    e.panel.NameUpdated("Box");
    EXPECT_EQ(e.panel.nameTextUI->color, e.panel.normalColor) << "an object's own name is not taken from it";
    e.panel.depthUI->SetText("45");
    e.panel.Save();
    EXPECT_FALSE(e.panelObject.ActiveSelf()) << "editing without renaming is saved";
    EXPECT_FLOAT_EQ(e.app.GetTrunkUserObjects()[1].dimensions.z, 0.45f) << "the edit replaces the stored depth";

    // The save closed the panel, so the object is opened again before the renaming is tried.
    e.list.EditObj(1);
    e.Type("CRATE", "30", "30", "30");
    e.panel.Save();
    EXPECT_EQ(e.StoredNames()[1], "Box") << "renaming to another own object's name in another case is refused";
}

TEST(TrunkEditObjectsUITest, DeletingTheSecondObjectKeepsTheOthersInOrderAndTheBuiltInOnes)
{
    Editor e({ LuggageObject("Crate", { 0.5f, 0.4f, 0.3f }), LuggageObject("Box", { 0.3f, 0.3f, 0.3f }), LuggageObject("Cooler", { 0.4f, 0.3f, 0.3f }) });
    // Switching the list off and on makes it build its rows from the stored objects.
    e.listObject.SetActive(false);
    e.listObject.SetActive(true);
    ASSERT_EQ(e.Rows().size(), 3u) << "the list shows the own objects and no built-in one";
    e.Rows()[1]->deleteButton->onClick();
    EXPECT_EQ(e.StoredNames(), (std::vector<std::string> { "Crate", "Cooler", "Suitcase", "Skis" }))
        << "the second own object goes, the rest keep their order";
    // The rows are counted after a frame, when the old ones are gone and the new ones are in
    // place.
    e.d.Step();
    ASSERT_EQ(e.Rows().size(), 2u) << "the list is rebuilt after a deletion";
    EXPECT_EQ(e.Rows()[1]->nameUI->text, "Cooler") << "the rebuilt rows follow the stored order";

    e.Rows()[1]->editButton->onClick();
    // The cooler was at index 2 before the deletion and is at 1 now. The rebuilt row must carry
    // the new position, or the edit would reach the wrong object.
    EXPECT_EQ(e.panel.objectID, 1) << "a row's edit button opens the panel on its object";
    e.panel.depthUI->SetText("50");
    e.panel.Save();
    e.d.Step();
    e.list.AddObj();
    e.Type("Bike box", "120", "80", "25");
    e.panel.Save();
    e.d.Step();
    EXPECT_EQ(e.StoredNames(), (std::vector<std::string> { "Crate", "Cooler", "Bike box", "Suitcase", "Skis" }))
        << "an edit keeps the object's place and a new object goes to the end of the own ones";
    EXPECT_EQ(e.Rows().size(), 3u) << "the list shows a saved object without being shown again";
}

TEST(TrunkEditObjectsUITest, AMeasuredSizeOrAPickedTypeRefillsTheFieldsFromTheObject)
{
    Editor e({});
    e.panel.Display();
    e.Type("Crate", "80", "70", "60");
    // The measured size replaces the typed 80, 70 and 60. It arrives in metres: 0.415 is 41.5 cm
    // and shows as 42.
    e.panel.ScanDone({ 0.415f, 0.3f, 0.2f });
    EXPECT_EQ(e.panel.widthUI->GetText() + "/" + e.panel.heightUI->GetText() + "/" + e.panel.depthUI->GetText(), "42/30/20")
        << "a measured size shows in whole centimetres, width, height and depth";

    // The picker builds its entries when it is shown, so it is switched off and on before they are
    // fetched.
    e.pickerObject.SetActive(false);
    e.pickerObject.SetActive(true);
    auto entries = e.picker.parentList->GetComponentsInChildren<TrunkObjectTypeUI>();
    ASSERT_EQ(entries.size(), 2u) << "the picker shows one entry per type";
    // This width is typed but never saved, so the object still has the measured one, and the
    // refill brings 42 back.
    e.panel.widthUI->SetText("99");
    entries[1]->button->onClick();
    EXPECT_EQ(e.panel.typeID, 1) << "the picked type is the panel's";
    EXPECT_FALSE(e.pickerObject.ActiveSelf()) << "picking a type closes the picker";
    EXPECT_EQ(e.panel.widthUI->GetText(), "42") << "picking a type refills the fields, losing the typed width";
    // The name typed before the measurement is still in the panel, so the object can be stored.
    e.panel.Save();
    ASSERT_EQ(e.app.GetTrunkUserObjects().size(), 3u) << "the measured object is stored";
    EXPECT_EQ(e.app.GetTrunkUserObjects()[0].typeID, 1) << "with the picked type";
}

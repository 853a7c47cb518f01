// The luggage choice screen over the stored own objects and the built-in
// ones: rows with quantities that survive rebuilding the lists, and the
// loading panel that follows a packing to its end.
#include "../BootOrganizer/OrganizerCar.h"

#include "UI/TrunkObjectUI.h"
#include "UI/TrunkSelectObjectsUI.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The screen calls this as its row template. The quantity's text and input field share one object
// and are linked, so the number shown can be read through the field.
engine::SceneObject& MakeRow(engine::SceneObject& parent)
{
    auto& o = parent.CreateChild("Row");
    auto& row = o.AddComponent<TrunkObjectUI>();
    row.nameUI = &o.CreateChild("Name").AddComponent<engine::ui::Text>();
    row.dimUI = &o.CreateChild("Size").AddComponent<engine::ui::Text>();
    auto& qty = o.CreateChild("Qty");
    row.qtyTextUI = &qty.AddComponent<engine::ui::Text>();
    row.qtyUI = &qty.AddComponent<engine::ui::InputField>();
    row.qtyUI->textComponent = row.qtyTextUI;
    return o;
}

// As in any class, the members are initialised in declaration order, so loading must stay above
// the texts and the slider created as its children.
struct LuggageScreen : OrganizerCar {
    engine::SceneObject& screenObject { d.world.CreateObject("Luggage") };
    TrunkSelectObjectsUI& screen { screenObject.AddComponent<TrunkSelectObjectsUI>() };
    engine::ui::Button& modify { d.world.CreateObject("Modify").AddComponent<engine::ui::Button>() };
    engine::SceneObject& loading { d.world.CreateObject("Loading") };
    engine::SceneObject& popup { d.world.CreateObject("Popup") };
    engine::SceneObject& change { d.world.CreateObject("Change") };
    engine::ui::Text& packing { loading.CreateChild("Packing").AddComponent<engine::ui::Text>() };
    engine::ui::Text& placing { loading.CreateChild("Placing").AddComponent<engine::ui::Text>() };
    engine::ui::Text& packed { loading.CreateChild("Packed").AddComponent<engine::ui::Text>() };
    engine::ui::Text& total { loading.CreateChild("Total").AddComponent<engine::ui::Text>() };
    engine::ui::Slider& slider { loading.CreateChild("Bar").AddComponent<engine::ui::Slider>() };

    explicit LuggageScreen(std::vector<TrunkUserObject> own)
    {
        // The screen is kept inactive until its lists, template and panels are linked; Show then
        // activates it with everything in place.
        screenObject.SetActive(false);
        data.defaultTrunkUserObjects = { LuggageObject("Suitcase", { 0.405f, 0.3f, 0.2f }, true), LuggageObject("Skis", { 0.2f, 0.1f, 1.7f }, true) };
        app.SaveTrunkUserObjects(own);
        screen.trunkObjectTemplate = MakeRow;
        screen.parentListMy = &screenObject.CreateChild("Mine");
        screen.parentListOthers = &screenObject.CreateChild("Others");
        screen.modifyButton = &modify;
        screen.editButton = &change;
        screen.popupNotAllAdded = &popup;
        screen.loadingPackingUI = &loading;
        screen.loadingPackingTextUI = &packing;
        screen.loadingObjectsTextUI = &placing;
        screen.loadingPackedUI = &packed;
        screen.loadingNbPackUI = &total;
        screen.loadingSliderUI = &slider;
        d.Step();
        Show();
    }

    // Switching the screen off and on rebuilds both lists from the stored objects, and the step
    // lets the new rows settle. Rows fetched before this call must not be used after it.
    void Show()
    {
        screenObject.SetActive(false);
        screenObject.SetActive(true);
        d.Step();
    }
    std::vector<TrunkObjectUI*> Rows(engine::SceneObject& list) { return list.GetComponentsInChildren<TrunkObjectUI>(); }
    // Searches the own list first, so an own object would hide a built-in one of the same name. A
    // missing name throws, which fails the test at once instead of handing back a bad reference.
    TrunkObjectUI& Row(const std::string& name)
    {
        for (auto* list : { screen.parentListMy.Get(), screen.parentListOthers.Get() }) {
            for (TrunkObjectUI* row : Rows(*list)) {
                if (row->GetUserObject().name == name) {
                    return *row;
                }
            }
        }
        throw std::runtime_error("no row " + name);
    }
};

}

TEST(TrunkSelectObjectsUITest, OwnObjectsAndBuiltInOnesFillTheirListsWithTheirSizeInCentimetres)
{
    LuggageScreen s({ LuggageObject("Crate", { 0.5f, 0.25f, 0.125f }, false) });
    ASSERT_EQ(s.Rows(*s.screen.parentListMy).size(), 1u) << "the own object has the own list";
    ASSERT_EQ(s.Rows(*s.screen.parentListOthers).size(), 2u) << "the built-in objects have the other list";
    // 0.405 m is 40.5 cm and 0.125 m is 12.5 cm; halves go to the even neighbour, giving 40 and 12
    // where rounding up would give 41 and 13.
    EXPECT_EQ(s.Row("Suitcase").dimUI->text, "40x30x20 cm") << "0.405 m reads 40: halves round to even";
    EXPECT_EQ(s.Row("Crate").dimUI->text, "50x25x12 cm") << "12.5 cm reads 12";
    EXPECT_EQ(s.Row("Crate").qtyUI->GetText(), "0") << "a row starts at no unit";
    EXPECT_TRUE(s.modify.interactable) << "with an own object, the editor can be opened";

    // A second screen without own objects shows that the modify button depends on them and not on
    // the built-in ones.
    LuggageScreen none({});
    EXPECT_TRUE(none.Rows(*none.screen.parentListMy).empty()) << "no own object leaves the own list empty";
    EXPECT_FALSE(none.modify.interactable) << "with no own object, there is nothing to modify";
}

TEST(TrunkSelectObjectsUITest, QuantitiesStayBetweenNoneAndTenAndSurviveARebuildByName)
{
    LuggageScreen s({ LuggageObject("Crate", { 0.5f, 0.25f, 0.1f }, false), LuggageObject("Box", { 0.3f, 0.3f, 0.3f }, false) });
    TrunkObjectUI& suitcase = s.Row("Suitcase");
    suitcase.Minus();
    EXPECT_EQ(suitcase.GetQty(), 0) << "minus at none keeps none";
    // Twelve presses are two more than the limit, so the last two must change nothing.
    for (int k = 0; k < 12; ++k) {
        suitcase.Plus();
    }
    EXPECT_EQ(suitcase.GetQty(), 10) << "plus at ten keeps ten";
    EXPECT_EQ(suitcase.qtyUI->GetText(), "10") << "the field shows the quantity";
    // The box gets a quantity before it is deleted, so that there is one to drop.
    s.Row("Box").Plus();
    EXPECT_EQ(s.screen.quantities["Suitcase"], 10) << "each press reports the quantity to the screen";

    // The editor deletes "Box" while the screen is hidden.
    s.app.SaveTrunkUserObjects({ LuggageObject("Crate", { 0.5f, 0.25f, 0.1f }, false) });
    s.Show();
    // The row is looked up again by name, because the reference taken earlier belongs to the list
    // before the rebuild.
    EXPECT_EQ(s.Row("Suitcase").GetQty(), 10) << "the rebuilt row keeps its quantity by name";
    EXPECT_EQ(s.Row("Suitcase").qtyUI->GetText(), "10") << "and shows it";
    // Counting the key leaves the map as it is, whereas the index operator would create the
    // missing entry.
    EXPECT_EQ(s.screen.quantities.count("Box"), 0u) << "a deleted object's quantity is dropped";
    EXPECT_EQ(s.screen.quantities.count("Crate"), 1u) << "a remaining object keeps its entry";
}

TEST(TrunkSelectObjectsUITest, APackingThatCannotStartStillClosesTheLoadingPanel)
{
    // The car has no trunk volume to pack into.
    LuggageScreen s({});
    s.Row("Suitcase").Plus();
    // No frame is stepped after this call, so a packing that cannot start must also report its end
    // before Validate returns.
    s.screen.Validate();
    EXPECT_FALSE(s.screenObject.ActiveSelf()) << "validating hides the choice";
    EXPECT_TRUE(s.change.ActiveSelf()) << "the button bringing the choice back shows";
    EXPECT_FALSE(s.loading.ActiveSelf()) << "the loading panel closes although nothing was packed";
    EXPECT_TRUE(s.popup.ActiveSelf()) << "the unit that found no place is reported";
    EXPECT_EQ(s.packed.text + "/" + s.total.text, "0/1") << "none of the one unit was placed";
}

TEST(TrunkSelectObjectsUITest, TheLoadingPanelFollowsThePackingToItsEnd)
{
    struct Case {
        bool allDone;
        bool popup;
    } cases[] = { { true, false }, { false, true } };
    for (const Case& c : cases) {
        LuggageScreen s({});
        // No unit was chosen, so this packing has nothing to place. The panel and the popup are
        // then set by hand to a known state, and the manager's events are raised directly to play
        // the course of a packing.
        s.screen.Validate();
        s.loading.SetActive(true);
        s.popup.SetActive(false);
        s.manager.trunkObjectPacked(3, 4);
        EXPECT_FLOAT_EQ(s.slider.Value(), 0.75f) << "three of four units placed";
        EXPECT_EQ(s.packed.text + "/" + s.total.text, "3/4") << "the counts read placed over total";
        // A total of zero cannot be divided by, so the slider keeps its 0.75 while the two texts
        // still change.
        s.manager.trunkObjectPacked(0, 0);
        EXPECT_FLOAT_EQ(s.slider.Value(), 0.75f) << "a total of none leaves the bar";
        EXPECT_EQ(s.packed.text + "/" + s.total.text, "0/0") << "but still writes both counts";
        s.manager.trunkPackingIsDone();
        EXPECT_TRUE(!s.packing.Owner().ActiveSelf() && s.placing.Owner().ActiveSelf()) << "the label switches from packing to placing";
        // The flag says whether everything was placed. It decides on the popup only, and the
        // loading panel closes either way.
        s.manager.trunkPackingIsReadyToDisplay(c.allDone);
        EXPECT_FALSE(s.loading.ActiveSelf()) << "the loading panel closes at the end, all placed or not";
        EXPECT_EQ(s.popup.ActiveSelf(), c.popup) << "the misfit popup shows exactly when some luggage did not fit";
    }
}

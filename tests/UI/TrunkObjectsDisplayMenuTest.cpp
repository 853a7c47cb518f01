// The packed-object list: entries grouped by luggage name whatever its
// letter case, misfits listed apart in error colours, and a tap on a
// placed entry outlining that luggage in the boot.
#include "AppManagement/Outliner.h"
#include "BootOrganizer/TrunkManager.h"
#include "BootOrganizer/TrunkVolume.h"
#include "UI/MenuButton.h"
#include "UI/TrunkObjectDisplayUI.h"
#include "UI/TrunkObjectsDisplayMenu.h"
#include "engine/core/SceneObject.h"
#include "engine/testing/TestDriver.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Only the name is filled in; the grouping and the outlining tested here work by name, and the
// sizes keep their defaults.
TrunkUserObject Luggage(std::string name)
{
    TrunkUserObject o;
    o.name = std::move(name);
    return o;
}

// The menu calls this as its template for each entry. The button, frame and texts must be linked,
// because the tests read the click action and both error colours through them.
engine::SceneObject& Entry(engine::SceneObject& parent)
{
    auto& o = parent.CreateChild("Entry");
    auto& entry = o.AddComponent<TrunkObjectDisplayUI>();
    entry.button = &o.AddComponent<engine::ui::Button>();
    entry.border = &o.AddComponent<engine::ui::Image>();
    entry.nameUI = &o.CreateChild("Name").AddComponent<engine::ui::Text>();
    entry.numberUI = &o.CreateChild("Count").AddComponent<engine::ui::Text>();
    o.AddComponent<MenuButton>();
    return o;
}

struct PackedList {
    engine::TestDriver d;
    engine::SceneObject& menuObject { d.world.CreateObject("PackedList") };
    TrunkObjectsDisplayMenu& menu { menuObject.AddComponent<TrunkObjectsDisplayMenu>() };

    PackedList()
    {
        menu.trunkObjectDisplayParent = &menuObject.CreateChild("Entries");
        menu.trunkObjectDisplayTemplate = Entry;
        d.Step();
    }
    // Writes the list as one line in the menu's order, such as "Suitcase 3, Suitcase 1 (error)",
    // so that one comparison covers names, counts, order and the error mark.
    std::string Entries() const
    {
        std::string out;
        for (const auto& e : menu.trunkButtons) {
            out += (out.empty() ? "" : ", ") + e->nameUI->text + " " + e->numberUI->text + (e->isError ? " (error)" : "");
        }
        return out;
    }
};

}

TEST(TrunkObjectsDisplayMenuTest, EntriesCountLuggageByNameIgnoringCaseAndListMisfitsApart)
{
    const TrunkUserObject suitcase = Luggage("Suitcase");
    const TrunkUserObject shouting = Luggage("SUITCASE");
    const TrunkUserObject bag = Luggage("Bag");
    // An entry keeps the spelling met first. In the third case the placed bag and the misfit bag
    // stay apart, while "SUITCASE" and "Suitcase" merge into "SUITCASE 2 (error)". Placed entries
    // come before misfits, and null pointers are skipped in both lists.
    struct Case {
        const char* what;
        std::vector<const TrunkUserObject*> placed;
        std::vector<const TrunkUserObject*> notAdded;
        const char* expect;
    } cases[] = {
        { "three suitcases placed and one that did not fit", { &suitcase, &suitcase, &suitcase }, { &suitcase }, "Suitcase 3, Suitcase 1 (error)" },
        { "names differing in case share an entry", { &suitcase, &bag, &shouting }, {}, "Suitcase 2, Bag 1" },
        { "misfits merge with misfits only", { &bag }, { &bag, &shouting, &suitcase }, "Bag 1, Bag 1 (error), SUITCASE 2 (error)" },
        { "an accessory without a built-in equivalent adds nothing", { nullptr, &bag }, { nullptr }, "Bag 1" },
    };
    for (const Case& c : cases) {
        PackedList list;
        list.menu.UpdateButtons(c.placed, c.notAdded);
        EXPECT_EQ(list.Entries(), c.expect) << c.what;
        EXPECT_EQ(list.menu.buttons.size(), list.menu.trunkButtons.size()) << c.what << ": each entry is one of the drawer's buttons";
    }
}

TEST(TrunkObjectsDisplayMenuTest, APlacedEntryOutlinesItsLuggageAndAMisfitTakesNoTap)
{
    PackedList list;
    auto& outliner = list.d.world.CreateObject("Outliner").AddComponent<Outliner>();
    auto& car = list.d.world.CreateObject("Car");
    auto& manager = car.AddComponent<TrunkManager>();
    manager.volume = &car.CreateChild("TrunkVolume").AddComponent<TrunkVolume>();
    // The object in the boot is written in lower case while the entry reads "Suitcase", so the
    // outline has to find it whatever the letter case.
    engine::SceneObject& packed = manager.volume->Owner().CreateChild("suitcase");
    const TrunkUserObject suitcase = Luggage("Suitcase");
    const TrunkUserObject bag = Luggage("Bag");
    list.menu.UpdateButtons({ &suitcase }, { &bag });
    // The test stops here if an entry is missing, since the lines below index both.
    ASSERT_EQ(list.menu.trunkButtons.size(), 2u);

    // Misfits follow the placed entries, so index 1 is the bag.
    TrunkObjectDisplayUI& misfit = *list.menu.trunkButtons[1];
    EXPECT_TRUE(misfit.button->onClick.IsEmpty()) << "a misfit entry has no click action";
    EXPECT_EQ(misfit.border->color, misfit.errorColor) << "a misfit entry is framed in the error colour";
    EXPECT_EQ(misfit.numberUI->color, misfit.errorTextColor) << "and counted in the error text colour";
    list.menu.trunkButtons[0]->button->Press();
    EXPECT_TRUE(outliner.HasEntry(&packed)) << "tapping a placed entry outlines its luggage in the boot";

    list.menu.UpdateButtons({ &bag }, {});
    // The children are counted after a frame, by which time the entries of the first list have
    // been removed.
    list.d.Step();
    EXPECT_EQ(list.Entries(), "Bag 1") << "a new list replaces the entries";
    EXPECT_EQ(list.menu.trunkObjectDisplayParent->ChildCount(), 1u) << "the old entries are gone";
}

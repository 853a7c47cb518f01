// The boot organiser's demo menu on a car with a trunk set-up: one button
// per demo, then the personal one; a click plays the demo, titles it and
// highlights its button only.
#include "OrganizerCar.h"

#include "BootOrganizer/TrunkDemoMenu.h"
#include "BootOrganizer/TrunkManager.h"
#include "UI/ConfiguratorEltTextUI.h"
#include "Vehicles/CarAnimated.h"
#include "engine/core/SceneObject.h"
#include "engine/testing/TestDriver.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

#include <gtest/gtest.h>

namespace {

// Serves as the template for both the demo buttons and the personal one. The highlight is a child
// object of its own, so it can be switched on and off without hiding the button.
engine::SceneObject& Item(engine::SceneObject& parent)
{
    auto& o = parent.CreateChild("Item");
    auto& elt = o.AddComponent<ConfiguratorEltTextUI>();
    elt.button = &o.AddComponent<engine::ui::Button>();
    elt.text = &o.CreateChild("Label").AddComponent<engine::ui::Text>();
    elt.highlight = &o.CreateChild("Highlight");
    return o;
}

// Puts the menu on the organizer's car with a seat layout screen to switch to. The menu stays
// inactive until its references are set.
struct MenuCar : OrganizerCar {
    engine::SceneObject& seatScreen { d.world.CreateObject("SeatLayout") };
    engine::SceneObject& menuObject { d.world.CreateObject("DemoMenu") };
    TrunkDemoMenu& menu { menuObject.AddComponent<TrunkDemoMenu>() };
    engine::ui::Text& title { d.world.CreateObject("Title").AddComponent<engine::ui::Text>() };

    explicit MenuCar(int demos)
    {
        menuObject.SetActive(false);
        seatScreen.SetActive(false);
        // With zero demos nothing is stored for the car. That stands for a car without a trunk
        // set-up, not for a set-up whose demo list is empty.
        if (demos > 0) {
            TrunkConfiguration config;
            for (int i = 0; i < demos; ++i) {
                TrunkDemo demo;
                demo.name = i == 0 ? "Demo One" : "Demo Two";
                config.demos.push_back(demo);
            }
            manager.trunkByVersion.Set("all", std::move(config));
        }
        menu.itemsParent = &menuObject.CreateChild("Items");
        menu.itemTemplate = Item;
        menu.itemPersoTemplate = Item;
        menu.demoNameUI = &title;
        menu.carConfiguration = &seatScreen;
        d.Step();
        menuObject.SetActive(true);
        d.Step(5);
    }

    // Counts the objects actually created, the personal button included. `eltsUI` lists only the
    // demo buttons, so for two demos this gives 3 and the list holds 2.
    size_t Buttons() const { return menu.itemsParent->ChildCount(); }
    bool Lit(size_t k) const { return menu.eltsUI[k]->highlight->ActiveSelf(); }
};

}

// The second demo is pressed before the first, so the title, the demo index and the highlight must
// come from the button pressed and not from a default of 0.
TEST(TrunkDemoMenuTest, TwoDemosGiveThreeButtonsAndAClickTitlesAndHighlightsItsDemo)
{
    MenuCar c(2);
    ASSERT_EQ(c.Buttons(), 3u) << "two demo buttons, then the personal one";
    // Guards the indexing of `eltsUI` below.
    ASSERT_EQ(c.menu.eltsUI.size(), 2u) << "only the demo buttons are listed";
    EXPECT_EQ(c.menu.eltsUI[1]->text->text, "demo two") << "a demo button shows its translated name in lower case";
    c.menu.eltsUI[1]->button->Press();
    EXPECT_EQ(c.title.text, "Demo Two") << "the title keeps the translation's letter case";
    EXPECT_TRUE(c.manager.isDemo && c.manager.currentDemo == 1) << "the click plays that demo on the car";
    EXPECT_TRUE(c.Lit(1) && !c.Lit(0)) << "only the clicked demo's button is highlighted";
    c.menu.eltsUI[0]->button->Press();
    EXPECT_TRUE(c.Lit(0) && !c.Lit(1)) << "the highlight follows the next click";
}

// Zero buttons also rules out the personal one, which does not depend on the number of demos but
// does need a trunk set-up.
TEST(TrunkDemoMenuTest, CarWithoutTrunkSetUpGetsNoButtonNotEvenThePersonalOne)
{
    MenuCar c(0);
    EXPECT_EQ(c.Buttons(), 0u) << "no trunk set-up, no button";
}

TEST(TrunkDemoMenuTest, PersonalModeSwapsTheMenuForTheSeatLayoutScreen)
{
    MenuCar c(2);
    ASSERT_EQ(c.Buttons(), 3u);
    // Starts from a playing demo, so the switch to personal mode is tested from the state a click
    // on the menu leaves behind.
    c.menu.eltsUI[0]->button->Press();
    // The personal button is not in `eltsUI`, so it is reached as the last child of the items.
    // This holds only while the menu adds it after the demos.
    c.menu.itemsParent->ChildrenSnapshot().back()->GetComponent<ConfiguratorEltUI>()->button->Press();
    EXPECT_TRUE(c.seatScreen.ActiveSelf()) << "the seat layout screen opens";
    EXPECT_FALSE(c.menuObject.ActiveSelf()) << "the demo menu closes";
    EXPECT_TRUE(c.manager.spawnedElements.empty()) << "the demo's luggage is cleared";
}

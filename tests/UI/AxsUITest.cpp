// The accessories panel as the car view builds it, over a car whose list
// holds exterior bars (0), interior mats (1), an exterior box that is not
// offered (2) and an interior sunshade (3) that the mats switch off.
#include "UI/AxsUI.h"

#include "AppManagement/AppManager.h"
#include "Scenes/AccessoriesPanel.h"
#include "Scenes/UiKit.h"
#include "UI/ConfiguratorEltIconUI.h"
#include "Vehicles/CarAXSManager.h"
#include "Vehicles/CarAnimated.h"

#include "engine/core/SceneObject.h"
#include "engine/testing/TestDriver.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Puts a car with accessories, the app manager that names it as current car, and the panel into
// one world. The references are initialised in the order they are declared, so the driver must
// stay first and carObject must stay ahead of the components added to it.
struct AxsPanel {
    // These values serve both as places in the car's list and as keys of the panel's buttons, so
    // they must keep the order of the names in the constructor.
    enum { Bars, Mats, Box, Shade };
    engine::TestDriver d;
    AppManager& app { d.world.CreateObject("AppManager").AddComponent<AppManager>() };
    engine::SceneObject& carObject { d.world.CreateObject("Car") };
    CarAnimated& car { carObject.AddComponent<CarAnimated>() };
    CarAXSManager& manager { carObject.AddComponent<CarAXSManager>() };
    AxsUI* panel { nullptr };

    // The number of flags decides how many accessories the car gets, at most four because there
    // are four names. Three flags give a car without the sunshade.
    explicit AxsPanel(std::vector<bool> interiorFlags = { false, true, false, true })
    {
        d.world.GetLog().SetCapture(true);
        d.world.GetLog().SetEchoToStderr(false);
        const char* names[] = { "Bars", "Mats", "Box", "Shade" };
        for (size_t i = 0; i < interiorFlags.size(); ++i) {
            CarAXS axs;
            axs.name = names[i];
            axs.obj = &carObject.CreateChild(names[i]);
            axs.isInterior = interiorFlags[i];
            // The box is the one accessory that is not activated, which is what keeps it out of
            // both tabs.
            axs.activated = i != Box;
            manager.axsList.push_back(axs);
        }
        // Index 3 exists only from four entries on, so a car with three skips the link between
        // mats and sunshade.
        if (manager.axsList.size() > Shade) {
            manager.axsList[Mats].axsToDesactivateAtStart = { manager.axsList[Shade].obj };
        }
        // The car is linked to its accessories and to the app before the panel is built and the
        // first frame runs.
        car.carAXSManager = &manager;
        app.currentCar = &car;
        auto& canvas = d.world.CreateObject("Canvas");
        canvas.AddComponent<engine::ui::Canvas>();
        auto& view = Scenes::UiKit::Stretched(canvas, "CarDisplay", { 0.0f, 0.0f }, { 1.0f, 1.0f });
        panel = &Scenes::BuildAccessoriesPanel(view.Owner());
        d.Step();
    }

    // Returns the keys in the order in which the panel's container yields them. The tests expect
    // them ascending.
    std::vector<int> Listed() const
    {
        std::vector<int> out;
        for (const auto& [index, elt] : panel->buttons) {
            out.push_back(index);
        }
        return out;
    }
    // An index that is not listed, or whose element is gone, counts as not highlighted. A false
    // result therefore does not tell an unlit element from a missing one.
    bool Highlighted(int index) const
    {
        auto found = panel->buttons.find(index);
        return found != panel->buttons.end() && found->second && found->second->highlight->ActiveSelf();
    }
    // Asks the car's manager and not the panel, so a test can catch the moments when the two
    // disagree.
    bool On(int index) const { return manager.IsOn(index); }
};

TEST(AxsUI, OpeningListsTheInteriorTabFirst)
{
    AxsPanel p;
    p.panel->Show();
    EXPECT_TRUE(p.panel->isInterior) << "the interior tab is shown first";
    EXPECT_EQ(p.Listed(), (std::vector<int> { AxsPanel::Mats, AxsPanel::Shade })) << "interior accessories, keyed by their place in the car's list";
    EXPECT_TRUE(p.panel->interiorButton->highlight->ActiveSelf()) << "the interior tab is highlighted";
    EXPECT_FALSE(p.panel->exteriorButton->highlight->ActiveSelf()) << "the exterior one is not";
    EXPECT_TRUE(p.panel->interiorButton->button->interactable && p.panel->exteriorButton->button->interactable) << "both sides can be chosen";

    // Goes through the tab's own button, and the list must be rebuilt within the press because no
    // frame follows. Of the exterior entries 0 and 2, the box at 2 is not offered, so only 0
    // remains.
    p.panel->exteriorButton->button->Press();
    EXPECT_EQ(p.Listed(), (std::vector<int> { AxsPanel::Bars })) << "the exterior tab lists the offered exterior accessory only";
    EXPECT_FALSE(p.panel->isInterior) << "the exterior tab is shown";
}

TEST(AxsUI, ACarWithoutInteriorAccessoriesOpensOnTheExteriorTab)
{
    // All three are exterior here, the mats included. The box at index 2 is still not offered,
    // which leaves 0 and 1.
    AxsPanel p({ false, false, false });
    p.panel->Show();
    EXPECT_FALSE(p.panel->isInterior) << "the exterior tab is shown";
    EXPECT_FALSE(p.panel->interiorButton->button->interactable) << "the empty interior tab cannot be chosen";
    EXPECT_EQ(p.Listed(), (std::vector<int> { AxsPanel::Bars, AxsPanel::Mats })) << "offered exterior accessories";
}

TEST(AxsUI, ATappedElementChangesAtOnceAndTheOneItSwitchedOffFollowsASecondLater)
{
    AxsPanel p;
    p.panel->Show();
    p.panel->SwitchAXS(AxsPanel::Shade);
    // Waits past the one-second delay, so that a refresh still pending from this tap cannot fall
    // into the checks of the next one.
    p.d.StepSeconds(1.1f);
    ASSERT_TRUE(p.Highlighted(AxsPanel::Shade)) << "the shade is on";

    // No time passes until the next StepSeconds, so the four checks that follow see the state
    // right after the tap: the car has already changed, and the shade's element has not.
    p.panel->SwitchAXS(AxsPanel::Mats);
    EXPECT_TRUE(p.Highlighted(AxsPanel::Mats)) << "the tapped element takes its new state at once";
    EXPECT_FALSE(p.On(AxsPanel::Shade)) << "the mats switch the shade off";
    EXPECT_TRUE(p.Highlighted(AxsPanel::Shade)) << "its element still shows the old state";
    p.d.StepSeconds(1.1f);
    EXPECT_FALSE(p.Highlighted(AxsPanel::Shade)) << "a second later the highlights are read again";
    EXPECT_TRUE(p.On(AxsPanel::Mats) && p.Highlighted(AxsPanel::Mats)) << "the mats are on and shown so";
}

TEST(AxsUI, ACarWithoutAccessoriesListsNothing)
{
    AxsPanel p;
    // Cleared only after the panel was built and had run a frame, so the empty list shows that
    // Show reads the car's manager when it is called.
    p.car.carAXSManager = nullptr;
    p.panel->Show();
    EXPECT_TRUE(p.panel->buttons.empty()) << "nothing is listed";
    EXPECT_FALSE(p.panel->interiorButton->button->interactable || p.panel->exteriorButton->button->interactable) << "neither tab can be chosen";
}

}

/*
 * Checks how the selling point screen, its markers and its menu button work together. The screen
 * makes one marker per selling point from a template, opens the popup on the first offered point
 * and keeps only the marker of the current page visible. The manager's page drives this while the
 * screen is open; after Hide() page changes no longer reach the markers. The button tests add a
 * second way in, where the mode decides between opening the screen and merely switching the
 * markers.
 */
#include "../Vehicles/SellingPointCar.h"

#include "AppManagement/AppManager.h"
#include "AppManagement/AppUIManager.h"
#include "UI/USPButton.h"
#include "UI/USPMarker.h"
#include "UI/UspUI.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The screen of a shown car whose selling points are "A", "B" (inside the
// car) and "C" (not offered).
struct UspUITest : ::testing::Test, SellingPointCar {
    AppManager& app { d.world.CreateObject("AppManager").AddComponent<AppManager>() };
    UspUI& screen { d.world.CreateObject("SellingPoints").AddComponent<UspUI>() };

    UspUITest()
        : SellingPointCar({ "A", "B", "-C" })
    {
        app.currentCar = &car;
        // Only the second point lies inside the car, which gives its marker the smaller scale.
        manager.usps[1].isInterior = true;
        for (auto& point : manager.usps) {
            // A marker is placed at its point's target, so the targets must exist before the
            // markers are generated.
            point.target = &root.CreateChild("Target" + point.name);
            point.target->GetTransform().SetPosition({ 1.0f, 0.5f, 0.0f });
        }
        screen.popup = &popup;
        screen.infoPopupManager = &popup;
        // Stands in for a scene template: it hangs a bare marker under the given parent and
        // returns it. There is no label, so the markers here work without markerText.
        screen.uspMarkerTemplate = [](engine::SceneObject& parent) -> engine::SceneObject& {
            auto& marker = parent.CreateChild("Marker");
            marker.AddComponent<USPMarker>();
            return marker;
        };
        d.Step();
    }
};

TEST_F(UspUITest, MarkersStandAtTheirSellingPointsSizedForInsideOrOutside)
{
    screen.GenerateUSPMarkers();
    ASSERT_EQ(screen.usps.size(), 3u) << "one marker per selling point";
    // Index 1 is the interior point, hence 0.04 between two exterior markers at 0.13.
    const float scales[] = { 0.13f, 0.04f, 0.13f };
    for (int i = 0; i < 3; ++i) {
        auto& object = screen.usps[i]->Owner();
        EXPECT_EQ(object.Name(), "USPMarker-" + std::to_string(i)) << "marker " << i << " is named after its index";
        EXPECT_EQ(screen.usps[i]->id, i) << "marker " << i << " opens its own selling point";
        EXPECT_FLOAT_EQ(object.GetTransform().LocalScale().x, scales[i]) << "marker " << i << " scale";
        EXPECT_EQ(object.GetTransform().Position(), manager.usps[i].target->GetTransform().Position()) << "marker " << i << " stands at its point";
        EXPECT_FALSE(object.ActiveSelf()) << "markers start hidden without the markers toggle";
    }
}

TEST_F(UspUITest, OpeningShowsTheFirstOfferedSellingPointAndOnlyItsMarker)
{
    screen.Show();
    EXPECT_TRUE(popup.isContentsVisible) << "the screen opens the popup";
    EXPECT_EQ(manager.currentUSP, 0) << "on the first selling point the version offers";
    EXPECT_EQ(Shown(), "A") << "which the popup shows";
    // An ASSERT, because the loops below index the list and would read out of bounds if it were
    // shorter.
    ASSERT_EQ(screen.usps.size(), 3u) << "showing the markers made them first";
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(screen.usps[i]->Owner().ActiveSelf(), i == 0) << "only the marker of the point on show is visible: " << i;
    }
    // Turns the page on the manager directly, and the markers are checked without a frame, so they
    // must follow within the call.
    manager.SetPopupId(1, false);
    EXPECT_TRUE(screen.usps[1]->Owner().ActiveSelf()) << "the visible marker follows the page";
    EXPECT_FALSE(screen.usps[0]->Owner().ActiveSelf()) << "and the previous one hides";

    screen.Hide();
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(screen.usps[i]->Owner().ActiveSelf()) << "closing hides marker " << i;
    }
    // The page was 1, so this is a real change that an open screen would answer by showing marker
    // 0.
    manager.SetPopupId(0, false);
    EXPECT_FALSE(screen.usps[0]->Owner().ActiveSelf()) << "a closed screen no longer follows the pages";
}

TEST_F(UspUITest, ACarThatOffersNothingGetsNoPopup)
{
    // Cleared after the fixture's first frame, so the offer has to be read when the screen opens.
    for (auto& point : manager.usps) {
        point.activated = false;
    }
    screen.Show();
    EXPECT_FALSE(popup.isContentsVisible) << "no popup for a version without selling points";
}

}

namespace {

// The menu's entry beside the screen: opening it, or in the mirrored mode
// switching the markers only.
struct USPButtonTest : UspUITest {
    engine::SceneObject& host { d.world.CreateObject("AppUIManager") };
    AppUIManager& ui { host.AddComponent<AppUIManager>() };
    engine::SceneObject& highlight { d.world.CreateObject("Highlight") };
    USPButton& button { d.world.CreateObject("USPButton").AddComponent<USPButton>() };

    USPButtonTest()
    {
        button.appUIManager = &ui;
        button.uspUI = &screen;
        button.highlight = &highlight;
        // Gives the new objects a frame before the first click.
        d.Step();
    }
    int ShownMarkers() const
    {
        int n = 0;
        for (auto& marker : screen.usps) {
            // An active marker adds 1 and a hidden one 0. Before any markers are made the list is
            // empty and the count is 0.
            n += marker->Owner().ActiveSelf();
        }
        return n;
    }
};

TEST_F(USPButtonTest, InTheStudioItOpensTheScreenAndInTheMirroredModeItSwitchesTheMarkers)
{
    // Sets the field directly instead of calling ChangeMode, so only the button reacts to the
    // mode.
    ui.mode = AppUIManager::RelayMR;
    button.Click();
    EXPECT_TRUE(button.uspSwitch) << "mirroring: the first click switches the markers on";
    // The count includes "C", which is not offered: the switch shows markers without regard to the
    // offer. No markers existed before this click, so it also made them.
    EXPECT_EQ(ShownMarkers(), 3) << "every marker shows";
    EXPECT_TRUE(highlight.ActiveSelf()) << "the highlight follows the switch";
    EXPECT_FALSE(popup.isContentsVisible) << "mirroring opens no screen and no popup";
    button.Click();
    EXPECT_EQ(ShownMarkers(), 0) << "the second click hides them";
    EXPECT_FALSE(highlight.ActiveSelf()) << "and the highlight";

    ui.mode = AppUIManager::CarDisplay3D;
    button.Click();
    EXPECT_TRUE(popup.isContentsVisible) << "in the studio the screen opens with its popup";
    EXPECT_FALSE(button.uspSwitch) << "the markers switch is off outside the mirrored mode";
    EXPECT_FALSE(highlight.ActiveSelf()) << "and so is the highlight";

    // Has neither appUIManager nor uspUI, only a highlight that a click could change.
    USPButton& loose = d.world.CreateObject("Loose").AddComponent<USPButton>();
    loose.highlight = &highlight;
    // Lit beforehand, so a click that switched it off would be noticed.
    highlight.SetActive(true);
    loose.Click();
    EXPECT_TRUE(highlight.ActiveSelf()) << "without the showroom controller the button does nothing";
}

}

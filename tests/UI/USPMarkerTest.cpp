/*
 * Clicks selling point markers and follows what happens to the popup they share. A click goes from
 * the marker to the car's selling point manager, which moves the camera and fades the popup in;
 * the marker keeps its own isDisplayed flag and label in step. Tests therefore let time pass after
 * a click before they read the title.
 */
#include "../Vehicles/SellingPointCar.h"

#include "UI/USPMarker.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A car with three selling points, the popup, and the markers of the first
// and the third.
struct USPMarkerTest : ::testing::Test, SellingPointCar {
    // These initialisers run Marker() before the constructor body. That works because root, car
    // and popup belong to the base, which is already built.
    USPMarker& first { Marker(0) };
    USPMarker& third { Marker(2) };

    USPMarkerTest()
        : SellingPointCar({ "A", "B", "C" })
    {
        manager.popup = &popup;
    }
    USPMarker& Marker(int id)
    {
        auto& m = root.CreateChild("USPMarker-" + std::to_string(id)).AddComponent<USPMarker>();
        m.id = id;
        m.car = &car;
        m.popup = &popup;
        m.markerText = &m.Owner().CreateChild("Label").AddComponent<engine::ui::Text>();
        return m;
    }
    // Clicks and waits for the camera move and the fade-in.
    void ClickAndSettle(USPMarker& marker)
    {
        marker.Click();
        d.StepSeconds(1.8f);
    }
};

TEST_F(USPMarkerTest, AMarkerOpensItsSellingPointAndASecondClickSoonAfterIsIgnored)
{
    first.Click();
    // No frame passes between the two clicks, so the second falls within the 0.2 s in which a
    // repeat is ignored.
    first.Click();
    d.StepSeconds(1.8f);
    EXPECT_EQ(title.text, "A") << "the marker's selling point is shown";
    EXPECT_TRUE(first.isDisplayed) << "the marker knows it opened it";
    EXPECT_TRUE(popup.isContentsVisible) << "the second click within 0.2 s did not close it again";
    EXPECT_EQ(first.markerText->text, USPMarker::CloseKey) << "the label offers to close";
}

TEST_F(USPMarkerTest, AnotherMarkerHidesThePopupAtOnceAndOpensItsOwn)
{
    ClickAndSettle(first);
    third.Click();
    // Read without stepping a frame, so even a very short fade would be noticed.
    EXPECT_EQ(popup.appearCoef, 0.0f) << "the shown selling point is hidden without a fade";
    EXPECT_FALSE(popup.mustClose) << "no fade-out runs between the two";
    EXPECT_EQ(manager.currentUSP, 2) << "the third selling point is opened";
    d.StepSeconds(1.8f);
    EXPECT_EQ(title.text, "C") << "and shown once the camera arrived";
    EXPECT_TRUE(d.world.GetLog().Contains("[USPMarger] Hide Popup")) << "the hide is logged";
    EXPECT_EQ(first.markerText->text, USPMarker::OpenKey) << "the first marker offers to open again";
}

TEST_F(USPMarkerTest, TheMarkerOfTheShownSellingPointClosesThePopupWithItsFade)
{
    ClickAndSettle(first);
    // The 1.8 s spent settling puts this click beyond the 0.2 s guard, so it counts as a request
    // to close.
    first.Click();
    EXPECT_TRUE(popup.mustClose) << "the popup fades out";
    EXPECT_FALSE(first.isDisplayed) << "the marker no longer shows its selling point";
    d.StepSeconds(0.3f);
    EXPECT_FALSE(popup.isContentsVisible) << "hidden at the end of the fade";
    EXPECT_TRUE(d.world.GetLog().Contains("[USPMarger] Ask Close")) << "the close is logged";
}

TEST_F(USPMarkerTest, AMarkerWithoutCarOrPopupDoesNothing)
{
    // Each marker loses a different reference, so both null cases are covered.
    first.popup = nullptr;
    first.Click();
    third.car = nullptr;
    third.Click();
    d.StepSeconds(1.8f);
    EXPECT_FALSE(popup.isContentsVisible) << "nothing is opened";
    EXPECT_FALSE(first.isDisplayed || third.isDisplayed) << "no marker counts as open";
}

}

/*
 * Checks when popups open and close, which text they show and what they report to the application
 * state. Each test, and each row of a case table, builds its own TestDriver world, so nothing
 * carries over. Except in the last test, popups are set up on an inactive object and opened by
 * activating it or by Show; time then passes through the driver's steps rather than by waiting.
 */
#include "UI/DiscoverMorePopup.h"
#include "UI/NotificationPopup.h"
#include "UI/PopupGoToOutside.h"

#include "AppManagement/AppManager.h"
#include "Vehicles/CarAnimated.h"

#include "engine/testing/TestDriver.h"
#include "engine/ui/Text.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace engine;

}

TEST(PopupsTest, ANotificationClosesItselfAfterItsDelayButDiscoverMoreNever)
{
    struct Case {
        const char* name;
        bool discoverMore;
        float delay;
        float openFor;
        bool open;
    };
    // The first two open times lie 0.02 s either side of the 1 s delay. The other two rows stay
    // open for 10 s so that a late close would show too: a delay of 0 means no automatic close,
    // not an instant one.
    const std::vector<Case> cases {
        { "just before the delay", false, 1.0f, 0.98f, true },
        { "just after the delay", false, 1.0f, 1.02f, false },
        { "no delay", false, 0.0f, 10.0f, true },
        { "discover-more with a delay", true, 1.0f, 10.0f, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestDriver d;
        auto& object = d.world.CreateObject("Popup");
        object.SetActive(false);
        // Both branches yield a NotificationPopup pointer because DiscoverMorePopup derives from
        // it, so the delay is set through the same field for both.
        NotificationPopup* popup = c.discoverMore ? &object.AddComponent<DiscoverMorePopup>() : &object.AddComponent<NotificationPopup>();
        popup->delay = c.delay;
        d.Step();
        // The open time counts from this activation; the step before it ran with the popup closed
        // and must not use up any of the delay.
        object.SetActive(true);
        d.StepSeconds(c.openFor);
        EXPECT_EQ(object.ActiveSelf(), c.open) << "open after " << c.openFor << " s";
    }
}

// A message shown while the popup is up replaces the one on screen and gets
// the whole delay: a second failure must not vanish early with the first.
TEST(PopupsTest, ANotificationShownAgainTakesTheNewTextAndItsDelayStartsAgain)
{
    TestDriver d;
    auto& object = d.world.CreateObject("Popup");
    object.SetActive(false);
    auto& popup = object.AddComponent<NotificationPopup>();
    popup.delay = 1.0f;
    auto& text = d.world.CreateObject("Text").AddComponent<ui::Text>();
    popup.messageUI = &text;
    d.Step();

    popup.Show("first");
    EXPECT_TRUE(object.ActiveSelf()) << "Show opens the popup";
    EXPECT_EQ(text.GetText(), "first") << "with its text";
    d.StepSeconds(0.7f);
    popup.Show("second");
    EXPECT_EQ(text.GetText(), "second") << "the new text replaces the old";
    // If the first delay were still running, the popup would close 0.3 s into this stretch, 1 s
    // after the first Show.
    d.StepSeconds(0.7f);
    EXPECT_TRUE(object.ActiveSelf()) << "1.4 s after the first Show, 0.7 s after the second: still open";
    d.StepSeconds(0.35f);
    EXPECT_FALSE(object.ActiveSelf()) << "closed a delay after the second Show";
}

// The prompt holds the application state's popup name while it is up and
// shows the current car's text key, or its default one.
TEST(PopupsTest, DiscoverMoreHoldsPopupDisplayedAndPicksItsText)
{
    struct Case {
        const char* name;
        bool withCar;
        std::string carTextTag;
        std::string shown;
    };
    const std::vector<Case> cases {
        { "no current car", false, "", "[DISCOVER_DEFAULT]" },
        { "car without its own text", true, "", "[DISCOVER_DEFAULT]" },
        { "car with its own text", true, "[DISCOVER_C1]", "[DISCOVER_C1]" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestDriver d;
        auto& app = d.world.CreateObject("AppManager").AddComponent<AppManager>();
        CarBundleDescription entry;
        entry.carId = "c1";
        entry.buyPassUri = "https://example.invalid/buy";
        entry.discoverMoreTextTag = c.carTextTag;
        app.SetCountries({ { "France", { entry } } });
        app.currentCountry = app.GetCountryId("France");
        if (c.withCar) {
            auto& car = d.world.CreateObject("Car").AddComponent<CarAnimated>();
            // The id has to match the catalogue entry's: the text key is stored in the
            // CarBundleDescription, and the car is given nothing but the id.
            car.carId = "c1";
            app.currentCar = &car;
        }

        auto& object = d.world.CreateObject("DiscoverMore");
        object.SetActive(false);
        auto& text = object.CreateChild("Text").AddComponent<ui::Text>();
        auto& popup = object.AddComponent<DiscoverMorePopup>();
        popup.defaultTranslationTag = "[DISCOVER_DEFAULT]";
        popup.textUI = &text;
        d.Step();
        EXPECT_EQ(app.popupDisplayed, "") << "nothing is up before the prompt opens";

        // No frame is stepped before the checks, so the name and the label must be set during the
        // activation itself.
        object.SetActive(true);
        EXPECT_EQ(app.popupDisplayed, "DiscoverMore") << "the open prompt names itself";
        EXPECT_EQ(popup.GetTranslationTag(), c.shown) << "the car's own key wins over the default";
        // Without a translation row the key itself is shown.
        EXPECT_EQ(text.text, c.shown) << "the label shows the translated key";

        object.SetActive(false);
        EXPECT_EQ(app.popupDisplayed, "") << "closing the prompt frees the screen";
    }
}

TEST(PopupsTest, DiscoverMoreWithoutApplicationStateStillShowsItsDefault)
{
    TestDriver d;
    auto& object = d.world.CreateObject("DiscoverMore");
    object.SetActive(false);
    auto& text = object.CreateChild("Text").AddComponent<ui::Text>();
    auto& popup = object.AddComponent<DiscoverMorePopup>();
    popup.defaultTranslationTag = "[DISCOVER_DEFAULT]";
    popup.textUI = &text;
    object.SetActive(true);
    EXPECT_EQ(text.text, "[DISCOVER_DEFAULT]") << "the default key is used without an application state";
    // Closing is run as well, with no expectation after it: here there is no application state
    // whose popup name could be cleared.
    object.SetActive(false);
}

TEST(PopupsTest, GoToOutsideClosesThePopupBeforeItsListenersRun)
{
    TestDriver d;
    auto& object = d.world.CreateObject("Popup");
    auto& popup = object.AddComponent<PopupGoToOutside>();
    // One entry per call lets a single comparison check two things: a second raise would add an
    // element, and a raise before the close would record true.
    std::vector<bool> activeSeen;
    popup.onGoToOutside.Add([&] { activeSeen.push_back(object.ActiveSelf()); });
    popup.OnClickGoToOutside();
    EXPECT_EQ(activeSeen, std::vector<bool> { false }) << "one raise, with the popup already closed";
}

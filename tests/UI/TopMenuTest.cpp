/*
 * Drives the car view's top menu in a simulated world and checks which entries it shows, where
 * their links lead and when it offers the discover-more prompt. Each test builds its own scene,
 * sets the stored preferences, the current car or the displays, and then invokes an event or opens
 * the menu. Since the prompt and the menu button react as frames pass, time is stepped before
 * their state is read. The prompt depends on the date of the last external click and on the list
 * of stored tags, both held in the world's preferences. The entries depend on the current car, its
 * links and the number of displays.
 */
#include "UI/ARDisplayWindow.h"
#include "UI/DiscoverMorePopup.h"
#include "UI/TopMenu.h"
#include "UI/TopMenuElement.h"

#include "AppManagement/AppManager.h"
#include "AppManagement/AppUIManager.h"
#include "Tracking/HalvexPortal/Scripts/Display/ExtendedDisplayManager.h"
#include "Vehicles/CarAnimated.h"
#include "Vehicles/CarConfigurator.h"

#include "engine/core/DisplayOutputs.h"
#include "engine/core/Prefs.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/UrlOpener.h"
#include "engine/testing/TestDriver.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace engine;
using namespace std::chrono;

const std::string Key = "[DISCOVER_DEFAULT]";

// The car view with its window, its top bar of eleven entries (each between
// two separators), the discover-more prompt and the showroom controller
// whose car-displayed event starts the prompt. Half-second frames keep the
// 45 s waits short; the clock is local time an hour ahead of UTC.
struct TopMenuScene {
    TestDriver d { 0.5f };
    AppManager* app { nullptr };
    AppUIManager* ui { nullptr };
    ui::CanvasGroup* window { nullptr };
    SceneObject* button { nullptr };
    SceneObject* menuObject { nullptr };
    DiscoverMorePopup* popup { nullptr };
    TopMenu* menu { nullptr };
    std::vector<TopMenuElement*> entries;

    explicit TopMenuScene(CarBundleDescription entry = {})
    {
        // DaysAgo passes the same 60 minutes when it formats a date, so a stored date and the
        // scene's clock agree on local time.
        d.clock().utcOffsetMinutes = 60;
        app = &d.world.CreateObject("AppManager").AddComponent<AppManager>();
        // The id is overwritten whatever the caller passed, because ShowCar gives its car the same
        // "c1" and the links in this entry are meant for that car.
        entry.carId = "c1";
        app->SetCountries({ { "France", { entry } } });
        // The country id is looked up by name, so the countries have to be set first.
        app->currentCountry = app->GetCountryId("France");
        ui = &d.world.CreateObject("AppUIManager").AddComponent<AppUIManager>();

        auto& windowObject = d.world.CreateObject("CarView");
        window = &windowObject.AddComponent<ui::CanvasGroup>();
        window->alpha = 1.0f;
        auto& display = windowObject.AddComponent<ARDisplayWindow>();
        display.canvasGroup = window;

        auto& popupObject = d.world.CreateObject("DiscoverMore");
        // The prompt begins inactive, as the tests read its visibility from this object's own
        // active flag.
        popupObject.SetActive(false);
        popup = &popupObject.AddComponent<DiscoverMorePopup>();
        popup->defaultTranslationTag = Key;

        auto& object = d.world.CreateObject("TopMenu");
        // The menu's object stays inactive while its children and references are put in place, and
        // is activated only once they are all set.
        object.SetActive(false);
        button = &object.CreateChild("MenuButton");
        menuObject = &object.CreateChild("Menu");
        // The order of these names matters: entries is filled in this order, and the two tables
        // further down as well as the expected columns of the entries test rely on the same
        // positions.
        for (const char* name : { "CarList", "Info", "BuyPass", "StayInfo", "Try", "Config", "Export", "Scale", "Share", "Parameters", "Trackers" }) {
            auto& e = menuObject->CreateChild(name);
            auto& element = e.AddComponent<TopMenuElement>();
            element.topLine = &e.CreateChild("Top").AddComponent<ui::Image>();
            element.bottomLine = &e.CreateChild("Bottom").AddComponent<ui::Image>();
            entries.push_back(&element);
        }
        menu = &object.AddComponent<TopMenu>();
        menu->mainUI = menuObject;
        menu->topMenuButton = button;
        menu->carDisplayUI = &display;
        menu->discoverMorePopup = popup;
        menu->appUIManager = ui;
        // slots and refs run parallel to entries: index 2, for instance, is BuyPass in the names,
        // buyPass here and menu->buyPassElt in refs. A new entry must go to the same position in
        // all three, because the loop is bounded by entries.size() and would otherwise read past
        // an array or wire the wrong element.
        TopMenuElement** slots[] = { &carList, &info, &buyPass, &stayInfo, &tryElt, &config, &exportElt, &scale, &share, &parameters, &trackers };
        Ref<TopMenuElement>* refs[] = { &menu->carListElt, &menu->infoElt, &menu->buyPassElt, &menu->stayInfoElt, &menu->tryElt, &menu->configElt,
            &menu->exportElt, &menu->scaleElt, &menu->shareElt, &menu->parametersElt, &menu->trackersElt };
        for (size_t i = 0; i < entries.size(); ++i) {
            *slots[i] = entries[i];
            *refs[i] = entries[i];
        }
        object.SetActive(true);
        // One frame passes after the activation, so a test starts with a menu that has already run
        // once.
        d.Step();
    }

    // Makes a car current without announcing it: onCarDisplayed is not invoked, so no prompt
    // starts. The tests call it before Show, so that the menu opens with the car in place.
    CarAnimated* ShowCar(bool configurable)
    {
        auto& car = d.world.CreateObject("Car").AddComponent<CarAnimated>();
        car.carId = "c1";
        if (configurable) {
            // The configurator sits on the car's own object; without it the pointer keeps its
            // default, and the car counts as not configurable.
            car.configurator = &car.Owner().AddComponent<CarConfigurator>();
        }
        app->currentCar = &car;
        return &car;
    }

    // Local time `days` before now, as the prompt reads it back.
    std::string DaysAgo(double days)
    {
        // The clock is cut to whole milliseconds so that it can be subtracted from in the same
        // unit as the converted day count. Fractions of a day are kept: 6.9 days become 596160 s,
        // which is 6 days, 21 hours and 36 minutes.
        const auto now = floor<milliseconds>(d.world.GetClock().Now());
        return TopMenu::FormatLocalDateTime(now - duration_cast<milliseconds>(duration<double, std::ratio<86400>>(days)), 60);
    }
    // Reads the prompt object's own flag, not the state of its parents.
    bool PromptShown() const { return popup->Owner().ActiveSelf(); }
    Prefs& prefs() { return d.world.GetPrefs(); }

    // The constructor fills these through its slots table. Two carry the Elt suffix because try
    // and export are reserved words in C++.
    TopMenuElement *carList {}, *info {}, *buyPass {}, *stayInfo {}, *tryElt {}, *config {}, *exportElt {}, *scale {}, *share {}, *parameters {}, *trackers {};
};

TEST(TopMenuTest, CreationHidesTheMenuTheButtonAndThePrompt)
{
    TopMenuScene s;
    EXPECT_FALSE(s.menuObject->ActiveSelf()) << "the menu starts closed";
    EXPECT_FALSE(s.PromptShown()) << "the prompt starts hidden";
    // The button is only checked after a frame, since it follows the window's alpha as frames
    // pass; the same holds after the alpha drops to zero.
    s.d.Step();
    EXPECT_TRUE(s.button->ActiveSelf()) << "the menu button follows the visible car view";
    s.window->alpha = 0.0f;
    s.d.Step();
    EXPECT_FALSE(s.button->ActiveSelf()) << "and hides with it";
}

// The stored date of the last external click against the stored tags, each
// case 45 s after a car display.
TEST(TopMenuTest, ThePromptFollowsTheLastExternalClickAndTheStoredTags)
{
    struct Case {
        const char* name;
        std::optional<std::string> lastClick; // nullopt: never stored; "DAYS:n": n days ago
        bool tagStored;
        bool shown;
    };
    // The prompt is withheld only when the tag is stored and the date is both readable and recent.
    // The 6.9 and 8 day cases bracket the age at which it returns. The text of 31 December would
    // be about a day old, but its form cannot be read, so it counts like no date. The two texts of
    // 30 December name the same instant, 13:00 local time being 12:00 UTC, two days before the
    // fake clock's noon.
    const std::vector<Case> cases {
        { "no click ever", std::nullopt, true, true },
        { "2 days ago, tag stored", "DAYS:2", true, false },
        { "2 days ago, tag absent", "DAYS:2", false, true },
        { "8 days ago, tag stored", "DAYS:8", true, true },
        { "6.9 days ago, tag stored", "DAYS:6.9", true, false },
        { "empty text, tag stored", "", true, true },
        { "culture form, tag stored", "12/31/2025 10:00:00 AM", true, true },
        { "impossible date, tag stored", "2025-02-30T10:00:00+01:00", true, true },
        { "local time without offset 2 days ago, tag stored", "2025-12-30T13:00:00", true, false },
        { "UTC 2 days ago, tag stored", "2025-12-30T12:00:00Z", true, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TopMenuScene s;
        // A missing value leaves the preference unwritten, which differs from the case that stores
        // an empty text.
        if (c.lastClick) {
            // Searching backwards from position 0 can only match at the start, so this is a prefix
            // test. The number then begins after the five characters of "DAYS:".
            const bool relative = c.lastClick->rfind("DAYS:", 0) == 0;
            s.prefs().SetString(TopMenu::LastClickKey, relative ? s.DaysAgo(std::stod(c.lastClick->substr(5))) : *c.lastClick);
        }
        if (c.tagStored) {
            // The tag comes second in the list, so it has to be found behind another one and not
            // only when it is the whole text.
            s.prefs().SetString(TopMenu::DiscoverTagsKey, ";[OTHER];" + Key);
        }
        // The preferences are written before the event, so they are in place whenever the menu
        // consults them.
        s.ui->onCarDisplayed.Invoke();
        s.d.StepSeconds(44.0f);
        EXPECT_FALSE(s.PromptShown()) << "nothing before 45 s";
        // This brings the total to 46 s, one second past the delay, while the check before it
        // stood one second short of it. The last wait ends at 76 s.
        s.d.StepSeconds(2.0f);
        EXPECT_EQ(s.PromptShown(), c.shown) << "the prompt at 45 s";
        s.d.StepSeconds(30.0f);
        EXPECT_EQ(s.PromptShown(), c.shown) << "and nothing changes later";
    }
}

TEST(TopMenuTest, TheLastClickIsStoredAsLocalTimeWithItsOffset)
{
    const DateTime noon = sys_days { 2026y / January / 1 } + 12h;
    EXPECT_EQ(TopMenu::FormatLocalDateTime(noon, 60), "2026-01-01T13:00:00+01:00") << "an hour east of UTC";
    // An offset of -330 minutes is 5 hours 30 minutes behind, so 12:00 becomes 06:30. The sign is
    // written once, in front of the hours.
    EXPECT_EQ(TopMenu::FormatLocalDateTime(noon, -330), "2026-01-01T06:30:00-05:30") << "west of UTC, with minutes";
    struct Case {
        std::string text;
        std::optional<DateTime> read;
    };
    // A text without offset is read with the offset passed to the call: 13:00 less 60 minutes is
    // noon UTC. A trailing Z or an explicit offset takes precedence over it. A date in another
    // form or an empty text gives no value instead of a default date.
    const std::vector<Case> cases {
        { "2026-01-01T13:00:00+01:00", noon },
        { "2026-01-01T13:00:00", noon }, // local time, no offset
        { "2026-01-01T12:00:00Z", noon },
        { "01/01/2026 13:00:00", std::nullopt },
        { "", std::nullopt },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TopMenu::ParseLocalDateTime(c.text, 60), c.read) << "reading \"" << c.text << "\" an hour east of UTC";
    }
}

TEST(TopMenuTest, AnExternalClickStoresTheDateAndTheTagOnce)
{
    TopMenuScene s;
    // The click is reported straight to the menu, without going through an entry, so only the
    // storing is under test.
    s.menu->UserClickOnExternalLink();
    EXPECT_EQ(s.prefs().GetString(TopMenu::LastClickKey), "2026-01-01T13:00:00+01:00") << "the fake clock's noon UTC, as local time";
    EXPECT_EQ(s.prefs().GetString(TopMenu::DiscoverTagsKey), ";" + Key) << "the first tag is preceded by a separator";
    s.menu->UserClickOnExternalLink();
    EXPECT_EQ(s.prefs().GetString(TopMenu::DiscoverTagsKey), ";" + Key) << "a tag is stored once";
    // The log text is compared letter for letter as the menu writes it, so the two must be changed
    // together.
    EXPECT_TRUE(s.d.world.GetLog().Contains("[TopMenu] Disover tag alreay exists"));

    // Date and tag now stand as in the recent-click case with a stored tag, this time written by
    // the menu itself, so 60 s pass without a prompt.
    s.ui->onCarDisplayed.Invoke();
    s.d.StepSeconds(60.0f);
    EXPECT_FALSE(s.PromptShown()) << "a user who just followed the invitation is not asked again";
}

TEST(TopMenuTest, AnotherPopupDelaysThePromptByUpToTenSeconds)
{
    TopMenuScene s;
    // The name is never cleared in this test, so the prompt can only appear because its extra wait
    // runs out. That happens at 45 + 10 = 55 s, between the checks at 50 s and 57 s.
    s.app->popupDisplayed = "Other";
    s.ui->onCarDisplayed.Invoke();
    s.d.StepSeconds(50.0f);
    EXPECT_FALSE(s.PromptShown()) << "the prompt waits while another popup is up";
    s.d.StepSeconds(7.0f);
    EXPECT_TRUE(s.PromptShown()) << "then shows over it after 10 s";
}

TEST(TopMenuTest, OpeningTheMenuOrLeavingTheCarViewCancelsThePrompt)
{
    {
        TopMenuScene s;
        s.ui->onCarDisplayed.Invoke();
        s.d.StepSeconds(20.0f);
        s.menu->Show();
        EXPECT_TRUE(s.menuObject->ActiveSelf()) << "Show opens the menu";
        s.d.StepSeconds(60.0f);
        EXPECT_FALSE(s.PromptShown()) << "opening the menu cancels the prompt";
        // The menu is still open here, so what cancels the prompt is the act of opening and not
        // the open state. The 45 s count again from this event.
        s.ui->onCarDisplayed.Invoke();
        s.d.StepSeconds(46.0f);
        EXPECT_TRUE(s.PromptShown()) << "the next car display starts it again";
    }
    {
        TopMenuScene s;
        s.ui->onCarDisplayed.Invoke();
        s.d.StepSeconds(20.0f);
        s.window->alpha = 0.0f;
        // The hidden window must last for a frame, because the menu notices it only as frames
        // pass. Without this step the alpha would be back at one before anything read it.
        s.d.Step();
        s.window->alpha = 1.0f;
        s.d.StepSeconds(60.0f);
        EXPECT_FALSE(s.PromptShown()) << "hiding the car view forgets the prompt";
    }
}

// Which entries show, and which carry a top separator, for the current car.
TEST(TopMenuTest, EntriesFollowTheCurrentCarsLinksAndSeparatorsFollowTheShownEntries)
{
    struct Case {
        const char* name;
        bool car, configurable, links;
        std::vector<bool> shown; // carList, info, buyPass, stayInfo, try, config, export, scale, share, parameters, trackers
    };
    // The car list and the scale show in each case, even without a car. The export entry shows for
    // a plain car without links, but a configurable car needs its links for it. The configurator
    // entry follows the links here, not the presence of a configurator.
    const std::vector<Case> cases {
        { "no car", false, false, false, { 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0 } },
        { "car with every link", true, false, true, { 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0 } },
        { "car without links", true, false, false, { 1, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0 } },
        { "configurable car without product page", true, true, false, { 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0 } },
        { "configurable car with its pages", true, true, true, { 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CarBundleDescription entry;
        if (c.links) {
            entry.productUri = "https://example.invalid/product";
            entry.modelUri = "https://example.invalid/model";
            entry.tryUri = "https://example.invalid/try";
            entry.buyPassUri = "https://example.invalid/buy";
            entry.stayInformedUri = "https://example.invalid/stay";
        }
        TopMenuScene s(entry);
        if (c.car) {
            s.ShowCar(c.configurable);
        }
        // The menu is opened after the car is set, so the entries and separators read below belong
        // to this car.
        s.menu->Show();
        std::vector<bool> shown, tops;
        // Tracks whether an earlier entry is shown. Hidden entries are checked too: for a car
        // without links, the car list has no line above it, and the other ten have their own top
        // line active even where the entry itself is hidden.
        bool anyBefore = false;
        for (auto* e : s.entries) {
            shown.push_back(e->Owner().ActiveSelf());
            EXPECT_EQ(e->topLine->Owner().ActiveSelf(), anyBefore) << e->Owner().Name() << ": a top separator only below a shown entry";
            EXPECT_FALSE(e->bottomLine->Owner().ActiveSelf()) << e->Owner().Name() << ": no bottom separator";
            anyBefore = anyBefore || e->Owner().ActiveSelf();
        }
        EXPECT_EQ(shown, c.shown) << "the entries shown";
        EXPECT_FALSE(s.carList->topLine->Owner().ActiveSelf()) << "the first entry has no separator above it";
        if (c.links) {
            EXPECT_EQ(s.buyPass->externalLink, "https://example.invalid/buy") << "the buy-pass entry opens the car's address";
            EXPECT_EQ(s.config->externalLink, "") << "the configurator entry acts in the app";
        }
    }
}

// The tracker settings live on the second display's side: their entry shows
// exactly while one is connected, with or without a car.
TEST(TopMenuTest, TheTrackersEntryShowsOnlyInDualScreenMode)
{
    // The dual-screen cases run first, so the check at the start of each scene would also catch a
    // dual-screen state left over from the scene before.
    for (bool dual : { true, false }) {
        for (bool car : { false, true }) {
            SCOPED_TRACE(std::string(dual ? "dual screen" : "one screen") + (car ? ", with a car" : ", no car"));
            TopMenuScene s;
            EXPECT_FALSE(ExtendedDisplayManager::IsDualScreenMode()) << "one display output: not dual-screen";
            if (dual) {
                // The second output is plugged in before the menu opens, so that the mode is
                // already set when the entries are chosen.
                DisplayOutputs::Of(s.d.world).Plug(s.d.world, { 1920, 1080 });
            }
            if (car) {
                s.ShowCar(false);
            }
            s.menu->Show();
            EXPECT_EQ(s.trackers->Owner().ActiveSelf(), dual) << "the trackers entry follows the dual-screen mode";
            if (dual) {
                EXPECT_TRUE(s.trackers->topLine->Owner().ActiveSelf()) << "shown below the other entries, with its separator";
            }
        }
    }
}

TEST(TopMenuTest, AnEntryOpensItsAddressThenRunsItsActionOrActsInTheApp)
{
    TopMenuScene s;
    auto opener = std::make_shared<ScriptedUrlOpener>();
    // The scripted opener replaces the world's service before the click and records each address
    // in its list.
    s.d.world.SetService<UrlOpener>(opener);
    std::vector<std::string> calls;
    s.info->externalLink = "https://example.invalid/model";
    // Both actions are set on the entry, so the single recorded call shows that an address selects
    // clickEventURL and leaves clickEvent alone.
    s.info->clickEvent = [&] { calls.push_back("event"); };
    s.info->clickEventURL = [&](const std::string& url) { calls.push_back("url " + url); };
    s.info->OnClick();
    EXPECT_EQ(opener->opened, (std::vector<std::string> { "https://example.invalid/model" })) << "an entry with an address opens it";
    EXPECT_EQ(calls, (std::vector<std::string> { "url https://example.invalid/model" })) << "then hands it to its action";

    // Only the calls are cleared. The opener keeps its first address, so a count that is still one
    // means the second click opened nothing.
    calls.clear();
    s.scale->clickEvent = [&] { calls.push_back("event"); };
    s.scale->OnClick();
    EXPECT_EQ(calls, (std::vector<std::string> { "event" })) << "an entry without address acts in the app";
    EXPECT_EQ(opener->opened.size(), 1u) << "and opens nothing";
}

TEST(TopMenuTest, AnEntryTakesItsTranslatedLabelOnlyWhenItHasAKey)
{
    TopMenuScene s;
    auto& keyed = s.d.world.CreateObject("Keyed");
    auto& element = keyed.AddComponent<TopMenuElement>();
    element.textUI = &keyed.AddComponent<ui::Text>();
    // The label is written before the first frame, so the check after the step shows that the
    // translation replaced it.
    element.textUI->SetText("authored");
    element.translateTAG = "[MENU_KEY]";
    s.d.Step();
    EXPECT_EQ(element.textUI->GetText(), "[MENU_KEY]") << "a keyed entry translates itself at its first frame (the key without a row)";
    // The first frame has passed, so Translate is called directly to try the entry again without a
    // key.
    element.translateTAG.clear();
    element.textUI->SetText("authored");
    element.Translate();
    EXPECT_EQ(element.textUI->GetText(), "authored") << "an entry without key keeps the scene's label";
}

}

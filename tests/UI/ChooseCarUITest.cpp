/*
 * Shows the catalogue screen in a simulated world and checks which cards it builds, when they
 * appear and how the controls around them react. The fixture wires the screen by hand and gives it
 * the card builder as its template; a test then sets the countries, shows the screen and steps
 * time. A show that builds cards queues their pictures at once and adds the cards about a second
 * later, so most tests step well past that before looking. The screen also uses the action count
 * shared by the cards: a rebuild clears it, and the settings button is locked while it is above
 * zero.
 */
#include "UI/CarIconUI.h"
#include "UI/ChooseCarUI.h"
#include "CarCardBuilder.h"

#include "AppManagement/Analytics.h"
#include "AppManagement/AnalyticsRecorder.h"
#include "AppManagement/AppManager.h"
#include "Vehicles/CarAnimated.h"
#include "Vehicles/Content/IsoDateTime.h"
#include "Vehicles/Content/SpriteManager.h"

#include "engine/core/Input.h"
#include "engine/platform/AppQuit.h"
#include "engine/platform/DeviceLocale.h"
#include "engine/testing/TestDriver.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollSnap.h"
#include "engine/core/ScreenSize.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace engine;
using namespace uitest;

namespace {

// Id and name are separate here because the screen can merge cars that share a name, and the tests
// must see which id survived.
CarBundleDescription Entry(const std::string& id, const std::string& name, bool configurable)
{
    CarBundleDescription car;
    car.carId = id;
    car.name = name;
    car.configurable = configurable;
    car.version = 1;
    return car;
}

// The catalogue screen as the showroom scene wires it: content, a snapping
// list whose content holds the cards, the waiting indicator, the update
// banner, the settings button and the headset icon, over the application
// state and the picture loader (with no download service, so queued
// pictures stay queued).
class ChooseCarUITest : public testing::Test {
protected:
    ChooseCarUITest()
    {
        d.world.GetLog().SetCapture(true);
        d.world.GetLog().SetEchoToStderr(false);
        d.world.SetService<DeviceLocale>(std::make_shared<ScriptedDeviceLocale>());
        d.world.SetService<AnalyticsSink>(analytics);
        // The quit service is replaced by one whose calls can be counted, so the back key can be
        // tested without ending the test process.
        d.world.SetService<AppQuit>(quit);
        ScreenSize::Of(d.world).size = { 1000.0f, 800.0f };
        app = &d.world.CreateObject("AppManager").AddComponent<AppManager>();
        d.world.CreateObject("Analytics").AddComponent<Analytics>();
        sprites = &d.world.CreateObject("SpriteManager").AddComponent<SpriteManager>();

        auto& canvas = d.world.CreateObject("Canvas");
        canvas.AddComponent<ui::Canvas>();
        d.world.CreateObject("EventSystem").AddComponent<ui::EventSystem>();
        auto& screenRect = ui::RectTransform::Create(canvas, "Catalogue");
        screenRect.StretchToParent();
        auto& screenObject = screenRect.Owner();
        // Built inactive so its references are set before its creation step.
        screenObject.SetActive(false);
        // The group sits on the screen's own object and is added before the screen. It is not
        // among the references set below; the tests read the fade from its alpha.
        group = &screenObject.AddComponent<ui::CanvasGroup>();
        screen = &screenObject.AddComponent<ChooseCarUI>();
        auto& main = ui::RectTransform::Create(screenObject, "Main");
        main.StretchToParent();
        auto& scrollRect = ui::RectTransform::Create(main.Owner(), "Scroll");
        scrollRect.StretchToParent();
        auto& content = ui::RectTransform::Create(scrollRect.Owner(), "Content");
        content.StretchToParent();
        scroll = &scrollRect.Owner().AddComponent<ui::ScrollSnap>();
        scroll->content = &content;
        auto& banner = ui::RectTransform::Create(main.Owner(), "UpdateBanner").Owner();
        auto& waiting = ui::RectTransform::Create(screenObject, "Waiting").Owner();
        // Hidden from the start, so finding it visible later means that the screen switched it on.
        waiting.SetActive(false);
        auto& headset = ui::RectTransform::Create(main.Owner(), "Headset").Owner();
        settings = &ui::RectTransform::Create(main.Owner(), "Settings").Owner().AddComponent<ui::Button>();

        screen->mainUI = &main.Owner();
        screen->scroll = scroll;
        // This must be the same object as the scroll's content, so that the cards the screen adds
        // are the panels the list snaps between.
        screen->listParent = &content.Owner();
        screen->carIconTemplate = BuildCarCard;
        screen->updateAppUI = &banner;
        screen->waitingCatalogUI = &waiting;
        screen->headsetIcon = &headset;
        screen->settingsButton = settings;
        screen->onShow.Add([this] { ++shows; });
        // Activation comes after the last reference is set, and the frame that follows lets the
        // screen run its creation step before a test uses it.
        screenObject.SetActive(true);
        d.Step();
    }

    // Takes several countries so that a test can place cars outside the current one and see them
    // left out. The index counts from 0 in the order given.
    void SetCatalogue(std::vector<CountryDescription> countries, int current)
    {
        app->SetCountries(std::move(countries));
        app->currentCountry = current;
    }

    // Shows the catalogue and lets the cards be built, centred and faded in.
    void ShowAndSettle(bool force)
    {
        // 2.5 s covers the second before the cards are built and the fade of about a second, with
        // some room left.
        screen->Show(force);
        d.StepSeconds(2.5f);
    }

    // Returns the active cards in the order of the list's children, which the tests compare with
    // the catalogue order. The pointers are good only until the next rebuild destroys the cards.
    std::vector<CarIconUI*> Cards() const
    {
        std::vector<CarIconUI*> out;
        for (auto* child : screen->listParent->ChildrenSnapshot()) {
            if (auto* card = child->GetComponent<CarIconUI>(); card && child->ActiveSelf()) {
                out.push_back(card);
            }
        }
        return out;
    }
    std::vector<std::string> CardIds() const
    {
        std::vector<std::string> out;
        for (auto* card : Cards()) {
            out.push_back(card->carId);
        }
        return out;
    }
    // Reads the names of the scene objects, not the text on the cards.
    std::vector<std::string> CardNames() const
    {
        std::vector<std::string> out;
        for (auto* card : Cards()) {
            out.push_back(card->Owner().Name());
        }
        return out;
    }
    int Count(const std::string& eventName) const
    {
        return static_cast<int>(std::count_if(analytics->events.begin(), analytics->events.end(),
            [&](const AnalyticsEvent& e) { return e.name == eventName; }));
    }

    // Owns the world that the raw pointers below point into; being declared first, it is destroyed
    // last.
    TestDriver d;
    std::shared_ptr<AnalyticsRecorder> analytics { std::make_shared<AnalyticsRecorder>() };
    std::shared_ptr<ScriptedAppQuit> quit { std::make_shared<ScriptedAppQuit>() };
    AppManager* app { nullptr };
    SpriteManager* sprites { nullptr };
    ChooseCarUI* screen { nullptr };
    ui::CanvasGroup* group { nullptr };
    ui::ScrollSnap* scroll { nullptr };
    ui::Button* settings { nullptr };
    int shows { 0 };
};

}

TEST_F(ChooseCarUITest, CardsFollowTheAvailableCarsOfTheCurrentCountryInCatalogueOrder)
{
    auto unreleased = Entry("Vordi_Later", "Later", true);
    unreleased.carRelease = *IsoDateTime::Parse("2030-01-01T00:00:00");
    auto needsNewerApp = Entry("Vordi_Newer", "Newer", true);
    // Far above the running app's version, so the car counts as needing a newer app.
    needsNewerApp.carMinVersion = 100000;
    struct Case {
        const char* what;
        std::vector<CarBundleDescription> cars;
        std::vector<std::string> ids;
        std::vector<std::string> names;
        bool endless;
        bool banner;
    };
    // In the second case T1 and T2 are both without offer and named Twin, so four cars give three
    // cards, yet the wrap looks at the four. In the third, T1 and T2 are configurable and keep a
    // card each, while T3 finds its name taken and gets none: three cars, two cards, no wrap.
    const std::vector<Case> cases {
        { "four cars wrap endlessly",
            { Entry("Vordi_D", "Delta", false), Entry("Vordi_A", "Alpha", true), Entry("Vordi_C", "Gamma", false), Entry("Vordi_B", "Beta", true) },
            { "Vordi_D", "Vordi_A", "Vordi_C", "Vordi_B" }, { "Delta", "Alpha", "Gamma", "Beta" }, true, false },
        { "cars without offer sharing a name give one card, the first; the wrap counts them all",
            { Entry("Vordi_A", "Alpha", true), Entry("Vordi_T1", "Twin", false), Entry("Vordi_T2", "Twin", false), Entry("Vordi_B", "Beta", false) },
            { "Vordi_A", "Vordi_T1", "Vordi_B" }, { "Alpha", "Twin", "Beta" }, true, false },
        { "configurable cars never share a card, a car without offer joins their name; three cars do not wrap",
            { Entry("Vordi_T1", "Twin", true), Entry("Vordi_T2", "Twin", true), Entry("Vordi_T3", "Twin", false) },
            { "Vordi_T1", "Vordi_T2" }, { "Twin", "Twin" }, false, false },
        { "unreleased cars and cars for a newer app are left out; the latter asks for an update",
            { Entry("Vordi_A", "Alpha", true), unreleased, needsNewerApp, Entry("Vordi_B", "Beta", false) },
            { "Vordi_A", "Vordi_B" }, { "Alpha", "Beta" }, false, true },
        { "no car in the country", {}, {}, {}, false, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The current country is the second, at index 1. A screen that ignored the index would
        // show Vordi_Elsewhere and fail in every case.
        SetCatalogue({ { "GERMANY", { Entry("Vordi_Elsewhere", "Elsewhere", true) } }, { "FRANCE", c.cars } }, 1);
        // Cleared by hand so that a visible banner was switched on by this show. Otherwise the
        // banner of the fourth case could still be up in the fifth.
        screen->updateAppUI->SetActive(false);
        // Forced, because an unforced show would keep the cards of the previous case.
        ShowAndSettle(true);
        EXPECT_EQ(CardIds(), c.ids) << "one card per available car, in catalogue order";
        EXPECT_EQ(CardNames(), c.names) << "each card object is named after its car";
        EXPECT_EQ(scroll->endless, c.endless) << "the list wraps from four catalogue cars on";
        EXPECT_EQ(screen->updateAppUI->ActiveSelf(), c.banner) << "the banner shows when a car needs a newer app";
        EXPECT_FALSE(screen->waitingCatalogUI->ActiveSelf()) << "the waiting indicator is hidden once the cards are built";
        // The count is taken after the unavailable cars are dropped and before names are merged.
        // The banner case logs 4 - 2 = 2, while the case with twins logs 4 although it builds
        // three cards.
        EXPECT_TRUE(d.world.GetLog().Contains("[ChooseCarUI] Receive descriptions " + std::to_string(c.cars.size() - (c.banner ? 2 : 0))))
            << "the number of available cars is logged";
        EXPECT_EQ(group->alpha, 1.0f) << "the screen has faded in";
        // Panels count from 0, so panel 1 is the second card. With no cards at all there is
        // nothing to centre on.
        if (c.ids.size() >= 2) {
            EXPECT_EQ(scroll->CurrentPanel(), 1) << "the list is centred on its second card";
        }
        for (auto* card : Cards()) {
            EXPECT_EQ(card->configurable, card->carDescriptionOnline.configurable) << "the card takes the car's configurable flag";
        }
        // The first two cases both log 4 cars, so without clearing, the second could pass on the
        // line left by the first.
        d.world.GetLog().ClearCaptured();
    }
}

TEST_F(ChooseCarUITest, CarAndVersionPicturesAreQueuedBeforeTheCardsAreBuilt)
{
    auto versions = Entry("Vordi_A", "Alpha", false);
    // The definition is split at the semicolons. Each version name is made lower case, loses its
    // accent and hyphen but keeps spaces and the plus, and is joined to the car's id: "GT-Line +"
    // becomes "Vordi_A_gtline +". The empty part after the last semicolon queues nothing.
    versions.definition = "Ligne Élan;GT-Line +;";
    auto single = Entry("Vordi_B", "Beta", false);
    single.definition = "Sport";
    auto oneAndEmpty = Entry("Vordi_C", "Gamma", false);
    // The closing semicolon makes two parts, "Base" and an empty one. That is enough for version
    // pictures, so the car queues one for "base", while "Sport" without a semicolon is a single
    // part and queues none.
    oneAndEmpty.definition = "Base;";
    SetCatalogue({ { "FRANCE", { versions, single, oneAndEmpty } } }, 0);
    screen->Show(true);
    // Copied straight after Show with no frame in between, which proves that the pictures are
    // queued inside the call and that their order is fixed there.
    const std::vector<std::string> queued(sprites->filesToLoad.begin(), sprites->filesToLoad.end());
    EXPECT_EQ(queued, (std::vector<std::string> { "Vordi_A", "Vordi_A_ligne elan", "Vordi_A_gtline +", "Vordi_B", "Vordi_C", "Vordi_C_base" }))
        << "each car's picture, then its version pictures when its definition lists two parts or more";
    EXPECT_TRUE(screen->waitingCatalogUI->ActiveSelf()) << "the waiting indicator shows while the cards are built";
    // 0.9 s and then 0.2 s put one check on each side of the one-second delay: no cards at 0.9 s,
    // all three at 1.1 s.
    d.StepSeconds(0.9f);
    EXPECT_TRUE(CardIds().empty()) << "the cards come a second later";
    d.StepSeconds(0.2f);
    EXPECT_EQ(CardIds().size(), 3u) << "the cards are built after the delay";
}

TEST_F(ChooseCarUITest, ShowingAgainKeepsTheCardsUnlessForcedAndAlwaysFadesFromTransparent)
{
    SetCatalogue({ { "FRANCE", { Entry("Vordi_A", "Alpha", false), Entry("Vordi_B", "Beta", false) } } }, 0);
    // Not forced, yet it builds, because there are no cards to keep.
    ShowAndSettle(false);
    ASSERT_EQ(CardIds().size(), 2u) << "a first show builds the cards";
    EXPECT_EQ(Count("FirstDisplayCarList"), 1) << "the first show is logged";
    // These references turn false once their card is destroyed. Plain pointers would be left
    // dangling by the rebuild and could not be asked.
    std::vector<Ref<CarIconUI>> firstCards;
    for (auto* card : Cards()) {
        firstCards.emplace_back(card);
    }

    auto& carObject = d.world.CreateObject("CurrentCar");
    app->currentCar = &carObject.AddComponent<CarAnimated>();
    // The count is returned by reference, so the test can plant a value. With 2 in place, an
    // unforced show that keeps it and a rebuild that clears it can be told apart.
    CarIconUI::isActionInProgress() = 2;
    screen->Show(false);
    // The fade may already have moved by one frame. Running for about a second, it gains about one
    // frame's length in that time, which is the bound used here.
    EXPECT_LE(group->alpha, d.delta) << "the fade restarts from transparent";
    // Half a second into the fade the alpha should be near 0.5; the bounds 0.3 and 0.7 leave room
    // for frame rounding.
    d.StepSeconds(0.5f);
    EXPECT_GT(group->alpha, 0.3f) << "the fade runs for about a second";
    EXPECT_LT(group->alpha, 0.7f) << "the fade runs for about a second";
    d.StepSeconds(1.0f);
    EXPECT_TRUE(std::all_of(firstCards.begin(), firstCards.end(), [](auto& c) { return bool(c); })) << "an unforced show keeps the cards";
    EXPECT_EQ(Cards().size(), 2u) << "and adds none";
    EXPECT_EQ(CarIconUI::isActionInProgress(), 2) << "an unforced show keeps the actions counted";
    EXPECT_TRUE(app->currentCar) << "an unforced show keeps the current car";
    EXPECT_EQ(Count("FirstDisplayCarList"), 1) << "only the first show is logged";
    EXPECT_EQ(shows, 2) << "every show is announced";

    // The action count is cleared inside the call and is checked before time moves. The current
    // car and the old cards are checked after the rebuild has had its time.
    screen->Show(true);
    EXPECT_EQ(CarIconUI::isActionInProgress(), 0) << "a rebuild releases every card action";
    d.StepSeconds(2.5f);
    EXPECT_FALSE(app->currentCar) << "a forced show destroys the current car";
    EXPECT_EQ(CardIds(), (std::vector<std::string> { "Vordi_A", "Vordi_B" })) << "a forced show rebuilds the cards";
    EXPECT_TRUE(std::none_of(firstCards.begin(), firstCards.end(), [](auto& c) { return bool(c); })) << "the old cards are destroyed";
    // Cards() skips inactive children, so the raw child count is needed to show that the old cards
    // really left the list and were not just hidden.
    EXPECT_EQ(screen->listParent->ChildCount(), 2u) << "the old cards are gone";
}

TEST_F(ChooseCarUITest, SettingsButtonHeadsetIconAndBackKeyFollowTheState)
{
    SetCatalogue({ { "FRANCE", { Entry("Vordi_A", "Alpha", false) } } }, 0);
    ShowAndSettle(false);
    EXPECT_FALSE(screen->headsetIcon->ActiveSelf()) << "no relay headset: no headset icon";
    app->AddMRHeadsetIDs("HEADSET1;");
    // The icon is checked directly after Show, with no frame between: showing the screen is what
    // brings it up to date.
    screen->Show(false);
    EXPECT_TRUE(screen->headsetIcon->ActiveSelf()) << "a registered relay headset shows the icon";

    // Unlike the icon, the button follows the action count frame by frame, so each change of the
    // count below needs a step before the check.
    d.Step();
    EXPECT_TRUE(settings->IsInteractable()) << "the settings open while no card action runs";
    CarIconUI::isActionInProgress() = 1;
    d.Step();
    EXPECT_FALSE(settings->IsInteractable()) << "the settings refuse presses while a card action runs";
    // Putting the count back also matters beyond this test, because it belongs to the card class
    // and not to this world.
    CarIconUI::isActionInProgress() = 0;
    d.Step();
    EXPECT_TRUE(settings->IsInteractable()) << "the settings take presses again";

    screen->Hide();
    // The press is made and then a frame is stepped so that the screen can react to it. The later
    // total of 1 also shows that this press was not kept and acted on once the screen came back.
    d.PressKey(Key::Escape);
    d.Step();
    EXPECT_EQ(quit->quitCount, 0) << "the back key does nothing while the catalogue is hidden";
    screen->Show(false);
    d.PressKey(Key::Escape);
    d.Step();
    EXPECT_EQ(quit->quitCount, 1) << "the back key on the catalogue quits the app";
}

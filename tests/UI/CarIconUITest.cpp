/*
 * Puts single catalogue cards and the promoted label into a simulated world and checks what they
 * show, what they count and what they leave on disk. A test first sets the catalogue, the files
 * and the stored versions, and only then makes its card, because the card derives its state from
 * them. Time moves through the driver's steps, so a delay can be checked from both sides. The
 * count of running card actions belongs to the card class, not to one card, which is how one card
 * can lock the others.
 */
#include "UI/CarIconPromotedLabelUI.h"
#include "UI/CarIconUI.h"
#include "CarCardBuilder.h"

#include "AppManagement/Analytics.h"
#include "AppManagement/AnalyticsRecorder.h"
#include "AppManagement/AppManager.h"
#include "AppManagement/AppUIManager.h"
#include "Vehicles/Content/WebServer.h"

#include "engine/core/Log.h"
#include "engine/platform/DeviceLocale.h"
#include "engine/testing/TestDriver.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UiQuery.h"
#include "engine/core/ScreenSize.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace engine;
using namespace uitest;
namespace fs = std::filesystem;

namespace {

// The id doubles as the name, so one string checks both the card's id and its name label. The
// punch-line tag is built from the id too, and the label is expected to show it with its brackets:
// car "X" gives "[PUNCH_X]".
CarBundleDescription Entry(const std::string& id, bool configurable, int version)
{
    CarBundleDescription car;
    car.carId = id;
    car.name = id;
    car.configurable = configurable;
    car.version = version;
    car.punchLineTag = "[PUNCH_" + id + "]";
    return car;
}

// The showroom's managers with a download service that has no network: a
// bundle or offer on disk serves, a missing one fails. Cards sit in a
// 1000 x 800 overlay canvas.
class CarIconUITest : public testing::Test {
protected:
    // The services and the screen size are in place before the first component is created, so a
    // component that looks for them while it is being created finds the scripted ones.
    CarIconUITest()
    {
        // Capture has to be on before the code under test runs, since LogCount reads the captured
        // lines. The echo is off to keep the test output readable.
        d.world.GetLog().SetCapture(true);
        d.world.GetLog().SetEchoToStderr(false);
        d.world.SetService<DeviceLocale>(std::make_shared<ScriptedDeviceLocale>());
        d.world.SetService<AnalyticsSink>(analytics);
        ScreenSize::Of(d.world).size = { 1000.0f, 800.0f };
        app = &d.world.CreateObject("AppManager").AddComponent<AppManager>();
        d.world.CreateObject("Analytics").AddComponent<Analytics>();
        auto& webObject = d.world.CreateObject("WebServer");
        // Adding the component to an inactive object holds back its start until the timeout below
        // is set. On an active object it could start with its default timeout.
        webObject.SetActive(false);
        web = &webObject.AddComponent<WebServer>();
        // 0.05 s lies well inside the 0.5 s stepped at the end of this constructor, so the
        // start-up attempt has given up before a test begins.
        web->startupTimeoutSeconds = 0.05f;
        webObject.SetActive(true);
        showroom = &d.world.CreateObject("Showroom").AddComponent<AppUIManager>();
        auto& canvas = d.world.CreateObject("Canvas");
        canvas.AddComponent<ui::Canvas>();
        d.world.CreateObject("EventSystem").AddComponent<ui::EventSystem>();
        auto& listRect = ui::RectTransform::Create(canvas, "List");
        listRect.StretchToParent();
        list = &listRect.Owner();
        // The offline start-up chain ends before the catalogue is set.
        d.StepSeconds(0.5f);
    }

    // Makes a catalogue of one country and selects it by its index, 0. The list is set first so
    // that the index refers to an existing country.
    void SetCatalogue(std::vector<CarBundleDescription> cars)
    {
        app->SetCountries({ { "FRANCE", std::move(cars) } });
        app->currentCountry = 0;
    }

    // Call this after the catalogue, the files and the stored version are in place. The card
    // becomes a child of the list and belongs to the world, so the returned reference holds only
    // until the card is destroyed.
    CarIconUI& MakeCard(const CarBundleDescription& car, bool canDownloadNotConfigurable = false)
    {
        auto& card = *BuildCarCard(*list).GetComponent<CarIconUI>();
        // Both flags take part in choosing the card's state, so they are set before the
        // description arrives.
        card.canDownloadNotConfigurableCar = canDownloadNotConfigurable;
        card.configurable = car.configurable;
        card.AddDescription(car);
        // Two frames pass before the caller looks, so the checks see a card that has been through
        // its first updates.
        d.Step(2);
        return card;
    }

    fs::path BundlePath(const std::string& id) const { return app->BundlesFolder() / "cars" / id; }
    // An output stream does not create missing folders, hence the call before it. The stream is a
    // temporary that closes at the end of its statement, so the text is on disk when this returns,
    // and an existing file is overwritten.
    void Put(const fs::path& path, const std::string& text)
    {
        fs::create_directories(path.parent_path());
        std::ofstream(path) << text;
    }
    // The text is only a filler: these tests depend on a file being present at the bundle path and
    // never load it as a car.
    void PutBundle(const std::string& id) { Put(BundlePath(id), "bundle"); }
    void PutOffer(const std::string& id) { Put(app->GetConfigFilePath(id), "{}"); }

    // The whole name has to match. "CarDownload" therefore does not count a "CarDownloaded" event,
    // and the download test relies on telling the two apart.
    int Count(const std::string& eventName) const
    {
        return static_cast<int>(std::count_if(analytics->events.begin(), analytics->events.end(),
            [&](const AnalyticsEvent& e) { return e.name == eventName; }));
    }
    // Counts lines, not occurrences: the comparison adds 0 or 1 per line, so a line holding the
    // fragment twice still adds 1. The count runs over the whole test, which is why callers
    // compare running totals such as 1 and then 2.
    int LogCount(const std::string& fragment)
    {
        int n = 0;
        for (const auto& line : d.world.GetLog().CapturedLines()) {
            n += line.find(fragment) != std::string::npos;
        }
        return n;
    }

    // Owns the world, and through it the objects behind the raw pointers below. Being declared
    // first, it is also destroyed last.
    TestDriver d;
    // Shared with the world as its analytics service, so events sent during a test can be read
    // back here. It is initialised before the constructor body hands it over.
    std::shared_ptr<AnalyticsRecorder> analytics { std::make_shared<AnalyticsRecorder>() };
    AppManager* app { nullptr };
    WebServer* web { nullptr };
    AppUIManager* showroom { nullptr };
    // Parent of the cards made by MakeCard. With one card alive, that card is Child(0).
    SceneObject* list { nullptr };
};

}

// Runs through the combinations of car kind, download permission, files and versions. A
// configurable car needs both its bundle and its offer before versions are compared. A car without
// offer is simply openable unless the card may download it; then its bundle and version decide.
TEST_F(CarIconUITest, StateFollowsTheFilesOnDiskAndTheStoredVersion)
{
    // A stored value of 0 stands for no stored version. The captions field lists the visible parts
    // of the action area, separated by spaces, in the form that Captions returns.
    struct Case {
        const char* what;
        bool configurable;
        bool canDownloadNotConfigurable;
        bool bundle;
        bool offer;
        int stored;
        int catalogue;
        CarIconUI::State state;
        const char* captions;
    };
    // An update needs the stored version to be strictly lower: 3 against 4 gives UPDATE, while 4
    // against 4 and 5 against 4 give DISPLAY. A missing file is decided first: the opening row has
    // stored 0 and catalogue 1, yet it is DOWNLOAD because the bundle is absent.
    const std::vector<Case> cases {
        { "configurable, offer without bundle", true, false, false, true, 0, 1, CarIconUI::DOWNLOAD, "download progress" },
        { "configurable, bundle and offer, up to date", true, false, true, true, 4, 4, CarIconUI::DISPLAY, "open" },
        { "configurable, stored 3, catalogue 4", true, false, true, true, 3, 4, CarIconUI::UPDATE, "update progress" },
        { "configurable, stored above the catalogue", true, false, true, true, 5, 4, CarIconUI::DISPLAY, "open" },
        { "without offer, no bundle", false, false, false, false, 0, 1, CarIconUI::DISPLAY, "open" },
        { "without offer, no bundle, may download", false, true, false, false, 0, 1, CarIconUI::DOWNLOAD, "download progress" },
        { "without offer, stored 3, catalogue 4", false, false, true, false, 3, 4, CarIconUI::DISPLAY, "open" },
        { "without offer, up to date, may download", false, true, true, false, 4, 4, CarIconUI::DISPLAY, "downloaded" },
        { "without offer, stored 3, catalogue 4, may download", false, true, true, false, 3, 4, CarIconUI::UPDATE, "update progress" },
        { "never downloaded bundle counts as version 0", false, true, true, false, 0, 1, CarIconUI::UPDATE, "update progress" },
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Files and stored versions are kept by car id, so each case takes a fresh one,
        // "Vordi_Car0", "Vordi_Car1" and so on. With a shared id, the bundle of one case would
        // still be there for the next.
        const std::string id = "Vordi_Car" + std::to_string(n++);
        SetCatalogue({ Entry(id, c.configurable, c.catalogue) });
        if (c.bundle) {
            PutBundle(id);
        }
        if (c.offer) {
            PutOffer(id);
        }
        // Zero is not written, so the last row really tests a version that was never stored and
        // not a stored 0.
        if (c.stored) {
            app->SetCarVersionStored(id, c.stored);
        }
        auto& card = MakeCard(Entry(id, c.configurable, c.catalogue), c.canDownloadNotConfigurable);
        EXPECT_FALSE(card.waitingCarConfiguration) << "a present offer (or none needed) ends the check";
        // Comparing the names instead of the enum values makes a failure print readable states.
        EXPECT_STREQ(StateName(card.currentState), StateName(c.state)) << "the state follows disk and versions";
        EXPECT_EQ(Captions(card), c.captions) << "the captions follow the state";
        // The flag compares versions alone and is independent of the state. The car without offer
        // at stored 3 and catalogue 4 stays in DISPLAY, yet its flag is true.
        EXPECT_EQ(card.carNeedsUpdate, c.stored < c.catalogue) << "an update is needed while the stored version is below the catalogue's";
        EXPECT_EQ(card.carId, id) << "the card takes the description's id";
        EXPECT_EQ(card.carNameUI->GetText(), id) << "the name label shows the car's name";
        EXPECT_EQ(card.carDefintionUI->GetText(), "[PUNCH_" + id + "]") << "the punch line shows its translated tag";
        // DOWNLOAD and UPDATE both give the half-transparent 0.5.
        EXPECT_EQ(card.currentBackgroundColor().w, c.state == CarIconUI::DISPLAY ? 1.0f : 0.5f)
            << "the carousel colour is opaque only for a car that can be opened";
        EXPECT_EQ(card.downloadText->GetText(), "[BUTTON_DOWNLOAD]") << "captions are translated from their keys";
        EXPECT_EQ(card.openText->GetText(), "[BUTTON_OPEN]") << "the resting caption is translated from its key";
        // The card is hidden, destroyed and given a frame to go, so that the next case's card is
        // Child(0) again and this cleanup removes the right one.
        list->Child(0)->SetActive(false);
        d.world.Destroy(*list->Child(0));
        d.Step();
    }
}

// A card at rest, and one that opens its car, each name their step in the
// action area: a tapped card is never a blank strip.
TEST_F(CarIconUITest, AnOpeningCardSaysSoAndThenRestsOnItsOpenCaption)
{
    // Nothing is put on disk: a car without offer, on a card that may not download it, is openable
    // without its bundle.
    const std::string plain = "Vordi_Plain";
    SetCatalogue({ Entry(plain, false, 1) });
    auto& opening = MakeCard(Entry(plain, false, 1));
    EXPECT_EQ(Captions(opening), "open") << "a card at rest offers to open its car";
    opening.Click();
    EXPECT_EQ(Captions(opening), "loading") << "an opening card says it loads";
    // Just past the 0.2 s that an opening waits before it is handed on. A car without offer then
    // releases itself, so no load report is needed here.
    d.StepSeconds(0.22f);
    EXPECT_EQ(Captions(opening), "open") << "once the chooser took over the card is at rest again";
}

// The "new" tag marks recent cars only, so a catalogue of cars released
// over several years shows it on few cards.
TEST_F(CarIconUITest, OnlyARecentReleaseCarriesTheNewTag)
{
    // The clock is frozen at the moment the release dates are computed from, so the age the card
    // works out cannot drift while frames are stepped.
    const auto now = std::chrono::system_clock::now();
    d.world.GetClock().SetFake(now);
    struct Case {
        const char* what;
        int daysAgo;
        bool shown;
    };
    // 364 and 366 days sit one day either side of a 365-day year, which pins the limit without
    // testing the exact instant.
    const Case cases[] = {
        { "released yesterday", 1, true },
        { "released 364 days ago", 364, true },
        { "released 366 days ago", 366, false },
        { "released four years ago", 4 * 365, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto car = Entry("Vordi_Aged" + std::to_string(c.daysAgo), false, 1);
        // The release date is kept in milliseconds and the system clock may be finer, so the value
        // is rounded down explicitly. The lost fraction cannot matter with a day's margin: 366
        // days are 8784 hours.
        car.carRelease = std::chrono::floor<std::chrono::milliseconds>(now - std::chrono::hours(24 * c.daysAgo));
        SetCatalogue({ car });
        auto& card = MakeCard(car);
        EXPECT_EQ(card.labelText->Owner().ActiveSelf(), c.shown) << "the tag shows for a car released less than a year ago";
        // The text is checked for the hidden tag as well: age switches the label's object on or
        // off, while the caption is set either way.
        EXPECT_EQ(card.labelText->GetText(), "[NEW]") << "the tag is translated from its key";
        card.Owner().SetActive(false);
        d.world.Destroy(card.Owner());
        d.Step();
    }
}

TEST_F(CarIconUITest, ConceptCarsTakeTheConceptColours)
{
    // The two cars differ in id and type only, so a difference in colour between their cards comes
    // from the type.
    auto conceptCar = Entry("Vordi_Concept", false, 1);
    conceptCar.carType = 1;
    auto ordinary = Entry("Vordi_Plain", false, 1);
    SetCatalogue({ conceptCar, ordinary });
    for (const auto& [car, isConcept] : std::vector<std::pair<CarBundleDescription, bool>> { { conceptCar, true }, { ordinary, false } }) {
        SCOPED_TRACE(car.carId);
        auto& card = MakeCard(car);
        EXPECT_EQ(card.carNameUI->color, isConcept ? card.bgTxtConceptColor : card.bgTxtNormalColor) << "name colour by car type";
        EXPECT_EQ(card.carDefintionUI->color, isConcept ? card.bgTxtConceptColor : card.bgTxtNormalColor) << "punch-line colour by car type";
        EXPECT_EQ(card.downloadAreaImgUI->color, isConcept ? card.downloadAreaColorConcept : card.downloadAreaColorNormal) << "action area colour by car type";
        // The carousel colour combines the configured background colour with an alpha chosen by
        // state. Both cars are without offer and thus openable, so only the alpha of the
        // configured colour is replaced by 1 before comparing.
        ui::Color expected = isConcept ? card.bgImgConceptColor : card.bgImgNormalColor;
        expected.w = 1.0f;
        EXPECT_EQ(card.currentBackgroundColor(), expected) << "an openable card's carousel colour is its background colour, opaque";
    }
}

// Bundle and version are in place from the start, which leaves the offer as the one thing missing.
// Each attempt writes one log line, so the line count tells how often the offer was asked for.
TEST_F(CarIconUITest, AFailedOfferCheckKeepsWaitingAndTheNextClickAsksAgain)
{
    const std::string id = "Vordi_Aster";
    SetCatalogue({ Entry(id, true, 1) });
    PutBundle(id);
    app->SetCarVersionStored(id, 1);
    auto& card = MakeCard(Entry(id, true, 1));
    EXPECT_TRUE(card.waitingCarConfiguration) << "an offer that cannot be fetched keeps the card waiting";
    EXPECT_EQ(Captions(card), "waiting progress") << "the waiting caption replaces the action";
    EXPECT_EQ(LogCount("[WebServer] try to download car config"), 1) << "the offer was asked for once";

    // This click looks the card up by its path in the scene and so also shows that a waiting card
    // can be reached. The later card.Click() calls the card directly.
    ASSERT_TRUE(ui::UiQuery::Click(d.world, card.Owner().Path())) << "the card can be tapped";
    d.Step();
    EXPECT_EQ(LogCount("[WebServer] try to download car config"), 2) << "a click while waiting asks for the offer again";
    EXPECT_EQ(CarIconUI::isActionInProgress(), 0) << "asking again is no card action";

    // The file appears between two clicks, and it is the next click that makes the card look for
    // it again.
    PutOffer(id);
    card.Click();
    d.Step();
    EXPECT_FALSE(card.waitingCarConfiguration) << "the offer now on disk ends the wait";
    EXPECT_STREQ(StateName(card.currentState), "DISPLAY") << "bundle, offer and version present: the car can be opened";

    // The offer goes away behind the card's back: a state refresh asks for a download.
    fs::remove(app->GetConfigFilePath(id));
    // The refresh reads the disk again and does not trust the earlier DISPLAY. Bundle and version
    // are unchanged, so the missing offer alone turns the state to DOWNLOAD.
    card.UpdateUI();
    EXPECT_STREQ(StateName(card.currentState), "DOWNLOAD") << "a configurable car with its bundle but without its offer must be downloaded";
}

TEST_F(CarIconUITest, OfferReportsForAnotherCarOrWithAnErrorAreIgnored)
{
    const std::string id = "Vordi_Aster";
    SetCatalogue({ Entry(id, true, 1) });
    auto& card = MakeCard(Entry(id, true, 1));
    ASSERT_TRUE(card.waitingCarConfiguration) << "no offer on disk: the card waits";
    // The test raises the service's report itself. The arguments are the car's id and whether an
    // error occurred, and each of the first two reports gets just one of them wrong.
    web->carConfigurationReceived("Vordi_Other", false);
    EXPECT_TRUE(card.waitingCarConfiguration) << "another car's offer does not end the wait";
    web->carConfigurationReceived(id, true);
    EXPECT_TRUE(card.waitingCarConfiguration) << "a failed report does not end the wait";
    // A good report ends the wait even though no offer file was written. The state is still taken
    // from the disk, hence DOWNLOAD.
    web->carConfigurationReceived(id, false);
    EXPECT_FALSE(card.waitingCarConfiguration) << "this car's offer ends the wait";
    EXPECT_STREQ(StateName(card.currentState), "DOWNLOAD") << "nothing on disk yet: the car must be downloaded";
}

TEST_F(CarIconUITest, AFailedDownloadReleasesTheActionAndStoresNothing)
{
    const std::string id = "Vordi_Aster";
    SetCatalogue({ Entry(id, false, 3) });
    // The download permission matters here: without it a car without offer would be in DISPLAY and
    // the click would open it.
    auto& card = MakeCard(Entry(id, false, 3), true);
    ASSERT_STREQ(StateName(card.currentState), "DOWNLOAD");
    card.Click();
    // The limit of 50 makes a download that never ends fail here, where an unbounded loop would
    // hang the test.
    ASSERT_TRUE(d.StepUntil([&] { return !card.isDownloading; }, 50)) << "the download ends";
    EXPECT_EQ(CarIconUI::isActionInProgress(), 0) << "the failed download is no longer counted";
    // A stored 3 would equal the catalogue's version and make the card believe that it is up to
    // date with a bundle it never received.
    EXPECT_EQ(app->CarVersionStored(id), 0) << "no version is stored for a failed download";
    EXPECT_FALSE(fs::exists(BundlePath(id))) << "no bundle appeared";
    EXPECT_EQ(Count("CarDownload"), 1) << "the download start is logged";
    EXPECT_EQ(Count("CarDownloaded"), 0) << "no success is logged";
    EXPECT_STREQ(StateName(card.currentState), "DOWNLOAD") << "the card offers the download again";
    EXPECT_EQ(Captions(card), "download progress") << "the download caption is back";
}

// Follows one opening from the tap, through the delayed request to the controller, to the load
// report, and watches a second card throughout. The action is counted at the tap and stays counted
// after the request; only the report releases it.
TEST_F(CarIconUITest, OpeningACarCountsOneActionUntilTheControllerReportsTheLoad)
{
    const std::string id = "Vordi_Aster";
    const std::string other = "Vordi_Other";
    SetCatalogue({ Entry(id, true, 2), Entry(other, true, 2) });
    // Both cars get bundle, offer and current version, so the second card is openable in itself
    // and can only be refusing because of the running action.
    for (const auto& car : { id, other }) {
        PutBundle(car);
        PutOffer(car);
        app->SetCarVersionStored(car, 2);
    }
    auto& card = MakeCard(Entry(id, true, 2));
    auto& otherCard = MakeCard(Entry(other, true, 2));
    ASSERT_STREQ(StateName(card.currentState), "DISPLAY");
    int loaded = 0;
    card.carHasBeenLoaded.Add([&] { ++loaded; });

    ASSERT_TRUE(ui::UiQuery::Click(d.world, card.Owner().Path())) << "the card can be tapped";
    d.Step();
    EXPECT_EQ(CarIconUI::isActionInProgress(), 1) << "the opening is counted";
    EXPECT_TRUE(card.isDisplaying) << "the card is opening";
    EXPECT_EQ(Captions(card), "loading") << "the loading caption shows";
    EXPECT_EQ(DisplayAnimation(card), "Running") << "the display animation started";
    EXPECT_FALSE(otherCard.mainButton->IsInteractable()) << "another card refuses presses while an action runs";
    // The condition is false when the tap is refused and also when it lands without opening, so
    // either way of ignoring it passes.
    EXPECT_FALSE(ui::UiQuery::Click(d.world, otherCard.Owner().Path()) && otherCard.isDisplaying) << "tapping another card opens nothing";
    // Calling ShowCar directly goes around the button, which shows that the card itself refuses a
    // repeat. If it did not, the count would be 2 and one load report could not bring it back to
    // 0.
    card.ShowCar();
    EXPECT_EQ(CarIconUI::isActionInProgress(), 1) << "a second opening before the load ended is ignored";

    EXPECT_NE(showroom->currentIconUI.Get(), &card) << "the controller is not asked at once";
    // 0.22 s plus the frame stepped above takes the clock past the 0.2 s delay, with little to
    // spare.
    d.StepSeconds(0.22f);
    EXPECT_EQ(showroom->currentIconUI.Get(), &card) << "0.2 s later the controller is asked to load the car of this card";

    // The test plays the controller's part and reports the load. Count, flag and caption are
    // checked at once; the animation and the other card's button are checked after one more frame.
    card.CarLoaded();
    EXPECT_EQ(loaded, 1) << "the card announces the load once";
    EXPECT_EQ(CarIconUI::isActionInProgress(), 0) << "the opening is released";
    EXPECT_FALSE(card.isDisplaying) << "the card no longer opens";
    EXPECT_EQ(Captions(card), "open") << "once opened the card offers to open the car again";
    d.Step();
    EXPECT_EQ(DisplayAnimation(card), "Stopped") << "the display animation stopped";
    EXPECT_TRUE(otherCard.mainButton->IsInteractable()) << "other cards take presses again";
}

TEST_F(CarIconUITest, CardsThatCannotOpenACarReleaseOrIgnoreTheOpening)
{
    const std::string plain = "Vordi_Plain";
    const std::string fetchOnly = "Vordi_FetchOnly";
    SetCatalogue({ Entry(plain, false, 1), Entry(fetchOnly, false, 1) });
    // With the bundle and version 1 stored against catalogue version 1, this car is up to date.
    // The click on its card therefore meets DISPLAY and is not taken as a request to download.
    PutBundle(fetchOnly);
    app->SetCarVersionStored(fetchOnly, 1);

    auto& withoutOffer = MakeCard(Entry(plain, false, 1));
    withoutOffer.Click();
    // The count goes up at the click although this card will never reach the controller, so it has
    // to come down again without a load report.
    EXPECT_EQ(CarIconUI::isActionInProgress(), 1) << "opening a car without offer is counted";
    d.StepSeconds(0.22f);
    EXPECT_EQ(CarIconUI::isActionInProgress(), 0) << "a car without offer releases its opening when the chooser would take over";
    EXPECT_FALSE(withoutOffer.isDisplaying) << "the card no longer opens";
    EXPECT_EQ(showroom->currentIconUI.Get(), nullptr) << "a car without offer is never handed to the controller by its card";

    auto& fetcher = MakeCard(Entry(fetchOnly, false, 1), true);
    ASSERT_STREQ(StateName(fetcher.currentState), "DISPLAY");
    fetcher.Click();
    EXPECT_EQ(CarIconUI::isActionInProgress(), 0) << "a card that only fetches cars never opens one";
    EXPECT_FALSE(fetcher.isDisplaying);
}

// Here d is the distance from the screen's centre and w its width. At x = 700, d / w is 200 / 1000
// = 0.2, giving a scale of 1 - 0.1 = 0.9 and an alpha of 1 - 0.3 = 0.7. At either edge it is 0.5,
// giving 0.75 and 0.25.
TEST_F(CarIconUITest, CardsShrinkAndFadeWithTheirDistanceFromTheCentre)
{
    SetCatalogue({ Entry("Vordi_Aster", false, 1) });
    auto& card = MakeCard(Entry("Vordi_Aster", false, 1));
    auto* rect = card.Owner().GetComponent<ui::RectTransform>();
    struct Case {
        float x;
        float scale;
        float alpha;
    };
    // 1000 px wide: the centre is at 500, half a screen away is 500 px.
    for (const auto& c : std::vector<Case> { { 500.0f, 1.0f, 1.0f }, { 0.0f, 0.75f, 0.25f }, { 1000.0f, 0.75f, 0.25f }, { 700.0f, 0.9f, 0.7f } }) {
        SCOPED_TRACE(testing::Message() << "x " << c.x);
        // Anchoring to one corner with the pivot in the middle makes the anchored position the
        // card's centre in pixels from that corner, so c.x can be compared with the screen
        // position directly.
        rect->SetAnchors({ 0.0f, 0.0f }, { 0.0f, 0.0f });
        rect->SetPivot({ 0.5f, 0.5f });
        rect->SetAnchoredPosition({ c.x, 400.0f });
        // Scale and alpha follow the position during a frame, so they are read only after this
        // step.
        d.Step();
        ASSERT_NEAR(card.GetTransform().Position().x, c.x, 1e-3f) << "the card's position is in screen pixels";
        EXPECT_NEAR(card.panel->GetTransform().LocalScale().x, c.scale, 1e-5f) << "the body scales by 1 - 0.5 d / w";
        EXPECT_NEAR(card.bgImgUI->color.w, c.alpha, 1e-5f) << "the background alpha is 1 - 1.5 d / w";
        // Fading may touch the alpha alone; a changed red channel would mean that the colour
        // itself was rewritten.
        EXPECT_NEAR(card.bgImgUI->color.x, 0.2f, 1e-6f) << "the background keeps its first colour";
    }
}

TEST(CarIconPromotedLabelUITest, TheLabelTakesAValidColourAndTheStoredText)
{
    struct Case {
        const char* hex;
        ui::Color expected;
    };
    // No valid colour in the table gives this grey, so finding it afterwards shows that the text
    // was rejected and the old colour kept.
    const ui::Color initial { 0.5f, 0.5f, 0.5f, 1.0f };
    // Six digits after the # leave the alpha at 1 and eight set it, in upper or lower case: the
    // final 80 in #00ff0080 is 128, so the alpha is 128 / 255, about 0.5. Five digits or a missing
    // # change nothing.
    const std::vector<Case> cases {
        { "#FF0000", { 1.0f, 0.0f, 0.0f, 1.0f } },
        { "#00ff0080", { 0.0f, 1.0f, 0.0f, 128.0f / 255.0f } },
        { "#12345", initial },
        { "", initial },
        { "FF0000", initial },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hex);
        TestDriver d;
        auto& object = d.world.CreateObject("Promo");
        auto& label = object.AddComponent<CarIconPromotedLabelUI>();
        label.background = &object.CreateChild("Bg").AddComponent<ui::Image>();
        label.background->color = initial;
        label.textLabel = &object.CreateChild("Text").AddComponent<ui::Text>();
        CarBundleDescription description;
        description.promotedIconHexColor = c.hex;
        // The text contains something shaped like a translation key, so a label that translated
        // its text or stripped the brackets would fail the comparison below.
        description.promotedIconText = "[NOT_A_KEY] Nouveau";
        label.UpdateUI(description);
        EXPECT_NEAR(label.background->color.x, c.expected.x, 1e-5f) << "red channel";
        EXPECT_NEAR(label.background->color.y, c.expected.y, 1e-5f) << "green channel";
        EXPECT_NEAR(label.background->color.w, c.expected.w, 1e-5f) << "alpha channel";
        EXPECT_EQ(label.textLabel->GetText(), "[NOT_A_KEY] Nouveau") << "the text is shown as stored, untranslated";
    }
}

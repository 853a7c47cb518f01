/*
 * Runs car cards against a content server and checks a bundle's whole path: offer check, download,
 * stored file and version, then the opening of the car. The fixture fills the server's folder,
 * starts the app and prepares a canvas for the cards. A test makes a card, presses it and runs the
 * app until the card's flags change, comparing captions, state, files and analytics on the way.
 * Server faults delay, fail or cut a bundle to make the in-between and failing states visible. The
 * action count is shared by all cards, so a car that opens must be finished with CarLoaded.
 */
#include "UI/CarIconUI.h"
#include "UI/DownloaderInfo.h"
#include "CarCardBuilder.h"
#include "../Vehicles/Content/ContentRun.h"

#include "AppManagement/Analytics.h"
#include "AppManagement/AnalyticsRecorder.h"
#include "AppManagement/AppUIManager.h"

#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UiQuery.h"
#include "engine/core/ScreenSize.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace engine;
using namespace uitest;

namespace {

// Cards downloading from a content server over its own catalogue: cars with
// and without offer, bundles and offers served from the server's folder.
class CarIconUIDownloadTest : public ContentServerFixture {
protected:
    void SetUp() override
    {
        ContentServerFixture::SetUp();
        // A fatal assertion in the base SetUp returns only from that function, so this one has to
        // stop by itself before using the server folder.
        if (HasFatalFailure()) {
            return;
        }
        // Aster, Up and Fail are marked configurable, Beta and Cut are not. Up and Fail have
        // version 2, so a stored version 1 makes their cards offer an update.
        std::ofstream(serverRoot / "countriesv4.json") << R"({"countries":[{"name":"France","cars":[
            {"name":"fr|Aster","carId":"Vordi_Aster","version":2,"configurable":true},
            {"name":"fr|Beta","carId":"Vordi_Beta","version":1},
            {"name":"fr|Up","carId":"Vordi_Up","version":2,"configurable":true},
            {"name":"fr|Cut","carId":"Vordi_Cut","version":1},
            {"name":"fr|Fail","carId":"Vordi_Fail","version":2,"configurable":true}]}]})";
        fs::create_directories(serverRoot / "bundlesv8" / "Android" / "cars");
        for (const char* id : { "Vordi_Aster", "Vordi_Beta", "Vordi_Up", "Vordi_Cut", "Vordi_Fail" }) {
            // Each bundle names its own car, so a test can tell a fresh file from the "old" one
            // and from another car's.
            std::ofstream(serverRoot / "bundlesv8" / "Android" / "cars" / id) << "bundle bytes of " << id;
        }
        run = Start();
        ASSERT_TRUE(run->RunStartup()) << "start-up completes";
        ASSERT_EQ(run->app->GetCarsFromCurrentCountry().size(), 5u) << "the catalogue arrived";
        // Offers are written only after start-up, because the running app supplies their relative
        // path. Only the configurable cars get one.
        for (const char* id : { "Vordi_Aster", "Vordi_Up", "Vordi_Fail" }) {
            auto offer = serverRoot / "cars_configs" / run->app->GetConfigFileShortPath(id);
            fs::create_directories(offer.parent_path());
            std::ofstream(offer) << R"({"versions":[]})";
        }
        auto& world = run->d.world;
        // The recorder is installed after start-up, so the counts in the tests do not include
        // events logged during it.
        world.SetService<AnalyticsSink>(analytics);
        // A fixed screen size gives the canvas and the stretched list a definite area, which the
        // simulated tap on a card relies on.
        ScreenSize::Of(world).size = { 1000.0f, 800.0f };
        world.CreateObject("Analytics").AddComponent<Analytics>();
        showroom = &world.CreateObject("Showroom").AddComponent<AppUIManager>();
        auto& canvas = world.CreateObject("Canvas");
        canvas.AddComponent<ui::Canvas>();
        world.CreateObject("EventSystem").AddComponent<ui::EventSystem>();
        auto& listRect = ui::RectTransform::Create(canvas, "List");
        listRect.StretchToParent();
        list = &listRect.Owner();
        // The result is dropped on purpose: it discards the requests made so far, so a later call
        // reports only what the cards caused.
        NewRequests();
    }

    // Builds a card and returns it once its first offer check has ended. Both flags are set before
    // AddDescription, since that call starts the check. The reference is valid until the card's
    // object is destroyed.
    CarIconUI& MakeCard(const std::string& id, bool canDownloadNotConfigurable = false)
    {
        auto cars = run->app->GetCarsFromCurrentCountry();
        // The id must be in the catalogue, as the search result is dereferenced without a check.
        auto entry = *std::find_if(cars.begin(), cars.end(), [&](const CarBundleDescription& c) { return c.carId == id; });
        auto& card = *BuildCarCard(*list).GetComponent<CarIconUI>();
        card.canDownloadNotConfigurableCar = canDownloadNotConfigurable;
        card.configurable = entry.configurable;
        card.AddDescription(entry);
        EXPECT_TRUE(run->RunUntil([&] { return !card.waitingCarConfiguration; })) << "the offer check of " << id << " ends";
        run->d.Step(2);
        return card;
    }

    fs::path LocalBundle(const std::string& id) const { return dataFolder / "bundles" / "cars" / id; }
    // Counts over the whole test, so a test that handles several cards has to compare with an
    // earlier count.
    int Count(const std::string& eventName) const
    {
        return static_cast<int>(std::count_if(analytics->events.begin(), analytics->events.end(),
            [&](const AnalyticsEvent& e) { return e.name == eventName; }));
    }

    std::unique_ptr<ContentApp> run;
    std::shared_ptr<AnalyticsRecorder> analytics { std::make_shared<AnalyticsRecorder>() };
    // Its currentIconUI shows which card has asked for its car to be loaded; the tests wait on it
    // before they call CarLoaded.
    AppUIManager* showroom { nullptr };
    engine::SceneObject* list { nullptr };
};

}

TEST_F(CarIconUIDownloadTest, AConfigurableCarIsDownloadedWithProgressThenOpened)
{
    auto& card = MakeCard("Vordi_Aster");
    auto& other = MakeCard("Vordi_Beta");
    ASSERT_TRUE(fs::exists(run->app->GetConfigFilePath("Vordi_Aster"))) << "the offer check fetched the missing offer";
    ASSERT_STREQ(StateName(card.currentState), "DOWNLOAD") << "offer present, bundle missing: a download is offered";
    ASSERT_EQ(Captions(card), "download progress");
    // Counts the calls, so a load announced twice would be noticed as well as one not announced.
    int loaded = 0;
    card.carHasBeenLoaded.Add([&] { ++loaded; });

    // The server holds the bundle back long enough to see the download run.
    SetFaults(R"({"/bundlesv8/Android/cars/Vordi_Aster": {"delayMs": 800}})");
    // Taps through the UI by the card's path, which also proves that the card can be reached. The
    // other presses in these tests call Click directly.
    ASSERT_TRUE(ui::UiQuery::Click(run->d.world, card.Owner().Path())) << "the card can be tapped";
    EXPECT_TRUE(card.isDownloading) << "the tap starts the download";
    EXPECT_EQ(CarIconUI::isActionInProgress(), 1) << "the download is counted";
    // isDownloading is already true during this second offer check, so the caption, not that flag,
    // tells the two phases apart.
    EXPECT_EQ(Captions(card), "waiting progress") << "the offer is checked again first, its caption shows";
    ASSERT_TRUE(run->RunUntil([&] { return !card.waitingCarConfiguration; })) << "the offer check ends";
    EXPECT_TRUE(card.isDownloading) << "the bundle is still held back";
    EXPECT_EQ(Captions(card), "downloading progress") << "the downloading caption and the progress bar show";
    EXPECT_FLOAT_EQ(card.downloadInfo->slider->Value(), 0.0f) << "the bar starts empty";
    EXPECT_EQ(Count("CarDownload"), 1) << "the download start is logged";
    run->d.Step(6);
    // Compares with the service's own formatter, so a change of the text format does not break the
    // test.
    EXPECT_EQ(card.downloadInfo->textUI->GetText(), WebServer::ProgressText(0.0f)) << "the service writes its progress into the card's bar";
    EXPECT_FALSE(other.mainButton->IsInteractable()) << "another card refuses presses during the download";
    EXPECT_TRUE(card.mainButton->IsInteractable()) << "the downloading card itself stays pressable";
    // The button still accepts the press, so the card itself must ignore it. The count stays at 1,
    // and the single GET checked below confirms that no second download ran.
    card.Click();
    EXPECT_EQ(CarIconUI::isActionInProgress(), 1) << "pressing the downloading card again starts nothing";

    ASSERT_TRUE(run->RunUntil([&] { return !card.isDownloading; })) << "the download ends";
    EXPECT_EQ(Read(LocalBundle("Vordi_Aster")), "bundle bytes of Vordi_Aster") << "the bundle is stored as served";
    EXPECT_EQ(run->app->CarVersionStored("Vordi_Aster"), 2) << "the catalogue's version is stored";
    EXPECT_EQ(Count("CarDownloaded"), 1) << "the success is logged";
    // Offer requests may be among these too, so the list is narrowed to GETs and then to this
    // bundle's exact path.
    const auto gets = Only(NewRequests(), "GET");
    EXPECT_EQ(std::count(gets.begin(), gets.end(), "GET /bundlesv8/Android/cars/Vordi_Aster"), 1) << "the bundle was fetched once";
    EXPECT_TRUE(card.isDisplaying) << "a downloaded configurable car opens at once";
    // The count stays at 1 instead of dropping to 0 between download and opening, so no other card
    // can start an action in the gap.
    EXPECT_EQ(CarIconUI::isActionInProgress(), 1) << "the download's count passed to the opening";
    ASSERT_TRUE(run->RunUntil([&] { return !card.waitingCarConfiguration; })) << "the opening's offer check ends";
    EXPECT_FALSE(card.downloadInfo->Owner().ActiveSelf()) << "the bar is hidden after the download";
    EXPECT_EQ(Captions(card), "loading") << "the loading caption shows while the car opens";

    ASSERT_TRUE(run->RunUntil([&] { return showroom->currentIconUI.Get() == &card; })) << "the controller is asked to load the car";
    // The test reports the finished load itself; this call takes the action count from 1 to 0.
    card.CarLoaded();
    EXPECT_EQ(loaded, 1) << "the card announces the load";
    EXPECT_EQ(CarIconUI::isActionInProgress(), 0) << "every action is released";
    EXPECT_STREQ(StateName(card.currentState), "DISPLAY") << "the car can be opened from now on";
}

TEST_F(CarIconUIDownloadTest, UpdatesAndFailedDownloadsLeaveTheRightFilesAndVersions)
{
    // A null localBundle or bundleAfter means no file on disk, and a stored version of 0 means
    // none is set beforehand. `opens` also stands for success: it decides the expected log entry,
    // the remaining action count and what the wait looks for.
    struct Case {
        const char* what;
        const char* id;
        bool canDownloadNotConfigurable;
        const char* localBundle;
        int stored;
        const char* faults;
        const char* bundleAfter;
        int storedAfter;
        const char* stateAfter;
        bool opens;
    };
    // Up goes from version 1 to the catalogue's 2. Fail gets status 500 and must keep both "old"
    // and version 1, so it still offers the update. Cut receives 3 of its 25 bytes, and that
    // fragment must not be stored as a bundle.
    const std::vector<Case> cases {
        { "an update fetches the bundle again and opens the car", "Vordi_Up", false, "old", 1, "{}", "bundle bytes of Vordi_Up", 2, "DISPLAY", true },
        { "a failed update keeps the old bundle and version", "Vordi_Fail", false, "old", 1,
            R"({"/bundlesv8/Android/cars/Vordi_Fail": {"status": 500}})", "old", 1, "UPDATE", false },
        { "a cut download stores nothing", "Vordi_Cut", true, nullptr, 0,
            R"({"/bundlesv8/Android/cars/Vordi_Cut": {"cutAfterBytes": 3}})", nullptr, 0, "DOWNLOAD", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.localBundle) {
            fs::create_directories(LocalBundle(c.id).parent_path());
            std::ofstream(LocalBundle(c.id)) << c.localBundle;
        }
        // The file and version are put in place before the card is made, because the card's first
        // state, UPDATE or DOWNLOAD, is derived from them.
        if (c.stored) {
            run->app->SetCarVersionStored(c.id, c.stored);
        }
        SetFaults(c.faults);
        // The recorder is not emptied between cases, so each one measures the increase.
        const int downloadedBefore = Count("CarDownloaded");
        auto& card = MakeCard(c.id, c.canDownloadNotConfigurable);
        const bool update = c.stored > 0;
        ASSERT_STREQ(StateName(card.currentState), update ? "UPDATE" : "DOWNLOAD");
        card.Click();
        EXPECT_EQ(CarIconUI::isActionInProgress(), 1) << "the download is counted";
        // A configurable car checks its offer before the download starts, so the end is
        // told by the released action (a failure) or the opening (a success).
        ASSERT_TRUE(run->RunUntil([&] {
            return !card.isDownloading && !card.waitingCarConfiguration
                && (c.opens ? card.isDisplaying : CarIconUI::isActionInProgress() == 0);
        })) << "the download ends";
        if (c.bundleAfter) {
            EXPECT_EQ(Read(LocalBundle(c.id)), c.bundleAfter) << "the bundle on disk";
        } else {
            EXPECT_FALSE(fs::exists(LocalBundle(c.id))) << "no bundle on disk";
        }
        EXPECT_EQ(run->app->CarVersionStored(c.id), c.storedAfter) << "the stored version";
        EXPECT_STREQ(StateName(card.currentState), c.stateAfter) << "the state after the download";
        EXPECT_EQ(card.isDisplaying, c.opens) << "only a successful download of a configurable car opens it";
        EXPECT_EQ(Count("CarDownloaded") - downloadedBefore, c.opens ? 1 : 0) << "only a success is logged";
        EXPECT_EQ(CarIconUI::isActionInProgress(), c.opens ? 1 : 0) << "a failed download releases its action";
        // Only this car's bundle files: the card's picture ("<id>_temp.png") may still be on its way.
        auto temps = TempFiles();
        EXPECT_TRUE(std::none_of(temps.begin(), temps.end(), [&](const std::string& t) {
            return t.find(c.id) != std::string::npos && !t.ends_with("_temp.png");
        })) << "no temporary file of the car is left";
        // A successful case still holds its action here. CarLoaded releases it; otherwise the next
        // case would not find a count of exactly 1 after its click.
        if (c.opens) {
            ASSERT_TRUE(run->RunUntil([&] { return showroom->currentIconUI.Get() == &card; })) << "the controller is asked to load the car";
            card.CarLoaded();
        }
        // The card is switched off, destroyed and the world stepped before the next case adds its
        // own card to the list. `card` must not be used after this.
        card.Owner().SetActive(false);
        run->d.world.Destroy(card.Owner());
        run->d.Step();
    }
}

TEST_F(CarIconUIDownloadTest, ARunningUpdateSaysItDownloads)
{
    fs::create_directories(LocalBundle("Vordi_Up").parent_path());
    std::ofstream(LocalBundle("Vordi_Up")) << "old";
    // Stored version 1 against the catalogue's 2 is what makes the card offer an update.
    run->app->SetCarVersionStored("Vordi_Up", 1);
    auto& card = MakeCard("Vordi_Up");
    ASSERT_STREQ(StateName(card.currentState), "UPDATE");
    EXPECT_EQ(Captions(card), "update progress") << "an older version on the device offers the update";

    // The server holds the bundle back long enough to see the update run.
    SetFaults(R"({"/bundlesv8/Android/cars/Vordi_Up": {"delayMs": 800}})");
    card.Click();
    ASSERT_TRUE(run->RunUntil([&] { return !card.waitingCarConfiguration; })) << "the offer check ends";
    // Fatal, because the caption checked next means something only while the bundle is still being
    // held back.
    ASSERT_TRUE(card.isDownloading) << "the bundle is still held back";
    EXPECT_EQ(Captions(card), "downloading progress") << "a running update shows the downloading caption, not a blank area";

    ASSERT_TRUE(run->RunUntil([&] { return showroom->currentIconUI.Get() == &card; })) << "the updated car opens";
    // Ends the opening, so the card can settle on its resting caption and the shared action count
    // is released.
    card.CarLoaded();
    EXPECT_EQ(Captions(card), "open") << "the updated card rests on its open caption";
}

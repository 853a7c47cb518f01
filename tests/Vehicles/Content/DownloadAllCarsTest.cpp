/*
 * Runs the settings screen's download of all cars against the content server and checks its
 * counter, the stored versions and the requests sent. Each test writes its own catalogue before
 * Start, since start-up fetches it, and waits for RunStartup before it builds a SettingsScreen in
 * the same world. RunDownloads then triggers the download and samples the counter each frame until
 * the screen reports that it is idle. Which car files are served decides where each car stops.
 */
#include "ContentRun.h"

#include "UI/DownloaderInfo.h"
#include "UI/SettingsUI.h"

#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace {

// The settings screen of a content start, with its counter and progress bar,
// shown; and what the counter read at the end of each frame, without repeats.
struct SettingsScreen {
    explicit SettingsScreen(ContentApp& run)
    {
        auto& object = run.d.world.CreateObject("Settings");
        // Kept inactive until the counter and the progress bar are assigned, so the screen never
        // becomes active without them.
        object.SetActive(false);
        screen = &object.AddComponent<SettingsUI>();
        auto& counter = engine::ui::RectTransform::Create(object, "Counter").Owner();
        text = &counter.AddComponent<engine::ui::Text>();
        screen->downloadInfoUI = text;
        screen->downloaderInfo = &engine::ui::RectTransform::Create(object, "Progress").Owner().AddComponent<DownloaderInfo>();
        object.SetActive(true);
        // Gives the newly activated screen one frame before a test calls on it.
        run.d.Step();
    }

    bool RunDownloads(ContentApp& run)
    {
        // Called before the first sample, so whatever the call changes at once is already in the
        // first recorded text.
        screen->DownloadAllCars();
        return run.RunUntil([&] {
            // Sampling comes before the idle check, so the final text is recorded too. A value
            // that is replaced within the same frame is never seen.
            if (counterTexts.empty() || counterTexts.back() != text->text) {
                counterTexts.push_back(text->text);
            }
            return !screen->IsDownloading();
        });
    }

    // Both pointers refer to components in the ContentApp's world, so the screen must not be used
    // after that run is destroyed.
    SettingsUI* screen { nullptr };
    engine::ui::Text* text { nullptr };
    std::vector<std::string> counterTexts;
};

void Serve(const fs::path& file, const std::string& body)
{
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << body;
    // Set after the stream has closed, because writing would renew the time. One day back matches
    // the age SetUp gives to the other served files.
    fs::last_write_time(file, fs::file_time_type::clock::now() - std::chrono::hours(24));
}

}

// Three cars of the country, each stopped at a different part: the
// configurable one arrives whole (offer, model, textures), the second has no
// model on the server, the third no textures. The run fetches them one after
// the other, counts every car, and stores the version of the whole one only.
TEST_F(ContentServerFixture, DownloadAllCarsGoesOnPastFailedCarsAndStoresOnlyWholeOnes)
{
    // Overwrites the catalogue that SetUp copied. This has to happen before Start, and the stream
    // closes with the statement, so the file is complete by then.
    std::ofstream(serverRoot / "countriesv4.json") << R"({ "countries": [ { "name": "France", "cars": [
        { "name": "Aster", "carId": "Vordi_Aster", "version": 4, "configurable": true, "colors": [] },
        { "name": "Broken", "carId": "Vordi_Broken", "version": 2, "colors": [] },
        { "name": "Cirrus", "carId": "Vordi_Cirrus", "version": 3, "colors": [] } ] } ] })";
    const fs::path cars = serverRoot / "bundlesv8" / "Android" / "cars";
    Serve(cars / "Vordi_Aster", "aster model");
    Serve(cars / "Vordi_Aster_textures", "aster textures");
    // Only the model is served for this car and nothing at all for Vordi_Broken, which makes them
    // fail at different parts.
    Serve(cars / "Vordi_Cirrus", "cirrus model");
    auto run = Start();
    ASSERT_TRUE(run->RunStartup()) << "start-up completes";
    // Written only now because the path comes from the running AppManager. Aster is the only
    // configurable car, so it is the only one with an offer to fetch.
    Serve(serverRoot / "cars_configs" / run->app->GetConfigFileShortPath("Vordi_Aster"), R"({"versions": []})");
    SettingsScreen settings(*run);
    // Discards the start-up requests, so that the later call returns only what happened from here
    // on.
    NewRequests();

    ASSERT_TRUE(settings.RunDownloads(*run)) << "the run ends";

    // The first sample is empty because no car has finished yet. Aster gives 1/3 and Broken 2/3,
    // while 3/3 is replaced by the end message within one frame and so is not sampled.
    EXPECT_EQ(settings.counterTexts, (std::vector<std::string> { "", "1/3", "2/3", "[ALL_CARS_DOWNLOADED]" }))
        << "the counter moves on for failed cars too, and its last value gives way to the end message at once";
    EXPECT_EQ(run->app->CarVersionStored("Vordi_Aster"), 4) << "the whole car's catalogue version is stored";
    // The data folder was empty at the start, so the old version of this car is 0.
    EXPECT_EQ(run->app->CarVersionStored("Vordi_Broken"), 0) << "a car without its model keeps its old version";
    EXPECT_EQ(run->app->CarVersionStored("Vordi_Cirrus"), 0) << "a car without its textures keeps its old version";
    EXPECT_TRUE(run->Logged("[SettingsUI] Error downloading car Vordi_Broken")) << "the missing model is logged";
    EXPECT_TRUE(run->Logged("[SettingsUI] Error downloading car textures Vordi_Cirrus")) << "the missing textures are logged";
    EXPECT_EQ(Read(dataFolder / "bundles" / "cars" / "Vordi_Aster_textures"), "aster textures") << "the whole car is on the device";
    EXPECT_TRUE(settings.screen->forceUpdateCars) << "the catalogue is rebuilt when the settings close";
    EXPECT_EQ(settings.screen->nbCars, 0) << "the counters are reset at the end";

    // Other methods, such as HEAD, are left out so that positions in the list reflect downloads
    // only.
    const auto gets = Only(NewRequests(), "GET");
    // Gives the index of the first match, or the list size if there is none. That is why each line
    // is checked with Has before its position is used.
    auto at = [&](const std::string& line) { return std::find(gets.begin(), gets.end(), line) - gets.begin(); };
    const std::string base = "GET /bundlesv8/Android/cars/";
    const std::vector<std::string> order { "GET /cars_configs/" + run->app->GetConfigFileShortPath("Vordi_Aster"), base + "Vordi_Aster",
        base + "Vordi_Aster_textures", base + "Vordi_Broken", base + "Vordi_Cirrus", base + "Vordi_Cirrus_textures" };
    for (size_t i = 0; i < order.size(); ++i) {
        ASSERT_TRUE(Has(gets, order[i])) << order[i] << " is requested; got " << gets.size() << " requests";
        if (i > 0) {
            // Comparing neighbours is enough: if each request precedes the next, the whole
            // sequence of six is in order.
            EXPECT_LT(at(order[i - 1]), at(order[i])) << order[i - 1] << " goes out before " << order[i] << ": one part, one car at a time";
        }
    }
    EXPECT_FALSE(Has(gets, base + "Vordi_Broken_textures")) << "no textures are asked for a car whose model failed";
}

// A car whose id cannot name a file fails from inside its request: the run
// must still move on to the next car rather than wait for that car forever.
TEST_F(ContentServerFixture, DownloadAllCarsMovesOnPastACarThatFailsAtOnce)
{
    // The first id contains a parent folder step and gets no served files. The second car is
    // complete, so its stored version shows whether the run went on.
    std::ofstream(serverRoot / "countriesv4.json") << R"({ "countries": [ { "name": "France", "cars": [
        { "name": "Bad", "carId": "../Bad", "version": 1, "colors": [] },
        { "name": "Cirrus", "carId": "Vordi_Cirrus", "version": 5, "colors": [] } ] } ] })";
    const fs::path cars = serverRoot / "bundlesv8" / "Android" / "cars";
    Serve(cars / "Vordi_Cirrus", "cirrus model");
    Serve(cars / "Vordi_Cirrus_textures", "cirrus textures");
    auto run = Start();
    ASSERT_TRUE(run->RunStartup()) << "start-up completes";
    // Shows that the bad id survives loading, so the failure happens during the run and the total
    // is 2.
    ASSERT_EQ(run->app->GetCarsFromCurrentCountry().size(), 2u) << "the catalogue keeps both cars";
    SettingsScreen settings(*run);
    ASSERT_TRUE(settings.RunDownloads(*run)) << "the run ends";
    // The list starts with 1/2 and not with an empty text, since the first car fails while
    // DownloadAllCars is still executing, before the first sample.
    EXPECT_EQ(settings.counterTexts, (std::vector<std::string> { "1/2", "[ALL_CARS_DOWNLOADED]" }))
        << "the first car is counted before the first frame, the second when it arrives";
    EXPECT_EQ(run->app->CarVersionStored("Vordi_Cirrus"), 5) << "the car after the failed one is fetched whole";
}

TEST_F(ContentServerFixture, DownloadAllCarsOfACountryWithoutCarsAsksForNothing)
{
    std::ofstream(serverRoot / "countriesv4.json") << R"({ "countries": [ { "name": "France", "cars": [] } ] })";
    auto run = Start();
    ASSERT_TRUE(run->RunStartup()) << "start-up completes";
    SettingsScreen settings(*run);
    // Clears the start-up requests, which would otherwise count as requests of the run.
    NewRequests();
    ASSERT_TRUE(settings.RunDownloads(*run)) << "the run ends";
    EXPECT_TRUE(settings.text->Owner().ActiveSelf()) << "the counter is shown";
    // A single empty entry means that the text was sampled but never changed, not even to the end
    // message.
    EXPECT_EQ(settings.counterTexts, std::vector<std::string> { "" }) << "and never updated";
    EXPECT_TRUE(Only(NewRequests(), "GET").empty()) << "nothing is requested";
}

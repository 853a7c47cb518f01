/*
 * Runs the download service against a local HTTP server and checks three things together: the
 * requests the server saw, the events raised and the files left in the data folder. Start-up is a
 * chain of translations, paints and catalogue; later downloads cover images, cars, offers and
 * files by URL. Tests of a bad server first seed the data folder with a clean start, and only then
 * change the served file or set faults, as a fault set earlier would spoil the seed. NewRequests
 * returns what arrived since its last call, so a call whose result is dropped clears the list for
 * the next step.
 */
#include "ContentRun.h"

#include <csignal>

namespace {

// Puts a list on one line for failure messages: "GET /a" and "GET /b" give "GET /a; GET /b; ", and
// an empty list gives an empty string.
std::string Joined(const std::vector<std::string>& lines)
{
    std::string out;
    for (const auto& l : lines) {
        out += l + "; ";
    }
    return out;
}

}

// Four starts share one data folder. Each run lives in its own block and is destroyed before the
// next begins, so a later start knows only what the earlier ones left on disk. The order matters:
// the second start needs the files of the first, and the last one needs translations that nobody
// has touched since.
TEST_F(ContentServerFixture, StartsFetchOnceThenRevalidateUntilTheServerCopyChanges)
{
    {
        auto first = Start();
        ASSERT_TRUE(first->RunStartup()) << "first start completes";
        auto requests = NewRequests();
        for (const char* line : { "GET /translations.json", "GET /colors.json", "GET /countriesv4.json", "GET /images/WHITE.png", "GET /images/RED.png" }) {
            EXPECT_TRUE(Has(requests, line)) << "first start fetches " << line << "; got " << Joined(requests);
        }
        // Comparing the whole vector checks the number of events as well as their error flag, so a
        // step reported twice fails here too.
        EXPECT_EQ(first->translationsEvents, std::vector<bool> { false }) << "translations arrive once, without error";
        EXPECT_EQ(first->colorsEvents, std::vector<bool> { false }) << "paints arrive once, without error";
        EXPECT_EQ(first->countriesEvents, std::vector<bool> { false }) << "catalogue arrives once, without error";
        EXPECT_EQ(first->app->NbCountries(), 1) << "the catalogue reached AppManager";
        EXPECT_TRUE(first->paints->colors.Contains("RED")) << "the paint document was merged";
        EXPECT_EQ(Read(dataFolder / "countries.json"), Read(serverRoot / "countriesv4.json")) << "catalogue cached under its local name";
        EXPECT_TRUE(fs::exists(dataFolder / "images" / "RED.png")) << "swatch cached";
        EXPECT_TRUE(TempFiles().empty()) << "no temporary file is left: " << Joined(TempFiles());
    }
    {
        auto second = Start();
        ASSERT_TRUE(second->RunStartup()) << "second start completes";
        auto requests = NewRequests();
        EXPECT_TRUE(Has(requests, "HEAD /translations.json")) << "translations revalidated";
        EXPECT_TRUE(Has(requests, "HEAD /colors.json")) << "paints revalidated";
        // Translations and paints are settled by a HEAD, but the catalogue is asked for with a GET
        // even when a local copy exists. The swatches count as well: they are cached by now, so an
        // image GET in this list would also be a failure.
        EXPECT_EQ(Only(requests, "GET"), std::vector<std::string> { "GET /countriesv4.json" })
            << "with nothing changed, the catalogue is the only GET; got " << Joined(requests);
        EXPECT_TRUE(second->Logged("[WebServer] translations is up to date ! ")) << "up-to-date log line";
        EXPECT_TRUE(second->paints->colors.Contains("RED")) << "paints read from the local copy";
        EXPECT_EQ(Read(dataFolder / "countries.json"), Read(serverRoot / "countriesv4.json")) << "an unchanged catalogue leaves the local copy as it was";
        EXPECT_TRUE(TempFiles().empty()) << "the unchanged download is not left behind: " << Joined(TempFiles());
    }
    {
        // A second country: the catalogue changed on the server.
        std::string changed = Read(serverRoot / "countriesv4.json");
        // The last closing bracket has to be the one that ends the list of countries. The new
        // entry goes just before it and starts with a comma, which is valid only because the list
        // already holds a country: one entry becomes two.
        changed.insert(changed.rfind(']'), R"(, { "name": "Spain", "cars": [] })");
        // The stream is a temporary that closes at the end of the statement, so the whole file is
        // on disk before the next start asks for it.
        std::ofstream(serverRoot / "countriesv4.json", std::ios::binary) << changed;
        auto fourth = Start();
        ASSERT_TRUE(fourth->RunStartup()) << "the start with a changed catalogue completes";
        EXPECT_EQ(fourth->app->NbCountries(), 2) << "the changed catalogue reached AppManager";
        EXPECT_EQ(Read(dataFolder / "countries.json"), changed) << "the changed catalogue replaced the local copy";
        EXPECT_TRUE(TempFiles().empty()) << "no temporary file is left: " << Joined(TempFiles());
    }
    // Only the paints are made newer. The translations stay as they were and serve as the control:
    // they must not be fetched again.
    Touch("colors.json");
    {
        auto third = Start();
        ASSERT_TRUE(third->RunStartup()) << "third start completes";
        auto gets = Only(NewRequests(), "GET");
        EXPECT_TRUE(Has(gets, "GET /colors.json")) << "a newer paint document is fetched again";
        EXPECT_FALSE(Has(gets, "GET /translations.json")) << "the unchanged translations are not";
        EXPECT_TRUE(third->Logged("[WebServer] colors is too old : ")) << "too-old log line";
    }
}

// Faults at start, each on a data folder seeded by a clean first start unless the case says not.
TEST_F(ContentServerFixture, StartupFaultsKeepGoodLocalCopies)
{
    struct Case {
        const char* name;
        // When true, a clean start fills the data folder before the fault is set, so the faulty
        // start has local copies to fall back on.
        bool seeded;
        const char* touch; // served file made newer than the local copy
        // JSON keyed by served path; "{}" means that the server answers normally.
        const char* faults;
        bool serverDown;
        // The error flags expected from each step, one per event. In the table a true appears only
        // in cases that are not seeded: a fault with a local copy to stand in is logged but not
        // reported as an error.
        std::vector<bool> translations, colors, countries;
        const char* logged;
        // Number of countries in force after the start. It is 0 only for the case with neither a
        // served nor a local catalogue.
        int countriesAfter;
    };
    const std::vector<Case> cases = {
        { "server down with local copies", true, nullptr, "{}", true, { false }, { false }, { false }, "[WebServer] Download countries error  : ", 1 },
        { "404 on the catalogue with a local copy", true, nullptr, R"({"/countriesv4.json": {"status": 404}})", false, { false }, { false }, { false }, "[WebServer] Download countries error  : ", 1 },
        { "404 on the catalogue without a local copy", false, nullptr, R"({"/countriesv4.json": {"status": 404}})", false, { false }, { false }, { true }, "[WebServer] Download countries error  : ", 0 },
        { "500 on the paints without a local copy", false, nullptr, R"({"/colors.json": {"status": 500}})", false, { false }, { true }, { false }, "[WebServer] No color file available", 1 },
        { "cut mid-body on newer translations", true, "translations.json", R"({"/translations.json": {"cutAfterBytes": 20}})", false, { false }, { false }, { false }, "[WebServer] Download translations error  : ", 1 },
        { "missing Last-Modified on the paints", true, nullptr, R"({"/colors.json": {"noLastModified": true}})", false, { false }, { false }, { false }, "[WebServer] colors is up to date ! ", 1 },
        { "newer catalogue that does not parse", true, nullptr, R"({"/countriesv4.json": {"badBody": true}})", false, { false }, { false }, { false }, "[WebServer] Can't convert countries description :", 1 },
        { "paint document that does not parse, no local copy", false, nullptr, R"({"/colors.json": {"badBody": true}})", false, { false }, { true }, { false }, "does not parse", 1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dataFolder);
        fs::create_directories(dataFolder);
        // The faults of the previous case are lifted before seeding, or the seeding start would
        // meet them and leave a bad or incomplete data folder.
        SetFaults("{}");
        // The case with the server down leaves it stopped, so the case after it has to start it
        // again before it can seed.
        if (!server.IsRunning()) {
            ASSERT_TRUE(server.Start(serverRoot, requestLog, faults).empty()) << "server restarts";
        }
        if (c.seeded) {
            auto seed = Start();
            ASSERT_TRUE(seed->RunStartup()) << "seeding start completes";
        }
        const std::string translationsBefore = Read(dataFolder / "translations.json");
        const std::string catalogueBefore = Read(dataFolder / "countries.json");
        if (c.touch) {
            // Touching comes after seeding so that the served file is newer than the local copy.
            // Otherwise a HEAD would find the translations up to date and the body that is cut
            // after 20 bytes would not be requested at all.
            Touch(c.touch);
        }
        SetFaults(c.faults);
        if (c.serverDown) {
            // The server is stopped only now because the seeding start above still needed it.
            server.Stop(SIGTERM);
        }
        std::unique_ptr<ContentApp> run;
        if (c.serverDown) {
            run = std::make_unique<ContentApp>(dataFolder, "http://127.0.0.1:1", 30.0f);
        } else {
            run = Start();
        }
        ASSERT_TRUE(run->RunStartup()) << "start-up goes on to the end";
        EXPECT_EQ(run->translationsEvents, c.translations) << "translations events";
        EXPECT_EQ(run->colorsEvents, c.colors) << "paint events";
        EXPECT_EQ(run->countriesEvents, c.countries) << "catalogue events";
        EXPECT_EQ(run->app->NbCountries(), c.countriesAfter) << "catalogue in force";
        EXPECT_TRUE(run->Logged(c.logged)) << "log names the fault: " << c.logged;
        EXPECT_TRUE(TempFiles().empty()) << "no temporary file is left: " << Joined(TempFiles());
        // Without seeding there was no good copy to protect, and a start may rightly have stored
        // new files, so the comparison with the earlier content applies to seeded cases only.
        if (c.seeded) {
            EXPECT_EQ(Read(dataFolder / "translations.json"), translationsBefore) << "local translations intact";
            EXPECT_EQ(Read(dataFolder / "countries.json"), catalogueBefore) << "local catalogue intact";
        }
        if (c.touch) {
            // Back to the seeded age, so that later cases see unchanged documents.
            fs::last_write_time(serverRoot / c.touch, fs::file_time_type::clock::now() - std::chrono::hours(24));
        }
    }
}

// With no local copy to stand in, a start whose server fails has no catalogue:
// the chain says it failed, and a retry runs it whole again, so that once the
// server is back the translations, the paints and the catalogue all arrive.
TEST_F(ContentServerFixture, AStartWithoutACatalogueFailsAndARetryBringsTheWholeChainOnceTheServerIsBack)
{
    SetFaults(R"({"/translations.json": {"status": 503}, "/colors.json": {"status": 503}, "/countriesv4.json": {"status": 503}})");
    auto run = Start();
    ASSERT_TRUE(run->RunStartup()) << "the failing chain still ends";
    EXPECT_TRUE(run->web->StartupFailed()) << "no catalogue, fresh or local: the chain failed";
    EXPECT_EQ(run->countriesEvents, std::vector<bool>({ true })) << "the catalogue event reports the error";
    EXPECT_FALSE(run->app->CountriesSetted()) << "no catalogue was handed on";

    // Still down: the retry fails the same way and can be tried again.
    NewRequests();
    run->web->RetryStartup();
    // The events of all attempts add up in the same vector, so the end of a retry shows as a
    // higher count: 2 after the first retry and 3 after the second.
    ASSERT_TRUE(run->RunUntil([&] { return run->countriesEvents.size() == 2; })) << "the retry ends";
    EXPECT_TRUE(run->web->StartupFailed()) << "a retry against a server still down fails again";
    EXPECT_TRUE(Has(NewRequests(), "GET /countriesv4.json")) << "the retry asked the server again";

    SetFaults("{}");
    run->web->RetryStartup();
    // The catalogue event alone does not prove that the paints were taken in, so the wait also
    // asks for the dictionary's imported flag before the checks below read it.
    ASSERT_TRUE(run->RunUntil([&] { return run->countriesEvents.size() == 3 && run->paints->colorsImported; })) << "the retry ends";
    EXPECT_EQ(run->countriesEvents.back(), false) << "the catalogue arrived";
    EXPECT_FALSE(run->web->StartupFailed());
    EXPECT_TRUE(run->app->CountriesSetted() && run->app->NbCountries() > 0) << "the catalogue is in force";
    EXPECT_TRUE(run->paints->colors.Contains("RED")) << "the retry's paints reach the dictionary, which had taken the first, empty answer";
    const auto* row = run->translations->GetStorage().stringsTranslations.Find("[CAR_EXTRACTING]");
    // The row pointer is tested first because a missing key would leave nothing to read; the text
    // is then picked by using the language as an index.
    EXPECT_TRUE(row && row->strings[static_cast<size_t>(TranslationManager::English)] == "Extracting") << "the retry's translations were imported";
    EXPECT_TRUE(fs::exists(dataFolder / "countries.json")) << "the catalogue is kept for the next start";

    // A chain that did not fail is not run again.
    NewRequests();
    run->web->RetryStartup();
    // There is no event to wait for when nothing should happen, so the test lets 300 ms pass to
    // give an unwanted request time to show up.
    run->RunFor(std::chrono::milliseconds(300));
    // Only document requests are forbidden here. A request for an image may still arrive in this
    // time and does not count as a second run of the chain.
    for (const auto& request : NewRequests()) {
        EXPECT_EQ(request.find(".json"), std::string::npos) << "a retry without a failure asks for no document: " << request;
    }
    EXPECT_EQ(run->countriesEvents.size(), 3u) << "and raises nothing";
}

// Valid JSON that its importer cannot use must never replace the last good
// copy: the next start without a server would have nothing to read.
TEST_F(ContentServerFixture, AFreshDocumentItsImporterRefusesKeepsTheLastGoodCopyForTheNextOfflineStart)
{
    struct Case {
        const char* name;
        const char* served; // served name; the local copy is `local`
        // Differs from the served name only for the catalogue, which is served as countriesv4.json
        // and stored as countries.json.
        const char* local;
        const char* body;
        const char* logged;
    };
    // Every body is well-formed JSON, so a check of syntax alone would let it through. The
    // mistakes lie at different depths: the root has the wrong type or is empty, a list is an
    // object, or a single field has the wrong type.
    const std::vector<Case> cases = {
        { "translations as an array", "translations.json", "translations.json", "[]", "[WebServer] Downloaded translations file does not parse" },
        { "translations as an empty object", "translations.json", "translations.json", "{}", "[WebServer] Downloaded translations file does not parse" },
        { "translations as null", "translations.json", "translations.json", "null", "[WebServer] Downloaded translations file does not parse" },
        { "translations whose rowsData is an object", "translations.json", "translations.json", R"({"rows": {"rowsData": {"key": "[CAR_DOWNLOADING]"}}})",
            "[WebServer] Downloaded translations file does not parse" },
        { "paints as an array", "colors.json", "colors.json", "[]", "[WebServer] Downloaded colors file does not parse" },
        { "a paint record that is a number", "colors.json", "colors.json", R"({"_keys": ["RED"], "_values": [42]})", "[WebServer] Downloaded colors file does not parse" },
        { "a paint colour that is a string", "colors.json", "colors.json", R"({"_keys": ["RED"], "_values": [{"baseColor": "red"}]})",
            "[WebServer] Downloaded colors file does not parse" },
        { "catalogue countries as an object", "countriesv4.json", "countries.json", R"({"countries": {"name": "France"}})", "[WebServer] Downloaded catalogue does not parse" },
        { "a country name that is a number", "countriesv4.json", "countries.json", R"({"countries": [{"name": 5, "cars": []}]})", "[WebServer] Downloaded catalogue does not parse" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dataFolder);
        fs::create_directories(dataFolder);
        const std::string good = Read(serverRoot / c.served);
        {
            auto seed = Start();
            ASSERT_TRUE(seed->RunStartup()) << "seeding start completes";
        }
        const std::string before = Read(dataFolder / c.local);
        ASSERT_FALSE(before.empty()) << "the seeding start left a local copy";
        std::ofstream(serverRoot / c.served, std::ios::trunc) << c.body;
        // The new age makes the start fetch the bad body. With the old one, translations and
        // paints would pass as up to date after a HEAD and the importer's refusal would not be
        // exercised.
        Touch(c.served);
        {
            auto run = Start();
            ASSERT_TRUE(run->RunStartup()) << "start-up goes on to the end";
            EXPECT_TRUE(run->Logged(c.logged)) << "the refusal is logged: " << c.logged;
            EXPECT_EQ(Read(dataFolder / c.local), before) << "the last good copy is kept";
            EXPECT_TRUE(TempFiles().empty()) << "the refused download left no temporary file: " << Joined(TempFiles());
        }
        {
            // Equal bytes show that the copy was kept; this start shows that it can still be used.
            // With no server to ask, everything checked below has to come from the data folder.
            auto offline = std::make_unique<ContentApp>(dataFolder, "http://127.0.0.1:1", 30.0f);
            ASSERT_TRUE(offline->RunStartup()) << "the offline start completes";
            EXPECT_EQ(TranslationManager::Translate("[CAR_DOWNLOADING]"), "Téléchargement") << "the offline start has its translations";
            EXPECT_TRUE(offline->paints->colors.Contains("RED")) << "the offline start has its paints";
            EXPECT_EQ(offline->app->NbCountries(), 1) << "the offline start has its catalogue";
        }
        // Back to the good document at the seeded age, for the next case.
        std::ofstream(serverRoot / c.served, std::ios::trunc) << good;
        fs::last_write_time(serverRoot / c.served, fs::file_time_type::clock::now() - std::chrono::hours(24));
    }
}

TEST_F(ContentServerFixture, SilentServerFallsBackAfterThreeSecondsOnceAndIgnoresTheLateReply)
{
    {
        auto seed = Start();
        ASSERT_TRUE(seed->RunStartup()) << "seeding start completes";
    }
    const std::string before = Read(dataFolder / "translations.json");
    // A newer served file makes the step need both a HEAD and a GET. Each is delayed by 1.5 s, so
    // the document cannot be complete before 3 s. Had the file been unchanged, the HEAD alone
    // would have settled the step after 1.5 s, without any time-out.
    Touch("translations.json");
    SetFaults(R"({"/translations.json": {"delayMs": 1500}})");
    auto run = Start(3.0f);
    // Time is read from the world's clock rather than the wall clock, because the limit is counted
    // in frame time.
    const float startedAt = run->d.world.GetTime().realtimeSinceStartup();
    ASSERT_TRUE(run->RunUntil([&] { return !run->translationsEvents.empty(); })) << "the translations step ends";
    const float elapsed = run->d.world.GetTime().realtimeSinceStartup() - startedAt;
    EXPECT_GE(elapsed, 3.0f) << "the fall-back comes after 3 s of frame time";
    EXPECT_TRUE(run->Logged("[WebServer] Timeout on get Translations")) << "time-out log line";
    ASSERT_TRUE(run->RunStartup()) << "the chain goes on";
    // Past the delayed reply: it must not run the step again.
    run->RunFor(std::chrono::milliseconds(2000));
    EXPECT_EQ(run->translationsEvents, std::vector<bool> { false }) << "translations reported once, from the local copy";
    EXPECT_EQ(run->colorsEvents.size(), 1u) << "the paint step ran once";
    EXPECT_EQ(run->countriesEvents.size(), 1u) << "the catalogue step ran once";
    EXPECT_EQ(Read(dataFolder / "translations.json"), before) << "the local copy is the one in force";
    EXPECT_TRUE(TempFiles().empty()) << "the aborted download left no temporary file: " << Joined(TempFiles());
}

TEST_F(ContentServerFixture, IdsThatLeaveTheirFolderAreRefusedWithoutARequest)
{
    auto run = Start();
    ASSERT_TRUE(run->RunStartup()) << "start-up completes";
    NewRequests();

    std::vector<std::pair<std::string, bool>> images, cars, files;
    run->web->imageDownloaded.Add([&](std::string id, bool e) { images.emplace_back(id, e); });
    run->web->carReceived.Add([&](std::string id, bool e) { cars.emplace_back(id, e); });
    run->web->fileDownloaded.Add([&](std::string path, bool e) { files.emplace_back(path, e); });

    run->web->StartRoutine(run->web->DownloadImage("../x"));
    run->web->DownloadCar("../x", false, nullptr, false);
    // This call is refused without a car event of its own: the list below holds one entry for the
    // two car calls.
    run->web->DownloadCarTextures("../x", nullptr);
    // The encoded slash hides the parent folder from a check on the raw URL; the name becomes
    // "../x" only after decoding. The URL on the next line ends in a slash and so has an empty
    // file name.
    run->web->StartRoutine(run->web->DownloadFile(server.GetBaseUrl() + "/videos/..%2Fx", nullptr));
    run->web->StartRoutine(run->web->DownloadFile(server.GetBaseUrl() + "/", nullptr));
    // Gives a request that was sent by mistake the time to reach the server, so that the empty
    // list below means something.
    run->RunFor(std::chrono::milliseconds(100));

    EXPECT_EQ(images, (std::vector<std::pair<std::string, bool>> { { "../x", true } })) << "image id refused with an error";
    EXPECT_EQ(cars, (std::vector<std::pair<std::string, bool>> { { "../x", true } })) << "car id refused with an error";
    ASSERT_EQ(files.size(), 2u) << "both file requests end";
    EXPECT_TRUE(files[0].second && files[1].second) << "an encoded \"..\" and an empty file name are refused";
    EXPECT_TRUE(NewRequests().empty()) << "nothing refused reaches the server";
    EXPECT_FALSE(fs::exists(base / "x")) << "nothing is written outside the data folder";
}

TEST_F(ContentServerFixture, FileByUrlIsStoredUnderItsDecodedNameThroughATemporaryCopy)
{
    std::ofstream(serverRoot / "clip one.mp4") << "not really a clip";
    // The served file is dated a day back so that the copy stored by the first download counts as
    // current when the second request compares them.
    fs::last_write_time(serverRoot / "clip one.mp4", fs::file_time_type::clock::now() - std::chrono::hours(24));
    auto run = Start();
    ASSERT_TRUE(run->RunStartup()) << "start-up completes";
    NewRequests();
    std::vector<std::pair<std::string, bool>> files;
    run->web->fileDownloaded.Add([&](std::string path, bool e) { files.emplace_back(path, e); });

    // The name is taken without the query and then decoded, so "clip%20one.mp4?x=1" is stored as
    // "clip one.mp4".
    run->web->StartRoutine(run->web->DownloadFile(server.GetBaseUrl() + "/clip%20one.mp4?x=1", nullptr));
    ASSERT_TRUE(run->RunUntil([&] { return !files.empty(); })) << "the download ends";
    EXPECT_EQ(files[0], std::make_pair((dataFolder / "clip one.mp4").string(), false)) << "stored in the root under its decoded name";
    EXPECT_EQ(Read(dataFolder / "clip one.mp4"), "not really a clip") << "body stored";
    EXPECT_TRUE(run->Logged("[WebServer] file doesn't exist : ")) << "missing-file log line";

    // The next wait ends as soon as the list is not empty, so the first event has to be removed or
    // the wait would return at once.
    files.clear();
    run->web->StartRoutine(run->web->DownloadFile(server.GetBaseUrl() + "/clip%20one.mp4", nullptr));
    ASSERT_TRUE(run->RunUntil([&] { return !files.empty(); })) << "the second request ends";
    EXPECT_EQ(Only(NewRequests(), "GET").size(), 1u) << "a current copy is revalidated, not fetched again";
    EXPECT_TRUE(TempFiles().empty()) << "no temporary file is left";
}

TEST_F(ContentServerFixture, CarBundleIsFetchedWhenMissingOrForcedAndReportedOnce)
{
    fs::create_directories(serverRoot / "bundlesv8" / "Android" / "cars");
    std::ofstream(serverRoot / "bundlesv8" / "Android" / "cars" / "Vordi_Aster") << "bundle bytes";
    auto run = Start();
    ASSERT_TRUE(run->RunStartup()) << "start-up completes";
    NewRequests();
    std::vector<std::pair<std::string, bool>> cars;
    run->web->carReceived.Add([&](std::string id, bool e) { cars.emplace_back(id, e); });

    run->web->DownloadCar("Vordi_Aster", false, nullptr, false);
    ASSERT_TRUE(run->RunUntil([&] { return !cars.empty(); })) << "the first download ends";
    EXPECT_EQ(Read(dataFolder / "bundles" / "cars" / "Vordi_Aster"), "bundle bytes") << "bundle stored as served";

    run->web->DownloadCar("Vordi_Aster", false, nullptr, false);
    // No frame is stepped between the call and this check, so the event for a bundle already on
    // disk has to be raised inside DownloadCar.
    EXPECT_EQ(cars.size(), 2u) << "a present bundle is reported at once";
    // The body is "bundle bytes", 12 bytes long, and only 3 of them are sent. If the download were
    // written straight over the bundle, the file would now hold a fragment.
    SetFaults(R"({"/bundlesv8/Android/cars/Vordi_Aster": {"cutAfterBytes": 3}})");
    run->web->DownloadCar("Vordi_Aster", false, nullptr, true);
    ASSERT_TRUE(run->RunUntil([&] { return cars.size() == 3; })) << "the forced download ends";
    EXPECT_EQ(cars, (std::vector<std::pair<std::string, bool>> { { "Vordi_Aster", false }, { "Vordi_Aster", false }, { "Vordi_Aster", true } }))
        << "one event per request; the cut one reports an error";
    EXPECT_EQ(Read(dataFolder / "bundles" / "cars" / "Vordi_Aster"), "bundle bytes") << "a cut refresh keeps the bundle";
    // The two GETs are the first download and the forced one. The list was last cleared before
    // both.
    EXPECT_EQ(Only(NewRequests(), "GET").size(), 2u) << "the present bundle caused no request";
    EXPECT_TRUE(TempFiles().empty()) << "no temporary file is left";
}

// A run killed while loading the bundle leaves the bundle and its load mark;
// that bundle may be the one that crashed it, so it is fetched again.
TEST_F(ContentServerFixture, ACarBundleWhoseLastLoadNeverEndedIsFetchedAgain)
{
    fs::create_directories(serverRoot / "bundlesv8" / "Android" / "cars");
    std::ofstream(serverRoot / "bundlesv8" / "Android" / "cars" / "Vordi_Aster") << "mended bundle";
    auto run = Start();
    ASSERT_TRUE(run->RunStartup()) << "start-up completes";
    const fs::path local = dataFolder / "bundles" / "cars" / "Vordi_Aster";
    fs::create_directories(local.parent_path());
    std::ofstream(local) << "bundle that crashed the last run";
    // The load mark is an empty file next to the bundle, named after the car with ".loading"
    // added. Its presence alone carries the meaning.
    std::ofstream(dataFolder / "bundles" / "cars" / "Vordi_Aster.loading").close();
    NewRequests();
    std::vector<std::pair<std::string, bool>> cars;
    run->web->carReceived.Add([&](std::string id, bool e) { cars.emplace_back(id, e); });

    // The download is not forced. A bundle on disk without a mark would be reported at once and
    // not requested, so the mark is what causes the fetch here.
    run->web->DownloadCar("Vordi_Aster", false, nullptr, false);
    ASSERT_TRUE(run->RunUntil([&] { return !cars.empty(); })) << "the download ends";
    EXPECT_EQ(cars, (std::vector<std::pair<std::string, bool>> { { "Vordi_Aster", false } })) << "one event, without error";
    EXPECT_TRUE(Has(NewRequests(), "GET /bundlesv8/Android/cars/Vordi_Aster")) << "the stored bundle is fetched again though it is on disk";
    EXPECT_EQ(Read(local), "mended bundle") << "the served bundle replaced the one whose load never ended";
    EXPECT_FALSE(fs::exists(dataFolder / "bundles" / "cars" / "Vordi_Aster.loading")) << "the load mark is gone with the old bundle";
    EXPECT_TRUE(run->Logged("[WebServer] The last load of ")) << "the deletion is logged";
}

TEST(WebServerText, ProgressRoundsHalfToEvenAndFileNamesAreDecodedLastSegments)
{
    // Both values lie halfway between two whole numbers and go to the even one: 45.5 becomes 46
    // and 44.5 becomes 44. Rounding halves up would show 45 for the second.
    EXPECT_EQ(WebServer::ProgressText(0.455f), "[CAR_DOWNLOADING] 46%") << "45.5 % shows 46";
    EXPECT_EQ(WebServer::ProgressText(0.445f), "[CAR_DOWNLOADING] 44%") << "44.5 % shows 44";
    // The last segment is cut out before it is decoded, which is why "..%2Fx" gives "../x" and not
    // "x"; the refusal of names that leave the folder depends on seeing the dots. A URL without a
    // path gives an empty name, not the host.
    const std::vector<std::pair<std::string, std::string>> names = {
        { "http://h/v/clip.mp4", "clip.mp4" },
        { "http://h/v/clip%20a.mp4?t=1#x", "clip a.mp4" },
        { "http://h/v/..%2Fx", "../x" },
        { "http://h/", "" },
        { "http://h", "" },
    };
    for (const auto& [in, out] : names) {
        EXPECT_EQ(WebServer::FileNameOfUrl(in), out) << "file name of " << in;
    }
}

TEST_F(ContentServerFixture, OfferIsRevalidatedAndABadRefreshKeepsTheLocalOffer)
{
    auto run = Start();
    ASSERT_TRUE(run->RunStartup()) << "start-up completes";
    const std::string shortPath = run->app->GetConfigFileShortPath("Vordi_Aster");
    ASSERT_FALSE(shortPath.empty()) << "the offer has a path for the current country and language";
    const fs::path served = serverRoot / "cars_configs" / shortPath;
    fs::create_directories(served.parent_path());
    std::ofstream(served) << R"({"versions": []})";
    // An age of one day makes the copy stored by the first request newer than the served file, so
    // the second request needs no GET.
    fs::last_write_time(served, fs::file_time_type::clock::now() - std::chrono::hours(24));
    const fs::path local = run->app->GetConfigFilePath("Vordi_Aster");
    NewRequests();

    std::vector<bool> events;
    run->web->carConfigurationReceived.Add([&](std::string, bool e) { events.push_back(e); });
    // Makes one request under the given faults and waits for one more event than before. Returns
    // the error flag of that event and the number of GETs it took; reading the requests also
    // clears them for the next call.
    auto ask = [&](const char* faults) {
        SetFaults(faults);
        size_t before = events.size();
        run->web->DownloadCarConfiguration("Vordi_Aster");
        EXPECT_TRUE(run->RunUntil([&] { return events.size() > before; })) << "the request ends";
        // An element of a vector of bool is a proxy object, so the cast makes the pair hold a
        // plain bool that can be compared with the expected pairs.
        return std::make_pair(static_cast<bool>(events.back()), Only(NewRequests(), "GET").size());
    };
    EXPECT_EQ(ask("{}"), std::make_pair(false, size_t { 1 })) << "a missing offer is fetched";
    EXPECT_EQ(Read(local), R"({"versions": []})") << "offer stored at its local path";
    EXPECT_EQ(ask("{}"), std::make_pair(false, size_t { 0 })) << "a current offer is only revalidated";
    const std::string key = "/cars_configs/" + shortPath;
    // The pieces join to {"/cars_configs/<path>": {"status": 500}}, as the path is known only at
    // run time. The HEAD fails, so no GET follows and the local offer stands.
    EXPECT_EQ(ask((R"({")" + key + R"(": {"status": 500}})").c_str()), std::make_pair(false, size_t { 0 }))
        << "a failed HEAD leaves the local offer serving, without error";
    // A date one hour ahead makes the served offer newer than the local copy without waiting, so
    // the HEAD leads to a GET that brings the bad body. Unlike a start-up document with a local
    // copy, a refused offer is reported as an error, although the stored one is kept.
    fs::last_write_time(served, fs::file_time_type::clock::now() + std::chrono::hours(1));
    EXPECT_EQ(ask((R"({")" + key + R"(": {"badBody": true}})").c_str()), std::make_pair(true, size_t { 1 }))
        << "a newer offer that is no JSON is refused";
    EXPECT_EQ(Read(local), R"({"versions": []})") << "the refused refresh kept the local offer";
    EXPECT_TRUE(TempFiles().empty()) << "no temporary file is left";
}

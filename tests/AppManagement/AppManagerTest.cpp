/*
 * Drives AppManager through a fixture that supplies the app, a test driver with its world, and the
 * stored preferences. Catalogue tests install countries and cars, then set the current country,
 * language or car directly and read the queries back. Storage tests write a preference, call the
 * manager and compare the exact stored text, so they pin the saved format as well as the
 * behaviour. Tests that look for log lines inside a loop clear the captured log for each case, so
 * a message from one case cannot satisfy the next. The scene change test stands apart and builds
 * its own driver for each case.
 */
#include "AppManagerFixture.h"

#include "AppManagement/Analytics.h"
#include "AppManagement/CarId.h"
#include "engine/platform/UrlOpener.h"
#include "AppManagement/Utils/Application.h"
#include "BootOrganizer/TrunkData.h"
#include "UI/ScreenFade.h"
#include "Vehicles/CarAnimated.h"

#include <chrono>

using namespace std::chrono;

namespace {
// Rounds down to whole milliseconds, so the result is never later than the clock itself. That is
// what lets a car released at this value count as already released.
DateTime Now(engine::TestDriver& d) { return floor<milliseconds>(d.clock().Now()); }
}

// Catalogue gate.

TEST_F(AppManagerFixture, CarsAreListedFromTheirReleaseAndForTheirMinimumAppVersion)
{
    // The minimums below are built from the running version, so the cases hold whatever version
    // the build carries.
    int appVersion = Utils::Application::GetAppVersionInt();
    struct Case {
        const char* what;
        DateTime release;
        int minVersion;
        bool listed;
    };
    // Both limits are inclusive. A release equal to the present moment is listed, and with an app
    // version of 12 a minimum of 12 is listed while 13 is not.
    std::vector<Case> cases {
        { "no release date, no minimum", IsoDateTime::Earliest(), 0, true },
        { "released this very millisecond", Now(d), 0, true },
        { "released one second from now", Now(d) + seconds { 1 }, 0, false },
        { "minimum equal to the app's version", Now(d) - hours { 1 }, appVersion, true },
        { "minimum above the app's version", Now(d) - hours { 1 }, appVersion + 1, false },
    };
    for (auto& c : cases) {
        auto car = Car("Vordi_Aster");
        car.carRelease = c.release;
        car.carMinVersion = c.minVersion;
        UseCatalogue({ Country("France", { car }) }, "France");
        EXPECT_EQ(app->GetCarsFromCurrentCountry().size(), c.listed ? 1u : 0u) << c.what;
        // An empty name stands for a car that was not found, hence the negation: a listed car must
        // give a name, a hidden one must not.
        EXPECT_EQ(app->GetCarName("Vordi_Aster").empty(), !c.listed) << c.what << ": queries see the listed cars only";
    }
}

// The first car fails both gates, with a minimum one above the app's version and a release a year
// ahead. An update that is still announced shows that the announcement looks at the version and
// not at the date.
TEST_F(AppManagerFixture, ACarNeedingANewerAppHidesAndAnnouncesAnUpdate)
{
    auto future = Car("Vordi_Next");
    future.carMinVersion = Utils::Application::GetAppVersionInt() + 1;
    future.carRelease = Now(d) + hours { 24 * 365 };
    UseCatalogue({ Country("France", { future }), Country("GERMANY", { Car("Vordi_Aster") }) }, "France");
    EXPECT_TRUE(app->GetCarsFromCurrentCountry().empty()) << "the only car of the country needs a newer app";
    EXPECT_TRUE(app->AnAppUpdateIsAvailable()) << "an update is announced whatever the release date";
    // Only the index changes here, the catalogue is not set again. The answer therefore has to be
    // worked out from the current country at the time of the call, not kept from when the
    // catalogue arrived.
    app->currentCountry = 1;
    EXPECT_FALSE(app->AnAppUpdateIsAvailable()) << "another country's cars do not count";
}

TEST_F(AppManagerFixture, QueriesWithoutCatalogueOrCurrentCountryGiveNothing)
{
    // The same expectations run in two states, so the label passed in is what tells a failure in
    // one from a failure in the other.
    auto check = [&](const char* what) {
        EXPECT_TRUE(app->GetCarsFromCurrentCountry().empty()) << what;
        EXPECT_FALSE(app->AnAppUpdateIsAvailable()) << what;
        EXPECT_EQ(app->GetCarName("Vordi_Aster"), "") << what;
        EXPECT_TRUE(app->GetCarColorsDescription("Vordi_Aster").empty()) << what;
        EXPECT_FALSE(app->IsCarConfigurable("Vordi_Aster")) << what;
        EXPECT_EQ(app->GetCarProductUri("Vordi_Aster"), "") << what;
        EXPECT_EQ(app->GetCountryIsoCode(), "") << what;
        EXPECT_TRUE(app->GetLanguagesCode().empty()) << what;
    };
    check("before any catalogue");
    // An empty list is not the same as no list: the queries answer alike in both states, but
    // CountriesSetted turns true once any list has been handed over.
    app->SetCountries({});
    check("empty catalogue");
    EXPECT_TRUE(app->CountriesSetted()) << "an empty catalogue still arrived";

}

TEST_F(AppManagerFixture, CatalogueQueriesReadCountryZeroWhenTheIndexIsOutOfRange)
{
    // The two countries hold different cars, so the id that comes back tells which country was
    // read.
    auto car = Car("Vordi_Aster");
    car.productUri = "https://example.test";
    app->SetCountries({ Country("France", { car }), Country("Belgium", { Car("Vordi_Pico") }) });
    // With two countries the valid indexes are 0 and 1: -1 lies below the range, 2 is the first
    // value past it and 99 lies well beyond.
    for (int index : { -1, 2, 99 }) {
        // Each index has to produce its own message, so the lines of the previous pass are dropped
        // first.
        d.world.GetLog().ClearCaptured();
        app->currentCountry = index;
        auto cars = app->GetCarsFromCurrentCountry();
        ASSERT_EQ(cars.size(), 1u) << "index " << index << " reads the first country's cars";
        EXPECT_EQ(cars[0].carId, "Vordi_Aster") << "index " << index;
        EXPECT_EQ(app->GetCarProductUri("Vordi_Aster"), "https://example.test") << "index " << index;
        EXPECT_FALSE(app->AnAppUpdateIsAvailable()) << "index " << index;
        EXPECT_TRUE(Logged("[AppManager] Can't find country info : " + std::to_string(index))) << "the index is reported";
    }
}

// Multilingual segments.

TEST_F(AppManagerFixture, NamesAndLinksPickTheSegmentOfTheCurrentLanguage)
{
    struct Case {
        std::string field;
        TranslationManager::Language language;
        std::string expected;
    };
    using L = TranslationManager::Language;
    // A field is a row of pieces split by §, each a language code, a bar and a text. Codes match
    // in either letter case. German finds no match in "fr|Voiture§en|Car" and gets the first text,
    // but in "fr|§en|Car" the first text is empty and "Car" is used. A piece with two bars is
    // passed over, even for its own language. A piece without a bar is taken as it stands ahead of
    // a later match, so "Bare" wins over the English text and the gap in "§§" gives an empty
    // result.
    std::vector<Case> cases {
        { "fr|Voiture§en|Car", L::English, "Car" },
        { "fr|Voiture§en|Car", L::German, "Voiture" },
        { "FR|Voiture§EN|Car", L::English, "Car" },
        { "Voiture", L::German, "Voiture" },
        { "fr|§en|Car", L::German, "Car" },
        { "fr|a|b§en|Car", L::French, "Car" },
        { "Bare§en|Car", L::English, "Bare" },
        { "fr|Voiture§§en|Car", L::English, "" },
        { "", L::English, "" },
    };
    for (auto& c : cases) {
        auto car = Car("Vordi_Aster", c.field);
        std::string link = c.field;
        // Links split their pieces with $ where names use §. The length to replace is taken from
        // the string because § is more than one byte in UTF-8. The search restarts from the front
        // each time and ends because the replacement contains no §.
        for (size_t at; (at = link.find("§")) != std::string::npos;) {
            link.replace(at, std::string("§").size(), "$");
        }
        car.productUri = link;
        // A country without an entry in the country table keeps the language's own code.
        UseCatalogue({ Country("Atlantis", { car }) }, "Atlantis");
        // Set after the catalogue is installed, so the case's own language is in force for both
        // queries whatever the installation did to it.
        app->currentLanguage = c.language;
        EXPECT_EQ(app->GetCarName("Vordi_Aster"), c.expected) << "name " << c.field;
        EXPECT_EQ(app->GetCarProductUri("Vordi_Aster"), c.expected) << "link " << link;
    }
}

TEST_F(AppManagerFixture, LinkQueriesTakeTheFirstEntryWhoseLinkIsPresent)
{
    // Two entries share one id. The first has a name but no links, the second has the links and is
    // configurable, so each answer reveals which entry it came from.
    auto first = Car("Vordi_Aster", "First");
    first.definition = "Business";
    auto second = Car("Vordi_Aster", "Second");
    second.buyPassUri = "https://example.test/buy";
    second.tryUri = "https://example.test/try";
    second.discoverMoreTextTag = "[DISCOVER]";
    second.configurable = true;
    UseCatalogue({ Country("France", { first, second }) }, "France");

    EXPECT_EQ(app->GetCarName("Vordi_Aster"), "First") << "plain fields come from the first entry";
    EXPECT_FALSE(app->IsCarConfigurable("Vordi_Aster")) << "the first entry is not configurable";
    EXPECT_EQ(app->GetBuyPassLink("Vordi_Aster"), "https://example.test/buy") << "an entry without the link is skipped";
    EXPECT_EQ(app->GetDiscoverMoreText("Vordi_Aster"), "[DISCOVER]") << "the tag of the entry with a purchase link";
    EXPECT_EQ(app->GetTryLink(), "") << "no current car: nothing";
    EXPECT_EQ(app->GetCarProductUri(), "") << "no current car: nothing, not a failure";

    // The queries without an argument take the car id from currentCar, so a live car component
    // carrying the catalogue's id is needed to reach the same entries.
    auto& carObject = d.world.CreateObject("Car");
    auto& shown = carObject.AddComponent<CarAnimated>();
    shown.carId = "Vordi_Aster";
    app->currentCar = &shown;
    EXPECT_EQ(app->GetTryLink(), "https://example.test/try") << "the current car's link";
    EXPECT_EQ(app->GetDiscoverMoreText(), "[DISCOVER]");
    d.world.Destroy(carObject);
    // The step lets the frame end, which is when destroyed objects go. The test does not clear
    // currentCar itself, so the query has to notice that the car is gone.
    d.Step();
    EXPECT_EQ(app->GetTryLink(), "") << "a destroyed car counts as no car";
}

// Headset ids.

TEST_F(AppManagerFixture, HeadsetIdsAreStoredEachFollowedByASemicolon)
{
    // storedAfter is the exact preference text expected, while addedLogged names only the ids that
    // were not in the list before.
    struct Case {
        std::string stored;
        std::string add;
        std::string storedAfter;
        std::vector<std::string> addedLogged;
    };
    // New ids go behind the stored ones in the order given, an id already present is not repeated,
    // and empty pieces vanish. The third row adds nothing at all, yet the save still rewrites
    // "a;;b;" as "a;b;".
    std::vector<Case> cases {
        { "", "h1;h2", "h1;h2;", { "h1", "h2" } },
        { "a;b;", "b;c", "a;b;c;", { "c" } },
        { "a;;b;", "", "a;b;", {} },
        { "a;", ";;a;;", "a;", {} },
    };
    for (auto& c : cases) {
        Prefs().SetString("HeadsetID", c.stored);
        d.world.GetLog().ClearCaptured();
        int raised = 0;
        auto connection = app->updatedHeadsetMRRelayID.Add([&] { ++raised; });
        app->AddMRHeadsetIDs(c.add);
        // The handler holds a reference to this pass's counter. Left connected, it would run in
        // the next pass after that counter has gone out of scope.
        connection.Disconnect();
        EXPECT_EQ(Prefs().GetString("HeadsetID"), c.storedAfter) << c.stored << " + " << c.add;
        EXPECT_EQ(raised, 1) << "saving raises the event once";
        int added = 0;
        for (auto& line : d.world.GetLog().CapturedLines()) {
            // rfind with a start position of 0 can match only at the beginning of the line, so
            // this is a prefix test. The bool adds 1 for a match and 0 otherwise.
            added += line.rfind("[AppManager] Add Headset id : ", 0) == 0;
        }
        EXPECT_EQ(added, static_cast<int>(c.addedLogged.size())) << c.stored << " + " << c.add << ": only new ids are logged as added";
        for (auto& id : c.addedLogged) {
            EXPECT_TRUE(Logged("[AppManager] Add Headset id : " + id)) << id;
        }
    }
}

TEST_F(AppManagerFixture, HeadsetIdListsReadBackAndRemovalAlwaysSaves)
{
    Prefs().SetString("HeadsetID", "a;;b;");
    EXPECT_EQ(app->GetMRRelayHeadsetIDs(), (std::vector<std::string> { "a", "b" })) << "an empty piece is no id, as when storing";
    Prefs().SetString("HeadsetID", "a;b");
    EXPECT_EQ(app->GetMRRelayHeadsetIDs(), (std::vector<std::string> { "a", "b" })) << "no trailing ; is fine too";

    int raised = 0;
    app->updatedHeadsetMRRelayID.Add([&] { ++raised; });
    // The list is parsed and written out again even when nothing matches, which is why "a;b" comes
    // back with a closing semicolon. Listeners hear of that save too.
    app->RemoveMRHeadsetID("zz");
    EXPECT_EQ(Prefs().GetString("HeadsetID"), "a;b;") << "removing an unknown id stores the list unchanged";
    EXPECT_EQ(raised, 1) << "and still raises the event";
    app->RemoveMRHeadsetID("a");
    EXPECT_EQ(app->GetMRRelayHeadsetIDs(), (std::vector<std::string> { "b" }));
}

TEST_F(AppManagerFixture, HeadsetIdsAreCappedInLengthCharactersAndCount)
{
    // One character over the cap, the shortest length that has to be refused.
    std::string tooLong(AppManager::MaxHeadsetIdLength + 1, 'x');
    // Of the five pieces only the first and the last pass: the others fail for their length, a
    // space and a line break. A bad piece does not stop the ones after it from being added.
    app->AddMRHeadsetIDs("ok-1;" + tooLong + ";bad id;x\ny;ok_2");
    EXPECT_EQ(Prefs().GetString("HeadsetID"), "ok-1;ok_2;") << "malformed ids are refused, the others kept";
    EXPECT_TRUE(Logged("[AppManager] Refused Headset id : ")) << "a refusal is logged";
    // One of the refused ids contains a line break. Written as it came, it would split its message
    // in two and let the id's text pose as a log line of its own.
    for (auto& line : d.world.GetLog().CapturedLines()) {
        EXPECT_EQ(line.find('\n'), std::string::npos) << "no control character reaches the log: " << line;
    }

    std::string many;
    // The new ids exceed the cap by five on their own, and two ids are stored already, so the
    // total would be seven over if nothing held it back.
    for (size_t i = 0; i < AppManager::MaxHeadsetIds + 5; ++i) {
        many += "h" + std::to_string(i) + ";";
    }
    app->AddMRHeadsetIDs(many);
    EXPECT_EQ(app->GetMRRelayHeadsetIDs().size(), AppManager::MaxHeadsetIds) << "the list stops growing at its cap";
}

// The preferences file can be edited by hand or damaged: what is read back
// must meet the rule ids were stored under.
TEST_F(AppManagerFixture, StoredHeadsetIdsAreCheckedAgainWhenReadBack)
{
    std::string many;
    for (size_t i = 0; i < AppManager::MaxHeadsetIds + 3; ++i) {
        many += "h" + std::to_string(i) + ";";
    }
    // An empty read list does not mean that nothing is expected: it marks the row that overfills
    // the list, which the loop checks by size and last id.
    struct Case {
        std::string stored;
        std::vector<std::string> read;
        const char* why;
    };
    const std::vector<Case> cases {
        { "ok-1;bad id;../x;ok_2;", { "ok-1", "ok_2" }, "ids outside the character set are dropped" },
        { "a;" + std::string(AppManager::MaxHeadsetIdLength + 1, 'x') + ";b", { "a", "b" }, "an id past the length cap is dropped" },
        { "a;x\ny;a;b", { "a", "b" }, "a control character drops its id, a repeat is read once" },
        { many, {}, "the list stops at its cap" },
    };
    for (const auto& c : cases) {
        // The text goes straight into the preference, past AddMRHeadsetIDs, so the checks made
        // while adding cannot help and reading has to apply the rules by itself.
        Prefs().SetString("HeadsetID", c.stored);
        d.world.GetLog().ClearCaptured();
        auto read = app->GetMRRelayHeadsetIDs();
        if (c.read.empty()) {
            EXPECT_EQ(read.size(), AppManager::MaxHeadsetIds) << c.why;
            // Numbering starts at 0, so the last id kept is one below the cap: were the cap 8, h0
            // to h7 would stay and h8 onwards would be dropped.
            EXPECT_EQ(read.back(), "h" + std::to_string(AppManager::MaxHeadsetIds - 1)) << c.why << ": the first ones are kept";
        } else {
            EXPECT_EQ(read, c.read) << c.why;
        }
        EXPECT_TRUE(Logged("[AppManager] Dropped ")) << c.why << ": the drop is logged";
        for (auto& line : d.world.GetLog().CapturedLines()) {
            EXPECT_EQ(line.find('\n'), std::string::npos) << "no control character reaches the log: " << line;
        }
    }
}

// Luggage objects.

TEST_F(AppManagerFixture, LuggageObjectsAreStoredAndReadBackBeforeTheBuiltInOnes)
{
    // The built-in objects come from a TrunkData component in the world, so the test has to create
    // one before reading the list.
    auto& data = d.world.CreateObject("TrunkData").AddComponent<TrunkData>();
    TrunkUserObject builtIn;
    builtIn.name = "Cabin suitcase";
    builtIn.translationTag = "[TRUNK_CABIN]";
    builtIn.isTemplate = true;
    data.defaultTrunkUserObjects = { builtIn };

    TrunkUserObject mine;
    mine.name = "Cello";
    mine.typeID = 7;
    // These sizes are sums of powers of two, which a float holds exactly. The JSON text can
    // therefore show them without extra digits, and the values read back can be compared for
    // equality.
    mine.dimensions = { 0.5f, 1.25f, 0.375f };
    mine.soft = true;
    mine.accessible = true;
    // The template is passed first on purpose: it is left out because of its flag, and reading
    // back puts the built-in object last whatever the order here.
    app->SaveTrunkUserObjects({ builtIn, mine });
    EXPECT_EQ(Prefs().GetString("TrunkUserObjects"),
        R"({"Items":[{"name":"Cello","translationTag":"","typeID":7,"dimensions":{"x":0.5,"y":1.25,"z":0.375},"template":false,"soft":true,"accessible":true}]})")
        << "templates are never stored; fields by name in declaration order, compact";

    auto back = app->GetTrunkUserObjects();
    ASSERT_EQ(back.size(), 2u) << "the stored object, then the built-in one";
    EXPECT_EQ(back[0].name, "Cello");
    EXPECT_EQ(back[0].typeID, 7);
    EXPECT_EQ(back[0].dimensions, (engine::Vec3 { 0.5f, 1.25f, 0.375f }));
    EXPECT_TRUE(back[0].soft && back[0].accessible && !back[0].isTemplate);
    EXPECT_EQ(back[1].name, "Cabin suitcase");

    // Saving replaces the whole stored list and does not merge with it, so the object stored
    // earlier is gone afterwards.
    app->SaveTrunkUserObjects({ builtIn });
    EXPECT_EQ(Prefs().GetString("TrunkUserObjects"), R"({"Items":[]})") << "only templates: an empty list is stored";
    ASSERT_EQ(app->GetTrunkUserObjects().size(), 1u) << "which reads back as the built-in objects alone";
}

TEST_F(AppManagerFixture, UnreadableStoredLuggageFallsBackToTheBuiltInObjects)
{
    auto& data = d.world.CreateObject("TrunkData").AddComponent<TrunkData>();
    // With two defaults the wanted total is 2, so an entry accepted from one of the bad texts
    // would show up as a third object.
    data.defaultTrunkUserObjects.resize(2);
    // The first three texts fail before an item can be read: no JSON, an Items that is no array,
    // and an array at the top level. The other five each hold one item with a single bad field,
    // such as a fractional typeID or a negative size.
    for (const char* bad : {
             "not json",
             R"({"Items":{}})",
             R"([{"name":"x"}])",
             R"({"Items":[{"name":5}]})",
             R"({"Items":[{"typeID":1.5}]})",
             R"({"Items":[{"dimensions":{"x":-1}}]})",
             R"({"Items":[{"dimensions":[1,2,3]}]})",
             R"({"Items":[{"soft":"yes"}]})",
         }) {
        Prefs().SetString("TrunkUserObjects", bad);
        EXPECT_EQ(app->GetTrunkUserObjects().size(), 2u) << bad << " gives the defaults alone";
    }

    // Replaces the last bad text of the loop, so that the comparison after the failed save starts
    // from a known, readable value.
    Prefs().SetString("TrunkUserObjects", R"({"Items":[]})");
    TrunkUserObject broken;
    broken.name = "\xff\xfe"; // not UTF-8: cannot be written
    app->SaveTrunkUserObjects({ broken });
    EXPECT_EQ(Prefs().GetString("TrunkUserObjects"), R"({"Items":[]})") << "a failed save leaves the stored list as it was";
}

// Car ids and content paths.

TEST_F(AppManagerFixture, ConfigurationPathsDropDadAndRefuseUnsafeCarIds)
{
    UseCatalogue({ Country("NETHERLANDS"), Country("France") }, "NETHERLANDS");
    app->currentLanguage = TranslationManager::Dutch;
    // The ending _dad is dropped from both the folder and the file name. The country code and then
    // the language code follow the id, so the Netherlands and Dutch give NL_nl.
    EXPECT_EQ(app->GetConfigFileShortPath("Vordi_Aster_dad"), "Vordi_Aster/Vordi_Aster_NL_nl.json");
    EXPECT_EQ(app->GetConfigFilePath("Vordi_Aster_dad"), d.DataFolder() / "cars_configs" / "Vordi_Aster" / "Vordi_Aster_NL_nl.json");

    // The id must be a single plain name of 1 to 64 characters. "_dad" is in the list because
    // nothing is left once its ending is dropped, and 65 letters is one too many. The id with a
    // zero byte is built with an explicit length, as it would otherwise end at the zero and become
    // the valid id "a".
    for (const std::string& bad : std::vector<std::string> { "../x", "..", ".", "a/b", "", "x y", "_dad", std::string(65, 'a'), std::string("a\0b", 3), std::string("..\\x") }) {
        d.world.GetLog().ClearCaptured();
        EXPECT_EQ(app->GetConfigFileShortPath(bad), "") << CarId::Printable(bad);
        EXPECT_TRUE(app->GetConfigFilePath(bad).empty()) << CarId::Printable(bad);
        EXPECT_TRUE(Logged("[AppManager] Refused car id")) << CarId::Printable(bad) << " is refused with an error line";
    }
    EXPECT_EQ(app->GetConfigFileShortPath(std::string(64, 'a')), std::string(64, 'a') + "/" + std::string(64, 'a') + "_NL_nl.json")
        << "64 characters are allowed";
}

TEST_F(AppManagerFixture, ContentFoldersLieUnderTheDataFolder)
{
    EXPECT_EQ(app->RootFolder(), d.DataFolder());
    EXPECT_EQ(app->BundlesFolder(), d.DataFolder() / "bundles");
    EXPECT_EQ(app->ImagesFolder(), d.DataFolder() / "images");
    app->SetUseStageConfigs(true);
    EXPECT_EQ(Prefs().GetInt("UseStageConfigs"), 1);
    // The stored flag alone does not switch the folder. It is kept, and takes effect as soon as
    // isDevBuild is true, without being set again.
    EXPECT_EQ(app->ConfigsFolder(), d.DataFolder() / "cars_configs") << "staging needs a development build";
    app->isDevBuild = true;
    EXPECT_EQ(app->ConfigsFolder(), d.DataFolder() / "cars_configs_stg");
}

TEST_F(AppManagerFixture, SettingsUseTheirStoredKeysAndDefaults)
{
    // The defaults have to be read before any setter runs, because they apply only while the keys
    // are absent.
    EXPECT_TRUE(app->IsMusicActivated()) << "music is on by default";
    EXPECT_FALSE(app->IsDepthActivated());
    EXPECT_FALSE(app->ARWarningDisplayed());
    EXPECT_EQ(app->CarVersionStored("Vordi_Aster"), 0);

    app->SetMusicActivated(false);
    app->SetDepthActivated(true);
    app->SetARWarningDisplayed(true);
    app->SetCarVersionStored("Vordi_Aster", 4);
    app->SetWelcomeDone();
    // The fallback of -1 tells a stored 0 from a missing key, which would otherwise look the same.
    EXPECT_EQ(Prefs().GetInt("Music", -1), 0);
    EXPECT_EQ(Prefs().GetInt("DepthState"), 1);
    EXPECT_EQ(Prefs().GetInt("ARWarning"), 1);
    // The version is kept per car, under the car id followed by _version.
    EXPECT_EQ(Prefs().GetInt("Vordi_Aster_version"), 4);
    EXPECT_EQ(Prefs().GetInt("WelcomeDone"), 1);
    EXPECT_TRUE(app->isWelcomeDone);

    Prefs().SetInt("DepthState", 5);
    EXPECT_TRUE(app->IsDepthActivated()) << "any value above 0 is on";
}

TEST_F(AppManagerFixture, ACopyReadsTheStoredFlagsThenRemovesItself)
{
    // The flags must be stored before the copy is created, because a manager reads them while its
    // component is being added.
    Prefs().SetInt("WelcomeDone", 1);
    Prefs().SetInt("LanguageChoosen", 1);
    // This reference is good only until the step below, which removes the copy together with its
    // object. The flags are therefore checked first.
    auto& copy = d.world.CreateObject("AppManager copy").AddComponent<AppManager>();
    EXPECT_TRUE(copy.isWelcomeDone && copy.isLanguageChoosen) << "the copy read the flags before leaving";
    EXPECT_EQ(AppManager::instance(), app) << "the first manager stays the instance";
    d.Step();
    EXPECT_EQ(d.world.FindObject("AppManager copy"), nullptr) << "the copy's object is gone at the end of the frame";
}

TEST_F(AppManagerFixture, OpenURLLogsTheEventAndHandsHttpLinksToThePlatform)
{
    // The scripted opener records the links it is given, so the test can see what was handed over
    // without a browser being started.
    auto opener = std::make_shared<engine::ScriptedUrlOpener>();
    d.world.SetService<engine::UrlOpener>(opener);
    d.world.CreateObject("Analytics").AddComponent<Analytics>();
    // Clears what creating the component may have recorded, so that events[0] belongs to the first
    // OpenURL call.
    analytics->events.clear();

    app->OpenURL("https://example.test/aster");
    app->OpenURL("file:///etc/passwd");
    EXPECT_EQ(opener->opened, (std::vector<std::string> { "https://example.test/aster" })) << "only http and https links are opened";
    EXPECT_TRUE(Logged("[UrlOpener] Refused to open")) << "a refused link is logged";
    // Stops the test before it indexes an empty list. Asking for at least one event leaves open
    // whether the refused link is reported as well.
    ASSERT_GE(analytics->events.size(), 1u);
    EXPECT_EQ(analytics->events[0].name, "OpenUrl");
    // The parameter's value is a variant, so the expected side has to be the same variant type
    // holding a string.
    EXPECT_EQ(analytics->events[0].params.at(0).value, (std::variant<std::string, int64_t> { std::string() })) << "no car: an empty car name";
}

// Does not use the fixture, which already has a manager: a second one would remove itself. A new
// driver for each case also keeps the loaded scene and the fade of one from reaching the other.
TEST(AppManagerSceneChange, FadesOutFirstWhenTheSceneHasAScreenFade)
{
    for (bool withFade : { false, true }) {
        SCOPED_TRACE(withFade ? "with a screen fade" : "without");
        engine::TestDriver d;
        bool loaded = false;
        // The scene's loader only raises a flag, which is all the test needs to learn when the
        // change took place.
        d.world.Scenes().Register(3, "Other", [&](engine::Scene&) { loaded = true; });
        auto& app = d.world.CreateObject("AppManager").AddComponent<AppManager>();
        if (withFade) {
            auto& fade = d.world.CreateObject("Fade").AddComponent<ScreenFade>();
            // The fade at the start is turned off, so that the only fade running is the one the
            // scene change asks for.
            fade.fadeOnStart = false;
            fade.fadeTime = 0.5f;
        }
        d.Step();
        app.GoToScene("Other");
        d.Step(2);
        EXPECT_EQ(loaded, !withFade) << "without a fade the scene loads at once";
        // Longer than the fade time of 0.5 seconds, so the fade has ended by now. The two steps
        // before were too short for that.
        d.StepSeconds(0.6f);
        EXPECT_TRUE(loaded) << "with one, once the view has faded out";
    }
}

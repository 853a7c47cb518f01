#include "CatalogueScripts.h"
#include "PlayerProcess.h"
#include "SampleServer.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

nlohmann::json ReadPrefs(const fs::path& data)
{
    std::ifstream in(data / "prefs.json");
    auto doc = nlohmann::json::parse(in, nullptr, false);
    return doc.is_discarded() ? nlohmann::json::object() : doc;
}

bool Has(const std::string& output, const std::string& fragment) { return output.find(fragment) != std::string::npos; }

}

// A user's first run: the language and country screen, the legal notice and a
// headset link; the next run on the same data folder starts from what was stored.
TEST(StoredChoice, TheSecondRunStartsWithTheFirstRunsLanguageCountryAndHeadsets)
{
    SampleServer sample("choice");
    ASSERT_TRUE(sample.started.empty()) << sample.started;
    auto& folder = sample.folder;
    auto& server = sample.server;

    // Two headsets the backoffice knows, by the link codes it gives them: the
    // showroom forgets a stored headset the backoffice knows nothing of.
    std::string codes;
    {
        httplib::Client backoffice(server.GetBaseUrl());
        for (const char* device : { "stored-choice-1", "stored-choice-2" }) {
            const auto reply = backoffice.Post("/bo/updateData.php", httplib::Params { { "action", "updateHeadsetMR" }, { "relayCode", "" }, { "unityID", device } });
            ASSERT_TRUE(reply && reply->status == 200) << "headset " << device << " is registered";
            const auto record = nlohmann::json::parse(reply->body, nullptr, false);
            ASSERT_TRUE(record.is_object() && record.contains("linkCode")) << "the registration answers its record: " << reply->body;
            codes += record["linkCode"].get<std::string>() + ";";
        }
    }
    auto data = folder / "data";
    auto script = folder / "first.script";
    // German is the fifth language offered, the United Kingdom the third country of the sample catalogue.
    std::ofstream(script) << "wait-for MainCanvas/LanguageUI/Validate 60\n"
                             "tap MainCanvas/LanguageUI/LanguageRow/Value\n"
                             "tap MainCanvas/LanguageUI/LanguageSelector/List/Line4\n"
                             "wait 0.3\n"
                             "expect-text MainCanvas/LanguageUI/Validate/Label Bestätigen\n"
                             "tap MainCanvas/LanguageUI/CountryRow/Value\n"
                             "tap MainCanvas/LanguageUI/CountrySelector/List/Line2\n"
                             "wait 0.3\n"
                             "tap MainCanvas/LanguageUI/Validate\n"
                             "wait-for MainCanvas/LegalsUI/Validate 5\n"
                             "tap MainCanvas/LegalsUI/Validate\n"
                             "wait 0.5\n";
    auto first = RunPlayer({ "--headless", "--server", server.GetBaseUrl(), "--data-dir", data.string(), "--region", "FR", "--language", "fr",
                               "--deeplink", "vordi://open?headsetID&" + codes.substr(0, codes.size() - 1), "--script", script.string() },
        180);
    ASSERT_EQ(first.exitCode, 0) << first.output;
    EXPECT_TRUE(Has(first.output, "[AppUIManager] App Mode switched : CarDisplay3D")) << "the showroom starts after the notice: " << first.output;

    auto prefs = ReadPrefs(data);
    EXPECT_EQ(prefs.value("LanguageChoosen", 0), 1);
    EXPECT_EQ(prefs.value("Language", -1), 4) << "German";
    EXPECT_EQ(prefs.value("Country", ""), "United-Kingdom") << "stored by its catalogue name";
    EXPECT_EQ(prefs.value("HeadsetID", ""), codes);

    // The device now says France and French: the stored choice wins.
    auto second = RunPlayer({ "--headless", "--frames", "400", "--server", server.GetBaseUrl(), "--data-dir", data.string(), "--region", "FR",
                                "--language", "fr" },
        180);
    ASSERT_EQ(second.exitCode, 0) << second.output;
    EXPECT_TRUE(Has(second.output, "[AppUIManager] Language choosen")) << "no language screen on the second run: " << second.output;
    EXPECT_TRUE(Has(second.output, "[TranslationManager] Language set to German")) << second.output;
    EXPECT_FALSE(Has(second.output, "[AppManager] Autoselect regional settings")) << "the device region is not asked again";
    EXPECT_FALSE(Has(second.output, "[AppManager] Add Headset id")) << "no link this time";
    auto after = ReadPrefs(data);
    EXPECT_EQ(after.value("HeadsetID", ""), codes) << "the first run's headsets are still known";
    EXPECT_EQ(after.value("Country", ""), "United-Kingdom");
}

// The catalogue road: the notice opens the catalogue; a card opens its version chooser, whose
// card downloads the car; confirming loads it into the studio with its doors.
TEST(Catalogue, ACarIsDownloadedFromItsVersionChooserAndShownInTheStudio)
{
    SampleServer sample("catalogue");
    ASSERT_TRUE(sample.started.empty()) << sample.started;
    auto& folder = sample.folder;
    auto& server = sample.server;

    auto data = folder / "data";
    auto script = folder / "catalogue.script";
    std::ofstream(script) << AcceptFirstRunScreens << DownloadAndShowAster
                          << "tap MainCanvas/CarDisplay/Doors\n"
                             "wait 1\n";
    // A small window: the road is what is checked, and car frames at full size
    // cost seconds each on a loaded software rasteriser.
    auto run = RunPlayer({ "--headless", "--server", server.GetBaseUrl(), "--data-dir", data.string(), "--region", "GB", "--language", "en",
                             "--size", "640x360", "--script", script.string() },
        400);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(fs::exists(data / "bundles/cars/Vordi_Aster_2025")) << "the car's bundle is stored on the device";
    EXPECT_TRUE(Has(run.output, "[CarSpawner] Object instantiated : Vordi_Aster_2025")) << run.output;
    EXPECT_EQ(ReadPrefs(data).value("Vordi_Aster_2025_version", 0), 2) << "the downloaded version is remembered";
}

/*
 * Runs the app twice on one data folder and checks what the second run finds there. Launch sets up
 * a world with scripted platform answers and loads scene 0, and leaving its block ends that run,
 * so stored files are what carries state to the next. The first run stores headset ids, a
 * language, a country and a luggage object. The second starts under different device answers, so a
 * restored value cannot be mistaken for a device default.
 */
#include "AppManagement/AnalyticsRecorder.h"
#include "AppManagement/AppManager.h"
#include "Scenes/Scenes.h"

#include "engine/platform/DeepLinks.h"
#include "engine/platform/DeviceLocale.h"
#include "engine/platform/Permissions.h"
#include "engine/testing/TestDriver.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

namespace {

// A document that cannot be read gives an empty list, which the test's check for three countries
// then reports.
std::vector<CountryDescription> FixtureCatalogue()
{
    std::ifstream in(std::string(VORDI_SOURCE_DIR) + "/tests/fixtures/catalogue/countries.json");
    std::stringstream s;
    s << in.rdbuf();
    auto doc = CountryArray::Read(s.str());
    return doc ? doc->countries : std::vector<CountryDescription> {};
}

// One launch of the app on a data folder: the build's scenes, scripted
// platform answers, the first scene booted.
struct Launch {
    engine::TestDriver d;
    // Kept as a member so that a test can change the region and language after construction but
    // before the first step.
    std::shared_ptr<engine::ScriptedDeviceLocale> locale { std::make_shared<engine::ScriptedDeviceLocale>() };

    Launch(const std::filesystem::path& dataFolder, const std::string& deeplink)
    {
        // The folder and the services go in before the scene is loaded, since the manager made by
        // that scene reads its stored flags at creation.
        d.world.SetDataFolder(dataFolder);
        auto permissions = std::make_shared<engine::ScriptedPermissions>();
        permissions->held.insert("android.permission.CAMERA");
        d.world.SetService<engine::Permissions>(permissions);
        d.world.SetService<engine::DeepLinks>(std::make_shared<engine::DeepLinks>(deeplink));
        d.world.SetService<engine::DeviceLocale>(locale);
        d.world.SetService<AnalyticsSink>(std::make_shared<AnalyticsRecorder>());
        Scenes::RegisterAll(d.world);
        d.world.Scenes().LoadScene(0);
    }
    AppManager& App() { return *AppManager::instance(); }
};

}

TEST(AppStateAcrossRuns, ASecondLaunchReadsWhatTheFirstStored)
{
    // The process id keeps test processes running side by side out of each other's folder.
    // Clearing it first stops files left by a broken-off run from passing as stored state.
    auto folder = std::filesystem::temp_directory_path() / ("vordi-two-runs-" + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    auto catalogue = FixtureCatalogue();
    ASSERT_EQ(catalogue.size(), 3u) << "the fixture catalogue reads";

    {
        // The ids arrive only through the link. The test never adds them itself, so finding them
        // in the second run covers the link's whole way into storage.
        Launch first(folder, "vordi://open?headsetID&h1;h2");
        first.locale->region = "FR";
        first.locale->language = engine::SystemLanguage::French;
        first.d.Step();
        EXPECT_FALSE(first.App().isLanguageChoosen) << "a first run has no stored choice";
        first.App().SetCountries(catalogue);
        EXPECT_EQ(first.App().currentCountry, 0) << "the device region picks France";
        // What the language and country screens do with the user's choice.
        first.App().UpdateLanguagesSettings(TranslationManager::German, first.App().GetCountryId("GERMANY"));
        TrunkUserObject cello;
        cello.name = "Cello";
        cello.dimensions = { 0.5f, 1.3f, 0.4f };
        first.App().SaveTrunkUserObjects({ cello });
        first.d.Step(); // the frame's end saves the preferences
    }
    {
        Launch second(folder, "");
        second.locale->region = "GB";
        second.locale->language = engine::SystemLanguage::English;
        second.d.Step();
        auto& app = second.App();
        EXPECT_TRUE(app.isLanguageChoosen) << "the stored choice is read at creation";
        app.SetCountries(catalogue);
        EXPECT_EQ(app.currentCountry, app.GetCountryId("GERMANY")) << "the stored country wins over the device region";
        EXPECT_EQ(app.currentLanguage, TranslationManager::German) << "the stored language wins over the system language";
        EXPECT_EQ(app.GetLanguageCode(), "de");
        EXPECT_EQ(app.GetMRRelayHeadsetIDs(), (std::vector<std::string> { "h1", "h2" })) << "the first run's deep link ids";
        auto luggage = app.GetTrunkUserObjects();
        ASSERT_GE(luggage.size(), 1u);
        EXPECT_EQ(luggage[0].name, "Cello") << "the user's object first";
        // 1.3 has no exact float form and has been through text, hence the comparison with a small
        // tolerance.
        EXPECT_FLOAT_EQ(luggage[0].dimensions.y, 1.3f);
        EXPECT_GT(luggage.size(), 1u) << "followed by the scene's built-in objects";
    }
    std::filesystem::remove_all(folder);
}

/*
 * Drives the player twice over one data folder, so that what the first run stores is all the
 * second has to show the same choices. Each run is a script of taps, waits and expectations
 * written to a file, and a step that fails is expected to show in the exit code. After the first
 * run the test reads prefs.json, and after each run it searches the player's output for log lines.
 * The order matters: the second script goes straight to the catalogue and would not get past a
 * first-run screen. Both runs pass France and French on the command line, so Italian and Belgium
 * can only come from the stored choice.
 */
#include "CatalogueScripts.h"
#include "PlayerProcess.h"
#include "SampleServer.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// Leaves the settings screen open, so whatever is appended must start from there. The first run
// puts it after AcceptFirstRunScreens, the second uses it alone. The waits after each wait-for
// leave the screen time to settle before it is tapped or shot.
constexpr const char* CatalogueReady = "wait-for MainCanvas/Catalogue/ChooseCarUI/MainUI/List/Cards/Vordi Aster 60\n"
                                       "wait 1.5\n"
                                       "expect-hit MainCanvas/Catalogue/ChooseCarUI/MainUI/Settings\n"
                                       "tap MainCanvas/Catalogue/ChooseCarUI/MainUI/Settings\n"
                                       "wait-for MainCanvas/SettingsUI/Close 5\n"
                                       "wait 0.6\n";

bool Has(const std::string& output, const std::string& fragment) { return output.find(fragment) != std::string::npos; }

}

// The settings from the catalogue: the first run switches the music off and,
// through the language screen and back, chooses Italian and Belgium, then
// looks at the legal notice; the next run on the same data folder shows them.
// The screenshots of each screen are kept for a look.
TEST(SettingsRoad, TheLanguageCountryAndMusicChosenInTheSettingsHoldAtTheNextRun)
{
    // Declared before both runs and alive until the test returns, so the two players talk to the
    // same server and find the same data folder.
    SampleServer sample("settings");
    ASSERT_TRUE(sample.started.empty()) << sample.started;
    const fs::path shots = fs::path(VORDI_BINARY_DIR) / "e2e-screenshots" / "settings";
    // Pictures left by an earlier run would satisfy the existence checks at the end, so the folder
    // starts empty.
    fs::remove_all(shots);
    fs::create_directories(shots);
    // Gives one whole script line with its line break, so it can be streamed between other steps:
    // shot("5-legals") becomes a screenshot step ending in 5-legals.png.
    auto shot = [&](const char* name) { return "screenshot " + (shots / (std::string(name) + ".png")).string() + "\n"; };
    const auto data = sample.folder / "data";

    // Italian is the fourth language offered, Belgium the second country of the sample catalogue.
    std::ofstream(sample.folder / "first.script") << AcceptFirstRunScreens << CatalogueReady << shot("1-settings")
                                                  << "expect-hit MainCanvas/SettingsUI/MusicRow/Switch\n"
                                                     "tap MainCanvas/SettingsUI/MusicRow/Switch\n"
                                                     "wait 0.5\n"
                                                     "tap MainCanvas/SettingsUI/Languages\n"
                                                     "wait-for MainCanvas/LanguageUI/Close 5\n"
                                                     "wait 0.6\n"
                                                  << shot("2-language")
                                                  << "tap MainCanvas/LanguageUI/LanguageRow/Value\n"
                                                     "wait 0.5\n"
                                                     "tap MainCanvas/LanguageUI/LanguageSelector/List/Line3\n"
                                                     "wait 0.5\n"
                                                     "tap MainCanvas/LanguageUI/CountryRow/Value\n"
                                                     "wait 0.5\n"
                                                     "tap MainCanvas/LanguageUI/CountrySelector/List/Line1\n"
                                                     "wait 0.5\n"
                                                     "expect-text MainCanvas/LanguageUI/Close/Label Chiudi\n"
                                                  << shot("3-language-italian")
                                                  << "tap MainCanvas/LanguageUI/Close\n"
                                                     "wait-for MainCanvas/SettingsUI/Close 5\n"
                                                     "wait 0.6\n"
                                                     "expect-text MainCanvas/SettingsUI/Title Impostazioni\n"
                                                  << shot("4-settings-italian")
                                                  << "tap MainCanvas/SettingsUI/Legals\n"
                                                     "wait-for MainCanvas/LegalsUI/Close 5\n"
                                                     "wait 0.6\n"
                                                  << shot("5-legals")
                                                  << "tap MainCanvas/LegalsUI/Close\n"
                                                     "wait-for MainCanvas/SettingsUI/Close 5\n"
                                                     "wait 0.6\n"
                                                     "tap MainCanvas/SettingsUI/Close\n"
                                                     "wait-for MainCanvas/Catalogue/ChooseCarUI/MainUI/List/Cards/Vordi Aster 60\n"
                                                     "wait 1.5\n"
                                                  << shot("6-catalogue");
    // A small window: the screens' layout is what is looked at, and frames
    // cost time on a loaded software rasteriser.
    const std::vector<std::string> common { "--headless", "--server", sample.server.GetBaseUrl(), "--data-dir", data.string(), "--region", "FR",
        "--language", "fr", "--size", "640x360" };
    // A copy, since the second run needs the common arguments again without the first script.
    auto args = common;
    args.insert(args.end(), { "--script", (sample.folder / "first.script").string() });
    const auto first = RunPlayer(args, 300);
    // Stops here on failure: the preferences of a script that broke off halfway would say nothing
    // about the choices.
    ASSERT_EQ(first.exitCode, 0) << first.output;
    EXPECT_TRUE(Has(first.output, "[TranslationManager] Language set to Italian")) << first.output;

    std::ifstream in(data / "prefs.json");
    // With exceptions off, a missing or malformed file gives a discarded value, which the next
    // line reports as a plain test failure.
    const auto prefs = nlohmann::json::parse(in, nullptr, false);
    ASSERT_FALSE(prefs.is_discarded()) << "the first run stored its settings";
    // The fallback is the opposite of what is expected, so a missing key fails too. The same holds
    // for the language and the country below.
    EXPECT_EQ(prefs.value("Music", 1), 0) << "music switched off";
    // The stored number counts from zero like the list lines: the script tapped Line3, the fourth
    // language, so 3 is expected.
    EXPECT_EQ(prefs.value("Language", -1), 3) << "Italian";
    EXPECT_EQ(prefs.value("Country", ""), "Belgium") << "stored by its catalogue name";
    // Here the fallback equals the expected value: a key never written passes as well as a stored
    // 0.
    EXPECT_EQ(prefs.value("DepthState", 0), 0) << "the depth switch was left alone";

    // The stream is a temporary, closed at the end of this statement, so the script is complete on
    // disk before the player opens it. The Italian title is expected with no language tapped in
    // this run.
    std::ofstream(sample.folder / "second.script") << CatalogueReady << "expect-text MainCanvas/SettingsUI/Title Impostazioni\n"
                                                   << shot("7-second-run-settings");
    args = common;
    args.insert(args.end(), { "--script", (sample.folder / "second.script").string() });
    const auto second = RunPlayer(args, 300);
    ASSERT_EQ(second.exitCode, 0) << second.output;
    // The spelling is that of the log line and has to match it exactly.
    EXPECT_TRUE(Has(second.output, "[AppUIManager] Language choosen")) << "no language screen on the second run: " << second.output;
    EXPECT_TRUE(Has(second.output, "[TranslationManager] Language set to Italian")) << second.output;
    // This line would mean the country was picked from the region argument, FR, instead of the
    // stored Belgium.
    EXPECT_FALSE(Has(second.output, "[AppManager] Autoselect regional settings")) << "the stored country holds";
    // Has to be kept in step with the shot names in both scripts; the last one comes from the
    // second run.
    for (const char* name : { "1-settings", "2-language", "3-language-italian", "4-settings-italian", "5-legals", "6-catalogue", "7-second-run-settings" }) {
        EXPECT_TRUE(fs::exists(shots / (std::string(name) + ".png"))) << "the screenshot " << name << " was written";
    }
}

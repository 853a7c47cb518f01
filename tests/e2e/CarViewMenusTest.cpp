/*
 * Drives the real player through the car view's menus, once per language, against a content server
 * started for that case. A script is composed first and written to a temporary folder, the player
 * runs it to its end, and only then are the log and the screenshots examined. The language travels
 * as one parameter that selects the player's option, the folders, the expected log line and the
 * test's name. The server has to be up before the player starts, since its address is passed on
 * the command line.
 */
#include "CatalogueScripts.h"
#include "ContentServerProcess.h"
#include "PlayerProcess.h"

#include "engine/image/ImageCodec.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The widget name contains a space, so the script line carries it unquoted, with the timeout as
// the last word: "Vordi Terran 60".
constexpr const char* Card = "MainCanvas/Catalogue/ChooseCarUI/MainUI/List/Cards/Vordi Terran";
constexpr const char* Chooser = "MainCanvas/Catalogue/ChooseVersionUI/MainUI";
constexpr const char* View = "MainCanvas/CarDisplay";

// The configurable car opened in its first version, then each of the car
// view's menus in turn, with a screenshot of each: the wheel open under the
// version bar, the version drop-down, the other version chosen from it, the
// top menu, the button bar's drawer and one of its sub-drawers.
std::string Script(const fs::path& shots)
{
    // Gives one script line per picture; for English, shot("1-wheel-open") ends in
    // car-view-menus/en/1-wheel-open.png. The names must match the list the test loads afterwards.
    auto shot = [&](const char* name) { return "screenshot " + (shots / (std::string(name) + ".png")).string() + "\n"; };
    const std::string view = View;
    const std::string chooser = Chooser;
    // The chain starts from a std::string because two C strings cannot be added. Order matters:
    // the wheel stays open through the first three pictures, then the version toggle is tapped
    // again and the wheel closed before the top menu is tried. The top menu is likewise toggled
    // back before the button bar. The waits after taps let the view settle before the next step or
    // picture.
    return std::string(AcceptFirstRunScreens) + "wait-for " + Card + " 60\nwait 1\ntap " + Card + "\n"
        + "wait-for " + chooser + "/Validate 60\nwait 1\ntap " + chooser + "/Validate\n"
        + "wait-for " + view + "/RadialMenu/Open 10\nwait 1\n"
        + "expect-hit " + view + "/RadialMenu/Open\ntap " + view + "/RadialMenu/Open\nwait 1\n" + shot("1-wheel-open")
        + "expect-hit " + view + "/VersionMenu/Toggle\ntap " + view + "/VersionMenu/Toggle\nwait 1\n" + shot("2-versions-open")
        + "expect-hit " + view + "/VersionMenu/Panel/List/Hy-Line 145\ntap " + view + "/VersionMenu/Panel/List/Hy-Line 145\nwait 1.5\n"
        + shot("3-version-changed")
        + "tap " + view + "/VersionMenu/Toggle\nwait 1\ntap " + view + "/RadialMenu/Close\nwait 1\n"
        + "expect-hit " + view + "/TopMenu/MenuButton\ntap " + view + "/TopMenu/MenuButton\nwait 0.5\n" + shot("4-top-menu")
        + "tap " + view + "/TopMenu/MenuButton\nwait 0.5\n"
        + "expect-hit " + view + "/ButtonBar/Toggle\ntap " + view + "/ButtonBar/Toggle\nwait 1.5\n" + shot("5-drawer-open")
        + "expect-hit " + view + "/ButtonBar/Container/Colors\ntap " + view + "/ButtonBar/Container/Colors\nwait 2\n" + shot("6-paints-drawer")
        + "expect-hit " + view + "/ColorsMenu/Container/Back\ntap " + view + "/ColorsMenu/Container/Back\nwait 2\n" + shot("7-drawer-back");
}

struct Language {
    // Passed to the player as --language and used in the folder names, which keeps the two cases'
    // files apart.
    const char* code;
    // Must be spelled as the player logs it after "Language set to ". It also ends the test's
    // name, where GoogleTest accepts no spaces or dashes.
    const char* name;
};

// Names the case in test listings.
void PrintTo(const Language& language, std::ostream* out) { *out << language.name; }

class CarViewMenus : public ::testing::TestWithParam<Language> { };

}

// The car view's menus on a configurable car, in a left-to-right and a
// right-to-left language: every menu opens where a tap finds it, and the
// version chosen from the drop-down reaches the configurator.
TEST_P(CarViewMenus, EachMenuOpensAndTheDropDownChangesTheVersion)
{
    const Language language = GetParam();
    // The process id keeps simultaneous runs of the test program from sharing, or deleting, each
    // other's data.
    const fs::path folder = fs::temp_directory_path() / ("vordi-e2e-menus-" + std::string(language.code) + "-" + std::to_string(getpid()));
    const fs::path shots = fs::path(VORDI_BINARY_DIR) / "e2e-screenshots" / "car-view-menus" / language.code;
    fs::remove_all(folder);
    fs::create_directories(folder);
    // Emptied beforehand so that a picture left by an earlier run cannot pass for one written by
    // this run. Unlike the temporary folder, this one is kept afterwards for inspection.
    fs::remove_all(shots);
    fs::create_directories(shots);

    engine::testing::ContentServerProcess server;
    const auto started = server.Start(fs::path(VORDI_BINARY_DIR) / "content/sample", folder / "requests.log", {});
    ASSERT_TRUE(started.empty()) << started;
    std::ofstream(folder / "menus.script") << Script(shots);
    const auto run = RunPlayer({ "--headless", "--server", server.GetBaseUrl(), "--data-dir", (folder / "data").string(), "--region", "FR",
                                   "--language", language.code, "--size", "640x360", "--script", (folder / "menus.script").string() },
        900);
    // The server is stopped before its folder goes, as its request log lives there. Both steps
    // precede the assertions, so a failed script still cleans up; the player's output is already
    // held in memory.
    server.Stop(SIGTERM);
    fs::remove_all(folder);
    ASSERT_EQ(run.exitCode, 0) << "the script runs to its end; otherwise it names the step and the widget that failed: " << run.output;
    EXPECT_NE(run.output.find("[TranslationManager] Language set to " + std::string(language.name)), std::string::npos)
        << "the menus are shown in the chosen language: " << run.output;
    EXPECT_NE(run.output.find("Select Item 3 in menu RadialMenu"), std::string::npos)
        << "the wheel was laid out for the car and selected its middle entry: " << run.output;

    for (const char* name : { "1-wheel-open", "2-versions-open", "3-version-changed", "4-top-menu", "5-drawer-open", "6-paints-drawer", "7-drawer-back" }) {
        const auto image = engine::ImageCodec::Load(shots / (std::string(name) + ".png"));
        // A missing picture ends the test here, so the width check and the later comparison can
        // dereference their images.
        ASSERT_TRUE(image) << name << " was written";
        EXPECT_EQ(image->width, 640) << name << " is at the screen's size";
    }
    const auto before = engine::ImageCodec::Load(shots / "2-versions-open.png");
    const auto after = engine::ImageCodec::Load(shots / "3-version-changed.png");
    // Both pictures are taken with the wheel still open, before the version toggle is tapped
    // again. Any differing pixel satisfies this check, so it shows that the screen changed, not
    // which part of it did.
    EXPECT_NE(before->pixels, after->pixels) << "the other version shows on the car and in the title";
}

// Runs the test body once per value; the lambda replaces GoogleTest's numeric suffixes, giving
// names that end in /English and /Arabic.
INSTANTIATE_TEST_SUITE_P(Languages, CarViewMenus, ::testing::Values(Language { "en", "English" }, Language { "ar", "Arabic" }),
    [](const ::testing::TestParamInfo<Language>& info) { return std::string(info.param.name); });

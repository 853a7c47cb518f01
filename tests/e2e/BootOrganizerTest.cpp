/*
 * Builds a tap script from the shared catalogue steps, plays it in the sample app, then judges the
 * run by its exit code, its log and its screenshots. The script writes the pictures into the
 * folder that the test later reads, so both sides must agree on the three picture names. Log lines
 * prove which demo was played; the pictures prove that something changed on screen.
 */
#include "CatalogueScripts.h"
#include "SampleScriptRun.h"

#include "engine/image/ImageCodec.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace fs = std::filesystem;

namespace {

constexpr const char* View = "MainCanvas/CarDisplay";

// The sample Aster opened in the studio, the boot organiser opened from its
// button, then its first and third demos played in the boot; a screenshot
// after each step.
std::string Script(const fs::path& shots)
{
    auto shot = [&](const char* name) { return "screenshot " + (shots / (std::string(name) + ".png")).string() + "\n"; };
    const std::string view = View;
    const std::string button = view + "/TrunkButton/Button";
    // Ends with a slash because entry names are appended directly, as in items + "Item0".
    const std::string items = view + "/BootOrganizer/Content/DemoMenu/Items/";
    return std::string(AcceptFirstRunScreens) + DownloadAndShowAster + "expect-hit " + button + "\ntap " + button + "\n" + "wait-for " + items + "Perso 10\nwait 2\n"
        + shot("1-panel") + "expect-text " + items + "Item0/Label weekend away\n" + "expect-text " + items + "Perso/Label custom\n"
        + "tap " + items + "Item0\nwait 3\n" + shot("2-demo-weekend") + "expect-text " + view + "/BootOrganizer/Content/DemoName Weekend away\n"
        + "tap " + items + "Item2\nwait 4\n" + shot("3-demo-ski");
}

}

TEST(BootOrganizer, TheTrunkButtonOpensTheBootPanelWhoseDemosFillTheBoot)
{
    const fs::path shots = FreshShotsFolder("boot-organizer", "en");
    const auto run = RunSampleScript("boot", { "en", "English" }, "640x360", Script(shots));
    ASSERT_EQ(run.exitCode, 0) << "the script runs to its end; otherwise it names the step and the widget that failed: " << run.output;
    // Demo numbers count from zero like the entry names: tapping Item0 logs demo 0, and Item2, the
    // third button, logs demo 2.
    EXPECT_NE(run.output.find("[TrunkManager] Display demo : 0"), std::string::npos) << "the first button played the first demo: " << run.output;
    EXPECT_NE(run.output.find("[TrunkManager] Display demo : 2"), std::string::npos) << "the third button played the ski demo: " << run.output;

    for (const char* name : { "1-panel", "2-demo-weekend", "3-demo-ski" }) {
        // Stops the test at an unreadable picture, which is what lets the comparison below
        // dereference its two images unchecked.
        ASSERT_TRUE(engine::ImageCodec::Load(shots / (std::string(name) + ".png"))) << name << " was written";
    }
    const auto panel = engine::ImageCodec::Load(shots / "1-panel.png");
    const auto weekend = engine::ImageCodec::Load(shots / "2-demo-weekend.png");
    EXPECT_NE(panel->pixels, weekend->pixels) << "the demo's luggage shows in the boot";
}

#include "CatalogueScripts.h"
#include "ContentServerProcess.h"
#include "PlayerProcess.h"

#include "engine/image/ImageCodec.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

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
    const std::string items = view + "/BootOrganizer/Content/DemoMenu/Items/";
    return std::string(AcceptFirstRunScreens) + DownloadAndShowAster + "expect-hit " + button + "\ntap " + button + "\n" + "wait-for " + items + "Perso 10\nwait 2\n"
        + shot("1-panel") + "expect-text " + items + "Item0/Label weekend away\n" + "expect-text " + items + "Perso/Label custom\n"
        + "tap " + items + "Item0\nwait 3\n" + shot("2-demo-weekend") + "expect-text " + view + "/BootOrganizer/Content/DemoName Weekend away\n"
        + "tap " + items + "Item2\nwait 4\n" + shot("3-demo-ski");
}

}

TEST(BootOrganizer, TheTrunkButtonOpensTheBootPanelWhoseDemosFillTheBoot)
{
    const fs::path folder = fs::temp_directory_path() / ("vordi-e2e-boot-" + std::to_string(getpid()));
    const fs::path shots = fs::path(VORDI_BINARY_DIR) / "e2e-screenshots" / "boot-organizer";
    fs::remove_all(folder);
    fs::create_directories(folder);
    fs::remove_all(shots);
    fs::create_directories(shots);

    engine::testing::ContentServerProcess server;
    const auto started = server.Start(fs::path(VORDI_BINARY_DIR) / "content/sample", folder / "requests.log", {});
    ASSERT_TRUE(started.empty()) << started;
    std::ofstream(folder / "boot.script") << Script(shots);
    const auto run = RunPlayer({ "--headless", "--server", server.GetBaseUrl(), "--data-dir", (folder / "data").string(), "--region", "FR",
                                   "--language", "en", "--size", "640x360", "--script", (folder / "boot.script").string() },
        900);
    server.Stop(SIGTERM);
    fs::remove_all(folder);
    ASSERT_EQ(run.exitCode, 0) << "the script runs to its end; otherwise it names the step and the widget that failed: " << run.output;
    EXPECT_NE(run.output.find("[TrunkManager] Display demo : 0"), std::string::npos) << "the first button played the first demo: " << run.output;
    EXPECT_NE(run.output.find("[TrunkManager] Display demo : 2"), std::string::npos) << "the third button played the ski demo: " << run.output;

    for (const char* name : { "1-panel", "2-demo-weekend", "3-demo-ski" }) {
        ASSERT_TRUE(engine::ImageCodec::Load(shots / (std::string(name) + ".png"))) << name << " was written";
    }
    const auto panel = engine::ImageCodec::Load(shots / "1-panel.png");
    const auto weekend = engine::ImageCodec::Load(shots / "2-demo-weekend.png");
    EXPECT_NE(panel->pixels, weekend->pixels) << "the demo's luggage shows in the boot";
}

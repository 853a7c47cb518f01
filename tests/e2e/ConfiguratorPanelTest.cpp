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

constexpr const char* Card = "MainCanvas/Catalogue/ChooseCarUI/MainUI/List/Cards/Vordi Terran";
constexpr const char* Chooser = "MainCanvas/Catalogue/ChooseVersionUI/MainUI";
constexpr const char* View = "MainCanvas/CarDisplay";

// The steps after which a screenshot is taken, in order.
const char* const Shots[] = { "0-panel-open", "1-engine-two-tone", "2-wheels", "3-upholstery", "4-pack", "5-roof-box", "6-bike-rack", "7-night" };

// The configurable car in its plain version, configured through the panel
// that the paints drawer opens: the hybrid engine and a two-tone paint,
// then its 19-inch wheels, the cloth upholstery (the microsuede of the
// version the car opens in stays on through the version change) and the
// spoiler pack;
// then, from the wheel's accessories entry, the roof box and the bike rack,
// which takes the box off; then night.
std::string Script(const fs::path& shots)
{
    auto shot = [&](const char* name) { return "screenshot " + (shots / (std::string(name) + ".png")).string() + "\n"; };
    const std::string view = View;
    const std::string chooser = Chooser;
    const std::string panel = view + "/ConfiguratorPanel/MainUI";
    const std::string accessories = view + "/AccessoriesPanel/Content";
    auto tap = [&](const std::string& path, const char* wait) { return "expect-hit " + path + "\ntap " + path + "\nwait " + wait + "\n"; };
    auto main = [&](const char* kind) { return tap(panel + "/MainButtons/" + kind + "/Plate", "1"); };
    auto element = [&](const char* id) { return tap(panel + "/Carousel/Elements/" + id + "/Plate", "1.5"); };
    return std::string(AcceptFirstRunScreens) + "wait-for " + Card + " 60\nwait 1\ntap " + Card + "\n"
        + "wait-for " + chooser + "/Validate 60\nwait 1\ntap " + chooser + "/Validate\n"
        + "wait-for " + view + "/RadialMenu/Open 10\nwait 1\n"
        + tap(view + "/VersionMenu/Toggle", "1") + tap(view + "/VersionMenu/Panel/List/Hy-Line 145", "1.5") + "tap " + view + "/VersionMenu/Toggle\nwait 1\n"
        + tap(view + "/ButtonBar/Toggle", "1.5") + tap(view + "/ButtonBar/Container/Colors", "2") + shot(Shots[0])
        + main("Engine") + element("TER_H160")
        // The carousel shows the current paint and its neighbours: each tap
        // brings the next one in, up to the last two-tone pair.
        + main("Colors") + element("TERRAN_GLACIER_WHITE") + element("TERRAN_COPPER") + element("TERRAN_SAND") + element("TERRAN_FOREST_GREENTERRAN_SAND")
        + element("TERRAN_GLACIER_WHITETERRAN_SAND") + element("TERRAN_COPPERTERRAN_SAND") + shot(Shots[1])
        + main("Wheels") + element("TER_WHL_19") + shot(Shots[2])
        + main("Upholstery") + element("TER_UPH_CLOTH") + shot(Shots[3])
        + main("Packs") + element("TER_OPT_SPOILER") + shot(Shots[4])
        // The panel's close button is smaller than a finger: tapped, not checked for a hit.
        + "tap " + panel + "/Close\nwait 1\n" + tap(view + "/RadialMenu/Open", "1")
        // The wheel opens on the driver's view: two drags up bring the accessories entry to the top.
        + "drag 330 118 330 10 0.5\nwait 1.5\ndrag 330 118 330 10 0.5\nwait 1.5\n" + tap(view + "/RadialMenu/Wheel/Items/Accessories/Visual", "1.5")
        + tap(accessories + "/Exterior", "1")
        // The next accessory peeks from under the carousel's mask at the screen's
        // right edge: it is tapped at its centre, which shows, and the carousel
        // brings it in. The shot is half way through the outline's pulse on the box.
        + "tap " + accessories + "/Carousel/Items/AXS_RoofBox\nwait 1\n" + shot(Shots[5])
        + "tap " + accessories + "/Carousel/Items/AXS_BikeRack\nwait 3\n" + shot(Shots[6])
        + tap(view + "/NightButton/Button", "1.5") + shot(Shots[7]);
}

}

// Each kind of choice in the configurator panel reaches the car: the
// screenshots differ from one step to the next, and every choice is logged.
TEST(ConfiguratorPanel, ConfiguresTheSampleCarStepByStep)
{
    const fs::path folder = fs::temp_directory_path() / ("vordi-e2e-configurator-" + std::to_string(getpid()));
    const fs::path shots = fs::path(VORDI_BINARY_DIR) / "e2e-screenshots" / "configurator-panel";
    fs::remove_all(folder);
    fs::create_directories(folder);
    fs::remove_all(shots);
    fs::create_directories(shots);

    engine::testing::ContentServerProcess server;
    const auto started = server.Start(fs::path(VORDI_BINARY_DIR) / "content/sample", folder / "requests.log", {});
    ASSERT_TRUE(started.empty()) << started;
    std::ofstream(folder / "panel.script") << Script(shots);
    const auto run = RunPlayer({ "--headless", "--server", server.GetBaseUrl(), "--data-dir", (folder / "data").string(), "--region", "FR", "--language",
                                   "en", "--size", "640x360", "--script", (folder / "panel.script").string() },
        900);
    server.Stop(SIGTERM);
    std::ifstream analyticsFile(folder / "data" / "analytics.jsonl");
    const std::string analytics((std::istreambuf_iterator<char>(analyticsFile)), std::istreambuf_iterator<char>());
    fs::remove_all(folder);
    ASSERT_EQ(run.exitCode, 0) << "the script runs to its end; otherwise it names the step and the widget that failed: " << run.output;

    for (const char* logged : { R"("CarChangeEngine":"TER_H160")", R"("CarChangeColor":"TERRAN_COPPER/TERRAN_SAND")", R"("CarChangeWheels":"TER_WHL_19")",
             R"("CarChangeUpholstery":"TER_UPH_CLOTH")", R"("CarChangeOption":"TER_OPT_SPOILER")", R"("AXSItemName":"axs_roofbox_name")",
             R"("AXSItemName":"axs_bikerack_name")" }) {
        EXPECT_NE(analytics.find(logged), std::string::npos) << "the choice " << logged << " is logged: " << analytics;
    }
    std::optional<engine::Image> previous;
    for (const char* name : Shots) {
        auto image = engine::ImageCodec::Load(shots / (std::string(name) + ".png"));
        ASSERT_TRUE(image) << name << " was written";
        EXPECT_EQ(image->width, 640) << name << " is at the screen's size";
        if (previous) {
            EXPECT_NE(previous->pixels, image->pixels) << name << " differs from the step before";
        }
        previous = std::move(image);
    }
}

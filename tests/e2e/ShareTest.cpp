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
#include <algorithm>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr const char* Card = "MainCanvas/Catalogue/ChooseCarUI/MainUI/List/Cards/Vordi Terran";
constexpr const char* Chooser = "MainCanvas/Catalogue/ChooseVersionUI/MainUI";
constexpr const char* View = "MainCanvas/CarDisplay";

// The configurable car in its Hy-Line version, set up through its panel
// (the hybrid engine, a copper paint, the 19-inch wheels, the microsuede
// upholstery and the spoiler), then shared from the wheel's share entry: a
// snapshot, then a poster, with a screenshot of the open panel. Without
// `configure`, the car is shared as it opens.
std::string Script(const fs::path& shots, bool configure)
{
    const std::string view = View;
    const std::string panel = view + "/ConfiguratorPanel/MainUI";
    const std::string share = view + "/SharePanel/MainUI";
    auto tap = [](const std::string& path, const char* wait) { return "expect-hit " + path + "\ntap " + path + "\nwait " + wait + "\n"; };
    std::string script = std::string(AcceptFirstRunScreens) + "wait-for " + Card + " 60\nwait 1\ntap " + Card + "\n" + "wait-for " + Chooser
        + "/Validate 60\nwait 1\ntap " + Chooser + "/Validate\n" + "wait-for " + view + "/RadialMenu/Open 10\nwait 1\n";
    // The version with a choice of wheels.
    const std::string setUp = tap(view + "/VersionMenu/Toggle", "1") + tap(view + "/VersionMenu/Panel/List/Hy-Line 145", "1.5") + "tap " + view + "/VersionMenu/Toggle\nwait 1\n"
        + tap(view + "/ButtonBar/Toggle", "1.5") + tap(view + "/ButtonBar/Container/Colors", "2");
    const std::vector<std::pair<const char*, const char*>> choices { { "Engine", "TER_H160" }, { "Colors", "TERRAN_GLACIER_WHITE" },
        { "Colors", "TERRAN_COPPER" }, { "Wheels", "TER_WHL_19" }, { "Upholstery", "TER_UPH_ALCANTARA" }, { "Packs", "TER_OPT_SPOILER" } };
    if (configure) {
        script += setUp;
        for (const auto& [kind, id] : choices) {
            script += tap(panel + "/MainButtons/" + kind + "/Plate", "1") + tap(panel + "/Carousel/Elements/" + id + "/Plate", "1.5");
        }
        // The panel's close button is smaller than a finger: tapped, not checked for a hit.
        script += "tap " + panel + "/Close\nwait 1\n";
    }
    // Two drags up turn the wheel two entries on, bringing its share entry,
    // the last one, to the top of its arc.
    const std::string turn = "drag 330 10 330 118 0.5\nwait 1.5\n";
    return script + tap(view + "/RadialMenu/Open", "1") + turn + turn
        + tap(view + "/RadialMenu/Wheel/Items/Share/Visual", "1.5") + "screenshot " + (shots / "1-share-panel.png").string() + "\n"
        + tap(share + "/Buttons/Snapshot", "3") + tap(share + "/Buttons/Poster", "4") + "screenshot " + (shots / "2-after-poster.png").string()
        + "\n";
}

struct Run {
    int exitCode { -1 };
    std::string output;
    std::vector<fs::path> outbox;
};

// The script against the sample content, with the share sheet answering `shareResult`.
Run Share(const std::string& shareResult, const fs::path& shots, bool configure)
{
    const fs::path folder = fs::temp_directory_path() / ("vordi-e2e-share-" + shareResult + "-" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    fs::remove_all(shots);
    fs::create_directories(shots);
    engine::testing::ContentServerProcess server;
    const auto started = server.Start(fs::path(VORDI_BINARY_DIR) / "content/sample", folder / "requests.log", {});
    EXPECT_TRUE(started.empty()) << started;
    std::ofstream(folder / "share.script") << Script(shots, configure);
    const auto player = RunPlayer({ "--headless", "--server", server.GetBaseUrl(), "--data-dir", (folder / "data").string(), "--region", "FR",
                                      "--language", "en", "--size", "640x360", "--share-result", shareResult, "--script", (folder / "share.script").string() },
        900);
    server.Stop(SIGTERM);
    Run run { player.exitCode, player.output, {} };
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder / "data" / "outbox", ec)) {
        const fs::path kept = shots / entry.path().filename();
        fs::copy_file(entry.path(), kept, fs::copy_options::overwrite_existing, ec);
        run.outbox.push_back(kept);
    }
    std::sort(run.outbox.begin(), run.outbox.end());
    fs::remove_all(folder);
    return run;
}

}

// A snapshot and a technical data poster of the configured car reach the
// outbox; the poster is a portrait page with the car on it.
TEST(Share, ASnapshotAndAPosterOfTheConfiguredCarReachTheOutbox)
{
    const fs::path shots = fs::path(VORDI_BINARY_DIR) / "e2e-screenshots" / "share";
    const auto run = Share("shared", shots, true);
    ASSERT_EQ(run.exitCode, 0) << "the script runs to its end; otherwise it names the step and the widget that failed: " << run.output;
    ASSERT_EQ(run.outbox.size(), 2u) << "the snapshot and the poster are in the outbox: " << run.output;
    EXPECT_EQ(run.outbox[0].filename(), "Vordi_Terran_2025-poster.jpg") << "the poster, named after the car";
    EXPECT_EQ(run.outbox[1].filename(), "Vordi_Terran_2025-snapshot.jpg") << "the snapshot";

    const auto poster = engine::ImageCodec::Load(run.outbox[0]);
    ASSERT_TRUE(poster) << "the poster is a JPG";
    EXPECT_EQ(poster->width, 1350) << "a portrait page 1350 wide";
    EXPECT_EQ(poster->height, 1920) << "and 1920 high";
    const auto snapshot = engine::ImageCodec::Load(run.outbox[1]);
    ASSERT_TRUE(snapshot) << "the snapshot is a JPG";
    EXPECT_EQ(snapshot->width, 640) << "of the screen's size";
    EXPECT_TRUE(fs::exists(shots / "1-share-panel.png")) << "the share panel was shot";
    for (const char* line : { "Share Sheet was closed. Result code: Shared", "[ShareSheet] Shared " }) {
        EXPECT_NE(run.output.find(line), std::string::npos) << "logged: " << line << "\n" << run.output;
    }
}

// A cancelled sheet writes nothing and says how it ended (a failed one is
// the same road; the panel's tests cover both). The car is shared as it
// opens: the configuration adds nothing here.
TEST(Share, ACancelledSheetWritesNothing)
{
    const auto run = Share("cancelled", fs::path(VORDI_BINARY_DIR) / "e2e-screenshots" / "share-cancelled", false);
    ASSERT_EQ(run.exitCode, 0) << "the script runs to its end: " << run.output;
    EXPECT_TRUE(run.outbox.empty()) << "nothing is written";
    EXPECT_NE(run.output.find("Share Sheet was closed. Result code: Cancelled"), std::string::npos) << "the result is logged: " << run.output;
}

#include "ContentServerProcess.h"
#include "PlayerProcess.h"

#include "engine/image/ImageCodec.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr const char* Card = "MainCanvas/Catalogue/ChooseCarUI/MainUI/List/Cards/Vordi Terran";
constexpr const char* Chooser = "MainCanvas/Catalogue/ChooseVersionUI/MainUI";

// The road to a configurable car: its card downloads the car and its offer,
// opens it hidden and hands it to the version chooser; the last version (the
// sport one) is validated; back on the catalogue the card opens the chooser
// again, and the previous version (the plain one) is validated.
std::string Road(const fs::path& shots)
{
    auto shot = [&](const char* name) { return "screenshot " + (shots / (std::string(name) + ".png")).string() + "\n"; };
    const std::string chooser = Chooser;
    return std::string("wait-for MainCanvas/LanguageUI/Validate 60\ntap MainCanvas/LanguageUI/Validate\n")
        + "wait-for MainCanvas/LegalsUI/Validate 5\ntap MainCanvas/LegalsUI/Validate\n"
        + "wait-for " + Card + " 60\nwait 1\nexpect-hit " + Card + "\ntap " + Card + "\n"
        // The card downloads the car's offer and model, then loads it: the chooser waits for all three.
        + "wait-for " + chooser + "/Validate 60\nwait 1\n"
        + "expect-text " + chooser + "/VersionName <font=VordiBlock-Bold SDF><mark=#B3CC23>Édition Noire</mark></font>\n"
        + shot("01-chooser")
        + "expect-hit " + chooser + "/Validate\ntap " + chooser + "/Validate\n"
        + "wait-for MainCanvas/CarDisplay/Back 10\nwait 1\n" + shot("02-edition-noire")
        + "tap MainCanvas/CarDisplay/Back\n"
        + "wait-for " + Card + " 10\nwait 1\nexpect-hit " + Card + "\ntap " + Card + "\n"
        + "wait-for " + chooser + "/Validate 10\nwait 1\n"
        + "expect-hit " + chooser + "/Previous\ntap " + chooser + "/Previous\nwait 0.5\n"
        + "expect-text " + chooser + "/VersionName <font=VordiBlock-Bold SDF><mark=#B3CC23>Hy-Line 145</mark></font>\n"
        + shot("03-chooser-hy-line")
        + "tap " + chooser + "/Validate\n"
        + "wait-for MainCanvas/CarDisplay/Back 10\nwait 1\n" + shot("04-hy-line-145");
}

int Count(const std::string& text, const std::string& fragment)
{
    int n = 0;
    for (size_t at = text.find(fragment); at != std::string::npos; at = text.find(fragment, at + 1)) {
        ++n;
    }
    return n;
}

// The share of pixels that differ clearly between two pictures of one size.
double ChangedShare(const engine::Image& a, const engine::Image& b)
{
    long changed = 0;
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            const uint8_t* p = a.PixelAt(x, y);
            const uint8_t* q = b.PixelAt(x, y);
            changed += (std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2])) > 48 ? 1 : 0;
        }
    }
    return static_cast<double>(changed) / (static_cast<double>(a.width) * a.height);
}

}

// A customer opens a configurable car from its card, picks a version in the
// chooser, looks at the car, then opens it again in its other version: the
// car is downloaded and spawned once, and each version shows other parts.
TEST(ConfigurableRoad, TheCardOpensTheChooserAndEachVersionShowsOnTheCar)
{
    const fs::path folder = fs::temp_directory_path() / ("vordi-e2e-configurable-" + std::to_string(getpid()));
    const fs::path shots = fs::path(VORDI_BINARY_DIR) / "e2e-screenshots" / "configurable";
    fs::remove_all(folder);
    fs::remove_all(shots);
    fs::create_directories(folder);
    fs::create_directories(shots);
    engine::testing::ContentServerProcess server;
    const auto started = server.Start(fs::path(VORDI_BINARY_DIR) / "content/sample", folder / "requests.log", {});
    ASSERT_TRUE(started.empty()) << started;
    std::ofstream(folder / "road.script") << Road(shots);

    const auto run = RunPlayer({ "--headless", "--server", server.GetBaseUrl(), "--data-dir", (folder / "data").string(), "--region", "FR",
                                   "--language", "fr", "--size", "640x360", "--script", (folder / "road.script").string() },
        600);
    server.Stop(SIGTERM);
    fs::remove_all(folder);

    ASSERT_EQ(run.exitCode, 0) << "the script runs to its end; otherwise it names the step and the widget that failed: " << run.output;
    EXPECT_EQ(Count(run.output, "[CarSpawner] Object instantiated : Vordi_Terran_2025"), 1) << "the car is loaded once, for both versions: " << run.output;
    EXPECT_NE(run.output.find("[CarConfigurationManager] Read car configuration : "), std::string::npos) << "the car's offer is read";
    EXPECT_EQ(run.output.find("No compatible version found"), std::string::npos) << "the offer and the model share their versions";

    const auto noire = engine::ImageCodec::Load(shots / "02-edition-noire.png");
    const auto hyLine = engine::ImageCodec::Load(shots / "04-hy-line-145.png");
    ASSERT_TRUE(noire.has_value() && hyLine.has_value()) << "both versions of the car were screenshot in " << shots;
    ASSERT_EQ(noire->width, hyLine->width);
    ASSERT_EQ(noire->height, hyLine->height);
    EXPECT_GT(ChangedShare(*noire, *hyLine), 0.01) << "the car visibly changes with its version (grille, spoiler, paint)";
}

#include "ContentServerProcess.h"
#include "NginxProcess.h"
#include "PlayerProcess.h"

#include "engine/image/ImageCodec.h"

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct RoadCase {
    const char* name;
    int width;
    int height;
    const char* language;
    const char* region;
    const char* languageName; // as the translations log it
};

// The road a new customer takes, through the card in front of the catalogue
// (every size shows it whole), one screenshot a step: each tap is checked
// first as a finger would meet it, so a button that a layout pushes off the
// screen, shrinks or hides under another widget fails the run with the reason.
struct Step {
    const char* shot; // the screenshot's file name, without ".png"
    const char* reach; // reaches the step and lets it settle; the screenshot follows
    const char* then; // what runs before the tap
    const char* tap; // tapped, once checked, to leave the step
};
const Step Road[] = {
    { "01-language", "wait-for MainCanvas/LanguageUI/Validate 60\nwait 0.5\n", "", "MainCanvas/LanguageUI/Validate" },
    { "02-legal-notice", "wait-for MainCanvas/LegalsUI/Validate 5\nwait 0.5\n", "",
        "MainCanvas/LegalsUI/Validate" },
    { "03-catalogue", "wait-for MainCanvas/Catalogue/ChooseCarUI/MainUI/List/Cards/Vordi Pico 60\nwait 1\n", "",
        "MainCanvas/Catalogue/ChooseCarUI/MainUI/List/Cards/Vordi Pico" },
    { "04-version-chooser", "wait-for MainCanvas/Catalogue/ChooseVersionUI/MainUI/Card/Card0/Panel/Area/Download 10\nwait 1\n", "",
        "MainCanvas/Catalogue/ChooseVersionUI/MainUI/Card/Card0" },
    // The card gives no sign of the end of the download: the wait covers a loopback download.
    // Waits count frames, so a busy machine that draws slowly waits longer.
    { "05-download", "wait 0.5\n", "wait 4\n", "MainCanvas/Catalogue/ChooseVersionUI/MainUI/Validate" },
    { "06-studio", "wait-for MainCanvas/CarDisplay/Doors 60\nwait 0.5\n", "",
        "MainCanvas/CarDisplay/Doors" },
    { "07-doors", "wait 1\n", "", "MainCanvas/CarDisplay/Back" },
    // Back on the catalogue, its card must take a tap again; the run ends there.
    { "08-back", "wait-for MainCanvas/Catalogue/ChooseCarUI/MainUI/List/Cards/Vordi Pico 10\nwait 0.5\n", "", nullptr },
};
constexpr const char* LastCheck = "expect-hit MainCanvas/Catalogue/ChooseCarUI/MainUI/List/Cards/Vordi Pico\n";

std::string RoadScript(const fs::path& shots)
{
    std::string script;
    for (const auto& step : Road) {
        script += step.reach;
        script += "screenshot " + (shots / (std::string(step.shot) + ".png")).string() + "\n";
        script += step.then;
        if (step.tap) {
            script += "expect-hit " + std::string(step.tap) + "\ntap " + step.tap + "\n";
        }
    }
    return script + LastCheck;
}

// A start on a data folder that holds the road's downloads: the catalogue opens from what is stored.
constexpr const char* SecondStart = "wait-for MainCanvas/Catalogue/ChooseCarUI/MainUI/List/Cards/Vordi Pico 60\nwait 1.5\n";

bool Has(const std::string& output, const std::string& fragment) { return output.find(fragment) != std::string::npos; }

fs::path SampleContent() { return fs::path(VORDI_BINARY_DIR) / "content/sample"; }

// A scratch folder for one test, gone with it. The screenshots stay in the
// build folder instead, for a developer (or CI's artefacts) to look at.
struct Scratch {
    explicit Scratch(const std::string& name)
        : folder(fs::temp_directory_path() / ("vordi-e2e-road-" + name + "-" + std::to_string(getpid())))
        , shots(fs::path(VORDI_BINARY_DIR) / "e2e-screenshots" / name)
    {
        fs::remove_all(folder);
        fs::create_directories(folder);
        fs::remove_all(shots);
        fs::create_directories(shots);
    }
    ~Scratch() { fs::remove_all(folder); }
    fs::path folder;
    fs::path shots;
};

PlayerRun RunRoad(const std::string& server, const fs::path& data, const fs::path& script, const std::string& text, const RoadCase& c)
{
    std::ofstream(script) << text;
    return RunPlayer({ "--headless", "--server", server, "--data-dir", data.string(), "--region", c.region, "--language", c.language, "--size",
                         std::to_string(c.width) + "x" + std::to_string(c.height), "--script", script.string() },
        600);
}

// Every step's picture was taken, at the size of the screen.
void ExpectScreenshots(const fs::path& shots, int width, int height)
{
    for (const auto& step : Road) {
        const auto file = shots / (std::string(step.shot) + ".png");
        auto image = engine::ImageCodec::Load(file);
        ASSERT_TRUE(image.has_value()) << "the step " << step.shot << " was reached and its screenshot written: " << file;
        EXPECT_EQ(image->width, width) << "the screenshot of " << step.shot << " is as wide as the screen";
        EXPECT_EQ(image->height, height) << "the screenshot of " << step.shot << " is as tall as the screen";
    }
}

// Test names and failures show the case by its name.
void PrintTo(const RoadCase& c, std::ostream* out) { *out << c.name; }

const RoadCase LandscapeFrench { "Landscape1280x720French", 1280, 720, "fr", "FR", "French" };

class CustomerRoad : public ::testing::TestWithParam<RoadCase> {};

}

// The road in one size and language against the content server: every step
// is reached and screenshot, every tap lands on its widget, the buttons read
// in the device language, and the car is shown.
TEST_P(CustomerRoad, EveryStepIsReachedAndEveryTapLandsOnItsWidget)
{
    const auto& c = GetParam();
    Scratch scratch(c.name);
    engine::testing::ContentServerProcess server;
    const auto started = server.Start(SampleContent(), scratch.folder / "requests.log", {});
    ASSERT_TRUE(started.empty()) << started;

    const auto run = RunRoad(server.GetBaseUrl(), scratch.folder / "data", scratch.folder / "road.script",
        RoadScript(scratch.shots), c);
    server.Stop(SIGTERM);
    EXPECT_EQ(run.exitCode, 0) << "the script runs to its end; otherwise it names the step and the widget that failed: " << run.output;
    EXPECT_TRUE(Has(run.output, "[CarSpawner] Object instantiated : Vordi_Pico_2025")) << "the car is shown in the studio: " << run.output;
    const std::string set = "[TranslationManager] Language set to ";
    const auto last = run.output.rfind(set);
    ASSERT_NE(last, std::string::npos) << "the strings take a language: " << run.output;
    EXPECT_EQ(run.output.substr(last + set.size(), run.output.find('\n', last) - last - set.size()), c.languageName)
        << "the road is shown in the device language";
    ExpectScreenshots(scratch.shots, c.width, c.height);
}

INSTANTIATE_TEST_SUITE_P(SizesAndLanguages, CustomerRoad,
    ::testing::Values(LandscapeFrench,
        RoadCase { "Landscape1280x720Arabic", 1280, 720, "ar", "AE", "Arabic" },
        RoadCase { "Wide2400x1080French", 2400, 1080, "fr", "FR", "French" },
        RoadCase { "Wide2400x1080Arabic", 2400, 1080, "ar", "AE", "Arabic" },
        RoadCase { "Portrait540x1170French", 540, 1170, "fr", "FR", "French" },
        RoadCase { "Portrait540x1170Arabic", 540, 1170, "ar", "AE", "Arabic" }),
    [](const ::testing::TestParamInfo<RoadCase>& info) { return std::string(info.param.name); });

// The brand hosts its content on a plain web server. The same road runs
// against Debian's nginx serving the sample folder, with none of our code on
// the server side, and against the content server at the same time; then each
// data folder starts again. Both servers must see the same requests, and the
// second start must ask nginx only whether its stored files changed, which
// only works when nginx's Last-Modified, from the file dates, is understood.
TEST(PlainWebServer, TheRoadAndASecondStartAskNginxWhatTheyAskTheContentServer)
{
    ASSERT_FALSE(NginxProcess::Binary().empty()) << "nginx must be installed for this test: run scripts/install-deps.sh";
    Scratch scratch("nginx");
    NginxProcess nginx;
    const auto nginxStarted = nginx.Start(SampleContent(), scratch.folder / "nginx");
    ASSERT_TRUE(nginxStarted.empty()) << nginxStarted;
    engine::testing::ContentServerProcess server;
    const auto serverStarted = server.Start(SampleContent(), scratch.folder / "requests.log", {});
    ASSERT_TRUE(serverStarted.empty()) << serverStarted;

    struct Side {
        std::string name;
        std::string url;
        PlayerRun road;
        PlayerRun second;
    };
    Side sides[] = { { "nginx", nginx.GetBaseUrl(), {}, {} }, { "content-server", server.GetBaseUrl(), {}, {} } };
    auto both = [&](auto run) {
        std::thread other([&] { run(sides[1]); });
        run(sides[0]);
        other.join();
    };
    both([&](Side& side) {
        fs::create_directories(scratch.shots / side.name);
        side.road = RunRoad(side.url, scratch.folder / side.name / "data", scratch.folder / (side.name + "-road.script"),
            RoadScript(scratch.shots / side.name), LandscapeFrench);
    });
    const auto nginxRoad = nginx.ReadLog();
    const auto serverRoad = server.ReadLog();
    both([&](Side& side) {
        side.second = RunRoad(side.url, scratch.folder / side.name / "data", scratch.folder / (side.name + "-second.script"), SecondStart,
            LandscapeFrench);
    });
    const auto nginxAll = nginx.ReadLog();
    const auto serverAll = server.ReadLog();
    server.Stop(SIGTERM);
    EXPECT_TRUE(nginx.Stop()) << "nginx stops when asked";

    for (const auto& side : sides) {
        EXPECT_EQ(side.road.exitCode, 0) << "the road runs to its end against " << side.name << ": " << side.road.output;
        EXPECT_TRUE(Has(side.road.output, "[CarSpawner] Object instantiated : Vordi_Pico_2025")) << "the car comes from " << side.name;
        EXPECT_EQ(side.second.exitCode, 0) << "the second start opens the catalogue from " << side.name << ": " << side.second.output;
    }
    // Requests run on a pool of connections, so their order may differ between two runs; their set may not.
    auto sorted = [](std::vector<std::string> lines, size_t from, size_t to) {
        std::vector<std::string> part(lines.begin() + static_cast<long>(std::min(from, lines.size())),
            lines.begin() + static_cast<long>(std::min(to, lines.size())));
        std::sort(part.begin(), part.end());
        return part;
    };
    const auto nginxFirst = sorted(nginxAll, 0, nginxRoad.size());
    const auto nginxSecond = sorted(nginxAll, nginxRoad.size(), nginxAll.size());
    EXPECT_EQ(nginxFirst, sorted(serverAll, 0, serverRoad.size())) << "the road asks nginx what it asks the content server";
    EXPECT_EQ(nginxSecond, sorted(serverAll, serverRoad.size(), serverAll.size()))
        << "the second start asks nginx what it asks the content server";
    for (const auto* kept : { "/translations.json", "/colors.json", "/images/Vordi_Pico_2025.png" }) {
        const auto head = std::string("HEAD ") + kept;
        const auto get = std::string("GET ") + kept;
        EXPECT_EQ(std::count(nginxSecond.begin(), nginxSecond.end(), head), 1) << "the second start asks about " << kept;
        EXPECT_EQ(std::count(nginxSecond.begin(), nginxSecond.end(), get), 0)
            << "nginx's Last-Modified tells the second start that its copy of " << kept << " is current";
    }
    ExpectScreenshots(scratch.shots / "nginx", LandscapeFrench.width, LandscapeFrench.height);
}

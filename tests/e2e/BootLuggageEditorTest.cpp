#include "CatalogueScripts.h"
#include "PlayerProcess.h"
#include "SampleScriptRun.h"
#include "SampleServer.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

namespace {

const std::string Content = "MainCanvas/CarDisplay/BootOrganizer/Content/";
const std::string Mine = Content + "Luggage/Lists/All/Mine/";

std::string Shot(const fs::path& shots, const char* name) { return "screenshot " + (shots / (std::string(name) + ".png")).string() + "\n"; }

// From the studio, its car-control tutorial dismissed (it shows on every
// run), to the luggage choice: the boot panel's personal mode and the seat
// layout confirmed as it is.
std::string ToLuggageChoice()
{
    return "wait-for MainCanvas/Tutorials/CarControlTuto 5\ntap MainCanvas/Tutorials/CarControlTuto/OK\n"
           "tap MainCanvas/CarDisplay/TrunkButton/Button\nwait-for "
        + Content + "DemoMenu/Items/Perso 10\nwait 1\ntap " + Content
        + "DemoMenu/Items/Perso\nwait-for " + Content + "SeatLayout/Validate 5\ntap " + Content + "SeatLayout/Validate\nwait-for " + Content
        + "Luggage/Validate 5\n";
}

// A first run: the Aster downloaded and a bike box entered through the
// editor's new-luggage panel, its depth typed with a decimal comma.
std::string FirstRun(const fs::path& shots)
{
    const std::string edit = Content + "LuggageEdit/";
    return std::string(AcceptFirstRunScreens) + DownloadAndShowAster + ToLuggageChoice() + "tap " + Content + "Luggage/Add\nwait-for " + edit
        + "Save 5\ntype " + edit + "Name Bike box\ntype " + edit + "Width 120\ntype " + edit + "Height 80\ntype " + edit + "Depth 32,5\n"
        + Shot(shots, "1-editor") + "tap " + edit + "Save\nwait 0.5\nexpect-text " + Mine + "Row0/Name Bike box\nexpect-text " + Mine
        + "Row0/Size 120x80x32 cm\n" + Shot(shots, "2-stored");
}

// The next run on the same data folder: the car is on the device, so the
// studio opens from the catalogue without a download.
std::string SecondRun(const fs::path& shots)
{
    return "wait-for MainCanvas/Catalogue/ChooseCarUI/MainUI/List/Cards/Vordi Aster 60\nwait 1.5\n"
           "tap MainCanvas/Catalogue/ChooseCarUI/MainUI/List/Cards/Vordi Aster\n"
           "wait-for MainCanvas/Catalogue/ChooseVersionUI/MainUI/Validate 10\nwait 1\n"
           "tap MainCanvas/Catalogue/ChooseVersionUI/MainUI/Validate\nwait-for MainCanvas/CarDisplay/Doors 60\nwait 0.5\n"
        + ToLuggageChoice() + "wait 0.5\nexpect-text " + Mine + "Row0/Name Bike box\n" + Shot(shots, "3-next-run");
}

}

TEST(BootOrganizer, LuggageEnteredInTheEditorIsOfferedAgainOnTheNextRun)
{
    SampleServer sample("luggage-editor");
    ASSERT_TRUE(sample.started.empty()) << sample.started;
    const auto shots = FreshShotsFolder("boot-luggage-editor", "en");
    const fs::path data = sample.folder / "data";
    auto run = [&](const char* name, const std::string& script) {
        const fs::path file = sample.folder / (std::string(name) + ".script");
        std::ofstream(file) << script;
        return RunPlayer({ "--headless", "--server", sample.server.GetBaseUrl(), "--data-dir", data.string(), "--region", "FR", "--language", "en",
                             "--size", "640x360", "--script", file.string() },
            600);
    };
    const auto first = run("first", FirstRun(shots));
    ASSERT_EQ(first.exitCode, 0) << "the first run stores the typed luggage; otherwise it names the step that failed: " << first.output;
    std::ifstream prefs(data / "prefs.json");
    const std::string stored((std::istreambuf_iterator<char>(prefs)), std::istreambuf_iterator<char>());
    EXPECT_NE(stored.find("Bike box"), std::string::npos) << "the typed luggage is in the stored preferences: " << stored;
    const auto second = run("second", SecondRun(shots));
    ASSERT_EQ(second.exitCode, 0) << "the next run offers the stored luggage in the luggage choice: " << second.output;
    ExpectScreenshots(shots, { "1-editor", "2-stored", "3-next-run" }, 640);
}

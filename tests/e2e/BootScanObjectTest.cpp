#include "CatalogueScripts.h"
#include "SampleScriptRun.h"

#include "engine/image/ImageCodec.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace fs = std::filesystem;

namespace {

// The sample Aster's boot panel in personal mode, the luggage choice's add
// button, then the editor's measure button: the parcel of the simulated
// room (0.415 x 0.2 x 0.3 m, its front edge 1.05 m ahead of where the phone
// starts) measured in four taps.
//
// At 640x360 the aim goes through (160, 180): with the device's 60 degree
// lens looking 60 degrees down from 1.4 m, it meets the floor 0.8296 m left
// of and 0.8083 m ahead of the device, so moving the device by a corner's
// offset from there puts the aim on the corner. The taps go: the front-left
// corner, the front-right one, the back-right one (the depth), then 0.2 m
// up (the height).
std::string Script(const fs::path& shots)
{
    auto shot = [&](const char* name) { return "screenshot " + (shots / (std::string(name) + ".png")).string() + "\n"; };
    const std::string content = "MainCanvas/CarDisplay/BootOrganizer/Content/";
    const std::string scan = "MainCanvas/ScanObject/";
    const std::string sizes = scan + "Dimensions/";
    const std::string edit = content + "LuggageEdit/";
    return std::string(AcceptFirstRunScreens) + DownloadAndShowAster + "wait-for MainCanvas/Tutorials/CarControlTuto 5\n"
        + "tap MainCanvas/Tutorials/CarControlTuto/OK\n" + "tap MainCanvas/CarDisplay/TrunkButton/Button\n" + "wait-for " + content
        + "DemoMenu/Items/Perso 10\nwait 1\ntap " + content + "DemoMenu/Items/Perso\n" + "wait-for " + content + "SeatLayout/Validate 5\nwait 1\n"
        + "tap " + content + "SeatLayout/Validate\n" + "wait-for " + content + "Luggage/Validate 5\nwait 0.5\n" + "tap " + content
        + "Luggage/Add\nwait 0.5\n" + "tap " + edit + "Measure\n" + "wait-for " + scan + "Intro/Start 5\nwait 0.5\n" + shot("1-intro") + "tap "
        + scan + "Intro/Start\n" + "ar-scan 2.5\nar-turn 0 60\nar-move 0.6221 0 0.2417\nwait 0.2\n" + shot("2-first-corner") + "tap " + scan
        + "Add\nar-move 0.415 0 0 0.5\ntap " + scan + "Add\nar-move 0 0 0.3 0.5\ntap " + scan + "Add\nar-move 0 0.2 0 0.5\nwait 0.2\n"
        + shot("3-height") + "tap " + scan + "Add\nwait 0.3\n" + "expect-text " + sizes + "Width/Value 42\n" + "expect-text " + sizes
        + "Depth/Value 30\n" + "expect-text " + sizes + "Height/Value 20\n" + shot("4-sizes") + "tap " + scan + "Outro/Validate\nwait 1\n"
        + shot("5-editor") + "expect-text " + edit + "Width/Text 42\n" + "expect-text " + edit + "Height/Text 20\n" + "expect-text " + edit
        + "Depth/Text 30\n";
}

// Pixels in the accent colour of the measuring kit over the left part of
// the screen, where the parcel stands (y from the top).
int AccentPixelsOverTheParcel(const engine::Image& image)
{
    int count = 0;
    for (int y = 140; y < 270 && y < image.height; ++y) {
        for (int x = 0; x < 240 && x < image.width; ++x) {
            const uint8_t* p = image.PixelAt(x, y);
            count += std::abs(p[0] - 237) < 25 && std::abs(p[1] - 181) < 25 && p[2] < 100;
        }
    }
    return count;
}

}

TEST(BootOrganizer, AParcelMeasuredInARFillsTheLuggageEditorsSizes)
{
    const auto shots = FreshShotsFolder("boot-scan", "en");
    const auto run = RunSampleScript("scan", ScriptLanguage { "en", "English" }, "640x360", Script(shots));
    ASSERT_EQ(run.exitCode, 0) << "the script runs to its end; otherwise it names the step and the widget that failed: " << run.output;
    ExpectScreenshots(shots, { "1-intro", "2-first-corner", "3-height", "4-sizes", "5-editor" }, 640);

    const auto aimed = engine::ImageCodec::Load(shots / "2-first-corner.png");
    const auto boxed = engine::ImageCodec::Load(shots / "3-height.png");
    ASSERT_TRUE(aimed && boxed) << "the screenshots read back";
    EXPECT_LT(AccentPixelsOverTheParcel(*aimed), 200) << "before the first corner only the aim's dot is drawn over the parcel";
    EXPECT_GT(AccentPixelsOverTheParcel(*boxed), 600) << "the wireframe box shows around the parcel";
}

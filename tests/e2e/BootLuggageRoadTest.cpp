#include "CatalogueScripts.h"
#include "SampleScriptRun.h"

#include "engine/image/ImageCodec.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace fs = std::filesystem;

namespace {

// The sample Aster in the studio with its first-run tutorial dismissed, its boot panel with a demo played, then
// the personal mode: the rear bench folded on the seat layout, two large
// suitcases and a sports bag chosen, and their packing into the folded
// boot, and the info panel of the packed suitcase tapped at the left; a
// screenshot after each step.
std::string Script(const fs::path& shots)
{
    auto shot = [&](const char* name) { return "screenshot " + (shots / (std::string(name) + ".png")).string() + "\n"; };
    const std::string content = "MainCanvas/CarDisplay/BootOrganizer/Content/";
    const std::string items = content + "DemoMenu/Items/";
    const std::string seats = content + "SeatLayout/";
    const std::string others = content + "Luggage/Lists/All/Others/";
    return std::string(AcceptFirstRunScreens) + DownloadAndShowAster + "wait-for MainCanvas/Tutorials/CarControlTuto 5\n"
        + "tap MainCanvas/Tutorials/CarControlTuto/OK\n" + "tap MainCanvas/CarDisplay/TrunkButton/Button\n" + "wait-for " + items
        + "Perso 10\nwait 1\ntap " + items + "Item0\nwait 2\n" + shot("1-demo") + "tap " + items + "Perso\n" + "wait-for " + seats
        + "Validate 5\nwait 1\n" + shot("2-seats") + "expect-text " + seats + "Row1/Seat1/Label In use\n" + "tap " + seats
        + "Row1/Seat0\nwait 2\n" + "expect-text " + seats + "Row1/Seat1/Label Backrest folded\n" + shot("3-seats-folded") + "tap " + seats
        + "Validate\nwait-for " + content + "Luggage/Validate 5\nwait 0.5\n" + "tap " + others + "Row1/Plus\ntap " + others + "Row1/Plus\ntap "
        + others + "Row2/Plus\n" + "expect-text " + others + "Row1/Quantity/Text 2\n" + shot("4-luggage") + "tap " + content
        + "Luggage/Validate\nframes 3\n" + shot("5-packing") + "wait-for " + content + "ChangeLuggage 5\nwait 6\n" + shot("6-packed")
        + "tapxy 190 190\nwait-for MainCanvas/CarDisplay/TrunkAccessoryInfo 3\n"
        + "expect-text MainCanvas/CarDisplay/TrunkAccessoryInfo/Name Large suitcase\n" + shot("7-info");
}

}

TEST(BootOrganizer, ThePersonalModeFoldsTheSeatsAndPacksTheChosenLuggage)
{
    const auto shots = FreshShotsFolder("boot-luggage", "en");
    const auto run = RunSampleScript("luggage", ScriptLanguage { "en", "English" }, "640x360", Script(shots));
    ASSERT_EQ(run.exitCode, 0) << "the script runs to its end; otherwise it names the step and the widget that failed: " << run.output;
    ExpectScreenshots(shots, { "1-demo", "2-seats", "3-seats-folded", "4-luggage", "5-packing", "6-packed", "7-info" }, 640);

    const auto seatsUp = engine::ImageCodec::Load(shots / "2-seats.png");
    const auto folded = engine::ImageCodec::Load(shots / "3-seats-folded.png");
    const auto chosen = engine::ImageCodec::Load(shots / "4-luggage.png");
    const auto packed = engine::ImageCodec::Load(shots / "6-packed.png");
    ASSERT_TRUE(seatsUp && folded && chosen && packed) << "the screenshots read back";
    EXPECT_NE(seatsUp->pixels, folded->pixels) << "the tapped bench folds on the car and on its buttons";
    EXPECT_NE(chosen->pixels, packed->pixels) << "the packed luggage shows in the boot";
}

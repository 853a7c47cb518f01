#include "CatalogueScripts.h"
#include "SampleScriptRun.h"

#include "engine/image/ImageCodec.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace fs = std::filesystem;

// The sample Aster is driven on the endless terrain from the car view's
// drive entry: after the glide to the chase point the controls show, the
// accelerator is held, then the car steers right with the throttle on and
// brakes; the stop button brings the studio back. Screenshots while it
// drives must differ from each other (the car moves on the ground), and the
// studio comes back afterwards.
TEST(Driving, TheSampleCarDrivesOnTheTerrainFromTheCarViewAndStopsBackInTheStudio)
{
    const fs::path shots = FreshShotsFolder("driving", "en");
    auto shot = [&](const char* name) { return "screenshot " + (shots / (std::string(name) + ".png")).string() + "\n"; };
    // A 640 x 360 screen, where the reference canvas scales by a third: the
    // accelerator's centre is at (561, 72), the brake's at (488, 72), right at (151, 72).
    const std::string script = std::string(AcceptFirstRunScreens) + DownloadAndShowAster + shot("1-studio")
        + "wait-for MainCanvas/CarDisplay/Drive 5\ntap MainCanvas/CarDisplay/Drive\nwait 3\n" + shot("2-at-the-start")
        + "drag 561 72 561 72 2.5\n" + shot("3-accelerating")
        + "wait 0.5\n" + shot("4-rolling")
        + "drag 151 72 151 72 0.6\n" + shot("5-steering-right")
        + "drag 561 72 561 72 1.5\n" + shot("6-turning")
        + "drag 488 72 488 72 1.5\n" + shot("7-braked")
        + "tap MainCanvas/CarControls/Stop\nwait 1.5\n" + shot("8-back-in-the-studio");
    const auto run = RunSampleScript("drive", { "en", "English" }, "640x360", script, "GB");
    ASSERT_EQ(run.exitCode, 0) << "the script runs to its end: " << run.output;
    EXPECT_NE(run.output.find("[AppUIManager] App Mode switched : CarDriving"), std::string::npos) << "the drive entry started driving: " << run.output;
    EXPECT_NE(run.output.find("[CarAnimated] Activate Driving = True"), std::string::npos) << "the car's driving parts switched on: " << run.output;

    auto load = [&](const char* name) { return engine::ImageCodec::Load(shots / (std::string(name) + ".png")); };
    const auto start = load("2-at-the-start");
    const auto accelerating = load("3-accelerating");
    const auto rolling = load("4-rolling");
    const auto turning = load("6-turning");
    const auto back = load("8-back-in-the-studio");
    const auto studio = load("1-studio");
    ASSERT_TRUE(start && accelerating && rolling && turning && back && studio) << "every screenshot was written";
    EXPECT_NE(start->pixels, accelerating->pixels) << "held, the accelerator moves the car over the ground";
    EXPECT_NE(accelerating->pixels, rolling->pixels) << "released, the car rolls on";
    EXPECT_NE(rolling->pixels, turning->pixels) << "steering and throttle turn the car";
    EXPECT_NE(turning->pixels, back->pixels) << "the stop button leaves the terrain";
}

#include "CatalogueScripts.h"
#include "SampleScriptRun.h"

#include "engine/image/ImageCodec.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace fs = std::filesystem;

// A car opened in the studio is orbited with one finger, then two pinches in
// sit in the driver's seat and a wide pinch out leaves it. The car view's AR
// button then starts AR: the phone looks up at first, so that the floor
// found while it scans lies away from the screen centre and the car waits
// for a tap on the floor; the tapped car is pinched smaller (the shot shows
// the scale's badge), turned with one finger and dragged with two. A screenshot before and after each gesture:
// each gesture must change the picture, and leaving the seat must not give
// back the seat's picture.
TEST(StudioOrbit, ADragOrbitsTheCarAndPinchesEnterAndLeaveTheDriversSeatThenARPlacesIt)
{
    const fs::path shots = FreshShotsFolder("studio-orbit", "en");
    auto shot = [&](const char* name) { return "screenshot " + (shots / (std::string(name) + ".png")).string() + "\n"; };
    // A 360 x 640 screen: the gestures stay above the car view's bar. The drag
    // brings the camera round to the car's front left, nearest the driver's seat.
    const std::string script = std::string(AcceptFirstRunScreens) + DownloadAndShowAster + shot("1-studio")
        + "drag 260 380 100 330 0.6\nwait 0.5\n" + shot("2-orbited")
        + "pinch 180 380 60 330 0.5\nwait 0.5\n" + shot("3-closer")
        + "pinch 180 380 30 330 0.6\nwait 1.5\n" + shot("4-driver-seat")
        + "pinch 180 380 300 80 0.4\nwait 1.5\n" + shot("5-left-the-seat")
        + "tap MainCanvas/CarDisplay/RadialMenu/Open\nwait 1\ntap MainCanvas/CarDisplay/RadialMenu/Wheel/Items/AR/Visual\nwait 0.5\ntap MainCanvas/CarDisplay/RadialMenu/Close\nar-turn 0 -25\nwait 0.5\n" + shot("6-ar-started")
        + "ar-scan 4\nar-turn 0 55 0.5\nwait 1.5\n" + shot("7-floor-found")
        + "tapxy 180 220\nwait 1\n" + shot("8-placed")
        + "pinch 180 260 240 130 0.5\nwait 0.1\n" + shot("9-pinched")
        + "wait 1\ndrag 100 300 220 300 0.6\nwait 0.5\n" + shot("10-turned")
        + "drag2 180 260 260 330 160 0.6\nwait 0.5\n" + shot("11-dragged");
    const auto run = RunSampleScript("orbit", { "en", "English" }, "360x640", script, "GB");
    ASSERT_EQ(run.exitCode, 0) << "the script runs to its end: " << run.output;
    const auto seated = run.output.find("[InteractionController] Cockpit look started");
    ASSERT_NE(seated, std::string::npos) << "the pinch in sat in a seat: " << run.output;
    EXPECT_NE(run.output.find("[InteractionController] Leaving the seat for the orbit", seated), std::string::npos)
        << "the pinch out left it: " << run.output;

    auto load = [&](const char* name) { return engine::ImageCodec::Load(shots / (std::string(name) + ".png")); };
    const auto studio = load("1-studio");
    const auto orbited = load("2-orbited");
    const auto closer = load("3-closer");
    const auto seat = load("4-driver-seat");
    const auto left = load("5-left-the-seat");
    ASSERT_TRUE(studio && orbited && closer && seat && left) << "every screenshot was written";
    EXPECT_EQ(studio->width, 360) << "at the screen's size";
    EXPECT_NE(studio->pixels, orbited->pixels) << "the drag turned the view around the car";
    EXPECT_NE(orbited->pixels, closer->pixels) << "the first pinch in came closer";
    EXPECT_NE(closer->pixels, seat->pixels) << "the second moved the view into the seat";
    EXPECT_NE(seat->pixels, left->pixels) << "the pinch out left the seat";

    EXPECT_NE(run.output.find("[AppUIManager] App Mode switched : CarDisplayAR"), std::string::npos) << "the AR button started AR: " << run.output;
    EXPECT_NE(run.output.find("[ARDevice] floor plane found"), std::string::npos) << "the scan found the floor: " << run.output;
    EXPECT_EQ(run.output.find("[InteractionController] Raycast hit plane"), std::string::npos)
        << "the floor was found away from the screen centre, so nothing placed the car before the tap: " << run.output;
    EXPECT_NE(run.output.find("[InteractionController] Applied scale : "), std::string::npos) << "the tap placed the car: " << run.output;
    const auto arStarted = load("6-ar-started");
    const auto floor = load("7-floor-found");
    const auto placed = load("8-placed");
    const auto pinched = load("9-pinched");
    const auto turned = load("10-turned");
    const auto dragged = load("11-dragged");
    ASSERT_TRUE(arStarted && floor && placed && pinched && turned && dragged) << "every AR screenshot was written";
    EXPECT_NE(left->pixels, arStarted->pixels) << "AR shows the room instead of the studio";
    EXPECT_NE(floor->pixels, placed->pixels) << "the tap put the car on the floor";
    EXPECT_NE(placed->pixels, pinched->pixels) << "the pinch scaled the car";
    EXPECT_NE(pinched->pixels, turned->pixels) << "one finger turned it";
    EXPECT_NE(turned->pixels, dragged->pixels) << "two fingers dragged it";
}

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

// A car opened in the studio is orbited with one finger, then two pinches in
// sit in the driver's seat and a wide pinch out leaves it; a screenshot before and
// after each gesture. Each gesture must change the picture, and leaving the
// seat must not give back the seat's picture.
TEST(StudioOrbit, ADragOrbitsTheCarAndPinchesEnterAndLeaveTheDriversSeat)
{
    const fs::path folder = fs::temp_directory_path() / ("vordi-e2e-orbit-" + std::to_string(getpid()));
    const fs::path shots = fs::path(VORDI_BINARY_DIR) / "e2e-screenshots" / "studio-orbit";
    fs::remove_all(folder);
    fs::create_directories(folder);
    fs::remove_all(shots);
    fs::create_directories(shots);

    engine::testing::ContentServerProcess server;
    const auto started = server.Start(fs::path(VORDI_BINARY_DIR) / "content/sample", folder / "requests.log", {});
    ASSERT_TRUE(started.empty()) << started;

    auto shot = [&](const char* name) { return "screenshot " + (shots / (std::string(name) + ".png")).string() + "\n"; };
    // A 360 x 640 screen: the gestures stay above the car view's bar. The drag
    // brings the camera round to the car's front left, nearest the driver's seat.
    const std::string script = std::string(AcceptFirstRunScreens) + DownloadAndShowAster + shot("1-studio")
        + "drag 260 380 100 330 0.6\nwait 0.5\n" + shot("2-orbited")
        + "pinch 180 380 60 330 0.5\nwait 0.5\n" + shot("3-closer")
        + "pinch 180 380 30 330 0.6\nwait 1.5\n" + shot("4-driver-seat")
        + "pinch 180 380 300 80 0.4\nwait 1.5\n" + shot("5-left-the-seat");
    std::ofstream(folder / "orbit.script") << script;
    const auto run = RunPlayer({ "--headless", "--server", server.GetBaseUrl(), "--data-dir", (folder / "data").string(), "--region", "GB",
                                   "--language", "en", "--size", "360x640", "--script", (folder / "orbit.script").string() },
        600);
    server.Stop(SIGTERM);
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
    fs::remove_all(folder);
}

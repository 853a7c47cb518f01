#include "CatalogueScripts.h"
#include "SampleScriptRun.h"

#include "engine/image/ImageCodec.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>
#include <iostream>
#include <optional>
#include <string>

namespace fs = std::filesystem;

namespace {

size_t Occurrences(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) {
        ++n;
    }
    return n;
}

// The studio's floor and sky are grey; the painted car is what has colour.
struct Coloured {
    double share { 0.0 };
    double meanX { 0.0 };
};

Coloured ColouredPixels(const engine::Image& image)
{
    size_t count = 0;
    double sumX = 0.0;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const uint8_t* p = &image.pixels[(static_cast<size_t>(y) * image.width + x) * 4];
            if (std::max({ p[0], p[1], p[2] }) - std::min({ p[0], p[1], p[2] }) > 30) {
                ++count;
                sumX += x;
            }
        }
    }
    const double all = static_cast<double>(image.width) * image.height;
    return { all > 0 ? count / all : 0.0, count ? sumX / count : 0.0 };
}

}

// With two displays and the head-tracked portal stored as the external
// display's mode, the showroom shows a downloaded car on display 0. Unplugging
// the second display tears its portal down and plugging it back builds it
// again, whose recorded viewer then walks slowly from left to right: the
// portal on display 1 looks at the car through the screen as through a
// window, so the car slides across it as the viewer walks. The pictures of
// both displays are kept for a person to look at.
TEST(ExternalDisplay, TheSecondDisplayShowsTheCarThroughTheHeadTrackedPortalAndARePlugRebuildsIt)
{
    const fs::path shots = FreshShotsFolder("external-display", "en");
    auto shot = [&](int display, const char* name) {
        return "screenshot-display " + std::to_string(display) + " " + (shots / (std::string(name) + ".png")).string() + "\n";
    };
    // The replayed walk starts with the rebuilt portal, once the car is shown.
    const std::string script = std::string(AcceptFirstRunScreens) + DownloadAndShowAster + shot(0, "display0-showroom")
        + "displays 1\nwait 0.5\ndisplays 2\nwait 1.5\n" + shot(1, "display1-portal-left") + "wait 4\n" + shot(1, "display1-portal-later");
    const auto run = RunSampleScript("displays", { "en", "English" }, "640x360", script, "FR",
        { "--displays", "2", "--msaa", "1", "--pose-replay", (fs::path(VORDI_SOURCE_DIR) / "tests/fixtures/pose/walk.jsonl").string() },
        R"({"extendedDisplay":1,"useTracking":1})");
    ASSERT_EQ(run.exitCode, 0) << "the script runs to its end: " << run.output;
    EXPECT_EQ(Occurrences(run.output, "[ExtendedDisplayManager] Extended display with tracking Initialized"), 2u)
        << "one portal set-up per connection: " << run.output;
    EXPECT_EQ(Occurrences(run.output, "Destroying Tracking"), 1u) << "the unplugged display's portal is torn down once: " << run.output;

    auto load = [&](const char* name) { return engine::ImageCodec::Load(shots / (std::string(name) + ".png")); };
    const auto showroom = load("display0-showroom");
    const auto left = load("display1-portal-left");
    const auto later = load("display1-portal-later");
    ASSERT_TRUE(showroom && left && later) << "both displays' pictures were written";
    EXPECT_EQ(left->width, 640) << "the second display is drawn at its size";
    EXPECT_NE(showroom->pixels, left->pixels) << "the two displays show different pictures";
    const Coloured onShowroom = ColouredPixels(*showroom);
    const Coloured atLeft = ColouredPixels(*left);
    const Coloured atLater = ColouredPixels(*later);
    EXPECT_GT(onShowroom.share, 0.01) << "display 0 shows the car";
    EXPECT_GT(atLeft.share, 0.01) << "the rebuilt portal shows the car";
    std::cout << "[test] coloured share: showroom " << onShowroom.share << ", portal " << atLeft.share << " then " << atLater.share << ", car at x " << atLeft.meanX << " then " << atLater.meanX << "\n";
    EXPECT_GT(atLater.share, 0.01) << "and still does as the viewer walks";
    EXPECT_GT(std::abs(atLater.meanX - atLeft.meanX), 10.0) << "the car slides across the portal as the viewer walks, from x " << atLeft.meanX;
}

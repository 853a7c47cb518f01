#include "CatalogueScripts.h"
#include "SampleScriptRun.h"

#include "engine/image/ImageCodec.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace fs = std::filesystem;

namespace {

constexpr const char* View = "MainCanvas/CarDisplay";

// A car opened in the studio, a tap on its front door's hotspot, its
// selling points opened from the wheel, a tap on the marker of the one on
// show, its clip played to the end, a swipe across the popup to the next
// one, then the popup closed; a screenshot after each step.
std::string Script(const fs::path& shots)
{
    auto shot = [&](const char* name) { return "screenshot " + (shots / (std::string(name) + ".png")).string() + "\n"; };
    const std::string view = View;
    const std::string entry = view + "/RadialMenu/Wheel/Items/SellingPoints/Visual";
    // The first car shown opens the car-control tutorial over the middle of
    // the view, where the marker will be: its OK puts it away.
    return std::string(AcceptFirstRunScreens) + DownloadAndShowAster + "wait-for MainCanvas/Tutorials/CarControlTuto 5\nwait 0.5\n"
        + "tap MainCanvas/Tutorials/CarControlTuto/OK\nwait 0.5\n" + shot("1-car")
        // The front-left door faces away from the camera: the tap reaches it across the open cabin.
        + "tap Door_FL\nwait 2\n" + shot("1-door-open")
        + "wait-for " + view + "/RadialMenu/Open 10\ntap " + view + "/RadialMenu/Open\nwait 1\n"
        + "expect-hit " + entry + "\ntap " + entry + "\nwait 3\n" + shot("2-selling-point")
        // The marker of the selling point on show opens it again, from the marker.
        + "tap USPMarker-0\nwait 3\n" + shot("2-marker")
        // The selling point's clip, launched from its picture, twice while it plays and once after its end.
        + "tap " + view + "/SellingPointPopup/Content/LaunchVideo\nwait 1\n" + shot("3-video") + "wait 1\n" + shot("3-video-later")
        + "wait 3\n" + shot("3-video-ended")
        // A swipe of 0.4 of the screen's width to the right, across the popup.
        + "drag 190 126 450 126 0.6\nwait 3\n" + shot("3-next-selling-point")
        + "expect-hit " + view + "/SellingPointPopup/Close\ntap " + view + "/SellingPointPopup/Close\nwait 1\n" + shot("4-closed");
}

}

TEST(SellingPoints, ADoorOpensFromItsHotspotAndTheMarkerAndASwipeShowTheSellingPoints)
{
    const fs::path shots = FreshShotsFolder("selling-points", "en");
    const auto run = RunSampleScript("usp", { "en", "English" }, "640x360", Script(shots));
    ASSERT_EQ(run.exitCode, 0) << "the script runs to its end; otherwise it names the step and the widget that failed: " << run.output;
    EXPECT_NE(run.output.find("[ClickableAction] Activat trigger  : Open"), std::string::npos) << "the tap opened a door: " << run.output;
    EXPECT_NE(run.output.find("[USPMarger] Ask Open"), std::string::npos) << "the tap reached the marker: " << run.output;
    EXPECT_NE(run.output.find("[InfoPopupManager] Open popup"), std::string::npos) << "the wheel's entry opened the popup: " << run.output;
    EXPECT_NE(run.output.find("[InfoPopupManager] Close popup"), std::string::npos) << "its close button closed it: " << run.output;
    EXPECT_NE(run.output.find("[InfoPopupManager] Video played to its end"), std::string::npos) << "the clip played to its end: " << run.output;

    const char* names[] = { "1-car", "1-door-open", "2-selling-point", "2-marker", "3-video", "3-video-later", "3-video-ended",
        "3-next-selling-point", "4-closed" };
    for (const char* name : names) {
        const auto image = engine::ImageCodec::Load(shots / (std::string(name) + ".png"));
        ASSERT_TRUE(image) << name << " was written";
    }
    const auto closed = engine::ImageCodec::Load(shots / "1-car.png");
    const auto open = engine::ImageCodec::Load(shots / "1-door-open.png");
    EXPECT_NE(closed->pixels, open->pixels) << "the open door shows";
    const auto first = engine::ImageCodec::Load(shots / "2-selling-point.png");
    const auto next = engine::ImageCodec::Load(shots / "3-next-selling-point.png");
    EXPECT_NE(first->pixels, next->pixels) << "the swipe shows another selling point";

    // The clip sits where the popup shows its picture, right of the text.
    const auto playing = engine::ImageCodec::Load(shots / "3-video.png");
    const auto later = engine::ImageCodec::Load(shots / "3-video-later.png");
    const auto ended = engine::ImageCodec::Load(shots / "3-video-ended.png");
    auto differs = [](const engine::Image& a, const engine::Image& b) {
        long sum = 0, n = 0;
        for (int y = 210; y < 255; ++y) {
            for (int x = 420; x < 560; ++x, ++n) {
                for (int c = 0; c < 3; ++c) {
                    sum += std::abs(int(a.PixelAt(x, y)[c]) - int(b.PixelAt(x, y)[c]));
                }
            }
        }
        return sum / (3 * n);
    };
    EXPECT_GT(differs(*playing, *later), 2) << "the clip's frames change while it plays";
    EXPECT_GT(differs(*later, *ended), 2) << "the clip's panel closes at its end";
}

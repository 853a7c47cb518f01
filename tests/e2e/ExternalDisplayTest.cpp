#include "PlayerProcess.h"

#include "engine/image/ImageCodec.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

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

}

// With two displays and the head-tracked portal stored as the external
// display's mode, the showroom starts on display 0 and the portal on display
// 1, its eye following a recorded viewer who walks slowly from left to right.
// Unplugging the second display tears the portal down; plugging it back
// builds it again. The pictures of both displays are kept for a person to look at.
TEST(ExternalDisplay, TheSecondDisplayShowsTheHeadTrackedPortalAndARePlugRebuildsIt)
{
    const fs::path folder = fs::temp_directory_path() / ("vordi-e2e-displays-" + std::to_string(getpid()));
    const fs::path shots = fs::path(VORDI_BINARY_DIR) / "e2e-screenshots" / "external-display";
    fs::remove_all(folder);
    fs::create_directories(folder / "data");
    fs::remove_all(shots);
    fs::create_directories(shots);
    std::ofstream(folder / "data" / "prefs.json") << R"({"extendedDisplay":1,"useTracking":1})";

    auto shot = [&](int display, const char* name) {
        return "screenshot-display " + std::to_string(display) + " " + (shots / (std::string(name) + ".png")).string() + "\n";
    };
    const std::string script = "wait 4\n" + shot(0, "display0-showroom") + shot(1, "display1-portal-left") + "wait 4\n"
        + shot(1, "display1-portal-later") + "displays 1\nwait 0.5\ndisplays 2\nwait 3\n" + shot(1, "display1-portal-rebuilt");
    std::ofstream(folder / "displays.script") << script;
    const auto run = RunPlayer({ "--headless", "--displays", "2", "--pose-replay", (fs::path(VORDI_SOURCE_DIR) / "tests/fixtures/pose/walk.jsonl").string(),
                                   "--server", "http://127.0.0.1:9", "--data-dir", (folder / "data").string(), "--size", "640x360", "--msaa", "1",
                                   "--script", (folder / "displays.script").string() },
        180);
    ASSERT_EQ(run.exitCode, 0) << "the script runs to its end: " << run.output;
    EXPECT_EQ(Occurrences(run.output, "[ExtendedDisplayManager] Extended display with tracking Initialized"), 2u)
        << "one portal set-up per connection: " << run.output;
    EXPECT_EQ(Occurrences(run.output, "Destroying Tracking"), 1u) << "the unplugged display's portal is torn down once: " << run.output;

    auto load = [&](const char* name) { return engine::ImageCodec::Load(shots / (std::string(name) + ".png")); };
    const auto showroom = load("display0-showroom");
    const auto left = load("display1-portal-left");
    const auto later = load("display1-portal-later");
    const auto rebuilt = load("display1-portal-rebuilt");
    ASSERT_TRUE(showroom && left && later && rebuilt) << "both displays' pictures were written";
    EXPECT_EQ(left->width, 640) << "the second display is drawn at its size";
    EXPECT_NE(showroom->pixels, left->pixels) << "the two displays show different pictures";
    EXPECT_NE(left->pixels, later->pixels) << "the portal's view moves with the walking viewer";
    fs::remove_all(folder);
}

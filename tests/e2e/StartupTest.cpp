/*
 * Starts the player without a window for a fixed number of frames, varying the camera permission
 * and the deep link, and checks the traces it leaves. These are the log lines in its output, the
 * headset ids in prefs.json and the order of events in analytics.jsonl. Each test works in a data
 * folder of its own, read after the player has exited and then removed. Only the last test reuses
 * its folder between runs, because it checks what carries over.
 */
#include "PlayerProcess.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Only clears the path and does not create it, so the player starts with no data folder at all.
// The process id keeps test processes running side by side apart; within one process each test
// needs a different name.
fs::path FreshFolder(const std::string& name)
{
    auto p = fs::temp_directory_path() / ("vordi-e2e-" + name + "-" + std::to_string(getpid()));
    fs::remove_all(p);
    return p;
}

// A missing or unreadable file gives an empty object, so callers can use value() with a fallback
// and get a failed comparison instead of an exception.
nlohmann::json Prefs(const fs::path& data)
{
    std::ifstream in(data / "prefs.json");
    auto doc = nlohmann::json::parse(in, nullptr, false);
    return doc.is_discarded() ? nlohmann::json::object() : doc;
}

// The event names of analytics.jsonl, in order.
std::vector<std::string> Events(const fs::path& data)
{
    std::vector<std::string> names;
    std::ifstream in(data / "analytics.jsonl");
    for (std::string line; std::getline(in, line);) {
        auto e = nlohmann::json::parse(line, nullptr, false);
        // A line that is not valid JSON, or has no event, is skipped without a place in the list,
        // so positions count named events only and not lines of the file.
        if (!e.is_discarded() && e.contains("event")) {
            names.push_back(e["event"].get<std::string>());
        }
    }
    return names;
}

// Gives the first occurrence. A missing name gives npos, the largest size_t, which compares as
// later than any real position; a caller comparing two positions has to check for presence
// separately.
size_t IndexOf(const std::vector<std::string>& names, const std::string& name)
{
    auto it = std::find(names.begin(), names.end(), name);
    return it == names.end() ? std::string::npos : static_cast<size_t>(it - names.begin());
}

bool Has(const std::string& output, const std::string& fragment) { return output.find(fragment) != std::string::npos; }

}

TEST(Startup, GrantedCameraWithAHeadsetLinkStoresIdsAndOpensTheShowroom)
{
    auto data = FreshFolder("granted");
    auto run = RunPlayer({ "--headless", "--frames", "300", "--camera-permission", "granted", "--deeplink", "vordi://open?headsetID&h1;h2",
        "--data-dir", data.string() });
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(Has(run.output, "[DeepLink] Args : headsetID&h1;h2 => 2 args!")) << run.output;
    EXPECT_TRUE(Has(run.output, "[DeepLink] Set HeadsetID to : h1;h2")) << run.output;
    EXPECT_TRUE(Has(run.output, "[SceneManager] Load scene Showroom_AR")) << run.output;
    EXPECT_EQ(Prefs(data).value("HeadsetID", ""), "h1;h2;") << "the ids are stored each followed by ;";

    auto events = Events(data);
    size_t start = IndexOf(events, "StartScreen"), launch = IndexOf(events, "LaunchMainScene"), granted = IndexOf(events, "CameraPermissionGranted");
    // These three checks come before the comparisons because a missing LaunchMainScene would
    // otherwise count as coming after StartScreen.
    ASSERT_NE(start, std::string::npos) << "StartScreen is logged";
    ASSERT_NE(launch, std::string::npos) << "LaunchMainScene is logged";
    ASSERT_NE(granted, std::string::npos) << "CameraPermissionGranted is logged";
    EXPECT_LT(start, launch) << "StartScreen comes first";
    EXPECT_LT(launch, granted) << "with the permission held, the loading routine logs before the granted event";
    fs::remove_all(data);
}

TEST(Startup, RefusedCameraShowsTheHelpAndLoadsNoScene)
{
    auto data = FreshFolder("denied");
    auto run = RunPlayer({ "--headless", "--frames", "120", "--camera-permission", "denied", "--data-dir", data.string() });
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(Has(run.output, "[SplashManager] Camera permission refused: help shown")) << run.output;
    // Absence is only shown for the 120 frames of this run, so the help line checked above
    // matters: it proves the refusal was reached within them.
    EXPECT_FALSE(Has(run.output, "[SceneManager] Load scene Showroom_AR")) << "no scene load after a refusal: " << run.output;
    auto events = Events(data);
    EXPECT_NE(IndexOf(events, "CameraPermissionRefused"), std::string::npos) << "the refusal is logged to analytics";
    EXPECT_EQ(IndexOf(events, "LaunchMainScene"), std::string::npos) << "the showroom is never launched";
    fs::remove_all(data);
}

// The mirror of the granted case: there LaunchMainScene comes before CameraPermissionGranted, here
// the answer has to arrive before the loading can start.
TEST(Startup, ACameraPermissionAskedForAndGrantedLogsGrantedFirst)
{
    auto data = FreshFolder("ask");
    auto run = RunPlayer({ "--headless", "--frames", "150", "--camera-permission", "ask", "--data-dir", data.string() });
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(Has(run.output, "[SceneManager] Load scene Showroom_AR")) << run.output;
    auto events = Events(data);
    ASSERT_NE(IndexOf(events, "CameraPermissionGranted"), std::string::npos) << "the answer is logged";
    EXPECT_LT(IndexOf(events, "CameraPermissionGranted"), IndexOf(events, "LaunchMainScene")) << "granted on request: the event comes first";
    fs::remove_all(data);
}

TEST(Startup, ASecondRunOnTheSameDataFolderKeepsTheFirstRunsHeadsetIds)
{
    auto data = FreshFolder("two-runs");
    auto first = RunPlayer({ "--headless", "--frames", "30", "--deeplink", "vordi://open?headsetID&h1;h2", "--data-dir", data.string() });
    ASSERT_EQ(first.exitCode, 0) << first.output;
    // The link repeats h2 and brings h3. With h1;h2; stored, only h3 is added, giving h1;h2;h3;
    // without a second h2.
    auto second = RunPlayer({ "--headless", "--frames", "30", "--deeplink", "vordi://open?headsetID&h2;h3", "--data-dir", data.string() });
    ASSERT_EQ(second.exitCode, 0) << second.output;
    EXPECT_TRUE(Has(second.output, "[AppManager] Add Headset id : h3")) << second.output;
    EXPECT_FALSE(Has(second.output, "[AppManager] Add Headset id : h2")) << "h2 was read back as known: " << second.output;
    EXPECT_EQ(Prefs(data).value("HeadsetID", ""), "h1;h2;h3;") << "the second run added to what the first stored";

    // One bad id refuses the whole link: ok is well formed, yet it is not stored either, and the
    // list stays as the second run left it.
    auto third = RunPlayer({ "--headless", "--frames", "30", "--deeplink", "vordi://open?headsetID&ok;../x", "--data-dir", data.string() });
    EXPECT_TRUE(Has(third.output, "[DeepLink] Refused headset ids : ok;../x")) << third.output;
    EXPECT_EQ(Prefs(data).value("HeadsetID", ""), "h1;h2;h3;") << "a malformed link changes nothing";
    fs::remove_all(data);
}

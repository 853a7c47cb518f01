/*
 * Plays one script in the player against a content server on the sample content, all within a
 * scratch folder that goes away afterwards. Screenshots live apart, under the build folder, so
 * they outlast the run: a test empties that folder, writes its paths into the script, runs it,
 * then checks the images.
 */
#include "SampleScriptRun.h"

#include "ContentServerProcess.h"

#include "engine/image/ImageCodec.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

fs::path FreshShotsFolder(const std::string& run, const std::string& language)
{
    const fs::path shots = fs::path(VORDI_BINARY_DIR) / "e2e-screenshots" / run / language;
    fs::remove_all(shots);
    fs::create_directories(shots);
    return shots;
}

PlayerRun RunSampleScript(const std::string& run, const ScriptLanguage& language, const std::string& size, const std::string& script,
    const std::string& region, const std::vector<std::string>& options, const std::string& prefs)
{
    const fs::path folder = fs::temp_directory_path() / ("vordi-e2e-" + run + "-" + language.code + "-" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    engine::testing::ContentServerProcess server;
    const auto started = server.Start(fs::path(VORDI_BINARY_DIR) / "content/sample", folder / "requests.log", {});
    if (!started.empty()) {
        fs::remove_all(folder);
        return PlayerRun { -1, started };
    }
    // The temporary stream closes at the end of the statement, so the script is complete on disk
    // before the player starts.
    std::ofstream(folder / "run.script") << script;
    // Without prefs the data folder is left uncreated, as on a first start.
    if (!prefs.empty()) {
        fs::create_directories(folder / "data");
        std::ofstream(folder / "data" / "prefs.json") << prefs;
    }
    std::vector<std::string> arguments { "--headless", "--server", server.GetBaseUrl(), "--data-dir", (folder / "data").string(), "--region", region,
        "--language", language.code, "--size", size, "--script", (folder / "run.script").string() };
    arguments.insert(arguments.end(), options.begin(), options.end());
    // Allows 900 seconds in place of the default 120. A timed-out run also returns here, so the
    // server and folder are still cleaned up.
    const auto result = RunPlayer(arguments, 900);
    server.Stop(SIGTERM);
    fs::remove_all(folder);
    return result;
}

void ExpectScreenshots(const fs::path& shots, std::initializer_list<const char*> names, int width)
{
    for (const char* name : names) {
        const auto image = engine::ImageCodec::Load(shots / (std::string(name) + ".png"));
        // Leaves this function only: later names go unchecked, but the calling test carries on.
        ASSERT_TRUE(image) << name << " was written";
        EXPECT_EQ(image->width, width) << name << " is at the screen's size";
    }
}

#include "CatalogueScripts.h"
#include "ContentServerProcess.h"
#include "PlayerProcess.h"

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

bool Has(const std::string& output, const std::string& fragment) { return output.find(fragment) != std::string::npos; }

}

// A run killed while it loads a car leaves the bundle and its load mark on
// disk, as planted here after a clean run. The next run must not trust that
// bundle: the card offers the download again, the bundle is fetched anew
// through the content server, and the car is shown.
TEST(KilledLoad, AfterALoadThatWasKilledTheNextOpenDownloadsTheBundleAgainAndShowsTheCar)
{
    const fs::path folder = fs::temp_directory_path() / ("vordi-e2e-killed-load-" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    engine::testing::ContentServerProcess server;
    const auto started = server.Start(fs::path(VORDI_BINARY_DIR) / "content/sample", folder / "requests.log", {});
    ASSERT_TRUE(started.empty()) << started;
    const auto data = folder / "data";
    const auto bundle = data / "bundles/cars/Vordi_Aster_2025";
    const std::string bundleGet = "GET /bundlesv8/Android/cars/Vordi_Aster_2025";
    auto gets = [&] {
        auto lines = server.ReadLog();
        return std::count(lines.begin(), lines.end(), bundleGet);
    };

    const auto firstScript = folder / "first.script";
    std::ofstream(firstScript) << AcceptFirstRunScreens << DownloadAndShowAster;
    const std::vector<std::string> options = { "--headless", "--server", server.GetBaseUrl(), "--data-dir", data.string(), "--region", "GB", "--language", "en",
        "--size", "640x360" }; // small: the loads are checked, not the pictures
    auto withScript = [&](const fs::path& script) {
        auto arguments = options;
        arguments.insert(arguments.end(), { "--script", script.string() });
        return arguments;
    };
    const auto first = RunPlayer(withScript(firstScript), 400);
    ASSERT_EQ(first.exitCode, 0) << first.output;
    ASSERT_TRUE(Has(first.output, "[CarSpawner] Object instantiated : Vordi_Aster_2025")) << "the first run shows the car: " << first.output;
    ASSERT_TRUE(fs::exists(bundle)) << "the first run stored the bundle";
    ASSERT_FALSE(fs::exists(data / "bundles/cars/Vordi_Aster_2025.loading")) << "a load that ended leaves no mark";
    ASSERT_EQ(gets(), 1) << "the first run fetched the bundle once";

    // What kill -9 in the middle of the load leaves behind.
    std::ofstream(data / "bundles/cars/Vordi_Aster_2025.loading").close();

    // The language is stored now: the second run starts on the catalogue.
    const auto secondScript = folder / "second.script";
    std::ofstream(secondScript) << DownloadAndShowAster;
    const auto second = RunPlayer(withScript(secondScript), 400);
    server.Stop(SIGTERM);
    ASSERT_EQ(second.exitCode, 0) << "the card offers the download again and the run ends its script: " << second.output;
    EXPECT_EQ(gets(), 2) << "the second run fetched the bundle again from the content server";
    EXPECT_TRUE(Has(second.output, "[WebServer] The last load of ")) << "the untrusted bundle's deletion is logged: " << second.output;
    EXPECT_TRUE(Has(second.output, "[CarSpawner] Object instantiated : Vordi_Aster_2025")) << "the second run shows the car: " << second.output;
    EXPECT_TRUE(fs::exists(bundle)) << "the fresh bundle is stored";
    EXPECT_FALSE(fs::exists(data / "bundles/cars/Vordi_Aster_2025.loading")) << "the second load ended and took its mark away";
    fs::remove_all(folder);
}

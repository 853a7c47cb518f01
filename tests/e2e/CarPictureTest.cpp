#include "BlankPng.h"
#include "ContentServerProcess.h"
#include "PlayerProcess.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace fs = std::filesystem;

// A car picture that declares 12000 x 12000 pixels in a small file would take
// gigabytes once decoded. Served as every car's catalogue picture, each one is
// refused from its header with a line naming the file, and the catalogue
// still opens with its cards.
TEST(CarPictures, OversizedCarPicturesAreRefusedWhileTheCatalogueOpens)
{
    const fs::path folder = fs::temp_directory_path() / ("vordi-e2e-pictures-" + std::to_string(getpid()));
    fs::remove_all(folder);
    const fs::path content = folder / "content";
    fs::create_directories(folder);
    fs::copy(fs::path(VORDI_BINARY_DIR) / "content/sample", content, fs::copy_options::recursive);
    const auto huge = engine::testing::BlankPng(12000, 12000);
    int replaced = 0;
    for (const auto& entry : fs::directory_iterator(content / "images")) {
        // Car pictures are named after the car id; the paint swatches stay real.
        if (entry.path().filename().string().starts_with("Vordi_")) {
            std::ofstream(entry.path(), std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(huge.data()), static_cast<std::streamsize>(huge.size()));
            ++replaced;
        }
    }
    ASSERT_GT(replaced, 0) << "the sample content has car pictures to replace";

    engine::testing::ContentServerProcess server;
    const auto started = server.Start(content, folder / "requests.log", {});
    ASSERT_TRUE(started.empty()) << started;
    const auto data = folder / "data";
    const auto script = folder / "catalogue.script";
    std::ofstream(script) << "wait-for MainCanvas/LanguageUI/Validate 60\n"
                             "tap MainCanvas/LanguageUI/Validate\n"
                             "wait-for MainCanvas/LegalsUI/Validate 5\n"
                             "tap MainCanvas/LegalsUI/Validate\n"
                             "wait-for MainCanvas/Catalogue/ChooseCarUI/MainUI/List/Cards/Vordi Aster 30\n"
                             "wait 3\n";
    const auto run = RunPlayer({ "--headless", "--server", server.GetBaseUrl(), "--data-dir", data.string(), "--region", "GB", "--language", "en",
                                   "--size", "640x360", "--script", script.string() }, // small: the refusal is checked, not the picture
        400);
    server.Stop(SIGTERM);
    EXPECT_EQ(run.exitCode, 0) << "the player reaches the catalogue and ends its script: " << run.output;
    const auto picture = (data / "images" / "Vordi_Aster_2025.png").string();
    EXPECT_NE(run.output.find("[ImageCodec] Picture too large: 12000 x 12000 pixels, more than 8192 on a side (" + picture + ")"), std::string::npos)
        << "the car's picture is refused with a line naming it: " << run.output;
    fs::remove_all(folder);
}

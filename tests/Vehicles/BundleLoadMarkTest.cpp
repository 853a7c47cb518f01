/*
 * Checks a marker file that lies beside a bundle while the bundle is being loaded, so that a load
 * cut short can be recognised afterwards. Begin writes the mark and returns an owner whose
 * destruction deletes it; Usable needs the bundle present and no mark; Discard removes both. Each
 * test works in a temporary folder of its own, made in SetUp and removed in TearDown.
 */
#include "Vehicles/BundleLoadMark.h"

#include "engine/testing/TestDriver.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace fs = std::filesystem;

namespace {

struct MarkFixture : ::testing::Test {
    engine::TestDriver d;
    fs::path folder;
    fs::path bundle;

    void SetUp() override
    {
        d.world.GetLog().SetCapture(true);
        d.world.GetLog().SetEchoToStderr(false);
        std::random_device random;
        folder = fs::temp_directory_path() / ("vordi-mark-" + std::to_string(random()));
        fs::create_directories(folder);
        bundle = folder / "Vordi_Aster_2025";
    }
    void TearDown() override
    {
        // The overload with an error code keeps a failed clean-up from throwing out of TearDown.
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
};

}

TEST_F(MarkFixture, AMarkLivesExactlyAsLongAsItsLoadAndOnlyALeftMarkMakesTheBundleUnusable)
{
    std::ofstream(bundle) << "bundle bytes";
    EXPECT_TRUE(BundleLoadMark::Usable(bundle)) << "a stored bundle without a mark is usable";
    {
        // The inner scope plays the load: `mark` is destroyed at its closing brace, and the file
        // goes with it.
        auto mark = BundleLoadMark::Begin(bundle);
        ASSERT_NE(mark, nullptr) << "the mark is written";
        EXPECT_TRUE(fs::exists(folder / "Vordi_Aster_2025.loading")) << "the mark sits beside the bundle under the bundle's name";
        EXPECT_TRUE(BundleLoadMark::LoadWasCut(bundle)) << "while it is on disk a crash would leave it";
    }
    EXPECT_FALSE(fs::exists(folder / "Vordi_Aster_2025.loading")) << "the ended load takes its mark away";
    EXPECT_TRUE(BundleLoadMark::Usable(bundle)) << "after a load that ended the bundle is usable";

    // A killed run never ran the mark's end.
    std::ofstream(folder / "Vordi_Aster_2025.loading").close();
    EXPECT_FALSE(BundleLoadMark::Usable(bundle)) << "a bundle whose load never ended is not usable";
    BundleLoadMark::Discard(bundle, "Test");
    EXPECT_FALSE(fs::exists(bundle)) << "discarding deletes the bundle";
    EXPECT_FALSE(BundleLoadMark::LoadWasCut(bundle)) << "and its mark";
    EXPECT_FALSE(BundleLoadMark::Usable(bundle)) << "a missing bundle is not usable";
}

TEST_F(MarkFixture, AMarkThatCannotBeWrittenIsLoggedAndTheLoadGoesOnUnmarked)
{
    const fs::path nowhere = folder / "missing-folder" / "Vordi_Aster_2025";
    EXPECT_EQ(BundleLoadMark::Begin(nowhere), nullptr) << "no mark in a folder that does not exist";
    EXPECT_TRUE(d.world.GetLog().Contains("[BundleLoadMark] Cannot mark the load of ")) << "the failure is logged";
    // 250 characters plus the 8 of ".loading" make 258, more than the 255 that common file systems
    // allow for one name.
    EXPECT_FALSE(BundleLoadMark::MarkOf(folder / std::string(250, 'a')).has_value()) << "a name with no room for the mark suffix is refused by the checked join";
}

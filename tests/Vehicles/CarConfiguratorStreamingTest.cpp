/*
 * Checks how heavy textures from a bundle replace a car's light ones on visible materials, and how
 * they are dropped again once the material is hidden. The bundle is a zip made in memory, and
 * texture width tells the two kinds apart: 16 for heavy, 4 for light. Setting a car or changing a
 * choice starts a streaming run that advances as the world is stepped, so tests wait for it to end
 * before reading widths. Waiting for a bundle and low memory are covered as well.
 */
#include "ConfiguratorFixture.h"

#include "engine/assets/AssetBundle.h"
#include "engine/image/ImageCodec.h"
#include "engine/platform/MemoryNotifications.h"

#include "../engine/assets/TestArchives.h" // zip archives made in memory

#include <gtest/gtest.h>

#include <chrono>

using namespace configurator_test;
using namespace std::chrono_literals;

namespace {

std::vector<uint8_t> Png(int side)
{
    engine::Image image;
    image.width = image.height = side;
    // Four bytes per pixel, so a side of 16 needs 1024 bytes. The uniform value is enough because
    // only the width is checked.
    image.pixels.assign(static_cast<size_t>(side * side * 4), 200);
    return engine::ImageCodec::EncodePng(image);
}

// The car's texture bundle: a 16-pixel heavy texture for each light one.
struct StreamingFixture : ConfiguratorFixture {
    std::shared_ptr<engine::AssetBundle> OpenTextureBundle()
    {
        auto open = engine::AssetBundle::LoadFromMemoryAsync(
            engine::testing::MakeZip({ { "Rim17_Albedo.png", Png(16) }, { "Rim18_Albedo.png", Png(16) }, { "Badge_Albedo.png", Png(16) } }),
            "vordi_test_textures");
        // An ASSERT cannot be used in a function that returns a value, so callers check the
        // returned bundle themselves.
        EXPECT_TRUE(d.StepUntilWithin([&] { return open->isDone; }, 10s)) << "the texture bundle opens";
        return open->bundle;
    }

    bool StreamingEnds()
    {
        // Also true at once when no run is active, so it has to be called after the action that
        // starts one.
        return d.StepUntilWithin([&] { return !manager->updateTexturesRoutine.IsRunning(); }, 20s);
    }

    int Width(const std::string& material) const
    {
        // Returns 0 for a material without a base map, which matches neither the light nor the
        // heavy width.
        auto t = Mat(material)->GetTexture("_BaseMap");
        return t ? t->Width() : 0;
    }
};

}

TEST_F(StreamingFixture, HeavyTexturesFollowWhatIsVisible)
{
    SpawnCar();
    // Attached before SetCar so that the run finds the bundle without waiting.
    car->texsBundle = OpenTextureBundle();
    ASSERT_TRUE(car->texsBundle);
    manager->SetCar(car);
    ASSERT_TRUE(StreamingEnds()) << "the streaming run ends";

    EXPECT_EQ(Width("Rim18"), 16) << "the visible wheel gets its heavy texture";
    EXPECT_EQ(Width("Badge"), 16) << "the visible badge gets its heavy texture";
    EXPECT_EQ(Width("Rim17"), 4) << "the hidden wheel keeps its light texture";
    EXPECT_EQ(engine::AssetBundle::LoadedTextureCount(), 2) << "two heavy textures are in memory";

    // The other version hides the badge and the 18-inch wheel.
    manager->UpdateVersion("Édition+");
    ASSERT_TRUE(StreamingEnds()) << "the next run ends";

    EXPECT_EQ(Width("Rim17"), 16) << "the wheel now shown gets its heavy texture";
    EXPECT_EQ(Width("Rim18"), 4) << "the hidden wheel has its light texture back";
    EXPECT_EQ(Width("Badge"), 4) << "the hidden badge has its light texture back";
    // From two to one: Rim18 and Badge are released while Rim17 is loaded.
    EXPECT_EQ(engine::AssetBundle::LoadedTextureCount(), 1) << "the heavy textures of hidden materials are released";
}

TEST_F(StreamingFixture, TheRunWaitsThirtySecondsForTheBundle)
{
    SetUpCar();
    d.Step(3);
    d.clock().Advance(29s);
    d.Step(3);
    EXPECT_TRUE(manager->updateTexturesRoutine.IsRunning()) << "the run still waits before 30 s";
    EXPECT_FALSE(Logged("No asset bundle for textures"));

    manager->UpdateWheels("W17");
    // 58 seconds have passed since the first run began but only 29 since the restart; the 2
    // seconds added below make 31.
    d.clock().Advance(29s);
    d.Step(3);
    EXPECT_TRUE(manager->updateTexturesRoutine.IsRunning()) << "a choice restarts the run and its 30-second wait";

    d.clock().Advance(2s);
    d.Step(3);
    EXPECT_FALSE(manager->updateTexturesRoutine.IsRunning()) << "the run ends once 30 s have passed";
    EXPECT_TRUE(Logged("[car] No asset bundle for textures : vordi_test_textures")) << "the missing bundle is named";
    EXPECT_EQ(Width("Rim18"), 4) << "the model keeps its light textures";
}

TEST_F(StreamingFixture, LowMemoryEndsTheRunAfterTheMaterialInProgress)
{
    SpawnCar();
    car->texsBundle = OpenTextureBundle();
    manager->SetCar(car);
    // Raised before the world is stepped again, while the run is still in progress.
    engine::MemoryNotifications::Of(d.world).lowMemory.Invoke();
    EXPECT_TRUE(manager->lowMemoryMode) << "the notification sets the low-memory mode";
    EXPECT_TRUE(Logged("LOW MEMORY ALERT"));
    ASSERT_TRUE(StreamingEnds());
    // Relies on Badge not being the material in progress when the notification arrives.
    EXPECT_EQ(Width("Badge"), 4) << "materials after the one in progress are not streamed";

    manager->UpdateModelTextures();
    // Read before any further step: starting the run is what clears the mode, not finishing it.
    EXPECT_FALSE(manager->lowMemoryMode) << "the next run clears the mode";
    ASSERT_TRUE(StreamingEnds());
    EXPECT_EQ(Width("Badge"), 16) << "the next run streams every visible material";
}

/*
 * Runs the store's screenshot batch over two cars and two devices with a renderer that draws
 * nothing, then judges it by the files it leaves and by the objects active on the way. The fixture
 * fills the store's lists and steps one frame; the test raises the flag and steps until the batch
 * has ended. Picture sizes, car names and the bare or menu state are all read back from the file
 * names.
 */
#include "Tools/ScreenshotsStore.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/testing/TestDriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

using namespace engine;

namespace {

// Two cars and two devices of small sizes, shot with a blank renderer: the
// file names and which objects are shown while each picture is taken.
struct StoreFixture : ::testing::Test {
    TestDriver driver { 1.0f / 60.0f };
    ScreenshotsStore* store { nullptr };
    std::vector<std::string> activeDuringShots;

    void SetUp() override
    {
        // The world's data folder is placed two levels down because the pictures land in a
        // Screenshots folder two levels above it, which keeps them inside the driver's own folder.
        driver.world.SetDataFolder(driver.DataFolder() / "a" / "b");
        driver.world.GetLog().SetCapture(true);
        driver.world.GetLog().SetEchoToStderr(false);
        Renderer::Install(driver.world, { .nullRenderer = true, .width = 32, .height = 32 });
        store = &driver.world.CreateObject("Store").AddComponent<ScreenshotsStore>();
        store->mainCamera = &driver.world.CreateObject("Camera").AddComponent<Camera>();
        // The car lists run in parallel: index i must name the same car in cars, backgrounds,
        // blurryBackgrounds and mainLightAngle. The second name holds a path separator to test how
        // file names are built.
        for (const char* car : { "Pico", "../Aster" }) {
            store->cars.emplace_back(driver.world.CreateObject(car));
            store->backgrounds.emplace_back(driver.world.CreateObject(std::string(car) + "Back"));
            store->blurryBackgrounds.emplace_back(driver.world.CreateObject(std::string(car) + "Blur"));
            store->mainLightAngle.push_back({ 40.0f, 10.0f, 0.0f });
        }
        for (const char* device : { "Phone", "Tablet" }) {
            store->devices.emplace_back(driver.world.CreateObject(device));
            store->devicesMasks.emplace_back(driver.world.CreateObject(std::string(device) + "Mask"));
        }
        // One size per device, in the order of the devices list. The fractional 4.5 shows where
        // truncation happens: the expected file name has 8, so 4.5 becomes 4 before doubling, not
        // 9 afterwards.
        store->devicesRes = { { 8.0f, 4.5f }, { 6.0f, 8.0f } };
        driver.Step();
    }

    std::vector<std::string> Pictures() const
    {
        std::vector<std::string> names;
        std::error_code ec;
        // With an error code, a missing folder gives an empty list instead of an exception.
        // Directory order is unspecified, so the names are sorted before they are compared.
        for (const auto& entry : std::filesystem::directory_iterator(driver.DataFolder() / "Screenshots", ec)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }
};

}

TEST_F(StoreFixture, EachCarIsShotInEachDeviceBareAndWithTheMenus)
{
    store->doScreenshots = true;
    ASSERT_TRUE(driver.StepUntil([&] {
        if (store->IsRunning()) {
            std::string shown;
            for (const char* name : { "Pico", "../Aster", "Phone", "Tablet", "PicoBack", "../AsterBack" }) {
                // The lookup passes over inactive objects here, so finding a name means that the
                // object is shown.
                if (driver.world.FindObject(name)) {
                    shown += std::string(shown.empty() ? "" : " ") + name;
                }
            }
            if (activeDuringShots.empty() || activeDuringShots.back() != shown) {
                activeDuringShots.push_back(shown);
            }
        }
        // The batch is not yet running when the wait begins, so the log line is needed as well to
        // tell finished from not started. The limit of 60 * 20 steps is 20 seconds of simulated
        // time.
        return !store->IsRunning() && driver.world.GetLog().Contains("Took screenshot to:");
    }, 60 * 20)) << "the batch ends";
    const std::vector<std::string> expected {
        "screen_12x16_.._Aster_Tablet_Main.jpg", "screen_12x16_Pico_Tablet_Main.jpg",
        "screen_16x8_.._Aster_Phone_Main.jpg", "screen_16x8_Pico_Phone_.jpg", "screen_16x8_Pico_Phone_Main.jpg",
    };
    EXPECT_EQ(Pictures(), expected) << "twice the device's size truncated to whole pixels; once bare, then with the main menus for good; a car id stays inside the folder";
    ASSERT_GE(activeDuringShots.size(), 2u);
    EXPECT_EQ(activeDuringShots.front(), "Pico Phone PicoBack") << "only the current car, its background and the current device are shown";
    // Index 1 is the last car and the last device, so the parent checked is the one left by the
    // batch's final combination.
    EXPECT_EQ(store->blurryBackgrounds[1]->Parent(), store->devicesMasks[1].Get()) << "the blurred background goes into the current device's mask";
}

/*
 * Builds an imitation power-supply folder in the temp directory and checks what DesktopBattery
 * reads from it. One battery object serves the whole test while the files change underneath it, so
 * each query has to read the folder afresh.
 */
#include "engine/platform/Battery.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
void Write(const fs::path& file, const std::string& text)
{
    fs::create_directories(file.parent_path());
    std::ofstream(file) << text;
}
}

TEST(Battery, TheDesktopReadsTheFirstBatteryOfThePowerSupplyFolder)
{
    // The process id keeps test runs that happen at the same time out of each other's folders.
    auto root = fs::temp_directory_path() / ("vordi-power-" + std::to_string(getpid()));
    fs::remove_all(root);
    engine::DesktopBattery battery(root);
    EXPECT_EQ(battery.BatteryLevel(), -1.0f) << "no power-supply folder: no battery";

    Write(root / "AC" / "type", "Mains\n");
    Write(root / "AC" / "capacity", "100\n");
    EXPECT_EQ(battery.BatteryLevel(), -1.0f) << "a mains supply is not a battery";

    // BAT1 is written first and holds a valid 10, so the cases below also show that an unreadable
    // BAT0 gives -1 and does not fall through to the next battery.
    Write(root / "BAT1" / "type", "Battery\n");
    Write(root / "BAT1" / "capacity", "10\n");
    Write(root / "BAT0" / "type", "Battery\n");
    Write(root / "BAT0" / "status", "Discharging\n");
    struct Case {
        const char* capacity;
        float level;
    };
    for (auto c : { Case { "42\n", 0.42f }, Case { "100", 1.0f }, Case { "0", 0.0f }, Case { "101", -1.0f }, Case { "-3", -1.0f }, Case { "4x", -1.0f }, Case { "", -1.0f } }) {
        Write(root / "BAT0" / "capacity", c.capacity);
        EXPECT_FLOAT_EQ(battery.BatteryLevel(), c.level) << "capacity \"" << c.capacity << "\" of the first battery by name";
    }
    EXPECT_EQ(battery.Status(), engine::BatteryStatus::Discharging);
    fs::remove_all(root);
}

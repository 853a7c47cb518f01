#pragma once

#include <filesystem>

namespace engine {

enum class BatteryStatus { Unknown, Charging, Discharging, NotCharging, Full };

// The device's battery.
class Battery {
public:
    virtual ~Battery() = default;
    // 0 to 1; -1 when the device has no battery or cannot tell.
    virtual float BatteryLevel() const = 0;
    virtual BatteryStatus Status() const = 0;
};

// Reads the first battery of the power-supply class folder.
class DesktopBattery : public Battery {
public:
    explicit DesktopBattery(std::filesystem::path powerSupplyFolder = "/sys/class/power_supply")
        : folder_(std::move(powerSupplyFolder))
    {
    }
    float BatteryLevel() const override;
    BatteryStatus Status() const override;

private:
    std::filesystem::path FirstBattery() const;
    std::filesystem::path folder_;
};

class ScriptedBattery : public Battery {
public:
    float BatteryLevel() const override { return level; }
    BatteryStatus Status() const override { return status; }
    float level { 1.0f };
    BatteryStatus status { BatteryStatus::Full };
};

}

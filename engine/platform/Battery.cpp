/*
 * Reads charge and status from one-line text files in a battery's folder under folder_. Every
 * query searches for the battery again, so one that appears or goes is noticed at the next call.
 */
#include "engine/platform/Battery.h"

#include <charconv>
#include <fstream>
#include <string>
#include <system_error>

namespace engine {

namespace {
// A missing or unreadable file gives an empty string, which matches no type or status and fails as
// a number.
std::string FirstLine(const std::filesystem::path& file)
{
    std::ifstream in(file);
    std::string line;
    if (in) {
        std::getline(in, line);
    }
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\n')) {
        line.pop_back();
    }
    return line;
}
}

std::filesystem::path DesktopBattery::FirstBattery() const
{
    std::error_code ec;
    std::filesystem::path best;
    // Directory order is unspecified, so the smallest path wins: BAT0 before BAT1. An error ends
    // the search with the best found so far.
    for (auto it = std::filesystem::directory_iterator(folder_, ec); !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        if (FirstLine(it->path() / "type") == "Battery" && (best.empty() || it->path() < best)) {
            best = it->path();
        }
    }
    return best;
}

float DesktopBattery::BatteryLevel() const
{
    auto battery = FirstBattery();
    if (battery.empty()) {
        return -1.0f;
    }
    std::string text = FirstLine(battery / "capacity");
    int percent = -1;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), percent);
    // The whole text must be a number: "85" gives 0.85, while "85%" stops the parse early and
    // gives -1.
    if (text.empty() || ec != std::errc() || ptr != text.data() + text.size() || percent < 0 || percent > 100) {
        return -1.0f;
    }
    return static_cast<float>(percent) / 100.0f;
}

BatteryStatus DesktopBattery::Status() const
{
    auto battery = FirstBattery();
    if (battery.empty()) {
        return BatteryStatus::Unknown;
    }
    std::string s = FirstLine(battery / "status");
    if (s == "Charging") {
        return BatteryStatus::Charging;
    }
    if (s == "Discharging") {
        return BatteryStatus::Discharging;
    }
    if (s == "Not charging") {
        return BatteryStatus::NotCharging;
    }
    if (s == "Full") {
        return BatteryStatus::Full;
    }
    return BatteryStatus::Unknown;
}

}

#pragma once

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>

// Numbers in the packer's log lines, as their placeholders print them.
namespace Packing::Voxel::LogFormat {

// A float as its shortest round-trip text, as "{0}" prints it.
inline std::string Text(float v)
{
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
    return ec == std::errc() ? std::string(buffer, end) : std::string("?");
}

// Fixed decimals with halves rounded away from zero, as "{0:0.00}" prints.
inline std::string Fixed(double v, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    const double rounded = std::round(v * scale) / scale;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, rounded == 0.0 ? 0.0 : rounded);
    return buffer;
}

}

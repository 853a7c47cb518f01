/*
 * Formats seconds as text, each part worked out from the input by itself: 75.25 with hundredths
 * gives "01:15:25", and 3600 without them gives "60:00", since minutes don't roll over into hours.
 */
#include "AppManagement/Utils/TimeFormat.h"

#include <cmath>
#include <cstdio>

namespace Utils {

std::string Time::SecondsToString(float seconds, bool withHundredths)
{
    long minutes = static_cast<long>(std::floor(seconds / 60.0f));
    long secs = static_cast<long>(std::nearbyint(std::fmod(seconds, 60.0f)));
    char buffer[64];
    if (!withHundredths) {
        std::snprintf(buffer, sizeof buffer, "%02ld:%02ld", minutes, secs);
    } else {
        float fraction = seconds - std::trunc(seconds);
        long hundredths = static_cast<long>(std::nearbyint(fraction * 100.0f));
        std::snprintf(buffer, sizeof buffer, "%02ld:%02ld:%02ld", minutes, secs, hundredths);
    }
    return buffer;
}

}

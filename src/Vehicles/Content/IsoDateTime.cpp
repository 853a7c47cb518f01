/*
 * Converts between ISO 8601 text and instants on the UTC line, to the millisecond. Parse checks
 * the 19-character date and time by position, then walks the optional fraction and zone, and gives
 * an empty result when something is out of range or left over. Format splits an instant into its
 * day and the time within that day.
 */
#include "Vehicles/Content/IsoDateTime.h"

#include <cstdio>

namespace {
bool Digits(std::string_view s, size_t at, size_t count, int& out)
{
    // The length is checked before the loop, so callers may ask for digits past the end of the
    // text and get false.
    if (at + count > s.size()) {
        return false;
    }
    out = 0;
    for (size_t i = at; i < at + count; ++i) {
        if (s[i] < '0' || s[i] > '9') {
            return false;
        }
        out = out * 10 + (s[i] - '0');
    }
    return true;
}
}

std::optional<DateTime> IsoDateTime::Parse(std::string_view s)
{
    using namespace std::chrono;
    int y, mo, d, h, mi, sec;
    if (!Digits(s, 0, 4, y) || s.size() < 19 || s[4] != '-' || !Digits(s, 5, 2, mo) || s[7] != '-' || !Digits(s, 8, 2, d)
        || s[10] != 'T' || !Digits(s, 11, 2, h) || s[13] != ':' || !Digits(s, 14, 2, mi) || s[16] != ':' || !Digits(s, 17, 2, sec)) {
        return std::nullopt;
    }
    year_month_day date { year { y }, month { static_cast<unsigned>(mo) }, day { static_cast<unsigned>(d) } };
    // ok() knows month lengths and leap years, so 30 February is refused here. A leap second
    // written as 60 is refused too.
    if (!date.ok() || h > 23 || mi > 59 || sec > 59) {
        return std::nullopt;
    }
    size_t at = 19;
    int millis = 0;
    if (at < s.size() && s[at] == '.') {
        ++at;
        size_t first = at;
        while (at < s.size() && s[at] >= '0' && s[at] <= '9') {
            // Digits after the third are cut, not rounded: .1239 gives 123.
            if (at - first < 3) {
                millis = millis * 10 + (s[at] - '0');
            }
            ++at;
        }
        size_t count = at - first;
        if (count == 0 || count > 9) {
            return std::nullopt;
        }
        // A short fraction is scaled up to milliseconds: .5 is read as 5, then becomes 50 and 500.
        for (size_t i = count; i < 3; ++i) {
            millis *= 10;
        }
    }
    minutes offset { 0 };
    if (at < s.size()) {
        if (s[at] == 'Z' && at + 1 == s.size()) {
            at += 1;
        } else if ((s[at] == '+' || s[at] == '-') && at + 6 == s.size() && s[at + 3] == ':') {
            int oh, om;
            if (!Digits(s, at + 1, 2, oh) || !Digits(s, at + 4, 2, om) || oh > 23 || om > 59) {
                return std::nullopt;
            }
            offset = hours { oh } + minutes { om };
            if (s[at] == '-') {
                offset = -offset;
            }
            at += 6;
        } else {
            return std::nullopt;
        }
    }
    if (at != s.size()) {
        return std::nullopt;
    }
    // A local time ahead of UTC by the offset is that much earlier on the UTC line.
    return sys_days { date } + hours { h } + minutes { mi } + seconds { sec } + milliseconds { millis } - offset;
}

DateTime IsoDateTime::Earliest()
{
    using namespace std::chrono;
    return sys_days { year { 1 } / January / 1 };
}

std::string IsoDateTime::Format(DateTime t)
{
    using namespace std::chrono;
    // floor rounds towards the past, so an instant before 1970 still gets a time of day that is
    // not negative.
    auto days = floor<std::chrono::days>(t);
    year_month_day ymd { days };
    hh_mm_ss<milliseconds> tod { t - days };
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
        static_cast<unsigned>(ymd.day()), static_cast<int>(tod.hours().count()), static_cast<int>(tod.minutes().count()),
        static_cast<int>(tod.seconds().count()), static_cast<int>(tod.subseconds().count()));
    return buf;
}

#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

// An instant on the UTC time line, to the millisecond.
using DateTime = std::chrono::sys_time<std::chrono::milliseconds>;

// ISO 8601 date and time as the catalogue writes it:
// YYYY-MM-DDThh:mm:ss, then optional .fff (1 to 9 digits, kept to the
// millisecond), then optional Z, +hh:mm or -hh:mm. Without a zone the time
// is UTC.
class IsoDateTime {
public:
    // Nothing when the text is not of that form or names no real date.
    static std::optional<DateTime> Parse(std::string_view text);
    // The earliest date: the value of a release date that is not given.
    static DateTime Earliest();
    static std::string Format(DateTime t);
};

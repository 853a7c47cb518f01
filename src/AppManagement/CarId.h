#pragma once

#include <string>
#include <string_view>

// A car id becomes file names, folder names and parts of addresses, so it
// is checked wherever it does: letters, digits, "_", "-" and "." only, not
// "." or "..", 1 to 64 characters.
class CarId {
public:
    static constexpr size_t MaxLength = 64;

    static bool IsValid(std::string_view id);
    // IsValid, logging "[<who>] Refused car id ..." when it fails.
    static bool Check(std::string_view id, std::string_view who);
    // The id with control characters masked and its length capped, for log lines.
    static std::string Printable(std::string_view id);
};

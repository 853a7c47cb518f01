/*
 * Validates car ids against a fixed ASCII set and logs refusals through a masked, shortened copy.
 */
#include "AppManagement/CarId.h"

#include "engine/core/Log.h"

bool CarId::IsValid(std::string_view id)
{
    // Both dot names would pass the character test below, so they are refused here.
    if (id.empty() || id.size() > MaxLength || id == "." || id == "..") {
        return false;
    }
    for (unsigned char c : id) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.';
        if (!ok) {
            return false;
        }
    }
    return true;
}

bool CarId::Check(std::string_view id, std::string_view who)
{
    if (IsValid(id)) {
        return true;
    }
    engine::Log::Error("[" + std::string(who) + "] Refused car id \"" + Printable(id) + "\"");
    return false;
}

std::string CarId::Printable(std::string_view id)
{
    std::string out(id.substr(0, 80));
    for (auto& c : out) {
        // Without the cast, UTF-8 bytes above 0x7f could compare as negative and be masked.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
            c = '?';
        }
    }
    return out;
}

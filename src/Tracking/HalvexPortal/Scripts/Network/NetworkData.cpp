/*
 * Packs messages, fixed-size text fields and dates into the form the protocol records use.
 */
#include "Tracking/HalvexPortal/Scripts/Network/NetworkData.h"

#include <algorithm>

namespace Orvalis::Network::NetworkData {

std::vector<uint8_t> BuildMessage(MessageType type, std::span<const uint8_t> record)
{
    // Four bytes for the type, then the record: an 8-byte TicketsData gives a 12-byte message.
    std::vector<uint8_t> message(4 + record.size());
    int32_t value = static_cast<int32_t>(type);
    std::memcpy(message.data(), &value, sizeof value);
    std::copy(record.begin(), record.end(), message.begin() + 4);
    return message;
}

bool SetText(std::span<char> field, std::string_view text)
{
    std::fill(field.begin(), field.end(), '\0');
    if (field.empty()) {
        // No room even for the zero byte, so any non-empty text counts as cut.
        return !text.empty();
    }
    // A 300-byte text in a 256-byte field keeps 255 bytes and returns true.
    size_t kept = std::min(text.size(), field.size() - 1);
    std::copy_n(text.begin(), kept, field.begin());
    return kept < text.size();
}

std::string GetText(std::span<const char> field)
{
    auto end = std::find(field.begin(), field.end(), '\0');
    return std::string(field.begin(), end);
}

double ToOleDate(std::chrono::system_clock::time_point date)
{
    using namespace std::chrono;
    constexpr sys_days epoch = sys_days(year(1899) / December / 30);
    // 1899-12-31 06:00 gives 1.25.
    return duration<double, days::period>(date - epoch).count();
}

}

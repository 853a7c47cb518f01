#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// The messages between a relay server and its users, one ENet packet each,
// the first byte naming the kind. Counts and connection numbers are 32-bit
// little-endian; texts run to the end of the packet.
//
// | kind | from            | rest                 | meaning                                  |
// |------|-----------------|----------------------|------------------------------------------|
// | A    | anyone          | max connections (u8) | make an allocation                       |
// | a    | relay           | id length (u8), id, join code | the allocation made             |
// | L    | anyone          | join code            | which allocation has this code           |
// | l    | relay           | allocation id        | the answer                               |
// | H    | host            | allocation id        | carry this allocation's traffic to me    |
// | h    | relay           |                      | bound                                    |
// | P    | client          | allocation id        | join that allocation                     |
// | p    | relay           |                      | joined                                   |
// | e    | relay           | reason               | refused                                  |
// | C, D | relay to host   | connection           | a client came, went                      |
// | K    | host            | connection           | drop that client                         |
// | M    | host (to relay) | connection, bytes    | bytes for that client                    |
// | M    | relay (to host) | connection, bytes    | bytes from that client                   |
// | M    | client, relay   | bytes                | bytes to or from the host                |
namespace engine::relaywire {

inline std::vector<uint8_t> Packet(char kind, std::span<const uint8_t> rest = {})
{
    std::vector<uint8_t> p(1 + rest.size());
    p[0] = static_cast<uint8_t>(kind);
    for (size_t i = 0; i < rest.size(); ++i) {
        p[1 + i] = rest[i];
    }
    return p;
}

inline std::vector<uint8_t> Packet(char kind, const std::string& text)
{
    return Packet(kind, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

// Kind, a connection number, then `rest`.
inline std::vector<uint8_t> Packet(char kind, uint32_t connection, std::span<const uint8_t> rest = {})
{
    std::vector<uint8_t> p(5 + rest.size());
    p[0] = static_cast<uint8_t>(kind);
    for (int i = 0; i < 4; ++i) {
        p[1 + i] = static_cast<uint8_t>(connection >> (8 * i));
    }
    for (size_t i = 0; i < rest.size(); ++i) {
        p[5 + i] = rest[i];
    }
    return p;
}

inline std::optional<uint32_t> Connection(std::span<const uint8_t> packet)
{
    if (packet.size() < 5) {
        return std::nullopt;
    }
    return uint32_t(packet[1]) | uint32_t(packet[2]) << 8 | uint32_t(packet[3]) << 16 | uint32_t(packet[4]) << 24;
}

inline std::string Text(std::span<const uint8_t> packet, size_t from = 1)
{
    return from >= packet.size() ? std::string() : std::string(packet.begin() + static_cast<std::ptrdiff_t>(from), packet.end());
}

}

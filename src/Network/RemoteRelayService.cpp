/*
 * Talks to a relay server over an ENet link, one blocking request and answer at a time.
 * `Initialize` opens the link and polls it until it is connected, and sign-in then only sets a
 * local flag. After that, creating and joining go through `Ask`, and each checks the first byte of
 * the reply for the kind it expects. Each allocation points at the relay server's own address and
 * port, so the allocation id is what tells them apart.
 */
#include "Network/RemoteRelayService.h"

#include "engine/net/RelayWire.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace wire = engine::relaywire;

RemoteRelayService::RemoteRelayService(std::string address, uint16_t port)
    : address_(std::move(address))
    , port_(port)
{
}

bool RemoteRelayService::Initialize(std::string& error)
{
    engine::NetDriverSettings settings;
    settings.connectTimeoutMs = timeoutMs;
    settings.disconnectTimeoutMs = timeoutMs;
    link_ = engine::MakeEnetDriver(settings);
    if (!link_->Connect(address_, port_, error)) {
        link_.reset();
        return false;
    }
    // The steady clock keeps the wait at `timeoutMs` even if the system time is changed meanwhile.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::vector<engine::NetDriverEvent> events;
    while (!connected_ && std::chrono::steady_clock::now() < deadline) {
        events.clear();
        link_->Poll(events);
        for (const auto& ev : events) {
            if (ev.kind == engine::NetDriverEvent::Kind::Connected) {
                connected_ = true;
            } else if (ev.kind != engine::NetDriverEvent::Kind::Data) {
                // Before the link is up, an event that is neither a connection nor data ends the
                // attempt at once instead of waiting for the deadline.
                error = "relay server unreachable";
                link_.reset();
                return false;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!connected_) {
        error = "relay server unreachable";
        link_.reset();
        return false;
    }
    initialized_ = true;
    return true;
}

bool RemoteRelayService::SignInAnonymously(std::string& error)
{
    if (!initialized_) {
        error = "relay services not initialised";
        return false;
    }
    signedIn_ = true;
    return true;
}

// Takes the first non-empty packet as the answer, so requests must not overlap. A packet that
// starts with 'e' is a refusal, and its text becomes the error.
std::optional<std::vector<uint8_t>> RemoteRelayService::Ask(const std::vector<uint8_t>& request, std::string& error)
{
    if (!link_ || !connected_ || !link_->Send(0, request)) {
        error = "relay server unreachable";
        return std::nullopt;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::vector<engine::NetDriverEvent> events;
    while (std::chrono::steady_clock::now() < deadline) {
        events.clear();
        link_->Poll(events);
        for (auto& ev : events) {
            if (ev.kind == engine::NetDriverEvent::Kind::Data && !ev.bytes.empty()) {
                if (ev.bytes[0] == 'e') {
                    error = wire::Text(ev.bytes);
                    return std::nullopt;
                }
                // The reply is known to hold at least one byte here, so callers may read its first
                // byte without a size check.
                return std::move(ev.bytes);
            }
            if (ev.kind != engine::NetDriverEvent::Kind::Data) {
                // Clearing the flag makes later requests fail at once rather than wait on a lost
                // link.
                connected_ = false;
                error = "relay server lost";
                return std::nullopt;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    error = "relay server did not answer";
    return std::nullopt;
}

// Fills in what the allocations of this server have in common; the key and connection data stay
// empty.
RelayAllocation RemoteRelayService::Endpoint(std::string allocationId) const
{
    RelayAllocation a;
    a.allocationId = std::move(allocationId);
    a.relayAddress = address_;
    a.relayPort = port_;
    a.forwarded = true;
    return a;
}

std::optional<RelayAllocation> RemoteRelayService::CreateAllocation(int maxConnections, std::string& error)
{
    // The count travels as a single byte, so 0 becomes 1 and 300 becomes 255. The allocation
    // reports this clamped value.
    const uint8_t max = static_cast<uint8_t>(std::clamp(maxConnections, 1, 255));
    auto reply = signedIn_ ? Ask(wire::Packet('A', std::span<const uint8_t>(&max, 1)), error) : std::nullopt;
    if (!signedIn_) {
        error = "not signed in";
    }
    // The reply is 'a', the id's length, the id, then the join code up to the end. With an id
    // length of 8, bytes 2 to 9 are the id and the code starts at byte 10. The size test comes
    // first because the length byte is read after it.
    if (!reply || reply->size() < 2 || (*reply)[0] != 'a' || reply->size() < 2u + (*reply)[1]) {
        error = reply ? "bad answer from the relay server" : error;
        return std::nullopt;
    }
    const size_t idLength = (*reply)[1];
    RelayAllocation a = Endpoint(std::string(reply->begin() + 2, reply->begin() + 2 + static_cast<std::ptrdiff_t>(idLength)));
    a.maxConnections = max;
    // Kept here because `GetJoinCode` answers from this map without asking the server.
    codes_[a.allocationId] = std::string(reply->begin() + 2 + static_cast<std::ptrdiff_t>(idLength), reply->end());
    return a;
}

std::optional<std::string> RemoteRelayService::GetJoinCode(const std::string& allocationId, std::string& error)
{
    auto it = codes_.find(allocationId);
    if (it == codes_.end()) {
        error = "unknown allocation";
        return std::nullopt;
    }
    return it->second;
}

std::optional<RelayJoinAllocation> RemoteRelayService::JoinAllocation(const std::string& joinCode, std::string& error)
{
    auto reply = signedIn_ ? Ask(wire::Packet('L', joinCode), error) : std::nullopt;
    if (!signedIn_) {
        error = "not signed in";
    }
    if (!reply || (*reply)[0] != 'l') {
        error = reply ? "bad answer from the relay server" : error;
        return std::nullopt;
    }
    // Only the id, the endpoint and the forwarded flag are filled; `maxConnections` stays 0 and
    // `hostConnectionData` stays empty.
    RelayJoinAllocation joined;
    static_cast<RelayAllocation&>(joined) = Endpoint(wire::Text(*reply));
    return joined;
}

/*
 * Plays the part of a relay server inside one process by keeping allocations in a map and handing
 * them back by join code. The calls build on each other: initialise, sign in, create an
 * allocation, ask for its code, then join with that code. A step that fails returns false or an
 * empty result with `error` set, and leaves the stored state as it was.
 */
#include "Network/RelayService.h"

engine::RelayServerData RelayServerDataOf(const RelayAllocation& allocation, const std::vector<uint8_t>* hostConnectionData)
{
    engine::RelayServerData data;
    data.address = allocation.relayAddress;
    data.port = allocation.relayPort;
    data.allocationId.assign(allocation.allocationId.begin(), allocation.allocationId.end());
    data.key = allocation.key;
    data.connectionData = allocation.connectionData;
    // A null pointer means there is no host data to pass, so the field keeps its default.
    if (hostConnectionData) {
        data.hostConnectionData = *hostConnectionData;
    }
    data.secure = false;
    data.forwarded = allocation.forwarded;
    return data;
}

bool InProcessRelayService::Initialize(std::string& error)
{
    if (failInitialize) {
        error = "relay services unreachable";
        return false;
    }
    initialized_ = true;
    return true;
}

bool InProcessRelayService::SignInAnonymously(std::string& error)
{
    if (failSignIn || !initialized_) {
        error = "anonymous sign-in refused";
        return false;
    }
    signedIn_ = true;
    return true;
}

std::optional<RelayAllocation> InProcessRelayService::CreateAllocation(int maxConnections, std::string& error)
{
    if (failAllocation || !signedIn_) {
        error = signedIn_ ? "no allocation available" : "not signed in";
        return std::nullopt;
    }
    RelayAllocation allocation;
    allocation.allocationId = "alloc-" + std::to_string(++allocations_);
    allocation.relayAddress = relayAddress;
    // The counter was raised above, hence the minus one: the first allocation gets `firstPort`
    // itself (41000), the second 41001.
    allocation.relayPort = static_cast<uint16_t>(firstPort + allocations_ - 1);
    allocation.key = { 1, 2, 3, 4 };
    allocation.connectionData = { static_cast<uint8_t>(allocations_) };
    allocation.maxConnections = maxConnections;
    byId_[allocation.allocationId] = allocation;
    return allocation;
}

std::optional<std::string> InProcessRelayService::GetJoinCode(const std::string& allocationId, std::string& error)
{
    if (!byId_.count(allocationId)) {
        error = "unknown allocation";
        return std::nullopt;
    }
    // Six letters and digits, as a person types them.
    static constexpr char Alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    std::string code;
    unsigned n = static_cast<unsigned>(byId_.size()) * 2654435761u;
    for (int i = 0; i < 6; ++i) {
        // The alphabet has 32 symbols, so the remainder is a valid index. With one allocation the
        // first index is 17, which gives 'T'.
        code += Alphabet[n % 32];
        n = n / 32 + 7919u * static_cast<unsigned>(i + 1);
    }
    idByCode_[code] = allocationId;
    return code;
}

std::optional<RelayJoinAllocation> InProcessRelayService::JoinAllocation(const std::string& joinCode, std::string& error)
{
    auto it = idByCode_.find(joinCode);
    if (!signedIn_ || it == idByCode_.end()) {
        error = signedIn_ ? "join code not found" : "not signed in";
        return std::nullopt;
    }
    RelayJoinAllocation joined;
    static_cast<RelayAllocation&>(joined) = byId_[it->second];
    // The joined record is a copy of the host's allocation, so its own connection data is also the
    // host's.
    joined.hostConnectionData = joined.connectionData;
    return joined;
}

#pragma once

#include "engine/net/NetworkTransport.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

// What a relay allocation gives a transport: the relay server's IPv4 address
// and port, and the opaque bytes that name the allocation to it.
struct RelayAllocation {
    std::string allocationId;
    std::string relayAddress;
    uint16_t relayPort { 0 };
    std::vector<uint8_t> key;
    std::vector<uint8_t> connectionData;
    int maxConnections { 0 };
    // A relay server forwards the traffic (false: both sides meet at the endpoint).
    bool forwarded { false };
};

// A client's view of an allocation it joined by code.
struct RelayJoinAllocation : RelayAllocation {
    std::vector<uint8_t> hostConnectionData;
};

// What a transport needs of an allocation; a join allocation passes the host's connection data too.
engine::RelayServerData RelayServerDataOf(const RelayAllocation& allocation, const std::vector<uint8_t>* hostConnectionData = nullptr);

// The relay service: anonymous sign-in, allocations for a host, join codes,
// and joining an allocation by its code. Failures come back as an empty
// result and an error text; the error text never holds a join code.
class RelayService {
public:
    virtual ~RelayService() = default;

    virtual bool IsInitialized() const = 0;
    virtual bool Initialize(std::string& error) = 0;
    virtual bool IsSignedIn() const = 0;
    virtual bool SignInAnonymously(std::string& error) = 0;
    virtual std::string PlayerId() const = 0;

    virtual std::optional<RelayAllocation> CreateAllocation(int maxConnections, std::string& error) = 0;
    virtual std::optional<std::string> GetJoinCode(const std::string& allocationId, std::string& error) = 0;
    virtual std::optional<RelayJoinAllocation> JoinAllocation(const std::string& joinCode, std::string& error) = 0;
};

// The relay service inside one process, for tests and local runs: each
// allocation is a listening endpoint (`relayAddress`, a port counted up from
// `firstPort`) that the host's transport listens on and its clients connect
// to, so allocations work over the in-memory hub or over 127.0.0.1.
class InProcessRelayService : public RelayService {
public:
    bool IsInitialized() const override { return initialized_; }
    bool Initialize(std::string& error) override;
    bool IsSignedIn() const override { return signedIn_; }
    bool SignInAnonymously(std::string& error) override;
    std::string PlayerId() const override { return signedIn_ ? "player-1" : ""; }

    std::optional<RelayAllocation> CreateAllocation(int maxConnections, std::string& error) override;
    std::optional<std::string> GetJoinCode(const std::string& allocationId, std::string& error) override;
    std::optional<RelayJoinAllocation> JoinAllocation(const std::string& joinCode, std::string& error) override;

    // Fault switches.
    bool failInitialize { false };
    bool failSignIn { false };
    bool failAllocation { false };

    std::string relayAddress { "127.0.0.1" };
    uint16_t firstPort { 41000 };

private:
    bool initialized_ { false };
    bool signedIn_ { false };
    int allocations_ { 0 };
    std::map<std::string, RelayAllocation> byId_;
    std::map<std::string, std::string> idByCode_;
};

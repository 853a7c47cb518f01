#pragma once

#include "Network/RelayService.h"

#include "engine/net/NetDriver.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

// The relay service of a relay server (vordi-relay) at `address`:`port`.
// Each request waits for its answer for at most `timeoutMs`, on loopback
// or a local network a matter of milliseconds. Sign-in is anonymous and
// local: the server asks for no identity.
class RemoteRelayService : public RelayService {
public:
    RemoteRelayService(std::string address, uint16_t port);

    bool IsInitialized() const override { return initialized_; }
    bool Initialize(std::string& error) override;
    bool IsSignedIn() const override { return signedIn_; }
    bool SignInAnonymously(std::string& error) override;
    std::string PlayerId() const override { return signedIn_ ? "anonymous" : ""; }

    std::optional<RelayAllocation> CreateAllocation(int maxConnections, std::string& error) override;
    std::optional<std::string> GetJoinCode(const std::string& allocationId, std::string& error) override;
    std::optional<RelayJoinAllocation> JoinAllocation(const std::string& joinCode, std::string& error) override;

    uint32_t timeoutMs { 2000 };

private:
    // Sends `request` and waits for the answer; empty with `error` set when none came.
    std::optional<std::vector<uint8_t>> Ask(const std::vector<uint8_t>& request, std::string& error);
    RelayAllocation Endpoint(std::string allocationId) const;

    std::string address_;
    uint16_t port_;
    std::unique_ptr<engine::NetDriver> link_;
    bool connected_ { false };
    bool initialized_ { false };
    bool signedIn_ { false };
    std::map<std::string, std::string> codes_;
};

#pragma once

#include "AppManagement/Singleton.h"
#include "Network/LANDiscovery.h"
#include "Network/NetworkSyncData.h"
#include "Network/RelayService.h"

#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace engine {
class NetworkManager;
class NetworkTransport;
class NetReader;
}

// The network connection between the headset (the host) and the tablets or
// phones that mirror it (the clients). It takes its role from the product
// name, signs in to the relay service, starts the host or the client over
// the relay (reached with a join code) or directly on the local network,
// keeps a LAN channel beside the relay channel on a dual host, restarts the
// channels on the R key, after the background and after a transport failure,
// and reports every connection event through its delegates.
//
// Its message layer frames each sync message as the named message "NR_MSG_V1"
// (a 32-bit little-endian length, then the message), sends it to the server
// or to the clients, lets the host pass a client's message on to its other
// clients, and hands each received message to the one delegate of its type.
//
// Sections: role and settings; connection operations and routines; the
// message channel; delegates; state.
class NetworkRelay : public Singleton<NetworkRelay> {
public:
    enum class NetworkMode : int32_t { Relay = 0, LAN = 1 };

    // One hooked network manager.
    struct NetChannel {
        std::string tag;
        engine::Ref<engine::NetworkManager> nm;
        engine::Connection onConnected;
        engine::Connection onDisconnected;
        engine::Connection onFailure;
        bool messagesHooked { false };
    };

    static constexpr const char* MyLinkCodeKey = "myLinkCode";
    static constexpr const char* MyHeadsetNameKey = "myHeadsetName";
    static constexpr const char* MSG_NAME = "NR_MSG_V1";
    static constexpr int32_t MaxFrameLength = 10'000'000;
    static constexpr int WaitShutdownFrameCap = 300;

    // Role and settings.
    static bool IsHostProductName(const std::string& productName);
    // Whether a host takes this type from a client (and passes it on).
    static bool ClientMaySend(int32_t messageType);
    bool UseClientAutoTransport() const { return !isHost && clientAutoTransport; }
    bool UseDualTransport() const { return isHost && hostDualTransport; }
    NetworkMode EffectiveMode() const;
    NetworkMode ResolvedClientMode() const { return EffectiveMode(); }
    bool ConnectionError() const { return EffectiveMode() == NetworkMode::LAN ? lanError : relayError; }
    void SetConnectionError(bool value) { (EffectiveMode() == NetworkMode::LAN ? lanError : relayError) = value; }

    // Connection operations (main thread).
    void SetDiscoveryToken(const std::string& token);
    void LaunchClientConnection();
    void ShutdownIfRunning();
    void StartLanBrowse();
    void StopLanBrowse();
    void SetLanTarget(const std::string& address, uint16_t port);
    void ClearLanTarget() { hasLanTarget = false; }
    void HostConnectRoutine();
    void ClientConnectRoutine();
    engine::Routine ClientConnectRoutineAsync();
    engine::Routine HostConnectRoutineAsync();
    engine::Routine HostConnectDualAsync();
    engine::Routine WaitForShutdownAsync();
    engine::NetworkManager* EnsureLanManager();
    // The app going to the background (true) or coming back (false).
    void OnApplicationPause(bool paused);

    // The message channel.
    void SendMessageToServer(std::span<const uint8_t> message);
    void SendMessageToPlayers(std::span<const uint8_t> message);
    void SendMessageToPlayer(uint64_t clientId, std::span<const uint8_t> message);
    bool SendBytes(engine::NetworkManager* nm, uint64_t target, std::span<const uint8_t> payload);
    std::vector<engine::NetworkManager*> ActiveManagers() const;
    void HookNetworkCallbacks();
    void HookChannel(engine::NetworkManager* nm, const std::string& tag);
    void UnhookNetworkCallbacks();
    void OnNamedMessageReceived(const NetChannel& origin, uint64_t sender, engine::NetReader& reader);
    void ProcessIncomingBytes(std::span<const uint8_t> payload);
    // The frame of one message: its length, 4 bytes little-endian, then the message.
    static std::vector<uint8_t> Frame(std::span<const uint8_t> payload);

    // Settings.
    NetworkMode networkMode { NetworkMode::Relay };
    std::string lanIp { "192.168.1.50" };
    uint16_t lanPort { 7777 };
    // Where a LAN host listens; tests bind 127.0.0.1.
    std::string lanBindAddress { "0.0.0.0" };
    engine::Ref<LANDiscovery> lanDiscovery;
    float lanDiscoveryTimeout { 8.0f };
    // The UDP port discovery uses; tests move it off the shared one.
    int lanDiscoveryPort { 47777 };
    std::string codeToJoin;
    std::string joinCode { "n/a" };
    std::string productName;
    // The relay service; absent means every relay step fails.
    std::shared_ptr<RelayService> relayService;

    // State.
    bool isHost { false };
    bool isInitDone { false };
    std::optional<RelayAllocation> hostAllocation;
    std::optional<RelayJoinAllocation> playerAllocation;
    bool isLANClientReadyToConnect { false };
    bool relayError { false };
    bool lanError { false };
    bool isBrowsingLan { false };
    bool lanAutoConnect { false };
    bool hasLanTarget { false };
    float lanDiscoveryDeadline { 0.0f };

    // Delegates.
    engine::Event<LANDiscovery::DiscoveredServer> receiveLanServer;
    bool forwardClientMessagesToOtherClients { true };
    engine::Event<NetworkSyncData::DeviceData> receiveDeviceData;
    engine::Event<NetworkSyncData::HeadsetData> receiveHeadsetData;
    engine::Event<NetworkSyncData::CarData> receiveCarData;
    engine::Event<NetworkSyncData::MenuData> receiveMenuData;
    engine::Event<NetworkSyncData::CarCustomizeData> receiveCarConfiguration;
    engine::Event<NetworkSyncData::CarTrunkDemoData> receiveCarTrunkDemo;
    engine::Event<NetworkSyncData::CarAnimationData> receiveCarAnimationData;
    engine::Event<NetworkSyncData::CarAXSData> receiveCarAXSData;
    engine::Event<NetworkSyncData::ActivateUSPData> receiveActivateUSP;
    engine::Event<NetworkSyncData::CarUSPData> receiveCarUSPData;
    engine::Event<NetworkSyncData::VersionMenuData> receiveVersionMenuData;
    engine::Event<NetworkSyncData::ObjectData> receiveObjectData;
    engine::Event<NetworkSyncData::CustomizeUIData> receiveConfigUIState;
    engine::Event<NetworkSyncData::CarPosData> receiveCarPosData;
    engine::Event<NetworkSyncData::RootPosData> receiveRootData;
    engine::Event<uint64_t> receiveNewConnection;
    engine::Event<std::string> receiveRelayCode;
    engine::Event<NetworkSyncData::AXSUIData> receiveAxsUIData;
    engine::Event<> receiveResetPosition;
    engine::Event<> receiveDriverView;
    engine::Event<> receiveNormalView;
    engine::Event<int32_t> receiveLanguage;
    engine::Event<int32_t> receivePathAction;
    engine::Event<NetworkSyncData::AnimationData> receiveAnimationTrigger;
    engine::Event<NetworkSyncData::VideoData> receiveVideoData;
    engine::Event<std::vector<uint8_t>> receivePasstroughData;
    engine::Event<std::string> getErrorOnClientConnection;
    engine::Event<> getOnClientDisconnected;
    engine::Event<> getOnClientConnectionEstablished;
    bool clientAutoTransport { true };
    bool hostDualTransport { true };

    // Managers: the primary one (taken from the world at start unless set
    // before) and the LAN one of a dual host.
    engine::Ref<engine::NetworkManager> _nm;
    engine::Ref<engine::NetworkTransport> _transport;
    engine::Ref<engine::NetworkManager> _lanNm;
    engine::Ref<engine::NetworkTransport> _lanTransport;
    std::vector<NetChannel> hookedChannels;

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void OnClientConnected(const std::string& tag, engine::NetworkManager* nm, uint64_t clientId);
    void OnClientDisconnected(const std::string& tag, uint64_t clientId);
    void HandleTransportFailure(engine::NetworkManager* nm);
    void OnLanServerFound(const LANDiscovery::DiscoveredServer& server);
    void InitServicesAndAuth();
    void InitLanDiscovery();
    // Shuts the channels down and waits; false when a later restart took over meanwhile.
    engine::RoutineOf<bool> StopChannelsForRestart();
    // A new allocation with its join code, published and applied to the primary transport.
    bool AllocateRelayHost(std::string& error);
    void ApplyRelayToTransport(const RelayAllocation& allocation, const std::vector<uint8_t>* hostConnectionData);
    void RaiseError(const std::string& message) { getErrorOnClientConnection.Invoke(message); }
    // A routine started later supersedes those before: their steps after a
    // wait see a newer number and stop.
    uint64_t restartGeneration_ { 0 };
    bool idle_ { false };
};

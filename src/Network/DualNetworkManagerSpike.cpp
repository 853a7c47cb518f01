/*
 * Runs a LAN host and a relay host side by side, or a single client, and logs what happens on
 * each. Start picks the side by role; each manager is created, given its transport data, started,
 * and only then hooked for events and messages. From there Update sends the client's pings and a
 * periodic status, while answers leave from the message handler. Events pass through Log into a
 * bounded queue, whose latest entries Status prints.
 */
#include "Network/DualNetworkManagerSpike.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/net/NetworkManager.h"
#include "engine/net/NetworkTransport.h"

using engine::NetworkManager;

const char* DualNetworkManagerSpike::RoleName(Role r)
{
    switch (r) {
    case Role::HostDual: return "HostDual";
    case Role::ClientLan: return "ClientLan";
    case Role::ClientRelay: return "ClientRelay";
    }
    return "?";
}

// The buffer starts zeroed, so only the low byte of each unit needs writing. The text "Hi" becomes
// the bytes 02 00 00 00 48 00 69 00.
std::vector<uint8_t> DualNetworkManagerSpike::EncodeText(const std::string& text)
{
    // ASCII and Latin-1 texts only travel here; each byte becomes one unit.
    std::vector<uint8_t> bytes(4 + text.size() * 2, 0);
    const auto units = static_cast<uint32_t>(text.size());
    for (int i = 0; i < 4; ++i) {
        bytes[i] = static_cast<uint8_t>(units >> (8 * i));
    }
    for (size_t i = 0; i < text.size(); ++i) {
        bytes[4 + 2 * i] = static_cast<uint8_t>(text[i]);
    }
    return bytes;
}

// Returns false, with the output text untouched, when the length header is missing or announces
// more than the body holds. Bytes after the announced units are ignored, and a unit of 0x80 or
// more becomes '?', so the result is plain ASCII.
bool DualNetworkManagerSpike::DecodeText(std::span<const uint8_t> bytes, std::string& text)
{
    if (bytes.size() < 4) {
        return false;
    }
    const uint32_t units = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
    // Halving the remaining bytes, rather than doubling the count, keeps a huge count from
    // overflowing. With 9 bytes, (9 - 4) / 2 allows 2 units; the size test above keeps the
    // subtraction from wrapping.
    if (units > (bytes.size() - 4) / 2) {
        return false;
    }
    text.clear();
    for (uint32_t i = 0; i < units; ++i) {
        const uint16_t unit = uint16_t(bytes[4 + 2 * i] | bytes[5 + 2 * i] << 8);
        text += unit < 0x80 ? static_cast<char>(unit) : '?';
    }
    return true;
}

void DualNetworkManagerSpike::Start()
{
    if (role == Role::HostDual) {
        StartHostDual();
    } else {
        StartClient();
    }
}

// Takes only the steps still needed to reach the signed-in state, so calling it again is fine.
bool DualNetworkManagerSpike::InitServices(std::string& error)
{
    if (!relayService) {
        error = "no relay service";
        return false;
    }
    if (!relayService->IsInitialized() && !relayService->Initialize(error)) {
        return false;
    }
    return relayService->IsSignedIn() || relayService->SignInAnonymously(error);
}

// Returns the manager not yet started, so that the caller can set the connection data first. The
// transport goes into the settings here because the callers use it without a null test.
NetworkManager* DualNetworkManagerSpike::CreateManager(const std::string& name)
{
    auto& object = GetWorld().CreateObject(name);
    auto& transport = object.AddComponent<engine::NetworkTransport>();
    auto& nm = object.AddComponent<NetworkManager>();
    nm.settings = {};
    nm.settings.transport = &transport;
    nm.settings.tickRate = 30;
    NetworkManager* primary = NetworkManager::Default(GetWorld());
    Log("CreateManager " + name + " (defaut : " + (primary ? primary->Owner().Name() : std::string("null")) + ")");
    return &nm;
}

// The two hosts share no manager, so a relay failure returns with the LAN host still running, and
// a LAN failure does not prevent the relay attempt.
void DualNetworkManagerSpike::StartHostDual()
{
    NetworkManager* lan = CreateManager("NM_LAN");
    _lanNm = lan;
    lan->settings.transport->SetConnectionData(lanBindAddress, lanPort);
    if (lan->StartHost()) {
        // Hooking follows a successful start, because Hook needs the messaging service to exist.
        Hook(lan, "LAN");
        Log("LAN host demarre sur " + lanBindAddress + ":" + std::to_string(lan->ListeningPort()));
    } else {
        Log("LAN host KO : cannot listen on " + lanBindAddress + ":" + std::to_string(lanPort));
    }

    NetworkManager* relay = CreateManager("NM_RELAY");
    _relayNm = relay;
    std::string error;
    std::optional<RelayAllocation> allocation;
    std::optional<std::string> code;
    // Services, allocation and code depend on each other in that order, so an empty code below
    // stands for a failure at any of the three steps.
    if (InitServices(error)) {
        allocation = relayService->CreateAllocation(maxRelayConnections, error);
        code = allocation ? relayService->GetJoinCode(allocation->allocationId, error) : std::nullopt;
    }
    if (!code) {
        Log("Relay host KO (le LAN doit rester up) : " + error);
        return;
    }
    joinCode = *code;
    if (joinCodeSink) {
        joinCodeSink(joinCode);
    }
    // A code is only obtained from an allocation, so the allocation is set here. The transport
    // needs this data before StartHost.
    relay->settings.transport->SetRelayServerData(RelayServerDataOf(*allocation));
    if (!relay->StartHost()) {
        Log("Relay host KO (le LAN doit rester up) : the relay host could not start");
        return;
    }
    Hook(relay, "RELAY");
    Log("Relay host demarre.");
}

// In the relay role joinCode must be filled before Start runs, as nothing here waits for it. A
// failure is logged and not retried.
void DualNetworkManagerSpike::StartClient()
{
    NetworkManager* nm = CreateManager("NM_CLIENT");
    _clientNm = nm;
    std::string error;
    const bool viaRelay = role == Role::ClientRelay;
    if (viaRelay) {
        std::optional<RelayJoinAllocation> joined;
        if (InitServices(error)) {
            joined = relayService->JoinAllocation(joinCode, error);
        }
        if (!joined) {
            Log("Client KO : " + error);
            return;
        }
        nm->settings.transport->SetRelayServerData(RelayServerDataOf(*joined, &joined->hostConnectionData));
        Log("Client Relay -> allocation jointe");
    } else {
        nm->settings.transport->SetConnectionData(lanIp, lanPort);
        Log("Client LAN -> " + lanIp + ":" + std::to_string(lanPort));
    }
    if (!nm->StartClient()) {
        Log("Client KO : the client could not start");
        return;
    }
    Hook(nm, viaRelay ? "CLIENT/RELAY" : "CLIENT/LAN");
}

// The lambdas copy the tag, since the callers pass a temporary string and the callbacks run long
// after this method has returned.
void DualNetworkManagerSpike::Hook(NetworkManager* nm, const std::string& tag)
{
    nm->clientConnected.Add(this, [this, tag](uint64_t id) { Log("[" + tag + "] client connecte : " + std::to_string(id)); });
    nm->clientDisconnected.Add(this, [this, tag](uint64_t id) { Log("[" + tag + "] client deconnecte : " + std::to_string(id)); });
    nm->transportFailure.Add(this, [this, tag] { Log("[" + tag + "] TRANSPORT FAILURE"); });
    auto* messaging = nm->CustomMessaging();
    if (!messaging) {
        Log("[" + tag + "] service de messages absent : le manager n'a pas demarre");
        return;
    }
    // The handler keeps its own manager, so an answer leaves by the channel the message came in
    // on.
    messaging->Register(MSG_NAME, [this, nm, tag](uint64_t sender, engine::NetReader& reader) {
        std::vector<uint8_t> body;
        std::string text;
        if (!reader.ReadBytes(body, reader.Remaining()) || !DecodeText(body, text)) {
            Log("[" + tag + "] message illisible de " + std::to_string(sender));
            return;
        }
        Log("[" + tag + "] recu de " + std::to_string(sender) + " : " + text);
        // Only the server side answers. A client just logs the ack, which ends the exchange after
        // one round trip.
        if (nm->IsServer()) {
            Send(nm, sender, "ack(" + tag + ") <- " + text);
        }
    });
}

void DualNetworkManagerSpike::Send(NetworkManager* nm, uint64_t clientId, const std::string& text)
{
    if (nm && nm->CustomMessaging()) {
        nm->CustomMessaging()->Send(MSG_NAME, clientId, EncodeText(text));
    }
}

void DualNetworkManagerSpike::Update()
{
    const float now = GetWorld().GetTime().time();
    // The deadline moves on even while the client is not connected, so the connection is tested
    // once per interval and not on each frame. It counts from the current frame: with an interval
    // of 2, a try at 10.3 puts the next at 12.3.
    if (role != Role::HostDual && now >= _nextPing) {
        _nextPing = now + clientPingInterval;
        NetworkManager* nm = _clientNm.Get();
        if (nm && nm->IsConnectedClient()) {
            // Id 0 addresses the host. The counter grows only when a connected client pings, so
            // time spent unconnected leaves no gap in the numbers.
            Send(nm, 0, "ping#" + std::to_string(++_pingCounter));
        }
    }
    if (now >= _nextStatus) {
        _nextStatus = now + statusInterval;
        RefreshStatus();
    }
}

namespace {

// A manager that was never created adds no line, which limits the status to the managers of the
// current role.
std::string Describe(const std::string& label, const NetworkManager* nm)
{
    if (!nm) {
        return "";
    }
    if (!nm->IsListening()) {
        return label + " : arrete\n";
    }
    auto flag = [](bool b) { return b ? "True" : "False"; };
    return label + " : listening server=" + flag(nm->IsServer()) + " client=" + flag(nm->IsClient()) + " connectes="
        + std::to_string(nm->ConnectedClientsIds().size()) + "\n";
}

}

std::string DualNetworkManagerSpike::Status() const
{
    std::string text = std::string("== DualNetworkManagerSpike (") + RoleName(role) + ") ==\n";
    text += Describe("RELAY ", _relayNm.Get()) + Describe("LAN   ", _lanNm.Get()) + Describe("CLIENT", _clientNm.Get());
    if (role == Role::HostDual) {
        // Whoever reads the status may not learn the code, only whether there is one.
        text += std::string("joinCode : ") + (joinCode.empty() ? "(aucun)" : "(attribue)") + "\n";
    }
    // The size test guards an unsigned subtraction: 5 events would wrap at 5 - 8, so they are
    // shown from 0, while 20 events are shown from index 12.
    const size_t from = _events.size() > ShownEvents ? _events.size() - ShownEvents : 0;
    for (size_t i = from; i < _events.size(); ++i) {
        text += _events[i] + "\n";
    }
    return text;
}

void DualNetworkManagerSpike::RefreshStatus() { engine::Log::Info("[Spike]\n" + Status()); }

void DualNetworkManagerSpike::Log(const std::string& text)
{
    engine::Log::Info("[Spike] " + text);
    _events.push_back(text);
    // Each call adds one entry, so removing one is enough to hold the queue at MaxEvents.
    if (_events.size() > MaxEvents) {
        _events.pop_front();
    }
}

// The references are read again here because a manager may be unset for this role or already gone;
// one that is not listening needs no shutdown.
void DualNetworkManagerSpike::OnDestroy()
{
    for (NetworkManager* nm : { _relayNm.Get(), _lanNm.Get(), _clientNm.Get() }) {
        if (nm && nm->IsListening()) {
            nm->Shutdown();
        }
    }
}

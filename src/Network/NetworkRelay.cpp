/*
 * Runs the link between a headset host and its tablets over a relay service, over the LAN, or on a
 * dual host over both at once. Start takes the role from the product name, prepares relay services
 * and discovery, and schedules the host's first connection; a client waits for
 * LaunchClientConnection. Connecting is a coroutine that stops the old channels, waits for them to
 * go down, starts a manager and then hooks its callbacks. Incoming frames are checked in
 * OnNamedMessageReceived, raised as typed events by ProcessIncomingBytes and, on a server,
 * optionally passed on to the other clients. The connection error, the restart generation and the
 * list of hooked channels tie these steps together.
 */
#include "Network/NetworkRelay.h"

#include "AppManagement/AppManager.h"
#include "AppManagement/Utils/Application.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/net/NetworkManager.h"
#include "engine/net/NetworkTransport.h"

#include <algorithm>
#include <cstring>

// Sections: 1 role and settings; 2 start-up; 3 connection routines;
// 4 per frame, browse and pause; 5 connection callbacks; 6 the message channel.

using engine::Log;
using engine::NetworkManager;
using Sync = NetworkSyncData;
using Type = NetworkSyncData::MessageType;

namespace {

// An empty string counts as blank, because all_of is true over nothing. The unsigned char
// parameter matters: std::isspace is undefined for the negative values a plain char can hold.
bool IsBlank(const std::string& text)
{
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c); });
}

const char* ModeName(NetworkRelay::NetworkMode mode) { return mode == NetworkRelay::NetworkMode::LAN ? "LAN" : "Relay"; }

}

// 1. Role and settings.

bool NetworkRelay::IsHostProductName(const std::string& name) { return name == "VordiMR" || name == "VordiMR SubA"; }

// An allow list rather than a block list: a type number missing from it, including one that names
// no message at all, falls to the default and is refused. A new message that tablets send must be
// added here, or the server drops it in OnNamedMessageReceived.
bool NetworkRelay::ClientMaySend(int32_t messageType)
{
    // The types a tablet sends, alone or as the headset does; the headset's own
    // mirrors (poses, menus, device state, objects) never come from a client.
    switch (static_cast<Type>(messageType)) {
    case Type::AXS:
    case Type::USP:
    case Type::CAR:
    case Type::CARCONFIG:
    case Type::RESETPOS:
    case Type::TRUNKDEMO:
    case Type::DRIVERVIEW:
    case Type::NORMALVIEW:
    case Type::ACTIVATEUSP:
    case Type::LANGUAGE:
    case Type::PATH:
    case Type::ANIMATION:
    case Type::VIDEO:
    case Type::PASSTROUGH:
        return true;
    default:
        return false;
    }
}

// For a client with automatic transport the configured mode is ignored: a target stored by
// SetLanTarget selects LAN, and without one the client uses the relay.
NetworkRelay::NetworkMode NetworkRelay::EffectiveMode() const
{
    if (UseClientAutoTransport()) {
        return hasLanTarget ? NetworkMode::LAN : NetworkMode::Relay;
    }
    return networkMode;
}

// Without a discovery component the token is dropped, not kept for later.
void NetworkRelay::SetDiscoveryToken(const std::string& token)
{
    if (lanDiscovery) {
        lanDiscovery->discoveryToken = token;
    }
}

// 2. Start-up.

void NetworkRelay::Awake()
{
    Singleton<NetworkRelay>::Awake();
}

void NetworkRelay::Start()
{
    if (willBeDestroyed) {
        return;
    }
    // Going idle here also makes Update and OnApplicationPause return early, so nothing later
    // starts a channel for this component.
    if (!AppManager::instance()) {
        idle_ = true;
        return;
    }
    if (!_nm) {
        _nm = NetworkManager::Default(GetWorld());
    }
    // A transport assigned beforehand is kept; otherwise the one from the manager's settings is
    // used.
    if (_nm && !_transport) {
        _transport = _nm->settings.transport;
    }
    // The role must be settled before the lines below, since both set-up conditions and
    // InitLanDiscovery branch on it.
    isHost = IsHostProductName(productName.empty() ? Utils::Application::GetProductName() : productName);
    Log::Info(std::string("[NetworkRelay] Starting in ") + (isHost ? "HOST" : "CLIENT") + " mode. NetworkMode=" + ModeName(networkMode));
    // InitStart: everything it awaits answers at once here, so it runs in place.
    if ((isHost ? hostDualTransport : clientAutoTransport) || networkMode == NetworkMode::Relay) {
        InitServicesAndAuth();
    }
    // Not an alternative to the relay set-up above: a dual host with networkMode LAN passes the
    // first test through hostDualTransport and this one too, so it prepares both.
    if ((isHost ? hostDualTransport : clientAutoTransport) || networkMode == NetworkMode::LAN) {
        InitLanDiscovery();
    }
    // The host connects by itself after two seconds; a client makes no connection until
    // LaunchClientConnection is called.
    if (isHost) {
        Invoke("HostConnectRoutine", 2.0f, [this] { HostConnectRoutine(); });
    }
}

// Initialization and sign-in run in that order, and each is skipped when already done or when the
// step before it failed. A failure is flagged, logged and raised as an error, but Start carries
// on, so the LAN side can still come up.
void NetworkRelay::InitServicesAndAuth()
{
    std::string error;
    bool ok = relayService != nullptr;
    if (!ok) {
        error = "no relay service";
    }
    if (ok && !relayService->IsInitialized()) {
        Log::Info("[Relay] Initializing services...");
        ok = relayService->Initialize(error);
        if (ok) {
            Log::Info("[Relay] Services initialized.");
        }
    }
    if (ok && !relayService->IsSignedIn()) {
        ok = relayService->SignInAnonymously(error);
        if (ok) {
            Log::Info("[Relay] Signed in anonymously. PlayerId=" + relayService->PlayerId());
        }
    }
    if (!ok) {
        relayError = true;
        Log::Error("[Relay] Services init or sign-in failed: " + error);
        RaiseError(error);
    }
}

void NetworkRelay::InitLanDiscovery()
{
    LANDiscovery* discovery = lanDiscovery.Get();
    if (!discovery) {
        return;
    }
    discovery->discoveryPort = lanDiscoveryPort;
    if (isHost) {
        discovery->isServer = true;
        discovery->serverPort = lanPort;
        discovery->deviceId = Utils::Application::GetHeadsetSerial();
        // Link code and name are read from the preferences once, here. A link code that changes
        // later reaches discovery through SetDiscoveryToken.
        discovery->discoveryToken = GetWorld().GetPrefs().GetString(MyLinkCodeKey, "");
        discovery->serverName = GetWorld().GetPrefs().GetString(MyHeadsetNameKey, Utils::Application::GetProductNameWithoutVersion());
        Log::Info("[LAN] Identite annoncee : linkCode='" + discovery->discoveryToken + "' name='" + discovery->serverName + "'");
    } else {
        discovery->isServer = false;
        // Replies matter to a client alone, so the host adds no listener.
        discovery->onServerFound.Add(this, [this](LANDiscovery::DiscoveredServer server) { OnLanServerFound(server); });
    }
}

// Each reported headset goes to the listeners, but the connection target changes only while
// LaunchClientConnection's search is running. That search takes the first headset found: clearing
// lanAutoConnect makes later reports plain list entries.
void NetworkRelay::OnLanServerFound(const LANDiscovery::DiscoveredServer& server)
{
    Log::Info("[LAN] Serveur trouve : " + server.name + " (" + server.linkCode + ") @ " + server.ip + ":" + std::to_string(server.port));
    receiveLanServer.Invoke(server);
    if (lanAutoConnect) {
        lanIp = server.ip;
        lanPort = static_cast<uint16_t>(server.port);
        isBrowsingLan = false;
        lanAutoConnect = false;
        if (lanDiscovery) {
            lanDiscovery->Stop();
        }
        // The connection is left to the next Update instead of being started inside discovery's
        // own callback.
        isLANClientReadyToConnect = true;
    }
}

// 3. Connection routines.

void NetworkRelay::LaunchClientConnection()
{
    // Must come first: ClientConnectRoutineAsync gives up at once while the connection error is
    // set, so a retry after a failure would otherwise do nothing.
    SetConnectionError(false);
    // A LAN client without a chosen address has to find one first. It returns after starting the
    // search; OnLanServerFound or the deadline in Update ends it.
    if (!isHost && !clientAutoTransport && networkMode == NetworkMode::LAN && lanDiscovery && !hasLanTarget) {
        lanAutoConnect = true;
        // Discovery reports a headset once, so one already seen while browsing would not be
        // reported again without this reset, and the search would run into its deadline.
        lanDiscovery->ResetResults();
        lanDiscovery->StartBrowsing(lanDiscovery->discoveryToken);
        isBrowsingLan = true;
        lanDiscoveryDeadline = GetWorld().GetTime().time() + lanDiscoveryTimeout;
        return;
    }
    ClientConnectRoutine();
}

void NetworkRelay::ClientConnectRoutine() { StartRoutine(ClientConnectRoutineAsync()); }
void NetworkRelay::HostConnectRoutine() { StartRoutine(HostConnectRoutineAsync()); }

// Callbacks are unhooked before the managers stop, so a disconnect raised by our own shutdown does
// not reach the listeners as a lost connection.
void NetworkRelay::ShutdownIfRunning()
{
    UnhookNetworkCallbacks();
    for (NetworkManager* nm : { _nm.Get(), _lanNm.Get() }) {
        if (nm && nm->IsListening()) {
            nm->Shutdown();
        }
    }
}

// Yields one frame at a time while either manager is listening or still shutting down, and returns
// without yielding when both are already down. The cap keeps a stuck shutdown from blocking the
// restart for good.
engine::Routine NetworkRelay::WaitForShutdownAsync()
{
    auto busy = [](NetworkManager* nm) { return nm && (nm->ShutdownInProgress() || nm->IsListening()); };
    int counter = 0;
    while (busy(_nm.Get()) || busy(_lanNm.Get())) {
        ++counter;
        co_await engine::NextFrame {};
        if (counter >= WaitShutdownFrameCap) {
            Log::Warning("[NetworkRelay] Arret toujours en cours apres 300 frames, on redemarre quand meme.");
            break;
        }
    }
}

// Lets the newest of several overlapping restarts win. If the generation is 4, a first call takes
// 5 and waits; a second call during that wait takes 6. When the first wakes, 5 differs from 6, so
// it returns false and its caller must stop without touching the managers. The second returns true
// and goes on.
engine::RoutineOf<bool> NetworkRelay::StopChannelsForRestart()
{
    const uint64_t run = ++restartGeneration_;
    ShutdownIfRunning();
    co_await WaitForShutdownAsync();
    if (run != restartGeneration_) {
        co_return false;
    }
    isInitDone = false;
    co_return true;
}

// Succeeds only when both the allocation and its join code are obtained. On failure the stored
// allocation and join code keep their former values, and the error text is left to the service.
bool NetworkRelay::AllocateRelayHost(std::string& error)
{
    if (!relayService) {
        error = "no relay service";
        return false;
    }
    auto allocation = relayService->CreateAllocation(5, error);
    auto code = allocation ? relayService->GetJoinCode(allocation->allocationId, error) : std::nullopt;
    if (!code) {
        return false;
    }
    // Moved only after GetJoinCode has read the allocation's id, since the local is emptied by the
    // move.
    hostAllocation = std::move(allocation);
    joinCode = *code;
    receiveRelayCode.Invoke(joinCode);
    ApplyRelayToTransport(*hostAllocation, nullptr);
    return true;
}

engine::Routine NetworkRelay::ClientConnectRoutineAsync()
{
    // A failed attempt stays failed until someone clears the error, as LaunchClientConnection
    // does.
    if (ConnectionError()) {
        co_return;
    }
    if (!co_await StopChannelsForRestart()) {
        co_return;
    }
    std::string error;
    // Read after the wait, not before it: frames have passed, and a pointer taken earlier could be
    // out of date.
    NetworkManager* nm = _nm.Get();
    engine::NetworkTransport* transport = _transport.Get();
    bool ok = nm && transport;
    if (!ok) {
        error = "no network manager";
    } else if (EffectiveMode() == NetworkMode::LAN) {
        Log::Info("[NetworkRelay] Connexion LAN directe vers " + lanIp + ":" + std::to_string(lanPort));
        transport->SetConnectionData(lanIp, lanPort);
        ok = nm->StartClient();
        error = ok ? "" : "the client could not start";
    } else {
        // A code entered for joining wins; the stored joinCode is the fallback when that one is
        // blank.
        const std::string code = IsBlank(codeToJoin) ? joinCode : codeToJoin;
        // Leaves quietly: no connection error is set and no error raised, so a later call can go
        // straight ahead. The old channels are already stopped at this point.
        if (IsBlank(code) || code == "n/a") {
            Log::Warning("[Relay] No join code provided.");
            co_return;
        }
        auto joined = relayService ? relayService->JoinAllocation(code, error) : std::nullopt;
        if (!relayService) {
            error = "no relay service";
        }
        ok = joined.has_value();
        if (ok) {
            playerAllocation = std::move(joined);
            // The code stays out of the log: whoever reads it could join.
            Log::Info("[Relay] Client joined allocation.");
            // A joining client passes the host's connection data along with its own allocation;
            // the host passes null in AllocateRelayHost.
            ApplyRelayToTransport(*playerAllocation, &playerAllocation->hostConnectionData);
            ok = nm->StartClient();
            error = ok ? "" : "the client could not start";
        }
    }
    if (!ok) {
        SetConnectionError(true);
        Log::Error("[NetworkRelay] ClientConnectRoutineAsync failed: " + error);
        RaiseError(error);
        co_return;
    }
    isInitDone = true;
    // Hooking has to follow the start, because HookChannel can register the message handler only
    // once the manager has its messaging service.
    HookNetworkCallbacks();
}

engine::Routine NetworkRelay::HostConnectRoutineAsync()
{
    // The dual path comes before the connection error test, so an earlier error does not hold back
    // a dual host. A single-transport host does stop on it.
    if (UseDualTransport()) {
        if (co_await StopChannelsForRestart()) {
            co_await HostConnectDualAsync();
        }
        co_return;
    }
    if (ConnectionError()) {
        co_return;
    }
    if (!co_await StopChannelsForRestart()) {
        co_return;
    }
    std::string error;
    NetworkManager* nm = _nm.Get();
    engine::NetworkTransport* transport = _transport.Get();
    bool ok = nm && transport;
    if (!ok) {
        error = "no network manager";
    } else if (networkMode == NetworkMode::LAN) {
        transport->SetConnectionData(lanBindAddress, lanPort);
        ok = nm->StartHost();
        error = ok ? "" : "cannot listen on " + lanBindAddress + ":" + std::to_string(lanPort);
        if (ok) {
            isInitDone = true;
            if (lanDiscovery) {
                // Set before listening starts, so the port given to tablets is the one just bound.
                lanDiscovery->serverPort = lanPort;
                lanDiscovery->StartListening();
            }
        }
    } else {
        ok = AllocateRelayHost(error);
        if (ok) {
            // The join code stays out of the log: whoever reads it could join.
            Log::Info("[Relay] Host allocation done.");
            ok = nm->StartHost();
            error = ok ? "" : "the relay host could not start";
            // A start that failed leaves nothing listening, so nothing may read as ready.
            isInitDone = ok;
        }
    }
    if (!ok) {
        SetConnectionError(true);
        Log::Error("[NetworkRelay] HostConnectRoutineAsync failed: " + error);
        RaiseError(error);
        co_return;
    }
    HookNetworkCallbacks();
}

// Brings up the LAN first and then the relay, each on its own manager, so that one failing leaves
// the other running. Failures go to lanError and relayError instead of the connection error, and
// only a relay failure is also raised to the error listeners.
engine::Routine NetworkRelay::HostConnectDualAsync()
{
    relayError = false;
    lanError = false;
    std::string error;
    NetworkManager* lan = EnsureLanManager();
    bool lanOk = lan && _lanTransport;
    if (lanOk) {
        _lanTransport->SetConnectionData(lanBindAddress, lanPort);
        lanOk = lan->StartHost();
    }
    if (lanOk) {
        // Discovery answers only after the LAN host is up; otherwise tablets would be sent to a
        // port where nothing listens.
        if (lanDiscovery) {
            lanDiscovery->serverPort = lanPort;
            lanDiscovery->StartListening();
        }
        Log::Info("[NetworkRelay] Canal LAN demarre sur " + lanBindAddress + ":" + std::to_string(lanPort));
    } else {
        lanError = true;
        Log::Error("[NetworkRelay] Canal LAN KO : cannot listen on " + lanBindAddress + ":" + std::to_string(lanPort));
    }

    NetworkManager* nm = _nm.Get();
    // The order of the tests decides the message: if the manager or transport is absent,
    // AllocateRelayHost is not called and error stays empty, which the branch below turns into its
    // own text.
    bool relayOk = nm && _transport && AllocateRelayHost(error);
    if (relayOk) {
        relayOk = nm->StartHost();
        error = relayOk ? "" : "the relay host could not start";
    } else if (error.empty()) {
        error = "no network manager";
    }
    if (relayOk) {
        Log::Info("[NetworkRelay] Canal Relay demarre.");
    } else {
        relayError = true;
        Log::Error("[NetworkRelay] Canal Relay KO, le LAN reste actif : " + error);
        RaiseError(error);
    }
    // Ready once something listens; a dual host with both channels down is not.
    isInitDone = lanOk || relayOk;
    HookNetworkCallbacks();
    co_return;
}

// Creates the second manager on first use and returns the same one on later restarts. It takes
// over the primary's settings, and its transport shares the primary transport's hub.
NetworkManager* NetworkRelay::EnsureLanManager()
{
    if (_lanNm) {
        return _lanNm.Get();
    }
    auto& object = GetWorld().CreateObject("LAN NetworkManager");
    object.MarkPersistent();
    auto& transport = object.AddComponent<engine::NetworkTransport>();
    auto& manager = object.AddComponent<NetworkManager>();
    NetworkManager* primary = _nm.Get();
    if (primary) {
        manager.settings = primary->settings;
        if (auto* primaryTransport = primary->settings.transport.Get()) {
            transport.UseHub(primaryTransport->Hub());
            transport.settings = primaryTransport->settings;
        }
    }
    // Must follow the settings copy above, which also brings in the primary's transport. Left that
    // way, both managers would drive one transport.
    manager.settings.transport = &transport;
    _lanNm = &manager;
    _lanTransport = &transport;
    Log::Info("[NetworkRelay] LAN manager created; the default manager stays the primary one.");
    return _lanNm.Get();
}

// hostConnectionData is null when this machine hosts the allocation and set when it joins one.
void NetworkRelay::ApplyRelayToTransport(const RelayAllocation& allocation, const std::vector<uint8_t>* hostConnectionData)
{
    if (!_transport) {
        return;
    }
    _transport->SetRelayServerData(RelayServerDataOf(allocation, hostConnectionData));
}

// 4. Per frame, browse and pause.

void NetworkRelay::Update()
{
    if (idle_ || willBeDestroyed) {
        return;
    }
    // Second half of the automatic search. The flag is cleared before connecting, so one headset
    // found leads to one attempt.
    if (!isHost && networkMode == NetworkMode::LAN && isLANClientReadyToConnect) {
        isLANClientReadyToConnect = false;
        ClientConnectRoutine();
    }
    // A search launched at time 10 with a timeout of 5 ends on the first frame at or after 15.
    // OnLanServerFound clears isBrowsingLan, so a successful search does not get here.
    if (isBrowsingLan && GetWorld().GetTime().time() >= lanDiscoveryDeadline) {
        isBrowsingLan = false;
        if (lanDiscovery) {
            lanDiscovery->Stop();
        }
        Log::Warning("[NetworkRelay] Aucun serveur trouve sur le reseau local.");
        RaiseError("Aucun casque trouve sur le reseau local.");
    }
    if (isHost && GetWorld().GetInput().GetKeyDown(engine::Key::R)) {
        Log::Info("[NetworkRelay] R key pressed. Restarting host.");
        HostConnectRoutine();
    }
}

// Browses to fill a list, without connecting. Clearing the two flags cancels a running automatic
// search and its deadline, and the empty filter accepts headsets with any link code.
void NetworkRelay::StartLanBrowse()
{
    if (isHost || !lanDiscovery || !(clientAutoTransport || networkMode == NetworkMode::LAN)) {
        return;
    }
    isBrowsingLan = false;
    lanAutoConnect = false;
    lanDiscovery->ResetResults();
    lanDiscovery->StartBrowsing("");
}

// Does nothing while lanAutoConnect is set, so closing a list does not cut off a search that
// LaunchClientConnection started.
void NetworkRelay::StopLanBrowse()
{
    if (lanDiscovery && !lanAutoConnect) {
        lanDiscovery->Stop();
    }
}

// Only stores the choice and ends any search; connecting still takes a call to
// LaunchClientConnection, which then skips the search because hasLanTarget is set.
void NetworkRelay::SetLanTarget(const std::string& address, uint16_t port)
{
    lanIp = address;
    lanPort = port;
    isBrowsingLan = false;
    lanAutoConnect = false;
    hasLanTarget = true;
    if (lanDiscovery) {
        lanDiscovery->Stop();
    }
}

// Only a host reacts. On resume it goes through the full restart, whose wait also covers a
// shutdown begun at pause that has not finished.
void NetworkRelay::OnApplicationPause(bool paused)
{
    if (!isHost || idle_) {
        return;
    }
    if (paused) {
        Log::Info("[NetworkRelay] Mise en veille. Arret des canaux.");
        ShutdownIfRunning();
        return;
    }
    Log::Info("[NetworkRelay] Reprise apres veille. Redemarrage des canaux.");
    relayError = false;
    lanError = false;
    HostConnectRoutine();
}

void NetworkRelay::OnDestroy()
{
    // The hooked lambdas capture this object, so they are removed before it goes away.
    UnhookNetworkCallbacks();
    Singleton<NetworkRelay>::OnDestroy();
}

// 5. Connection callbacks.

void NetworkRelay::OnClientConnected(const std::string& tag, NetworkManager* nm, uint64_t clientId)
{
    // Id 0 is the server's own end, so a host does not announce itself as a new client.
    if (clientId != 0 && nm->IsServer()) {
        Log::Info("[NetworkRelay] " + tag + " : client connecte " + std::to_string(clientId));
        receiveNewConnection.Invoke(clientId);
    }
    // A host is client and server at once; excluding servers keeps this event for a tablet whose
    // own id has just connected.
    if (nm->IsClient() && !nm->IsServer() && clientId == nm->LocalClientId()) {
        Log::Info("[NetworkRelay] " + tag + " : connexion etablie, LocalClientId=" + std::to_string(clientId));
        getOnClientConnectionEstablished.Invoke();
    }
}

void NetworkRelay::OnClientDisconnected(const std::string& tag, uint64_t clientId)
{
    Log::Info("[NetworkRelay] " + tag + " : client deconnecte " + std::to_string(clientId));
    getOnClientDisconnected.Invoke();
}

// A host restarts its channels whichever manager failed, so on a dual host a relay failure also
// restarts the LAN.
void NetworkRelay::HandleTransportFailure(NetworkManager* nm)
{
    if (!isHost) {
        // A client's lost link is a lost connection; it never turns the tablet into a host.
        Log::Error("[NetworkRelay] Transport failure detected.");
        getOnClientDisconnected.Invoke();
        return;
    }
    (void)nm;
    Log::Error("[NetworkRelay] Transport failure detected.");
    // A single-transport host would refuse to restart while the error is set.
    SetConnectionError(false);
    HostConnectRoutine();
}

// 6. The message channel.

std::vector<uint8_t> NetworkRelay::Frame(std::span<const uint8_t> payload)
{
    // Layout is a four-byte length, lowest byte first, then the payload. A payload of 300 bytes
    // (0x012C) starts with 2C 01 00 00 and makes a frame of 304 bytes. Writing byte by byte keeps
    // the layout independent of the machine's byte order.
    std::vector<uint8_t> frame(payload.size() + 4);
    const auto length = static_cast<uint32_t>(payload.size());
    for (int i = 0; i < 4; ++i) {
        frame[i] = static_cast<uint8_t>(length >> (8 * i));
    }
    // An empty span may hold a null pointer, which memcpy must not be given even for zero bytes.
    if (!payload.empty()) {
        std::memcpy(frame.data() + 4, payload.data(), payload.size());
    }
    return frame;
}

bool NetworkRelay::SendBytes(NetworkManager* nm, uint64_t target, std::span<const uint8_t> payload)
{
    if (!nm || !nm->CustomMessaging()) {
        return false;
    }
    return nm->CustomMessaging()->Send(MSG_NAME, target, Frame(payload));
}

void NetworkRelay::SendMessageToServer(std::span<const uint8_t> message)
{
    NetworkManager* nm = _nm.Get();
    // Anything but a connected, pure client drops the message silently; a host is excluded because
    // it is the server itself.
    if (nm && nm->IsClient() && !nm->IsServer() && nm->IsConnectedClient()) {
        SendBytes(nm, 0, message);
    }
}

// Reaches the clients of both channels on a dual host. Id 0 is skipped, since that is the host's
// own end.
void NetworkRelay::SendMessageToPlayers(std::span<const uint8_t> message)
{
    for (NetworkManager* nm : ActiveManagers()) {
        if (!nm->IsServer()) {
            continue;
        }
        // A copy: a failing send may not change the list under the walk.
        const std::vector<uint64_t> ids = nm->ConnectedClientsIds();
        for (uint64_t id : ids) {
            if (id != 0) {
                SendBytes(nm, id, message);
            }
        }
    }
}

// The id is looked up in each manager separately, so if both channels have a client with that
// number, both receive the message.
void NetworkRelay::SendMessageToPlayer(uint64_t clientId, std::span<const uint8_t> message)
{
    for (NetworkManager* nm : ActiveManagers()) {
        const auto& ids = nm->ConnectedClientsIds();
        if (nm->IsServer() && std::find(ids.begin(), ids.end(), clientId) != ids.end()) {
            SendBytes(nm, clientId, message);
        }
    }
}

// Returns the listening managers, primary first. Entries are not null, so callers use them without
// a check.
std::vector<NetworkManager*> NetworkRelay::ActiveManagers() const
{
    std::vector<NetworkManager*> managers;
    for (NetworkManager* nm : { _nm.Get(), _lanNm.Get() }) {
        if (nm && nm->IsListening()) {
            managers.push_back(nm);
        }
    }
    return managers;
}

void NetworkRelay::HookNetworkCallbacks()
{
    HookChannel(_nm.Get(), "PRIMARY");
    HookChannel(_lanNm.Get(), "LAN");
}

void NetworkRelay::HookChannel(NetworkManager* nm, const std::string& tag)
{
    if (!nm) {
        return;
    }
    // A manager is hooked at most once; a second registration would raise each event twice.
    for (const auto& channel : hookedChannels) {
        if (channel.nm.Get() == nm) {
            return;
        }
    }
    NetChannel channel;
    channel.tag = tag;
    channel.nm = nm;
    channel.onConnected = nm->clientConnected.Add(this, [this, tag, nm](uint64_t id) { OnClientConnected(tag, nm, id); });
    channel.onDisconnected = nm->clientDisconnected.Add(this, [this, tag](uint64_t id) { OnClientDisconnected(tag, id); });
    channel.onFailure = nm->transportFailure.Add(this, [this, nm] { HandleTransportFailure(nm); });
    if (auto* messaging = nm->CustomMessaging()) {
        messaging->Register(MSG_NAME, [this, tag, nm](uint64_t sender, engine::NetReader& reader) {
            // The channel record may move while the handler runs; it is rebuilt from what it holds.
            NetChannel origin;
            origin.tag = tag;
            origin.nm = nm;
            OnNamedMessageReceived(origin, sender, reader);
        });
        channel.messagesHooked = true;
    } else {
        Log::Warning("[NetworkRelay] " + tag + " : le service de messages est absent, le manager n'a pas demarre.");
    }
    hookedChannels.push_back(std::move(channel));
}

// Also run at the start of each restart, so the next HookNetworkCallbacks finds an empty list and
// registers everything afresh.
void NetworkRelay::UnhookNetworkCallbacks()
{
    // Taken out first: a callback that runs while this walks must find the list empty.
    std::vector<NetChannel> channels;
    channels.swap(hookedChannels);
    for (auto& channel : channels) {
        channel.onConnected.Disconnect();
        channel.onDisconnected.Disconnect();
        channel.onFailure.Disconnect();
        NetworkManager* nm = channel.nm.Get();
        if (nm && nm->CustomMessaging()) {
            nm->CustomMessaging()->Unregister(MSG_NAME);
        }
    }
}

// Checks run from cheap to specific: sender, length, completeness, type, then permission. A frame
// that fails one is dropped before any listener sees it. An accepted message is handled locally
// first and forwarded afterwards.
void NetworkRelay::OnNamedMessageReceived(const NetChannel& origin, uint64_t sender, engine::NetReader& reader)
{
    NetworkManager* nm = origin.nm.Get();
    if (!nm) {
        return;
    }
    const bool onServer = nm->IsServer();
    // A client takes frames only from its server.
    if (!onServer && sender != 0) {
        return;
    }
    uint8_t lengthBytes[4];
    if (!reader.ReadBytes(lengthBytes, 4)) {
        Log::Error("[NetworkRelay] OnNamedMessageReceived error: frame shorter than its length");
        return;
    }
    // Reverses Frame: 2C 01 00 00 gives 44 + 256 = 300. Read as signed, a length with the top bit
    // set is negative, so FF FF FF FF becomes -1 and fails the lower bound below.
    const auto length = static_cast<int32_t>(uint32_t(lengthBytes[0]) | uint32_t(lengthBytes[1]) << 8 | uint32_t(lengthBytes[2]) << 16 | uint32_t(lengthBytes[3]) << 24);
    if (length < 1 || length > MaxFrameLength) {
        return;
    }
    // Checked against what arrived before anything is allocated for it.
    std::vector<uint8_t> payload;
    if (!reader.ReadBytes(payload, static_cast<size_t>(length))) {
        Log::Error("[NetworkRelay] OnNamedMessageReceived error: frame of " + std::to_string(length) + " bytes holds fewer");
        return;
    }
    auto type = Sync::GetMessageType(payload);
    if (!type) {
        Log::Error("[NetworkRelay] OnNamedMessageReceived error: message shorter than its type");
        return;
    }
    // Applied on the server only; a client accepts each type its server sends.
    if (onServer && !ClientMaySend(*type)) {
        Log::Warning("[NetworkRelay] " + origin.tag + " : type " + std::to_string(*type) + " refused from client " + std::to_string(sender));
        return;
    }
    ProcessIncomingBytes(payload);
    if (!onServer || !forwardClientMessagesToOtherClients) {
        return;
    }
    for (NetworkManager* other : ActiveManagers()) {
        if (!other->IsServer()) {
            continue;
        }
        const std::vector<uint64_t> ids = other->ConnectedClientsIds();
        for (uint64_t id : ids) {
            // The sender is skipped only on its own manager, because ids are counted per manager.
            // If client 1 on the LAN sends, client 1 on the relay is someone else and still gets
            // the message.
            if (id == 0 || (other == nm && id == sender)) {
                continue;
            }
            if (!SendBytes(other, id, payload)) {
                Log::Error("[NetworkRelay] OnNamedMessageReceived error: forwarding to client " + std::to_string(id) + " failed");
                return;
            }
        }
    }
}

namespace {

// A body that cannot be decoded yields a default record, so the event is still raised. The reset
// discards fields that a failed read may already have filled.
template<typename Record>
Record DecodeOrZero(std::span<const uint8_t> body)
{
    Record record {};
    if (!Sync::GetDataFromBytes(body, record)) {
        record = Record {};
    }
    return record;
}

}

// Maps the type number to one event and decodes the body into that event's record. Unknown types
// are ignored.
void NetworkRelay::ProcessIncomingBytes(std::span<const uint8_t> payload)
{
    auto type = Sync::GetMessageType(payload);
    if (!type) {
        return;
    }
    // A payload holding just the header gives an empty body; the size test keeps subspan from
    // starting past the end.
    const auto body = payload.size() > Sync::HeaderSize ? payload.subspan(Sync::HeaderSize) : std::span<const uint8_t> {};
    switch (static_cast<Type>(*type)) {
    case Type::HEADSETPOS: receiveHeadsetData.Invoke(DecodeOrZero<Sync::HeadsetData>(body)); break;
    case Type::AXS: receiveCarAXSData.Invoke(DecodeOrZero<Sync::CarAXSData>(body)); break;
    case Type::USP: receiveCarUSPData.Invoke(DecodeOrZero<Sync::CarUSPData>(body)); break;
    case Type::CAR: receiveCarData.Invoke(DecodeOrZero<Sync::CarData>(body)); break;
    case Type::CARPOS: receiveCarPosData.Invoke(DecodeOrZero<Sync::CarPosData>(body)); break;
    case Type::ROOTPOS: receiveRootData.Invoke(DecodeOrZero<Sync::RootPosData>(body)); break;
    case Type::CARCONFIG: receiveCarConfiguration.Invoke(DecodeOrZero<Sync::CarCustomizeData>(body)); break;
    case Type::CARANIMATION: receiveCarAnimationData.Invoke(DecodeOrZero<Sync::CarAnimationData>(body)); break;
    // The signal itself is the message: a body, if present, is not read. Driver view and normal
    // view work the same way.
    case Type::RESETPOS: receiveResetPosition.Invoke(); break;
    case Type::TRUNKDEMO: receiveCarTrunkDemo.Invoke(DecodeOrZero<Sync::CarTrunkDemoData>(body)); break;
    case Type::DRIVERVIEW: receiveDriverView.Invoke(); break;
    case Type::NORMALVIEW: receiveNormalView.Invoke(); break;
    case Type::ACTIVATEUSP: receiveActivateUSP.Invoke(DecodeOrZero<Sync::ActivateUSPData>(body)); break;
    case Type::MENU: receiveMenuData.Invoke(DecodeOrZero<Sync::MenuData>(body)); break;
    case Type::DEVICE: receiveDeviceData.Invoke(DecodeOrZero<Sync::DeviceData>(body)); break;
    case Type::CUSTOMIZEUI: receiveConfigUIState.Invoke(DecodeOrZero<Sync::CustomizeUIData>(body)); break;
    case Type::AXSUI: receiveAxsUIData.Invoke(DecodeOrZero<Sync::AXSUIData>(body)); break;
    case Type::VERSIONMENU: receiveVersionMenuData.Invoke(DecodeOrZero<Sync::VersionMenuData>(body)); break;
    case Type::OBJECT: receiveObjectData.Invoke(DecodeOrZero<Sync::ObjectData>(body)); break;
    case Type::LANGUAGE: receiveLanguage.Invoke(DecodeOrZero<Sync::LanguageData>(body).languageId); break;
    case Type::PATH: receivePathAction.Invoke(DecodeOrZero<Sync::PathData>(body).action); break;
    case Type::ANIMATION: receiveAnimationTrigger.Invoke(DecodeOrZero<Sync::AnimationData>(body)); break;
    case Type::VIDEO: receiveVideoData.Invoke(DecodeOrZero<Sync::VideoData>(body)); break;
    // Passed on undecoded, as a copy, because body only borrows the caller's payload.
    case Type::PASSTROUGH: receivePasstroughData.Invoke(std::vector<uint8_t>(body.begin(), body.end())); break;
    default: break;
    }
}

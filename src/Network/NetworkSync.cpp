// Sections: 1. helpers; 2. life cycle; 3. connection; 4. senders;
// 5. receivers; 6. mirrored objects.

#include "Network/NetworkSync.h"

#include "AppManagement/Analytics.h"
#include "AppManagement/AppManager.h"
#include "AppManagement/AppUIManager.h"
#include "AppManagement/CarId.h"
#include "AppManagement/PathDrawer.h"
#include "AppManagement/TranslationManager.h"
#include "AppManagement/Utils/Application.h"
#include "BootOrganizer/TrunkManager.h"
#include "Network/Headset.h"
#include "Network/NetworkRelay.h"
#include "UI/ARDisplayWindow.h"
#include "UI/AxsUI.h"
#include "UI/CarConfiguratorMenuUI.h"
#include "UI/ChooseCarUI.h"
#include "UI/ChooseVersionUI.h"
#include "UI/HeadsetChoiceUI.h"
#include "UI/InfoPopupManager.h"
#include "UI/NetworkInfoUI.h"
#include "UI/UspUI.h"
#include "UI/VersionMenu.h"
#include "Vehicles/CarAXSManager.h"
#include "Vehicles/CarAnimated.h"
#include "Vehicles/CarConfiguratorManager.h"
#include "Vehicles/CarUSPManager.h"

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/media/VideoPlayer.h"
#include "engine/platform/Battery.h"
#include "engine/render/Camera.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

#include <algorithm>
#include <cmath>

using engine::Log;
using Sync = NetworkSyncData;

// 1. Helpers.

namespace {

// Passes a vector only when x, y and z are all neither NaN nor infinite. The receivers call it
// before they write a peer's pose into a transform, where one NaN would spread to everything
// computed from it.
bool Finite(engine::Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// A rotation a peer sent, made unit; nothing when it is not finite or has no length.
std::optional<engine::Quat> UnitRotation(engine::Quat q)
{
    if (!std::isfinite(q.x) || !std::isfinite(q.y) || !std::isfinite(q.z) || !std::isfinite(q.w)) {
        return std::nullopt;
    }
    // Finite parts can still give an infinite length, because squaring a part near 1e30 overflows
    // a float. The length is therefore tested again after the parts were.
    const float length = glm::length(q);
    // Written as a negated comparison so that a NaN length fails it too.
    if (!(length > 1e-6f) || !std::isfinite(length)) {
        return std::nullopt;
    }
    // A quaternion of w = 2 with x, y and z at 0 has length 2 and comes back as w = 1, the same
    // rotation.
    return q / length;
}

// Does nothing for an empty reference, so scene objects that were left unset need no test at the
// call sites.
void SetShown(const engine::Ref<engine::SceneObject>& object, bool shown)
{
    if (auto* o = object.Get()) {
        o->SetActive(shown);
    }
}

template<typename Record>
Sync::Bytes Encode(const Record& record) { return Sync::getBytesFromData(record); }

// Null both when there is no application manager and when no car is current, so every caller has
// to test the result.
CarAnimated* CurrentCar()
{
    auto* app = AppManager::instance();
    return app ? app->currentCar.Get() : nullptr;
}

// The version and paints of a configuration, as the log shows what went to or
// came from the peer (whose ids are cut short and cleared of control characters).
std::string Describe(const Sync::CarCustomizeData& data)
{
    std::string paint = CarId::Printable(data.colorMainId);
    // The slash and the second colour appear only when a secondary colour was chosen.
    if (!data.colorSecondaryId.empty()) {
        paint += "/" + CarId::Printable(data.colorSecondaryId);
    }
    return "version " + CarId::Printable(data.versionID) + ", paint " + paint;
}

// The car model of the scene: the application's current car, else any.
CarAnimated* SceneCar(engine::World& world)
{
    // The trunk, accessory and selling point receivers come here, so they can act on a car the
    // application has not made current. The pose and animation receivers use CurrentCar and do
    // nothing without one.
    if (auto* car = CurrentCar()) {
        return car;
    }
    return world.FindObjectOfType<CarAnimated>();
}

}

// Compares squared lengths to avoid a square root, so MinSquaredMove is the square of a distance.
// A move of exactly the threshold counts as a change.
bool NetworkSync::PositionChanged(engine::Vec3 a, engine::Vec3 b)
{
    const engine::Vec3 d = a - b;
    return glm::dot(d, d) >= MinSquaredMove;
}

// The dot product of two unit quaternions is 1 for equal ones and falls as they turn apart, so a
// value at or below the limit means a turn worth sending.
bool NetworkSync::RotationChanged(engine::Quat a, engine::Quat b) { return glm::dot(a, b) <= MaxUnchangedDot; }

// Puts a semicolon after each pack and leaves out empty ids: {"A", "", "B"} becomes "A;B;". An id
// must not itself hold a semicolon, since SplitPacks would then return it as two packs.
std::string NetworkSync::JoinPacks(const std::vector<std::string>& packs)
{
    std::string joined;
    for (const auto& id : packs) {
        if (!id.empty()) {
            joined += id + ";";
        }
    }
    return joined;
}

std::vector<std::string> NetworkSync::SplitPacks(const std::string& packs)
{
    std::vector<std::string> ids;
    size_t start = 0;
    while (start <= packs.size()) {
        // When no semicolon is left, find gives npos, and the minimum turns that into the end of
        // the text. For "A;;B" the ends are 1, 2 and 4: "A" is kept, the empty stretch at 2 is
        // dropped, "B" is kept, and start becomes 5, past the size of 4, which ends the loop.
        const size_t end = std::min(packs.find(';', start), packs.size());
        if (end > start) {
            ids.push_back(packs.substr(start, end - start));
        }
        start = end + 1;
    }
    return ids;
}

// Wraps a receiver so that a PeerScope lives for exactly the length of the call. The senders
// refuse to send while ApplyingPeerChange() holds, so applying a peer's change does not echo it
// back. Work a receiver delays with Invoke runs after the scope has ended and needs its own scope
// if it must stay quiet.
template<typename... Args>
auto NetworkSync::FromPeer(void (NetworkSync::*handler)(Args...))
{
    return [this, handler](Args... args) {
        PeerScope scope(*this);
        (this->*handler)(args...);
    };
}

// Without a relay both this and IsNetworkUp are false, so the device is treated as a client that
// is offline.
bool NetworkSync::IsHost() const { return relay && relay->isHost; }
bool NetworkSync::IsNetworkUp() const { return relay && relay->isInitDone; }
float NetworkSync::Now() const { return GetWorld().GetTime().time(); }

AppUIManager* NetworkSync::UIManager()
{
    // Looked up again on each call while the reference is empty, so a manager that appears after
    // Start is still found. The result can be null.
    if (!uiManager) {
        uiManager = AppUIManager::instance();
    }
    return uiManager.Get();
}

CarConfiguratorManager* NetworkSync::ConfiguratorManager() const
{
    return GetWorld().FindObjectOfType<CarConfiguratorManager>(true);
}

// Returns the registry on this object, adding one when there is none. It is therefore never null,
// and callers use it without a test.
HeadsetRegistry* NetworkSync::Registry()
{
    auto* registry = Owner().GetComponent<HeadsetRegistry>();
    return registry ? registry : &Owner().AddComponent<HeadsetRegistry>();
}

// Checks the form of the id first, then looks for it among the cars of the current country only.
// True implies that the application manager exists, which ReceiveMenuInfo relies on when it asks
// for the car's name.
bool NetworkSync::CatalogueListsCar(const std::string& carId) const
{
    auto* app = AppManager::instance();
    if (!app || !CarId::IsValid(carId)) {
        return false;
    }
    const auto cars = app->GetCarsFromCurrentCountry();
    return std::any_of(cars.begin(), cars.end(), [&](const CarBundleDescription& c) { return c.carId == carId; });
}

void NetworkSync::ShowMarkers(bool show)
{
    SetShown(rightHandDisplay, show);
    SetShown(headDisplay, show);
    SetShown(leftHandDisplay, show);
}

void NetworkSync::EnableRelayCamera(bool enable)
{
    // With relayCameraAlwaysOn set, the camera is left as it is in both directions, neither
    // switched on nor off.
    if (auto* camera = relayCamera.Get(); camera && !relayCameraAlwaysOn) {
        camera->SetEnabled(enable);
    }
}

// 2. Life cycle.

void NetworkSync::Awake()
{
    Singleton<NetworkSync>::Awake();
    // The base Awake must run first because it belongs to the singleton that this flag concerns.
    // An instance about to be destroyed gets no registry here and no subscriptions in Start.
    if (willBeDestroyed) {
        return;
    }
    Registry();
}

void NetworkSync::Start()
{
    // Leaving here keeps started_ false, so Update never sends anything for this instance.
    if (willBeDestroyed || !AppManager::instance()) {
        return;
    }
    // A relay assigned before Start is kept; the singleton is only the fallback.
    if (!relay) {
        relay = NetworkRelay::instance();
    }
    GetSyncedObjects();
    if (!url.empty()) {
        Registry()->url = url;
    }
    ShowMarkers(false);
    SetShown(totem, false);
    SetShown(userUI, false);
    EnableRelayCamera(false);
    // Subscribed before the registry checks its ids below, so that whatever the check raises finds
    // its handlers in place.
    Subscribe();
    SetShown(syncCarUI, false);
    HideAll();
    if (auto* r = relay.Get()) {
        const std::string stored = GetWorld().GetPrefs().GetString(HeadsetIdPref, "");
        // On the LAN the stored headset id is itself the discovery token, and an empty one is not
        // handed over. In the relay mode the registry checks the ids instead.
        if (r->networkMode == NetworkRelay::NetworkMode::LAN) {
            if (!stored.empty()) {
                r->SetDiscoveryToken(stored);
            }
        } else {
            Registry()->CheckHeadsetIDs();
        }
    }
    for (auto& entry : syncObjects) {
        if (auto* object = entry->sceneObject.Get()) {
            entry->sceneObjectName = object->Name();
        }
    }
    UIManager();
    GetVersionMenus();
    GetWorld().Scenes().sceneLoaded.Add(this, [this](engine::Scene& scene) { OnSceneLoaded(scene); });
    started_ = true;
}

// Connects the relay, the registry and the panels to this object. Handlers that apply a peer's
// message go through FromPeer. New connections, found LAN servers, join codes and connection
// errors are this device's own events, so they are added without it and what they start may send.
void NetworkSync::Subscribe()
{
    if (auto* r = relay.Get()) {
        r->receiveHeadsetData.Add(this, FromPeer(&NetworkSync::ReceiveHeadsetData));
        r->receiveDeviceData.Add(this, FromPeer(&NetworkSync::ReceiveDeviceData));
        r->receiveCarData.Add(this, FromPeer(&NetworkSync::ReceiveCarData));
        r->receiveCarConfiguration.Add(this, FromPeer(&NetworkSync::ReceiveCarConfigurationData));
        r->receiveCarTrunkDemo.Add(this, FromPeer(&NetworkSync::ReceiveCarTrunkDemo));
        r->receiveCarPosData.Add(this, FromPeer(&NetworkSync::ReceiveCarPosData));
        r->receiveCarAnimationData.Add(this, FromPeer(&NetworkSync::ReceiveCarAnimationData));
        r->receiveCarAXSData.Add(this, FromPeer(&NetworkSync::ReceiveCarAXSData));
        r->receiveActivateUSP.Add(this, FromPeer(&NetworkSync::ReceiveActivateUSP));
        r->receiveCarUSPData.Add(this, FromPeer(&NetworkSync::ReceiveCarUSPData));
        r->receiveConfigUIState.Add(this, FromPeer(&NetworkSync::ReceiveConfigUIState));
        r->receiveRootData.Add(this, FromPeer(&NetworkSync::ReceiveRootData));
        r->receiveNewConnection.Add(this, [this](uint64_t id) { ReceiveNewConnection(id); });
        r->receiveLanServer.Add(this, [this](LANDiscovery::DiscoveredServer s) { Registry()->OnLanServerDiscovered(s); });
        r->receiveResetPosition.Add(this, FromPeer(&NetworkSync::ReceiveResetPosition));
        r->receiveDriverView.Add(this, FromPeer(&NetworkSync::ReceiveDriverView));
        r->receiveNormalView.Add(this, FromPeer(&NetworkSync::ReceiveNormalView));
        r->receiveMenuData.Add(this, FromPeer(&NetworkSync::ReceiveMenuInfo));
        r->receiveAxsUIData.Add(this, FromPeer(&NetworkSync::ReceiveAXSUIState));
        r->receiveVersionMenuData.Add(this, FromPeer(&NetworkSync::ReceiveVersionMenuData));
        r->receiveObjectData.Add(this, FromPeer(&NetworkSync::ReceiveObjectData));
        r->receiveLanguage.Add(this, FromPeer(&NetworkSync::ReceiveLanguageData));
        r->receivePathAction.Add(this, FromPeer(&NetworkSync::ReceivePathAction));
        r->receiveAnimationTrigger.Add(this, FromPeer(&NetworkSync::ReceiveAnimationTrigger));
        r->receiveVideoData.Add(this, FromPeer(&NetworkSync::ReceiveVideoData));
        r->receivePasstroughData.Add(this, FromPeer(&NetworkSync::ReceivePasstrough));
        r->receiveRelayCode.Add(this, [this](std::string code) { HostReceiveCode(code); });
        r->getErrorOnClientConnection.Add(this, [this](std::string message) { ErrorOnClientConnection(message); });
        r->getOnClientDisconnected.Add(this, [this] { OnClientDisconnected(); });
        r->getOnClientConnectionEstablished.Add(this, [this] { ClientConnectionEstablished(); });
    }
    auto* registry = Registry();
    registry->onJoinCode.Add(this, [this](HeadsetLinkInfo info) {
        // An empty join code could never connect: it is a failed attempt, not a panel left waiting.
        if (info.relayCode.empty()) {
            Log::Warning("[NetworkSync] The backoffice gave no join code for the chosen headset");
            SetShown(connectingUI, false);
            SetShown(errorUI, true);
            // Clearing the flag lets ConnectToHeadset run again; while it is set, that method
            // returns at once.
            isConnecting = false;
            return;
        }
        if (auto* analytics = Analytics::instance()) {
            analytics->AddMRLinkEvent(info.linkCode, info.name);
        }
        if (auto* r = relay.Get()) {
            // Has to be set before ActivateRelayMode, which launches the client connection
            // straight away.
            r->codeToJoin = info.relayCode;
        }
        ActivateRelayMode(true);
    });
    registry->onJoinCodeFailed.Add(this, [this] {
        SetShown(connectingUI, false);
        SetShown(errorUI, true);
        isConnecting = false;
    });
    registry->onRegistered.Add(this, [this](HeadsetLinkInfo info) {
        UpdateNetworkInfoUI(info.linkCode, info.name);
        RememberOwnIdentity(info);
    });
    if (auto* choice = headsetChoiceUI.Get()) {
        choice->headsetChoosen.Add(this, [this](std::string key) { HeadsetSelected(key); });
    }
    // The configurator panel reaches the peer through the facade.
    if (auto* panel = configuratorUI.Get()) {
        panel->sync.sendMenuData = [this](MenuType type, const std::string& carId) { SendMenuData(type, carId); };
        panel->sync.sendConfigUIData = [this](NetworkSyncData::CustomizeSubMenuType sub) { SendConfigUIData(sub); };
        panel->sync.updateCarConfiguration = [this] { UpdateCarConfiguration(); };
    }
}

// Keeps the menu found earlier when the interface has none, so a failed search does not clear the
// reference.
void NetworkSync::GetVersionMenus()
{
    if (auto* ui = UIManager()) {
        if (auto* found = ui->Owner().GetComponentInChildren<VersionMenu>(true)) {
            versionMenusOfScene = found;
        }
    }
}

void NetworkSync::OnSceneLoaded(engine::Scene&)
{
    // The send times and last sent values belong to the scene that was left. They are reset first,
    // because SendInitState below sends everything by force and records the new values.
    lastHeadsetSendTime = 0.0f;
    lastCarPositionUpdateTime = 0.0f;
    lastRootUpdateTime = 0.0f;
    lastMessageReceivedTime = 0.0f;
    lastBatteryPercent = 0;
    lastCarPosition = engine::Vec3(0.0f);
    lastHeadsetPosition = engine::Vec3(0.0f);
    // Emptied before SendInitState, which would otherwise replay the old scene's video in the new
    // one.
    lastVideoData = {};
    // The list must be that of the new scene before SendInitState walks it.
    GetSyncedObjects();
    for (auto& entry : syncObjects) {
        entry->lastUpdateTime = 0.0f;
        entry->lastActive = entry->sceneObject && entry->sceneObject->ActiveSelf();
        entry->lastPosition = engine::Vec3(0.0f);
    }
    SendInitState();
    if (!uiManager) {
        if (auto* ui = UIManager()) {
            ui->onCarDisplayed.Add(this, [this] { CarDisplayed(); });
        }
    }
    GetVersionMenus();
    HideAll();
    if (auto* r = relay.Get()) {
        if (r->networkMode == NetworkRelay::NetworkMode::Relay) {
            Registry()->CheckHeadsetIDs();
        } else if (r->isHost) {
            // A LAN host has no id check to wait for, so it shows the stored id directly, with an
            // empty name.
            UpdateNetworkInfoUI(GetWorld().GetPrefs().GetString(HeadsetIdPref, ""), "");
        }
    }
}

// On the host, each sender is called every frame without force and decides by its own rate and
// change test whether anything goes out. A client only keeps the camera background in step with
// the relay camera.
void NetworkSync::Update()
{
    if (!started_ || !IsNetworkUp()) {
        return;
    }
    if (IsHost()) {
        // Looked for every frame until one is found; until then SendHeadsetData has no head to
        // read and returns.
        if (!headset) {
            headset = Headset::instance();
        }
        SendHeadsetData(false);
        UpdateCarPosition(false);
        UpdateRootPosition(false);
        SendDeviceData(false);
        SendObjectsData(false);
        return;
    }
    if (auto* bg = relayCameraBG.Get()) {
        auto* camera = relayCamera.Get();
        bg->SetActive(camera && camera->IsEnabled());
    }
}

// Sends the whole current state by force, past the rate limits and change tests. It runs after a
// scene load and, with a delay, after a new connection. Anything a newcomer must know has to be
// sent here or from UpdateAllCarSpecs.
void NetworkSync::SendInitState()
{
    SendHeadsetData(true);
    SendCarData();
    SendDeviceData(true);
    SendObjectsData(true);
    UpdateCarPosition(true);
    UpdateRootPosition(true);
    SendMenuData(currentMenu, "");
    // An empty clip name means no video was sent since the last scene load.
    if (!lastVideoData.videoClipName.empty()) {
        SendVideoData(lastVideoData.videoClipName, lastVideoData.loop);
    }
    OnNewClientConnectionEstablished.Invoke();
    // The configuration and accessories follow the car id after a delay, because the receiver has
    // to load the car first: ReceiveCarConfigurationData applies the version only when a current
    // car exists.
    Invoke("UpdateAllCarSpecs", CarSpecsDelay, [this] { UpdateAllCarSpecs(); });
}

void NetworkSync::UpdateAllCarSpecs()
{
    CarAnimated* car = CurrentCar();
    CarAXSManager* accessories = car ? car->carAXSManager.Get() : nullptr;
    if (!accessories) {
        return;
    }
    // A device that has no configuration yet would wipe the newcomer's own
    // choices with blanks: it has nothing to tell.
    if (StoredConfiguration() != Sync::CarCustomizeData {}) {
        SendCarConfiguration();
    }
    // The index in the list is also the accessory id that is sent. Accessories that are off are
    // sent too, so one that is on at the peer but off here gets switched off.
    for (int i = 0; i < static_cast<int>(accessories->axsList.size()); ++i) {
        UpdateCarAXS(i, accessories->IsOn(i));
    }
}

void NetworkSync::HideAll()
{
    SetShown(mainUI, false);
    SetShown(connectingUI, false);
    SetShown(errorUI, false);
    if (auto* choice = headsetChoiceUI.Get()) {
        choice->Hide();
    }
    SetShown(resetUI, false);
}

// 3. Connection.

void NetworkSync::HeadsetSelected(const std::string& headsetKey)
{
    lastMessageReceivedTime = 0.0f;
    currentHeadsetId = headsetKey;
    if (auto* choice = headsetChoiceUI.Get()) {
        choice->Hide();
    }
    if (auto* r = relay.Get()) {
        HeadsetLinkInfo local;
        if (Registry()->TryGetLocalHeadset(headsetKey, local)) {
            // The link code is preferred as token; the headset key stands in when the local entry
            // has none.
            r->SetDiscoveryToken(local.linkCode.empty() ? headsetKey : local.linkCode);
            r->SetLanTarget(local.localIp, static_cast<uint16_t>(local.localPort));
            ActivateRelayMode(true);
            return;
        }
        // Forgets the address of a headset chosen earlier, so that it cannot steer this attempt.
        r->ClearLanTarget();
        // A LAN-only tablet finds the headset by its code; any other goes to the backoffice.
        if (r->networkMode == NetworkRelay::NetworkMode::LAN && !r->clientAutoTransport) {
            r->SetDiscoveryToken(headsetKey);
            ActivateRelayMode(true);
            return;
        }
    }
    GetJoinCode(false);
}

// Asks the registry for the join code of the chosen headset. With hideUI the connecting panel is
// left as it is, which the automatic retry uses. Without a chosen headset there is nothing to ask
// for, and the whole attempt is cancelled.
void NetworkSync::GetJoinCode(bool hideUI)
{
    if (currentHeadsetId.empty()) {
        CancelConnection();
        return;
    }
    SetShown(errorUI, false);
    if (!hideUI) {
        SetShown(connectingUI, true);
    }
    if (auto* label = headsetIdUI.Get()) {
        label->SetText(currentHeadsetId);
    }
    Registry()->RequestJoinCode(currentHeadsetId);
}

void NetworkSync::ActivateRelayMode(bool activate)
{
    SetShown(mainUI, activate);
    EnableRelayCamera(activate);
    // Hidden before the launch: a failure the launch reports at once must stay shown.
    SetShown(errorUI, false);
    ShowMarkers(activate);
    auto* r = relay.Get();
    if (activate) {
        // The LAN way can come here without passing through GetJoinCode, which is where the
        // connecting panel is otherwise shown.
        if (r && r->networkMode == NetworkRelay::NetworkMode::LAN) {
            SetShown(connectingUI, true);
        }
        if (r) {
            r->LaunchClientConnection();
        }
    } else {
        if (auto* popup = infoPopupManager.Get()) {
            popup->AskClosePopup();
        }
        if (r) {
            // Stopping the channels does not replace stopping the discovery, so both are done
            // here.
            r->ShutdownIfRunning();
            if (auto* discovery = r->lanDiscovery.Get()) {
                discovery->Stop();
            }
        }
        isConnecting = false;
    }
}

// Decides between a retry and giving up after a failed attempt. The LAN mode launches the client
// again directly; otherwise a fresh join code is requested, and onJoinCode then launches the
// client.
void NetworkSync::ErrorOnClientConnection(const std::string& message)
{
    if (IsHost()) {
        // The headset keeps serving on whatever channel still runs.
        Log::Warning("[NetworkSync] Relay error on the headset: " + message);
        SetShown(errorUI, true);
        return;
    }
    Log::Info("[NetworkSync] Connection error, try : " + std::to_string(nbClientConnectionError + 1));
    // The counter holds the failures before this one and the test is strict. With a limit of 3,
    // failures 1 to 4 see counts 0 to 3 and retry, and the fifth sees 4 and ends the attempt.
    if (nbClientConnectionError > MaxConnectionRetries) {
        OnClientDisconnected();
        return;
    }
    isConnecting = false;
    // Counted before the retry: an attempt that fails at once reports its
    // error from inside the retry, which must see this failure counted.
    ++nbClientConnectionError;
    if (auto* r = relay.Get(); r && r->networkMode == NetworkRelay::NetworkMode::LAN) {
        r->LaunchClientConnection();
    } else {
        GetJoinCode(true);
    }
}

// Handles both a lost connection and a client that has run out of retries. It goes back to
// browsing the local network and clears the retry counter, so the next attempt starts with the
// full number of tries.
void NetworkSync::OnClientDisconnected()
{
    if (auto* r = relay.Get()) {
        r->StartLanBrowse();
    }
    SetShown(connectingUI, false);
    SetShown(errorUI, true);
    isConnecting = false;
    nbClientConnectionError = 0;
    OnClientConnectionLost.Invoke();
}

// Ends the attempt on a client: browsing stops, the relay mode opens, and the retry counter and
// the connecting flag are cleared. With a car already present its menus are refreshed; without one
// the catalogue is shown.
void NetworkSync::ClientConnectionEstablished()
{
    if (auto* r = relay.Get()) {
        r->StopLanBrowse();
    }
    if (auto* ui = UIManager()) {
        ui->ChangeMode(AppUIManager::RelayMR, false);
    }
    if (CarAnimated* car = CurrentCar()) {
        if (auto* axs = axsMenu.Get()) {
            axs->UpdateButtons(false);
        }
        if (auto* panel = configuratorUI.Get()) {
            panel->SetCar(car);
        }
    } else if (auto* catalogue = chooseCarUI.Get()) {
        catalogue->Show(false);
    }
    SetShown(connectingUI, false);
    SetShown(errorUI, false);
    isConnecting = false;
    SetShown(totem, true);
    SetShown(userUI, true);
    OnClientConnectionEstablished.Invoke();
    nbClientConnectionError = 0;
    // Starts the silence clock at the moment of connection, before the first message has arrived.
    lastMessageReceivedTime = Now();
}

// The state goes out through the ordinary senders, so it is addressed to the clients in general
// and not to the newcomer alone. The id is not needed for that.
void NetworkSync::ReceiveNewConnection(uint64_t)
{
    Log::Info("[NetworkSync] New client connected, send current status");
    Invoke("SendInitState", InitStateDelay, [this] { SendInitState(); });
}

void NetworkSync::ConnectToHeadset()
{
    // Ignores a second request while one is running. A success, a failure, a cancel or leaving the
    // relay mode clears the flag again.
    if (isConnecting) {
        return;
    }
    isConnecting = true;
    SetShown(mainUI, true);
    if (auto* camera = relayCamera.Get()) {
        camera->SetEnabled(true);
    }
    if (auto* choice = headsetChoiceUI.Get()) {
        choice->DisplayHeadsets();
    }
}

// Called by the user interface or by GetJoinCode when no headset is chosen. It leaves the relay
// mode and returns to browsing, so that headsets on the local network can be found again.
void NetworkSync::CancelConnection()
{
    if (auto* ui = UIManager()) {
        ui->QuitRelayMode();
    }
    isConnecting = false;
    SetShown(connectingUI, false);
    if (auto* r = relay.Get()) {
        r->StartLanBrowse();
    }
    SetShown(totem, false);
    SetShown(rightHandDisplay, false);
    SetShown(leftHandDisplay, false);
}

void NetworkSync::ExitMRMode()
{
    SetShown(connectingUI, false);
    SetShown(errorUI, false);
    if (auto* ui = UIManager()) {
        ui->ActivateMRRelayMode(false);
    }
}

void NetworkSync::Close()
{
    if (auto* ui = UIManager()) {
        ui->ActivateMRRelayMode(false);
    }
    SetShown(connectingUI, false);
    SetShown(errorUI, false);
}

// On the LAN the code is only shown on the panel. In the relay mode it is stored on the server
// under the headset's serial, from where a tablet's request for a join code can be answered.
void NetworkSync::HostReceiveCode(const std::string& code)
{
    auto* r = relay.Get();
    if (r && r->networkMode == NetworkRelay::NetworkMode::LAN) {
        UpdateNetworkInfoUI(code, "");
        return;
    }
    Registry()->UpdateCodeOnServer(code, Utils::Application::GetHeadsetSerial());
}

void NetworkSync::RememberOwnIdentity(const HeadsetLinkInfo& info)
{
    // A registration without a link code must not overwrite the stored identity with a blank. In
    // the same way an empty name leaves the stored name as it was.
    if (info.linkCode.empty()) {
        return;
    }
    auto& prefs = GetWorld().GetPrefs();
    prefs.SetString(NetworkRelay::MyLinkCodeKey, info.linkCode);
    if (!info.name.empty()) {
        prefs.SetString(NetworkRelay::MyHeadsetNameKey, info.name);
    }
    prefs.Save();
    if (auto* r = relay.Get()) {
        // The discovery starts using the new identity at once, without waiting for the next start
        // of the application.
        r->SetDiscoveryToken(info.linkCode);
        if (auto* discovery = r->lanDiscovery.Get(); discovery && !info.name.empty()) {
            discovery->serverName = info.name;
        }
    }
    // The link code is what tablets join with, so it stays out of the log.
    Log::Info("[LAN] Identite du casque retenue.");
}

void NetworkSync::UpdateNetworkInfoUI(const std::string& code, const std::string& name)
{
    // Found once and then kept. The texts are replaced on each call, so an empty name clears the
    // label.
    if (!networkInfoUI) {
        networkInfoUI = GetWorld().FindObjectOfType<NetworkInfoUI>(true);
    }
    if (auto* info = networkInfoUI.Get()) {
        if (auto* label = info->hostCodeUI.Get()) {
            label->SetText(code);
        }
        if (auto* label = info->nameUI.Get()) {
            label->SetText(name);
        }
    }
}

// 4. Senders. Nothing leaves while a peer's message is being applied.

bool NetworkSync::SendToPeer(Type type, const Sync::Bytes& record)
{
    auto* r = relay.Get();
    if (!r || ApplyingPeerChange()) {
        return false;
    }
    const auto message = Sync::AddMessageType(type, record);
    if (r->isHost) {
        r->SendMessageToPlayers(message);
    } else {
        r->SendMessageToServer(message);
    }
    return true;
}

// For records that only the headset produces. The role is not tested here: Update reaches its
// senders on the host only, and the menu senders test IsHost themselves.
void NetworkSync::SendToClients(Type type, const Sync::Bytes& record)
{
    auto* r = relay.Get();
    if (!r || ApplyingPeerChange()) {
        return;
    }
    r->SendMessageToPlayers(Sync::AddMessageType(type, record));
}

// The type alone is the message; the record behind it is empty.
void NetworkSync::SendToHost(Type type)
{
    auto* r = relay.Get();
    if (!r || ApplyingPeerChange()) {
        return;
    }
    r->SendMessageToServer(Sync::AddMessageType(type, {}));
}

void NetworkSync::SendHeadsetData(bool force)
{
    auto* h = headset.Get();
    auto* head = h ? h->headTransform.Get() : nullptr;
    if (!head) {
        return;
    }
    const auto& pose = head->GetTransform();
    const bool due = Now() - lastHeadsetSendTime > HeadsetRate;
    // The comparison is with the last pose sent, not with that of the last frame. A slow drift
    // therefore adds up until it passes the threshold. Force skips both the rate and the change
    // test.
    const bool changed = due && (PositionChanged(pose.Position(), lastHeadsetPosition) || RotationChanged(pose.Rotation(), lastHeadsetRotation));
    if (!force && !changed) {
        return;
    }
    Sync::HeadsetData data;
    data.position = pose.Position();
    data.rotation = pose.Rotation();
    // A hand the headset does not track stands at the origin, unturned.
    data.rightHandRotation = data.leftHandRotation = engine::Quat(1.0f, 0.0f, 0.0f, 0.0f);
    if (auto* hand = h->rightHandTransform.Get()) {
        data.rightHandPosition = hand->GetTransform().Position();
        data.rightHandRotation = hand->GetTransform().Rotation();
    }
    if (auto* hand = h->leftHandTransform.Get()) {
        data.leftHandPosition = hand->GetTransform().Position();
        data.leftHandRotation = hand->GetTransform().Rotation();
    }
    SendToClients(Type::HEADSETPOS, Encode(data));
    // Recorded on forced sends as well, so the next comparison starts from what the clients were
    // last given.
    lastHeadsetPosition = data.position;
    lastHeadsetRotation = data.rotation;
    lastHeadsetSendTime = Now();
}

// Sends the car's pose relative to its parent, and ReceiveCarPosData writes it back as a local
// pose. Both sides must keep the same space, because the root's own pose travels separately in
// world space.
void NetworkSync::UpdateCarPosition(bool force)
{
    CarAnimated* car = CurrentCar();
    if (!car) {
        return;
    }
    const auto& pose = car->Owner().GetTransform();
    const bool due = Now() - lastCarPositionUpdateTime > CarRate;
    const bool changed = due && (PositionChanged(pose.LocalPosition(), lastCarPosition) || RotationChanged(pose.LocalRotation(), lastCarRotation));
    if (!force && !changed) {
        return;
    }
    Sync::CarPosData data { pose.LocalPosition(), pose.LocalRotation() };
    SendToClients(Type::CARPOS, Encode(data));
    lastCarPosition = data.position;
    lastCarRotation = data.rotation;
    lastCarPositionUpdateTime = Now();
}

// The same scheme as for the car, in world space and with the car's rate. The clients move their
// root and their totem to this pose.
void NetworkSync::UpdateRootPosition(bool force)
{
    auto* app = AppManager::instance();
    auto* root = app ? app->root.Get() : nullptr;
    if (!root) {
        return;
    }
    const auto& pose = root->GetTransform();
    const bool due = Now() - lastRootUpdateTime > CarRate;
    const bool changed = due && (PositionChanged(pose.Position(), lastRootPosition) || RotationChanged(pose.Rotation(), lastRootRotation));
    if (!force && !changed) {
        return;
    }
    Sync::RootPosData data { pose.Position(), pose.Rotation() };
    SendToClients(Type::ROOTPOS, Encode(data));
    lastRootPosition = data.position;
    lastRootRotation = data.rotation;
    lastRootUpdateTime = Now();
}

void NetworkSync::SendDeviceData(bool force)
{
    auto* battery = GetWorld().GetService<engine::Battery>();
    // Without a battery service, -1 is passed on as the level. No timer is needed here, because a
    // send happens only when the whole percentage changes.
    const int percent = Sync::BatteryPercent(battery ? battery->BatteryLevel() : -1.0f);
    if (!force && percent == lastBatteryPercent) {
        return;
    }
    SendToClients(Type::DEVICE, Encode(Sync::DeviceData { percent }));
    lastBatteryPercent = percent;
}

void NetworkSync::SetCurrentCarId(const std::string& carId)
{
    // Kept even while the network is down, so that SendInitState can tell it to a client that
    // connects later.
    currentCarId = carId;
    SendCarData();
}

void NetworkSync::SendCarData()
{
    if (IsNetworkUp()) {
        // The id is empty when no car was chosen; ReceiveCarData ignores such a message.
        SendToPeer(Type::CAR, Encode(Sync::CarData { currentCarId }));
    }
}

void NetworkSync::UpdateCarConfiguration()
{
    auto* manager = ConfiguratorManager();
    // The peer test in SendToPeer would come too late here. Applying a received configuration can
    // lead back to this method, and storing the manager's half-updated choices would replace the
    // peer's configuration that was just stored.
    if (!manager || ApplyingPeerChange()) {
        return;
    }
    Sync::CarCustomizeData data;
    data.versionID = manager->currentVersionID;
    data.upholsteryID = manager->currentUpholsteryID;
    data.wheelsID = manager->currentWheelsID;
    data.packsIDs = JoinPacks(manager->currentPacksIDs);
    data.engineID = manager->currentEngineID;
    data.colorMainId = manager->currentDicoColor;
    data.colorSecondaryId = manager->currentSecondaryDicoColor;
    StoreConfiguration(data);
    SendCarConfiguration();
}

// Gathers the fields that StoreConfiguration fills, with the packs in their joined form. A new
// field of the configuration has to be added to both, and also where the manager's choices are
// read and written, or it is lost on the way.
Sync::CarCustomizeData NetworkSync::StoredConfiguration() const
{
    Sync::CarCustomizeData data;
    data.versionID = versionId;
    data.upholsteryID = upholsteryId;
    data.wheelsID = wheelId;
    data.packsIDs = packsIds;
    data.engineID = engineId;
    data.colorMainId = primaryColorCode;
    data.colorSecondaryId = secondaryColorCode;
    return data;
}

void NetworkSync::StoreConfiguration(const Sync::CarCustomizeData& data)
{
    versionId = data.versionID;
    upholsteryId = data.upholsteryID;
    wheelId = data.wheelsID;
    packsIds = data.packsIDs;
    engineId = data.engineID;
    primaryColorCode = data.colorMainId;
    secondaryColorCode = data.colorSecondaryId;
}

void NetworkSync::SendCarConfiguration()
{
    const Sync::CarCustomizeData data = StoredConfiguration();
    if (SendToPeer(Type::CARCONFIG, Encode(data))) {
        Log::Info("[NetworkSync] Send car configuration: " + Describe(data));
    }
}

void NetworkSync::UpdateCarAXS(int id, bool activated) { SendToPeer(Type::AXS, Encode(Sync::CarAXSData { id, activated })); }
void NetworkSync::UpdateCarUSP(int id) { SendToPeer(Type::USP, Encode(Sync::CarUSPData { id })); }
void NetworkSync::ActivateUSP(bool activate) { SendToPeer(Type::ACTIVATEUSP, Encode(Sync::ActivateUSPData { activate })); }
// Goes to the clients only, since ReceiveCarAnimationData ignores the message on a host.
void NetworkSync::UpdateCarAnimation(const std::string& trigger) { SendToClients(Type::CARANIMATION, Encode(Sync::CarAnimationData { trigger })); }

void NetworkSync::UpdateTrunkDemo(int demoId)
{
    // Kept so that SendTrunkDemo can repeat the same demo without being told it again.
    trunkDemoId = demoId;
    SendTrunkDemo();
}

void NetworkSync::SendTrunkDemo() { SendToPeer(Type::TRUNKDEMO, Encode(Sync::CarTrunkDemoData { trunkDemoId })); }
void NetworkSync::ResetPositionning() { SendToHost(Type::RESETPOS); }
void NetworkSync::SendDriverView() { SendToHost(Type::DRIVERVIEW); }
void NetworkSync::SendNormalView() { SendToHost(Type::NORMALVIEW); }

void NetworkSync::SendMenuData(MenuType menuType, const std::string& carId)
{
    auto* anchor = menu.Get();
    if (!IsNetworkUp() || !anchor) {
        return;
    }
    // Remembered on a client too, though only a host sends it. Without a menu anchor nothing is
    // remembered, because the method has already returned.
    currentMenu = menuType;
    if (!IsHost()) {
        return;
    }
    Sync::MenuData data;
    data.position = anchor->GetTransform().Position();
    data.rotation = anchor->GetTransform().Rotation();
    data.scale = anchor->GetTransform().LocalScale();
    data.currentMenu = static_cast<int32_t>(menuType);
    data.carId = carId;
    SendToClients(Type::MENU, Encode(data));
}

// Repeats the current menu at the anchor's present place. The empty car id makes a client in the
// version menu fall back on the car it already knows.
void NetworkSync::SendMenuPos() { SendMenuData(currentMenu, ""); }

void NetworkSync::SendConfigUIData(NetworkSyncData::CustomizeSubMenuType subMenu)
{
    if (IsNetworkUp() && IsHost()) {
        SendToClients(Type::CUSTOMIZEUI, Encode(Sync::CustomizeUIData { static_cast<int32_t>(subMenu) }));
    }
}

void NetworkSync::SendAXSUIData(bool isInterior)
{
    if (IsNetworkUp() && IsHost()) {
        SendToClients(Type::AXSUI, Encode(Sync::AXSUIData { isInterior }));
    }
}

void NetworkSync::SendVersionMenuData(bool open)
{
    if (IsHost()) {
        SendToClients(Type::VERSIONMENU, Encode(Sync::VersionMenuData { open }));
    }
}

void NetworkSync::SendLanguageData(int language) { SendToPeer(Type::LANGUAGE, Encode(Sync::LanguageData { language })); }
void NetworkSync::SendPathUpdate() { SendPathAction(NetworkSyncData::PathActionType::UPDATE); }

void NetworkSync::SendPathAction(NetworkSyncData::PathActionType action)
{
    SendToPeer(Type::PATH, Encode(Sync::PathData { static_cast<int32_t>(action) }));
}

void NetworkSync::SendAnimationTrigger(const std::string& objectName, const std::string& trigger)
{
    Log::Info("[NetworkSync] Send animation trigger: " + objectName + " - " + trigger);
    SendToPeer(Type::ANIMATION, Encode(Sync::AnimationData { objectName, trigger }));
}

void NetworkSync::SendVideoData(const std::string& clipName, bool loop)
{
    SendToPeer(Type::VIDEO, Encode(Sync::VideoData { clipName, loop }));
    // Remembered for SendInitState, which passes this record's own name back in. The braces build
    // a new record before the assignment, so the name is copied before it is replaced.
    lastVideoData = { clipName, loop };
}

void NetworkSync::SendPasstrough(const std::vector<uint8_t>& bytes) { SendToPeer(Type::PASSTROUGH, bytes); }

// 5. Receivers. Types only the headset sends are ignored on the headset
// itself: a tablet that sends one is not obeyed.

void NetworkSync::ReceiveHeadsetData(const Sync::HeadsetData& data)
{
    if (IsHost()) {
        return;
    }
    struct Target {
        engine::SceneObject* object;
        engine::Vec3 position;
        engine::Quat rotation;
    };
    // The relay camera and the head marker both take the head's pose. Objects that are not set
    // stay in the table as null and are skipped when the poses are applied.
    const Target targets[] = {
        { relayCamera ? &relayCamera->Owner() : nullptr, data.position, data.rotation },
        { leftHandDisplay.Get(), data.leftHandPosition, data.leftHandRotation },
        { rightHandDisplay.Get(), data.rightHandPosition, data.rightHandRotation },
        { headDisplay.Get(), data.position, data.rotation },
    };
    // All poses are checked before the first is applied, so one bad hand rejects the whole message
    // and the head never moves without its hands.
    for (const auto& t : targets) {
        if (!Finite(t.position) || !UnitRotation(t.rotation)) {
            Log::Warning("[NetworkSync] Ignored a headset pose that is not finite");
            return;
        }
    }
    for (const auto& t : targets) {
        if (t.object) {
            // The rotation has a value here, because the loop above returned if any was refused.
            t.object->GetTransform().SetPositionAndRotation(t.position, *UnitRotation(t.rotation));
        }
    }
    lastMessageReceivedTime = Now();
}

void NetworkSync::ReceiveDeviceData(const Sync::DeviceData& data)
{
    // A value outside -100 to 100 is dropped and the last known level stays.
    if (IsHost() || data.battery < -100 || data.battery > 100) {
        return;
    }
    batteryLevel = static_cast<float>(data.battery);
}

// Loads the car a peer has chosen, on a host as well as on a client. Only cars of this device's
// own catalogue are accepted, so an unknown id never reaches the loader.
void NetworkSync::ReceiveCarData(const Sync::CarData& data)
{
    lastMessageReceivedTime = Now();
    if (data.carId.empty()) {
        return;
    }
    if (!CatalogueListsCar(data.carId)) {
        Log::Warning("[NetworkSync] Ignored a car the catalogue does not list: " + CarId::Printable(data.carId));
        return;
    }
    auto* ui = UIManager();
    if (!ui) {
        return;
    }
    // The initial state repeats the car id on each new connection; without this test every repeat
    // would load the same car again.
    if (CarAnimated* car = CurrentCar(); car && car->carId == data.carId) {
        return;
    }
    SetShown(syncCarUI, true);
    // Added before the load starts, so that a car shown at once is not missed. The callback opens
    // its own PeerScope because it may run after the one around this receiver has ended, and the
    // menus it updates must not send the change back.
    ui->onCarDisplayed.Add(this, [this] {
        PeerScope scope(*this);
        CarDisplayed();
    });
    ui->LoadCarFromExterior(data.carId);
    currentCarId = data.carId;
}

void NetworkSync::CarDisplayed()
{
    SetShown(syncCarUI, false);
    CarAnimated* car = CurrentCar();
    if (auto* panel = configuratorUI.Get()) {
        panel->SetCar(car);
    }
    // Works on a copy, so that the scene's own version menu can join the loop without being added
    // to the stored list.
    auto each = versionMenus;
    each.push_back(versionMenusOfScene);
    for (auto& m : each) {
        if (auto* versionMenu = m.Get()) {
            versionMenu->SetCar(car);
            versionMenu->Show(true);
        }
    }
}

// Applies a peer's choices on either side. The manager gets all of them even without a car, while
// the version and the menu titles wait for a current car.
void NetworkSync::ReceiveCarConfigurationData(const Sync::CarCustomizeData& data)
{
    auto* manager = ConfiguratorManager();
    if (!manager) {
        return;
    }
    Log::Info("[NetworkSync] Receive car configuration: " + Describe(data));
    // Kept as this device's own configuration, which it tells the devices that join later.
    StoreConfiguration(data);
    // Every choice is written to the manager before UpdateVersion is called further down, so the
    // update does not run with a mixture of old and new ones.
    manager->currentDicoColor = data.colorMainId;
    manager->currentSecondaryDicoColor = data.colorSecondaryId;
    manager->currentEngineID = data.engineID;
    manager->currentUpholsteryID = data.upholsteryID;
    manager->currentWheelsID = data.wheelsID;
    manager->currentPacksIDs = SplitPacks(data.packsIDs);
    if (auto* chooser = chooseVersionUI.Get()) {
        chooser->SetVersionFromExterior(data.versionID);
    }
    if (CarAnimated* car = CurrentCar()) {
        manager->UpdateVersion(data.versionID);
        // Not null here, since CurrentCar has just found a car through the same instance.
        auto* app = AppManager::instance();
        auto each = versionMenus;
        each.push_back(versionMenusOfScene);
        // The title names the version just applied, which the car now holds as its definition.
        for (auto& m : each) {
            if (auto* versionMenu = m.Get()) {
                versionMenu->UpdateButtonsState();
                versionMenu->DisplayCarName(app->GetCarName(car->carId), car->carDefinition);
            }
        }
    }
    if (!IsHost()) {
        if (auto* panel = configuratorUI.Get()) {
            panel->SetColor(data.colorMainId, data.colorSecondaryId);
        }
    }
}

void NetworkSync::ReceiveCarTrunkDemo(const Sync::CarTrunkDemoData& data)
{
    CarAnimated* car = SceneCar(GetWorld());
    TrunkManager* trunk = car ? car->trunkManager.Get() : nullptr;
    if (!trunk) {
        return;
    }
    const auto* demos = trunk->GetDemos();
    const int count = demos ? static_cast<int>(demos->size()) : 0;
    // -1 is accepted beside the indexes of the list. With three demos -1 to 2 pass; with no list
    // only -1 does.
    if (data.demoId < -1 || data.demoId >= count) {
        Log::Warning("[NetworkSync] Ignored trunk demo " + std::to_string(data.demoId));
        return;
    }
    trunk->DisplayDemo(data.demoId);
}

void NetworkSync::ReceiveCarPosData(const Sync::CarPosData& data)
{
    CarAnimated* car = CurrentCar();
    auto rotation = UnitRotation(data.rotation);
    if (IsHost() || !car) {
        return;
    }
    if (!Finite(data.position) || !rotation) {
        Log::Warning("[NetworkSync] Ignored a car pose that is not finite");
        return;
    }
    car->Owner().GetTransform().SetLocalPosition(data.position);
    car->Owner().GetTransform().SetLocalRotation(*rotation);
}

void NetworkSync::ReceiveCarAnimationData(const Sync::CarAnimationData& data)
{
    CarAnimated* car = CurrentCar();
    if (IsHost() || !car) {
        return;
    }
    if (auto* animator = car->bodyAnimator.Get()) {
        animator->SetTrigger(data.trigger);
    }
}

void NetworkSync::ReceiveCarAXSData(const Sync::CarAXSData& data)
{
    CarAnimated* car = SceneCar(GetWorld());
    if (!car) {
        return;
    }
    CarAXSManager* accessories = car->carAXSManager.Get();
    if (!accessories || !accessories->IsValidId(data.id)) {
        Log::Warning("[NetworkSync] Ignored accessory " + std::to_string(data.id));
        return;
    }
    car->ActivateAxs(data.id, data.activated);
    // The menu is refreshed two seconds later. By then the PeerScope of this message is gone, and
    // the car may be too, which is why UpdateAXSClonedMenu tests for one again.
    Invoke("UpdateAXSClonedMenu", 2.0f, [this] { UpdateAXSClonedMenu(); });
}

void NetworkSync::UpdateAXSClonedMenu()
{
    if (auto* axs = axsMenu.Get(); axs && CurrentCar()) {
        axs->UpdateButtonStates();
    }
}

void NetworkSync::ReceiveActivateUSP(const Sync::ActivateUSPData& data)
{
    if (auto* toggle = uspToggleUI.Get()) {
        toggle->SetIsOnWithoutNotify(data.activate);
    }
    if (auto* usp = GetWorld().FindObjectOfType<UspUI>(true)) {
        usp->DisplayUSPMarkers(data.activate);
    }
}

void NetworkSync::ReceiveCarUSPData(const Sync::CarUSPData& data)
{
    CarAnimated* car = SceneCar(GetWorld());
    CarUSPManager* usps = car ? car->carUSPManager.Get() : nullptr;
    if (!usps) {
        return;
    }
    // The id comes from the peer and is used as an index, so it must lie from 0 to one less than
    // the number of selling points.
    if (data.id < 0 || data.id >= static_cast<int>(usps->usps.size())) {
        Log::Warning("[NetworkSync] Ignored selling point " + std::to_string(data.id));
        return;
    }
    // The mirrored selling point opens in the facade's popup, then the car gets its own back.
    auto own = usps->popup;
    // Without a popup manager here, the selling point opens in the car's own popup.
    if (infoPopupManager) {
        usps->popup = infoPopupManager;
    }
    usps->ActivateUSP(data.id, true);
    usps->popup = own;
    Invoke("UpdateAXSClonedMenu", 2.0f, [this] { UpdateAXSClonedMenu(); });
}

void NetworkSync::ReceiveConfigUIState(const Sync::CustomizeUIData& data)
{
    // PACKS is taken as the last value of the enum. A sub-menu added after it is refused until
    // this bound is moved as well.
    if (IsHost() || data.currentMenu < 0 || data.currentMenu > static_cast<int32_t>(NetworkSyncData::CustomizeSubMenuType::PACKS)) {
        return;
    }
    if (auto* panel = configuratorUI.Get()) {
        panel->DisplaySubMenu(static_cast<NetworkSyncData::CustomizeSubMenuType>(data.currentMenu));
    }
}

void NetworkSync::ReceiveRootData(const Sync::RootPosData& data)
{
    if (IsHost()) {
        return;
    }
    // Counts as a sign of life even if the pose is refused below.
    lastMessageReceivedTime = Now();
    auto rotation = UnitRotation(data.rotation);
    if (!Finite(data.position) || !rotation) {
        Log::Warning("[NetworkSync] Ignored a root pose that is not finite");
        return;
    }
    auto* app = AppManager::instance();
    if (auto* root = app ? app->root.Get() : nullptr) {
        root->GetTransform().SetPositionAndRotation(data.position, *rotation);
    }
    // The totem stands at the root's pose, so it is moved along with the root.
    if (UIManager() && totem) {
        totem->GetTransform().SetPositionAndRotation(data.position, *rotation);
    }
}

void NetworkSync::ReceiveResetPosition() {}

void NetworkSync::ReceiveDriverView()
{
    // A tablet in the relay mode would ask the headset again; as a peer change that send stays quiet.
    if (auto* ui = UIManager()) {
        ui->DriverView(nullptr);
    }
}

void NetworkSync::ReceiveNormalView()
{
    if (auto* ui = UIManager()) {
        ui->NormalView();
    }
}

// Makes a client show the menu the headset has open. Everything in the message is checked before
// any panel is touched, then each panel is shown or hidden according to the menu type, so nothing
// from the previous menu stays open.
void NetworkSync::ReceiveMenuInfo(const Sync::MenuData& data)
{
    if (IsHost()) {
        return;
    }
    const int32_t m = data.currentMenu;
    auto rotation = UnitRotation(data.rotation);
    // SETTINGS_LANGUAGE is taken as the last menu type; a type added after it is refused until
    // this bound is moved.
    if (m < 0 || m > static_cast<int32_t>(MenuType::SETTINGS_LANGUAGE)) {
        Log::Warning("[NetworkSync] Ignored menu " + std::to_string(m));
        return;
    }
    if (!Finite(data.position) || !Finite(data.scale) || !rotation) {
        Log::Warning("[NetworkSync] Ignored a menu pose that is not finite");
        return;
    }
    if (auto* ui = userUI.Get()) {
        ui->GetTransform().SetPositionAndRotation(data.position, *rotation);
        ui->GetTransform().SetLocalScale(data.scale);
    }
    const auto type = static_cast<MenuType>(m);
    if (auto* catalogue = chooseCarUI.Get()) {
        type == MenuType::CARSELECT ? catalogue->Show(false) : catalogue->Hide();
    }
    if (auto* chooser = chooseVersionUI.Get()) {
        if (type != MenuType::VERSIONSELECT) {
            chooser->Hide();
        } else if (data.carId.empty()) {
            chooser->Show(currentCarId);
        } else if (CatalogueListsCar(data.carId)) {
            chooser->Show(data.carId, AppManager::instance()->GetCarName(data.carId));
        }
    }
    if (auto* axs = axsMenu.Get()) {
        type == MenuType::AXS ? axs->Show() : axs->Hide();
    }
    SetShown(bootUI, type == MenuType::BOOT);
    if (auto* panel = configuratorUI.Get()) {
        type == MenuType::CUSTOMIZE ? panel->Show() : panel->Hide();
    }
    // Depends on the order of the enum: each type from AXS to VIEW counts as a view of the car,
    // and each from SETTINGS on opens the settings below. A new type has to be placed with that in
    // mind.
    const bool carView = m >= static_cast<int32_t>(MenuType::AXS) && m <= static_cast<int32_t>(MenuType::VIEW);
    if (auto* window = arDisplay.Get()) {
        carView ? window->Show() : window->Hide();
    }
    for (auto& ref : versionMenus) {
        if (auto* versionMenu = ref.Get()) {
            versionMenu->Show(carView);
        }
    }
    SetShown(settingsUI, m >= static_cast<int32_t>(MenuType::SETTINGS));
}

void NetworkSync::ReceiveAXSUIState(const Sync::AXSUIData& data)
{
    if (auto* axs = axsMenu.Get(); axs && !IsHost()) {
        axs->UpdateButtonsWithoutNotify(data.interior);
    }
}

void NetworkSync::ReceiveVersionMenuData(const Sync::VersionMenuData& data)
{
    if (IsHost()) {
        return;
    }
    for (auto& ref : versionMenus) {
        if (auto* versionMenu = ref.Get()) {
            data.open ? versionMenu->OpenPanel() : versionMenu->ClosePanel();
        }
    }
}

void NetworkSync::ReceiveLanguageData(int32_t language)
{
    // Checked before the cast, so that only a number below NbLanguage becomes a language.
    if (language < 0 || language >= TranslationManager::NbLanguage) {
        Log::Warning("[NetworkSync] Ignored language " + std::to_string(language));
        return;
    }
    if (auto* translations = TranslationManager::instance()) {
        translations->SetLanguage(static_cast<TranslationManager::Language>(language));
    }
}

void NetworkSync::ReceivePathAction(int32_t action)
{
    auto* drawer = PathDrawer::instance();
    if (!drawer) {
        return;
    }
    // Other action numbers are ignored without a log entry.
    if (action == static_cast<int32_t>(NetworkSyncData::PathActionType::UPDATE)) {
        drawer->UpdatePath();
    } else if (action == static_cast<int32_t>(NetworkSyncData::PathActionType::CLEAR)) {
        drawer->Clear();
    }
}

void NetworkSync::ReceiveAnimationTrigger(const Sync::AnimationData& data)
{
    Log::Info("[NetworkSync] Receive animation trigger: " + data.objectName + " - " + data.animationTrigger);
    auto* object = GetWorld().FindObject(data.objectName);
    if (auto* animator = object ? object->GetComponent<engine::Animator>() : nullptr) {
        animator->SetTrigger(data.animationTrigger);
    }
}

void NetworkSync::ReceiveVideoData(const Sync::VideoData& data)
{
    auto* player = GetWorld().FindObjectOfType<engine::VideoPlayer>();
    if (!player) {
        return;
    }
    // The first clip with the name wins. For an unknown name the pointer stays null, so the player
    // is given no clip and is stopped.
    std::shared_ptr<const engine::VideoClip> clip;
    for (const auto& candidate : videoClips) {
        if (candidate && candidate->name == data.videoClipName) {
            clip = candidate;
            break;
        }
    }
    player->SetClip(clip);
    player->isLooping = data.loop;
    clip ? player->Play() : player->Stop();
}

void NetworkSync::ReceivePasstrough(const std::vector<uint8_t>&) {}

// 6. Mirrored objects.

bool SyncedObject::IsVisible(const engine::SceneObject& object)
{
    // Where there is a canvas group its alpha alone decides, and the active flag is not consulted:
    // an active panel at alpha 0 counts as hidden.
    if (auto* group = object.GetComponent<engine::ui::CanvasGroup>()) {
        return group->alpha > 0.0f;
    }
    return object.ActiveSelf();
}

void NetworkSync::GetSyncedObjects()
{
    auto* list = GetWorld().FindObjectOfType<NetworkObjectToSync>(true);
    if (!list) {
        return;
    }
    // Replaced as a whole when the scene has a list. Without one the method has returned and the
    // earlier entries stay.
    syncObjects = list->syncObjects;
}

void NetworkSync::SendObjectsData(bool force)
{
    if (!IsNetworkUp()) {
        return;
    }
    for (auto& entry : syncObjects) {
        auto* object = entry ? entry->sceneObject.Get() : nullptr;
        if (!object) {
            continue;
        }
        const bool visible = SyncedObject::IsVisible(*object);
        const auto& pose = object->GetTransform();
        // Measured from the last position sent, and only for entries that track their position.
        // Turning or scaling does not count as a move; both travel with the next send.
        const bool moved = glm::distance(pose.Position(), entry->lastPosition) > ObjectMinMove && entry->checkPosition;
        // A change of visibility also waits for the rate. It is not lost, because lastActive is
        // updated only when a send is made.
        const bool due = (moved || visible != entry->lastActive) && Now() - entry->lastUpdateTime > ObjectRate;
        if (!force && !due) {
            continue;
        }
        Sync::ObjectData data;
        data.position = pose.Position();
        data.rotation = pose.Rotation();
        data.scale = pose.LocalScale();
        data.isActive = visible;
        // The name is the only key by which the client finds its own copy, so it must be the same
        // on both devices.
        data.name = object->Name();
        SendToClients(Type::OBJECT, Encode(data));
        entry->lastPosition = data.position;
        entry->lastRotation = data.rotation;
        entry->lastActive = visible;
        entry->lastUpdateTime = Now();
    }
}

void NetworkSync::ReceiveObjectData(const Sync::ObjectData& data)
{
    if (IsHost()) {
        return;
    }
    lastMessageReceivedTime = Now();
    // Takes the first entry with that name, so two synced objects sharing one name would both
    // update the first. Entries without an object are passed over.
    auto found = std::find_if(syncObjects.begin(), syncObjects.end(),
        [&](const auto& entry) { return entry && entry->sceneObject && entry->sceneObject->Name() == data.name; });
    if (found == syncObjects.end()) {
        Log::Warning("[NetworkSync] Object not found in syncObjects: " + data.name);
        return;
    }
    auto rotation = UnitRotation(data.rotation);
    if (!Finite(data.position) || !Finite(data.scale) || !rotation) {
        Log::Warning("[NetworkSync] Ignored an object pose that is not finite: " + data.name);
        return;
    }
    auto& entry = **found;
    auto& transform = entry.sceneObject->GetTransform();
    // The entry on the receiving side decides whether position and rotation are taken over. Scale
    // and visibility are applied to every entry.
    if (entry.checkPosition) {
        transform.SetPosition(data.position);
    }
    if (entry.checkRotation) {
        transform.SetRotation(*rotation);
    }
    transform.SetLocalScale(data.scale);
    // Sets the alpha as well as the active flag, because IsVisible reads the alpha whenever there
    // is a canvas group.
    if (auto* group = entry.sceneObject->GetComponent<engine::ui::CanvasGroup>()) {
        group->alpha = data.isActive ? 1.0f : 0.0f;
    }
    entry.sceneObject->SetActive(data.isActive);
}

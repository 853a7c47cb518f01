#pragma once

#include "AppManagement/Singleton.h"
#include "Network/HeadsetRegistry.h"
#include "Network/NetworkObjectToSync.h"
#include "Network/NetworkSyncData.h"

#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Camera;
class SceneObject;
class Scene;
struct VideoClip;
namespace ui {
class Text;
class Toggle;
}
}

class AppUIManager;
class ARDisplayWindow;
class AxsUI;
class CarConfiguratorManager;
class CarConfiguratorMenuUI;
class ChooseCarUI;
class ChooseVersionUI;
class Headset;
class HeadsetChoiceUI;
class InfoPopupManager;
class NetworkInfoUI;
class NetworkRelay;
class VersionMenu;

// The sync facade between the network layer (NetworkRelay) and the showroom.
// The headset (host) mirrors its poses, menus, car and chosen scene objects
// to every tablet; a tablet (client) remote-controls the headset's car,
// configuration, accessories, selling points and views. Each mirrored change
// is one typed sync message; the handlers below apply what a peer sent.
//
// Peer messages are outside data: a car id is loaded only when the current
// catalogue lists it, indexes and enumeration values are bounds-checked, a
// pose that is not finite is ignored, and a change applied from a received
// message is never sent again (two tablets behind one headset would
// otherwise echo configurations and views between them for ever).
//
// Sections: life cycle; connection; senders; receivers; mirrored objects;
// scene references; state.
class NetworkSync : public Singleton<NetworkSync> {
public:
    using Type = NetworkSyncData::MessageType;
    using MenuType = NetworkSyncData::MenuType;

    // The pose change tests of the senders.
    static constexpr float MinSquaredMove = 9.9999994e-11f;
    static constexpr float MaxUnchangedDot = 0.999999f;
    static constexpr float HeadsetRate = 0.03f;
    static constexpr float CarRate = 0.1f;
    static constexpr float ObjectRate = 0.03f;
    static constexpr float ObjectMinMove = 0.002f;
    static constexpr int MaxConnectionRetries = 5;
    static constexpr float InitStateDelay = 1.0f;
    static constexpr float CarSpecsDelay = 5.0f;
    static constexpr const char* HeadsetIdPref = "headsetId";

    static bool PositionChanged(engine::Vec3 a, engine::Vec3 b);
    static bool RotationChanged(engine::Quat a, engine::Quat b);
    // "a;b;" from the pack ids and back; empty ids are dropped both ways.
    static std::string JoinPacks(const std::vector<std::string>& packs);
    static std::vector<std::string> SplitPacks(const std::string& packs);

    // Life cycle.
    void SendInitState();
    void UpdateAllCarSpecs();
    void OnSceneLoaded(engine::Scene& scene);
    void HideAll();

    // Connection (tablet).
    void HeadsetSelected(const std::string& headsetKey);
    void GetJoinCode(bool hideUI);
    void ActivateRelayMode(bool activate);
    void ErrorOnClientConnection(const std::string& message);
    void OnClientDisconnected();
    void ClientConnectionEstablished();
    void ReceiveNewConnection(uint64_t clientId);
    // Bound to scene controls.
    void ConnectToHeadset();
    void CancelConnection();
    void ExitMRMode();
    void Close();
    // Identity (headset).
    void HostReceiveCode(const std::string& code);
    void RememberOwnIdentity(const HeadsetLinkInfo& info);
    void UpdateNetworkInfoUI(const std::string& code, const std::string& name);
    // The known headsets (registry of the facade's object).
    HeadsetRegistry* Registry();

    // Senders.
    void SendHeadsetData(bool force);
    void UpdateCarPosition(bool force);
    void UpdateRootPosition(bool force);
    void SendDeviceData(bool force);
    void SetCurrentCarId(const std::string& carId);
    void SendCarData();
    void UpdateCarConfiguration();
    void SendCarConfiguration();
    void UpdateCarAXS(int id, bool activated);
    void UpdateCarUSP(int id);
    void ActivateUSP(bool activate);
    void UpdateCarAnimation(const std::string& trigger);
    void UpdateTrunkDemo(int demoId);
    void SendTrunkDemo();
    void ResetPositionning();
    void SendDriverView();
    void SendNormalView();
    void SendMenuData(MenuType menuType, const std::string& carId);
    void SendMenuPos();
    void SendConfigUIData(NetworkSyncData::CustomizeSubMenuType subMenu);
    void SendAXSUIData(bool isInterior);
    void SendVersionMenuData(bool open);
    void SendLanguageData(int language);
    void SendPathUpdate();
    void SendPathAction(NetworkSyncData::PathActionType action);
    void SendAnimationTrigger(const std::string& objectName, const std::string& trigger);
    void SendVideoData(const std::string& clipName, bool loop);
    void SendPasstrough(const std::vector<uint8_t>& bytes);

    // Receivers.
    void ReceiveHeadsetData(const NetworkSyncData::HeadsetData& data);
    void ReceiveDeviceData(const NetworkSyncData::DeviceData& data);
    void ReceiveCarData(const NetworkSyncData::CarData& data);
    void CarDisplayed();
    void ReceiveCarConfigurationData(const NetworkSyncData::CarCustomizeData& data);
    void ReceiveCarTrunkDemo(const NetworkSyncData::CarTrunkDemoData& data);
    void ReceiveCarPosData(const NetworkSyncData::CarPosData& data);
    void ReceiveCarAnimationData(const NetworkSyncData::CarAnimationData& data);
    void ReceiveCarAXSData(const NetworkSyncData::CarAXSData& data);
    void UpdateAXSClonedMenu();
    void ReceiveActivateUSP(const NetworkSyncData::ActivateUSPData& data);
    void ReceiveCarUSPData(const NetworkSyncData::CarUSPData& data);
    void ReceiveConfigUIState(const NetworkSyncData::CustomizeUIData& data);
    void ReceiveRootData(const NetworkSyncData::RootPosData& data);
    void ReceiveResetPosition();
    void ReceiveDriverView();
    void ReceiveNormalView();
    void ReceiveMenuInfo(const NetworkSyncData::MenuData& data);
    void ReceiveAXSUIState(const NetworkSyncData::AXSUIData& data);
    void ReceiveVersionMenuData(const NetworkSyncData::VersionMenuData& data);
    void ReceiveLanguageData(int32_t language);
    void ReceivePathAction(int32_t action);
    void ReceiveAnimationTrigger(const NetworkSyncData::AnimationData& data);
    void ReceiveVideoData(const NetworkSyncData::VideoData& data);
    void ReceivePasstrough(const std::vector<uint8_t>& bytes);

    // Mirrored objects.
    void GetSyncedObjects();
    void SendObjectsData(bool force);
    void ReceiveObjectData(const NetworkSyncData::ObjectData& data);

    // Whether the message being handled came from the peer; senders stay
    // quiet meanwhile.
    bool ApplyingPeerChange() const { return applyingPeer_ > 0; }
    bool IsHost() const;
    bool IsNetworkUp() const;

    // Events.
    engine::Event<> OnClientConnectionLost;
    engine::Event<> OnNewClientConnectionEstablished;
    engine::Event<> OnClientConnectionEstablished;

    // Scene references; each may be absent.
    engine::Ref<NetworkRelay> relay;
    engine::Ref<engine::Camera> relayCamera;
    bool relayCameraAlwaysOn { false };
    engine::Ref<engine::SceneObject> relayCameraBG;
    engine::Ref<engine::SceneObject> mainUI;
    engine::Ref<engine::SceneObject> connectingUI;
    engine::Ref<HeadsetChoiceUI> headsetChoiceUI;
    engine::Ref<engine::SceneObject> resetUI;
    engine::Ref<engine::SceneObject> errorUI;
    engine::Ref<engine::SceneObject> rightHandDisplay;
    engine::Ref<engine::SceneObject> leftHandDisplay;
    engine::Ref<engine::SceneObject> headDisplay;
    engine::Ref<engine::ui::Text> headsetIdUI;
    engine::Ref<engine::SceneObject> totem;
    engine::Ref<ChooseCarUI> chooseCarUI;
    engine::Ref<engine::SceneObject> settingsUI;
    engine::Ref<ARDisplayWindow> arDisplay;
    engine::Ref<engine::SceneObject> userUI;
    engine::Ref<InfoPopupManager> infoPopupManager;
    engine::Ref<engine::SceneObject> syncCarUI;
    engine::Ref<ChooseVersionUI> chooseVersionUI;
    engine::Ref<AxsUI> axsMenu;
    engine::Ref<engine::ui::Toggle> uspToggleUI;
    std::vector<engine::Ref<VersionMenu>> versionMenus;
    engine::Ref<VersionMenu> versionMenusOfScene;
    engine::Ref<CarConfiguratorMenuUI> configuratorUI;
    // The trunk organiser panel, shown and hidden as a whole.
    engine::Ref<engine::SceneObject> bootUI;
    std::vector<std::shared_ptr<const engine::VideoClip>> videoClips;
    engine::Ref<engine::SceneObject> menu;
    engine::Ref<Headset> headset;
    engine::Ref<NetworkInfoUI> networkInfoUI;
    engine::Ref<AppUIManager> uiManager;

    // State.
    engine::Vec3 lastHeadsetPosition { 0.0f };
    engine::Quat lastHeadsetRotation { 1.0f, 0.0f, 0.0f, 0.0f };
    float lastHeadsetSendTime { 0.0f };
    std::string currentCarId;
    engine::Vec3 lastCarPosition { 0.0f };
    engine::Quat lastCarRotation { 1.0f, 0.0f, 0.0f, 0.0f };
    float lastCarPositionUpdateTime { 0.0f };
    int trunkDemoId { 0 };
    float batteryLevel { -1.0f };
    MenuType currentMenu { MenuType::CARSELECT };
    std::string primaryColorCode;
    std::string secondaryColorCode;
    std::string engineId;
    std::string versionId;
    std::string upholsteryId;
    std::string wheelId;
    std::string packsIds;
    engine::Vec3 lastRootPosition { 0.0f };
    engine::Quat lastRootRotation { 1.0f, 0.0f, 0.0f, 0.0f };
    float lastRootUpdateTime { 0.0f };
    int lastBatteryPercent { -1 };
    bool isConnecting { false };
    std::string currentHeadsetId;
    // The backoffice base, ending in "/bo/"; empty leaves the registry's own.
    std::string url;
    int nbClientConnectionError { 0 };
    NetworkSyncData::VideoData lastVideoData;
    float lastMessageReceivedTime { 0.0f };
    std::vector<std::shared_ptr<SyncedObject>> syncObjects;

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    // Counts the handlers under way, so the senders they reach stay quiet.
    struct PeerScope {
        explicit PeerScope(NetworkSync& s) : sync(s) { ++sync.applyingPeer_; }
        ~PeerScope() { --sync.applyingPeer_; }
        NetworkSync& sync;
    };

    void Subscribe();
    // The configuration fields as one record, and back.
    NetworkSyncData::CarCustomizeData StoredConfiguration() const;
    void StoreConfiguration(const NetworkSyncData::CarCustomizeData& data);
    // Wraps a handler so that it runs as a peer change.
    template<typename... Args>
    auto FromPeer(void (NetworkSync::*handler)(Args...));
    // False when nothing went out: no relay, or a change applied from the peer.
    bool SendToPeer(Type type, const NetworkSyncData::Bytes& record);
    void SendToClients(Type type, const NetworkSyncData::Bytes& record);
    void SendToHost(Type type);
    float Now() const;
    AppUIManager* UIManager();
    CarConfiguratorManager* ConfiguratorManager() const;
    void GetVersionMenus();
    bool CatalogueListsCar(const std::string& carId) const;
    void ShowMarkers(bool show);
    void EnableRelayCamera(bool enable);

    int applyingPeer_ { 0 };
    bool started_ { false };
};

/*
 * Builds the objects that link this device to a headset: network components at scene level, panels
 * under one "Sync" root on the canvas, and marker shapes in the 3D scene. NetworkSync is the hub:
 * the relay, panels, markers and screens taken from AppUIManager are written into its fields, and
 * button presses reach it directly or through HeadsetChoiceUI. Those screens are read once, while
 * BuildSync runs, so AppUIManager must already hold the car screens, version menu and headset
 * icon, and the canvas the configurator panel.
 */
#include "Scenes/SyncScreens.h"

#include "AppManagement/AppUIManager.h"
#include "Network/Headset.h"
#include "Network/LANDiscovery.h"
#include "Network/NetworkRelay.h"
#include "Network/NetworkSync.h"
#include "Network/RemoteRelayService.h"
#include "Network/SyncSettings.h"
#include "Scenes/UiKit.h"
#include "UI/CarConfiguratorMenuUI.h"
#include "UI/HeadsetChoiceUI.h"
#include "UI/MRLinkButton.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/net/NetworkManager.h"
#include "engine/net/NetworkTransport.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/VerticalLayoutGroup.h"

namespace Scenes {

using namespace UiKit;
using namespace UiKit::Palette;

namespace {

constexpr int MaxRows = 6;

// One row of the headset list: name, code, last seen or the Local tag, and the delete control.
engine::SceneObject& HeadsetRow(engine::SceneObject& parent)
{
    // Read before the row exists: the new panel becomes a child of the same parent and would shift
    // the count by one.
    const int index = static_cast<int>(parent.ChildCount());
    // Slots run down from the top edge: index 0 gives a row from 0.86 to 0.99, index 5 one from
    // 0.11 to 0.24. Index 6 wraps to the first slot, since an unwrapped top of 0.1 would put the
    // row's lower edge at -0.04, below the list.
    const float top = 1.0f - 0.15f * static_cast<float>(index % MaxRows);
    auto& image = Panel(parent, "Headset" + std::to_string(index), { 0.02f, top - 0.14f }, { 0.98f, top - 0.01f }, Row);
    auto& row = image.Owner();
    auto& b = row.AddComponent<HeadsetButton>();
    b.button = &row.AddComponent<engine::ui::Button>();
    b.textUI = &Caption(row, "Name", 30.0f, Paper, engine::ui::TextAnchor::MiddleLeft, { 0.03f, 0.5f }, { 0.6f, 0.95f });
    b.codeUI = &Caption(row, "Code", 22.0f, Paper, engine::ui::TextAnchor::MiddleLeft, { 0.03f, 0.05f }, { 0.6f, 0.5f });
    b.lastSeenUI = &Caption(row, "LastSeen", 22.0f, Paper, engine::ui::TextAnchor::MiddleRight, { 0.6f, 0.05f }, { 0.8f, 0.5f });
    auto& tag = Panel(row, "LocalTag", { 0.62f, 0.55f }, { 0.8f, 0.92f }, Accent);
    Caption(tag.Owner(), "Label", 22.0f, Ink, engine::ui::TextAnchor::MiddleCenter, { 0.0f, 0.0f }, { 1.0f, 1.0f });
    b.localTagUI = &tag.Owner();
    b.deleteButton = &LabelledButton(row, "Delete", "X", { 0.85f, 0.2f }, { 0.97f, 0.8f }, Shade, Paper);
    return row;
}

// A plain shape in the 3D scene, hidden until the facade shows it.
engine::SceneObject& Marker(engine::Scene& scene, std::string name, engine::Mesh mesh, engine::Color color, engine::Vec3 scale)
{
    // The outer object keeps its own scale and "Shape" carries the size, so a marker can be moved
    // or turned without touching its proportions.
    auto& object = scene.Create(std::move(name));
    auto& shape = object.CreateChild("Shape");
    shape.GetTransform().SetLocalScale(scale);
    shape.AddComponent<engine::MeshFilter>().mesh = std::make_shared<engine::Mesh>(std::move(mesh));
    auto material = std::make_shared<engine::Material>("Standard");
    material->SetMainColor(color);
    shape.AddComponent<engine::MeshRenderer>().SetSharedMaterial(material);
    object.SetActive(false);
    return object;
}

// The wearer's head and hands, the headset's content root (the totem) and its floating menu, as the tablet sees them.
void BuildMarkers(engine::Scene& scene, NetworkSync& sync)
{
    const engine::Color wearer { 0.35f, 0.75f, 1.0f, 1.0f };
    sync.headDisplay = &Marker(scene, "HeadMarker", engine::Mesh::Sphere(0.5f, 24, 12), wearer, { 0.22f, 0.26f, 0.24f });
    sync.leftHandDisplay = &Marker(scene, "LeftHandMarker", engine::Mesh::Sphere(0.5f, 16, 8), wearer, { 0.09f, 0.09f, 0.09f });
    sync.rightHandDisplay = &Marker(scene, "RightHandMarker", engine::Mesh::Sphere(0.5f, 16, 8), wearer, { 0.09f, 0.09f, 0.09f });
    // The totem stands on the root: its shape is lifted by half its height.
    auto& totem = Marker(scene, "Totem", engine::Mesh::Cube(1.0f), { 1.0f, 0.55f, 0.1f, 1.0f }, { 0.12f, 0.9f, 0.12f });
    // 0.45 is half of the 0.9 height given as scale above, so the two change together. Child(0) is
    // the "Shape" made by Marker; lifting that instead of the totem keeps the totem's own position
    // at its foot.
    totem.Child(0)->GetTransform().SetLocalPosition({ 0.0f, 0.45f, 0.0f });
    sync.totem = &totem;
    sync.userUI = &Marker(scene, "HeadsetMenu", engine::Mesh::Quad(1.0f), { 0.1f, 0.11f, 0.14f, 1.0f }, { 0.6f, 0.4f, 1.0f });
}

// The battery of the joined headset under the headset icon: its percent and an icon of four bands.
void BuildBattery(engine::ui::Toggle& icon)
{
    auto& battery = icon.Owner().AddComponent<MRLinkButton>();
    battery.batteryUI = &Caption(icon.Owner(), "Battery", 22.0f, Paper, engine::ui::TextAnchor::MiddleCenter, { 0.5f, -0.5f }, { 1.3f, 0.0f });
    auto& image = Stretched(icon.Owner(), "BatteryIcon", { -0.2f, -0.4f }, { 0.5f, -0.1f }).Owner().AddComponent<engine::ui::Image>();
    image.color = Paper;
    battery.batteryImage = &image;
    battery.useImage = true;
    // Bars go down as the level number goes up: level 1 shows four bars, level 4 shows one.
    battery.batteryLevel1 = BatteryIcon(4);
    battery.batteryLevel2 = BatteryIcon(3);
    battery.batteryLevel3 = BatteryIcon(2);
    battery.batteryLevel4 = BatteryIcon(1);
}

}

// Returns the wired facade, which stays owned by its scene object. Nothing here looks for an
// earlier build, so a second call on the same scene adds a second set of network objects and
// panels.
NetworkSync& BuildSync(engine::Scene& scene, engine::SceneObject& canvas, AppUIManager& ui, engine::Camera& camera)
{
    auto& world = scene.GetWorld();
    // The service may be absent. The product name and back-office URL then fall back to empty
    // text, and no relay service is created.
    const auto* settings = world.GetService<SyncSettings>();

    auto& net = scene.Create("NetworkManager");
    auto& transport = net.AddComponent<engine::NetworkTransport>();
    auto& manager = net.AddComponent<engine::NetworkManager>();
    manager.settings.transport = &transport;
    auto& relay = scene.Create("NetworkRelay").AddComponent<NetworkRelay>();
    relay._nm = &manager;
    relay._transport = &transport;
    relay.productName = settings ? settings->productName : "";
    relay.lanDiscovery = &scene.Create("LANDiscovery").AddComponent<LANDiscovery>();
    // An empty address counts as no remote relay, while LAN discovery is attached either way.
    if (settings && !settings->relayAddress.empty()) {
        relay.relayService = std::make_shared<RemoteRelayService>(settings->relayAddress, settings->relayPort);
    }

    // The wearer's head is the viewing camera.
    auto& head = scene.Create("Headset").AddComponent<Headset>();
    head.headTransform = &camera.Owner();

    // One root above the list, connecting and error panels, so mainUI covers them together. It
    // fills the canvas, and their anchors are fractions of it.
    auto& root = Stretched(canvas, "Sync", { 0.0f, 0.0f }, { 1.0f, 1.0f }).Owner();
    auto& sync = scene.Create("NetworkSync").AddComponent<NetworkSync>();
    sync.relay = &relay;
    sync.url = settings ? settings->backofficeUrl : "";
    sync.mainUI = &root;
    sync.headset = &head;
    sync.uiManager = &ui;
    sync.chooseCarUI = ui.chooseCarUI;
    sync.chooseVersionUI = ui.chooseVersionUI;
    sync.arDisplay = ui.carDisplay;
    sync.versionMenus = { ui.versionMenu };
    // The car view's configurator panel sends its choices through the facade.
    sync.configuratorUI = canvas.GetComponentInChildren<CarConfiguratorMenuUI>(true);

    auto& list = Panel(root, "HeadsetList", { 0.3f, 0.15f }, { 0.7f, 0.85f }, Sheet);
    auto& choice = list.Owner().AddComponent<HeadsetChoiceUI>();
    choice.mainUI = &list.Owner();
    choice.sync = &sync;
    Label(list.Owner(), "Title", "[HEADSET_CHOICE]", { 0.05f, 0.88f }, { 0.95f, 0.98f });
    // Keep this object for headset rows alone: HeadsetRow picks its slot from the number of
    // children, so a decoration placed here would push the rows down by one.
    choice.parentList = &Stretched(list.Owner(), "Rows", { 0.03f, 0.27f }, { 0.97f, 0.86f }).Owner();
    choice.headsetTemplate = HeadsetRow;
    // A headset id typed by hand, for a headset neither list knows.
    auto& field = TextField(list.Owner(), "HeadsetIdInput", "[HEADSET_ID_ENTER]", { 0.05f, 0.14f }, { 0.65f, 0.24f });
    field.characterLimit = 64;
    choice.inputField = &field;
    Bind(LabelledButton(list.Owner(), "SaveId", "[HEADSET_ID_SAVE]", { 0.68f, 0.14f }, { 0.95f, 0.24f }, Row, Paper), choice, &HeadsetChoiceUI::SaveHeadset);
    Bind(LabelledButton(list.Owner(), "Connect", "[CONNECT]", { 0.55f, 0.02f }, { 0.95f, 0.12f }, Accent, Ink), choice, &HeadsetChoiceUI::Connect);
    Bind(LabelledButton(list.Owner(), "Close", "[CLOSE]", { 0.05f, 0.02f }, { 0.45f, 0.12f }, Row, Paper), sync, &NetworkSync::Close);
    sync.headsetChoiceUI = &choice;

    auto& connecting = Panel(root, "Connecting", { 0.3f, 0.4f }, { 0.7f, 0.6f }, Sheet);
    Label(connecting.Owner(), "Text", "[CONNECTING]", { 0.05f, 0.5f }, { 0.95f, 0.95f });
    sync.headsetIdUI = &Caption(connecting.Owner(), "HeadsetId", 28.0f, Paper, engine::ui::TextAnchor::MiddleCenter, { 0.05f, 0.05f }, { 0.95f, 0.5f });
    sync.connectingUI = &connecting.Owner();
    // Takes the same rectangle as the connecting panel and is created after it, so it lies on top
    // if both are active.
    auto& error = Panel(root, "Error", { 0.3f, 0.4f }, { 0.7f, 0.6f }, Sheet);
    Label(error.Owner(), "Text", "[CONNECTION_FAILED]", { 0.05f, 0.4f }, { 0.95f, 0.95f });
    // Shares its caption with the list's close button but not its handler: this one leaves MR
    // mode, the other calls NetworkSync::Close.
    Bind(LabelledButton(error.Owner(), "Close", "[CLOSE]", { 0.3f, 0.05f }, { 0.7f, 0.35f }, Row, Paper), sync, &NetworkSync::ExitMRMode);
    sync.errorUI = &error.Owner();
    BuildMarkers(scene, sync);

    // The headset icon opens the list.
    if (auto* icon = ui.headsetIcon.Get()) {
        // The new toggle value is ignored, so switching the icon off asks for the list just as
        // switching it on does. The reference is resolved at the press, and nothing happens if the
        // manager is gone by then.
        icon->onValueChanged.Add(icon, [target = engine::Ref<AppUIManager>(&ui)](bool) {
            if (auto* controller = target.Get()) {
                controller->ActivateMRRelayMode(true);
            }
        });
        BuildBattery(*icon);
    }
    return sync;
}

}

#include "Scenes/ShowroomScene.h"

#include "AppManagement/AppUIManager.h"
#include "AppManagement/DoorCollider.h"
#include "AppManagement/NightDayManager.h"
#include "AppManagement/TranslationManager.h"
#include "BootOrganizer/TrunkAccesoryGO.h"
#include "BootOrganizer/ScanTrunkObject.h"
#include "Interaction/ARViewPositionningManager.h"
#include "Interaction/BGStudio.h"
#include "Interaction/CameraCollider.h"
#include "Interaction/CameraViewPositionningManager.h"
#include "Interaction/DisplayScale.h"
#include "Interaction/InteractionController.h"
#include "Interaction/ViewPositionningManager.h"
#include "Scenes/CarViewScreen.h"
#include "Scenes/CatalogueScreen.h"
#include "Scenes/DrivingScreen.h"
#include "Scenes/ExternalDisplay.h"
#include "Scenes/ScanObjectPanel.h"
#include "Scenes/SyncScreens.h"
#include "Scenes/TutorialScreens.h"
#include "Scenes/UiKit.h"
#include "UI/ARDisplayWindow.h"
#include "UI/ChooseCarUI.h"
#include "UI/ChooseVersionUI.h"
#include "UI/DownloaderInfo.h"
#include "UI/LanguageUI.h"
#include "UI/USPMarker.h"
#include "UI/LegalsUI.h"
#include "UI/NotificationPopup.h"
#include "UI/Selector.h"
#include "UI/SelectorLine.h"
#include "UI/SettingsUI.h"
#include "UI/TrunkObjectEditPanelUI.h"
#include "Vehicles/CarConfiguratorApi.h"
#include "Vehicles/CarConfiguratorManager.h"
#include "Vehicles/CarsSpawner.h"
#include "Vehicles/ColorsDictionnary.h"
#include "Vehicles/Content/SpriteManager.h"
#include "Vehicles/Content/WebServer.h"
#include "Vehicles/Music/MusicList.h"
#include "Vehicles/Music/MusicManager.h"
#include "Vehicles/Music/SampleMusic.h"

#include "engine/ar/ARCameraBackground.h"
#include "engine/ar/ARDevice.h"
#include "engine/ar/AROcclusionManager.h"
#include "engine/ar/ARPlaneManager.h"
#include "engine/ar/ARRaycastManager.h"
#include "engine/ar/ARSession.h"
#include "engine/ar/ARTrackedPoseDriver.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/media/AudioSystem.h"
#include "engine/physics/PrimitiveColliders.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/StudioStage.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Switch.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

namespace Scenes {

namespace {

using namespace UiKit;
using namespace UiKit::Palette;
using engine::ui::Color;
using engine::ui::RectTransform;

// One line of a selector: a row that takes the tap, its label and the mark
// at its end. Lines are named by their place among the live lines, so a
// script can tap "…/List/Line2".
engine::SceneObject& SelectorLineRow(engine::SceneObject& parent)
{
    int live = 0;
    for (auto* child : parent.ChildrenSnapshot()) {
        live += child->ActiveSelf() ? 1 : 0;
    }
    auto& row = RectTransform::Create(parent, "Line" + std::to_string(live));
    row.Owner().AddComponent<engine::ui::Image>().color = Row;
    auto& button = row.Owner().AddComponent<engine::ui::Button>();

    auto& labelRect = Stretched(row.Owner(), "Label", { 0.0f, 0.0f }, { 1.0f, 1.0f });
    labelRect.SetOffsetMin({ 24.0f, 0.0f });
    labelRect.SetOffsetMax({ -64.0f, 0.0f });
    auto& label = labelRect.Owner().AddComponent<engine::ui::Text>();
    label.fontSize = 30.0f;
    label.color = Paper;
    label.alignment = engine::ui::TextAnchor::MiddleLeft;
    label.enableWordWrapping = false;
    label.raycastTarget = false;

    auto& markRect = RectTransform::Create(row.Owner(), "Mark");
    markRect.SetAnchors({ 1.0f, 0.5f }, { 1.0f, 0.5f });
    markRect.SetSizeDelta({ 20.0f, 20.0f });
    markRect.SetAnchoredPosition({ -36.0f, 0.0f });
    auto& mark = markRect.Owner().AddComponent<engine::ui::Image>();
    mark.color = Accent;
    mark.raycastTarget = false;
    mark.SetEnabled(false);

    auto& line = row.Owner().AddComponent<SelectorLine>();
    line.textUI = &label;
    line.endLineImageUI = &mark;
    line.button = &button;
    return row.Owner();
}

// A pick list over the whole screen, its lines in a grid of `columns`; closed
// (inactive) until its row on the language screen opens it.
Selector& BuildSelector(engine::SceneObject& parent, std::string name, std::string titleKey, int columns)
{
    auto& sheet = Panel(parent, std::move(name), { 0.0f, 0.0f }, { 1.0f, 1.0f }, Sheet);
    Label(sheet.Owner(), "Title", std::move(titleKey), { 0.05f, 0.86f }, { 0.95f, 0.96f }).color = Paper;

    auto& list = Stretched(sheet.Owner(), "List", { 0.04f, 0.04f }, { 0.96f, 0.84f });
    auto& grid = list.Owner().AddComponent<engine::ui::GridLayoutGroup>();
    grid.cellSize = { 560.0f, 76.0f };
    grid.spacing = { 18.0f, 12.0f };
    grid.constraint = engine::ui::GridLayoutGroup::Constraint::FixedColumnCount;
    grid.constraintCount = columns;
    grid.childAlignment = engine::ui::TextAnchor::UpperCenter;

    auto& selector = sheet.Owner().AddComponent<Selector>();
    selector.listParent = &list.Owner();
    selector.lineTemplate = SelectorLineRow;
    sheet.Owner().SetActive(false);
    return selector;
}

// A caption and, beside it, the current value, whose tap opens `selector`.
engine::ui::Text& ValueRow(engine::SceneObject& parent, std::string name, std::string captionKey, float bottom, LanguageUI& screen,
    engine::Ref<Selector> LanguageUI::*selector)
{
    auto& row = Stretched(parent, std::move(name), { 0.2f, bottom }, { 0.8f, bottom + 0.1f });
    Label(row.Owner(), "Caption", std::move(captionKey), { 0.0f, 0.0f }, { 0.35f, 1.0f }).color = Paper;
    auto& value = Panel(row.Owner(), "Value", { 0.38f, 0.0f }, { 1.0f, 1.0f }, Row);
    auto& button = value.Owner().AddComponent<engine::ui::Button>();
    auto& text = Caption(value.Owner(), "Text", 36.0f, Accent, engine::ui::TextAnchor::MiddleCenter, { 0.0f, 0.0f }, { 1.0f, 1.0f });
    // Read from the screen at the tap: the list is made later, above the rows.
    engine::Ref<LanguageUI> owner(&screen);
    button.onClick.Add(&button, [owner, selector] {
        auto* s = owner.Get();
        if (auto* list = s ? (s->*selector).Get() : nullptr) {
            list->Owner().SetActive(true);
        }
    });
    return text;
}

LegalsUI& BuildLegals(engine::SceneObject& canvas)
{
    auto& sheet = Panel(canvas, "LegalsUI", { 0.0f, 0.0f }, { 1.0f, 1.0f }, Sheet);
    auto& legals = sheet.Owner().AddComponent<LegalsUI>();
    Label(sheet.Owner(), "Title", "[LEGALS_TITLE]", { 0.1f, 0.78f }, { 0.9f, 0.9f }).color = Paper;
    auto& text = Label(sheet.Owner(), "Text", "[LEGALS_TEXT]", { 0.2f, 0.35f }, { 0.8f, 0.75f });
    text.color = Paper;
    text.fontSize = 30.0f;
    auto& validate = LabelledButton(sheet.Owner(), "Validate", "[BUTTON_VALIDATE]", { 0.38f, 0.1f }, { 0.62f, 0.2f }, Accent, Ink);
    auto& close = LabelledButton(sheet.Owner(), "Close", "[BUTTON_CLOSE]", { 0.38f, 0.1f }, { 0.62f, 0.2f }, Paper, Ink);
    Bind(validate, legals, &LegalsUI::Validate);
    Bind(close, legals, &LegalsUI::Close);
    legals.validateButton = &validate.Owner();
    legals.closeButton = &close.Owner();
    return legals;
}

LanguageUI& BuildLanguage(engine::SceneObject& canvas)
{
    auto& sheet = Panel(canvas, "LanguageUI", { 0.0f, 0.0f }, { 1.0f, 1.0f }, Shade);
    auto& screen = sheet.Owner().AddComponent<LanguageUI>();
    Label(sheet.Owner(), "Title", "[LANGUAGE_TITLE]", { 0.1f, 0.78f }, { 0.9f, 0.9f }).color = Paper;
    screen.languageValueUI = &ValueRow(sheet.Owner(), "LanguageRow", "[LANGUAGE_LANGUAGE]", 0.55f, screen, &LanguageUI::languageSelector);
    screen.countryValueUI = &ValueRow(sheet.Owner(), "CountryRow", "[LANGUAGE_COUNTRY]", 0.4f, screen, &LanguageUI::countrySelector);

    auto& validate = LabelledButton(sheet.Owner(), "Validate", "[BUTTON_VALIDATE]", { 0.38f, 0.12f }, { 0.62f, 0.22f }, Accent, Ink);
    auto& close = LabelledButton(sheet.Owner(), "Close", "[BUTTON_CLOSE]", { 0.38f, 0.12f }, { 0.62f, 0.22f }, Paper, Ink);
    Bind(validate, screen, &LanguageUI::Validate);
    Bind(close, screen, &LanguageUI::Close);
    screen.validateButton = &validate.Owner();
    screen.closeButton = &close.Owner();
    // The lists come last, so an open one covers the rows and buttons.
    screen.languageSelector = &BuildSelector(sheet.Owner(), "LanguageSelector", "[LANGUAGE_LANGUAGE]", 3);
    screen.countrySelector = &BuildSelector(sheet.Owner(), "CountrySelector", "[LANGUAGE_COUNTRY]", 3);
    for (int i = 0; i < TranslationManager::NbLanguage; ++i) {
        screen.languages.push_back(static_cast<TranslationManager::Language>(i));
    }
    return screen;
}

// A caption and, at its end, a switch whose changes go to `handler` of the settings screen.
engine::ui::Switch& SwitchRow(engine::SceneObject& parent, std::string name, std::string captionKey, float bottom, SettingsUI& screen,
    void (SettingsUI::*handler)(bool))
{
    auto& row = Stretched(parent, std::move(name), { 0.2f, bottom }, { 0.8f, bottom + 0.09f });
    auto& caption = Label(row.Owner(), "Caption", std::move(captionKey), { 0.0f, 0.0f }, { 0.78f, 1.0f });
    caption.color = Paper;
    caption.alignment = engine::ui::TextAnchor::MiddleLeft;
    ShrinkToFit(caption, caption.fontSize, 22.0f);
    auto& rect = Placed(row.Owner(), "Switch", { 1.0f, 0.5f }, { 1.0f, 0.5f }, { 0.0f, 0.0f }, { 168.0f, 84.0f });
    rect.Owner().AddComponent<engine::ui::Image>();
    auto& knobRect = Placed(rect.Owner(), "Knob", { 0.5f, 0.5f }, { 0.5f, 0.5f }, { 0.0f, 0.0f }, { 68.0f, 68.0f });
    auto& knob = knobRect.Owner().AddComponent<engine::ui::Image>();
    knob.sprite = Disc();
    knob.color = Paper;
    knob.raycastTarget = false;
    auto& control = rect.Owner().AddComponent<engine::ui::Switch>();
    control.knob = &knobRect;
    control.knobOffX = -42.0f;
    control.knobOnX = 42.0f;
    control.offColor = Row;
    control.onColor = Accent;
    engine::Ref<SettingsUI> target(&screen);
    control.onValueChanged.Add(&control, [target, handler](bool on) {
        if (auto* s = target.Get()) {
            (s->*handler)(on);
        }
    });
    return control;
}

// The settings screen over the catalogue: the depth, music and (in development
// builds) staging switches, the way to the language and legal screens, and the
// download of every car with its counter. Hidden until opened.
SettingsUI& BuildSettings(engine::SceneObject& canvas)
{
    auto& sheet = Panel(canvas, "SettingsUI", { 0.0f, 0.0f }, { 1.0f, 1.0f }, Sheet);
    // Hidden before the screen is added: showing it is what counts as opening the settings.
    sheet.Owner().SetActive(false);
    auto& screen = sheet.Owner().AddComponent<SettingsUI>();
    Label(sheet.Owner(), "Title", "[TOPMENU_PARAMETERS]", { 0.1f, 0.86f }, { 0.9f, 0.96f }).color = Paper;
    screen.depthValueUI = &SwitchRow(sheet.Owner(), "DepthRow", "[SETTINGS_DEPTH]", 0.74f, screen, &SettingsUI::DepthChanged);
    screen.musicValueUI = &SwitchRow(sheet.Owner(), "MusicRow", "[SETTINGS_MUSIC]", 0.63f, screen, &SettingsUI::MusicChanged);
    auto& staging = SwitchRow(sheet.Owner(), "StagingRow", "[SETTINGS_STAGING]", 0.52f, screen, &SettingsUI::UseStagingChanged);
    screen.stagingConfigsToggleSwitch = &staging;
    screen.stagingConfigsToggleObject = staging.Owner().Parent();

    auto& languages = LabelledButton(sheet.Owner(), "Languages", "[LANGUAGE_TITLE]", { 0.2f, 0.38f }, { 0.49f, 0.47f }, Row, Paper);
    auto& legals = LabelledButton(sheet.Owner(), "Legals", "[LEGALS_TITLE]", { 0.51f, 0.38f }, { 0.8f, 0.47f }, Row, Paper);
    Bind(languages, screen, &SettingsUI::OpenLanguages);
    Bind(legals, screen, &SettingsUI::OpenLegals);

    auto& download = LabelledButton(sheet.Owner(), "DownloadAll", "[SETTINGS_DOWNLOAD_ALL]", { 0.3f, 0.25f }, { 0.7f, 0.34f }, Accent, Ink);
    Bind(download, screen, &SettingsUI::DownloadAllCars);
    screen.downloadInfoUI = &Caption(sheet.Owner(), "Counter", 30.0f, Paper, engine::ui::TextAnchor::MiddleCenter, { 0.2f, 0.19f }, { 0.8f, 0.24f });
    auto& track = Panel(sheet.Owner(), "Progress", { 0.3f, 0.165f }, { 0.7f, 0.18f }, Row);
    track.raycastTarget = false;
    auto& info = track.Owner().AddComponent<DownloaderInfo>();
    info.slider = &FillBar(track.Owner(), Accent);
    screen.downloaderInfo = &info;

    auto& close = LabelledButton(sheet.Owner(), "Close", "[BUTTON_CLOSE]", { 0.38f, 0.04f }, { 0.62f, 0.13f }, Paper, Ink);
    Bind(close, screen, &SettingsUI::Close);
    return screen;
}

// The AR rig, off until the showroom enters AR: the session, the origin with
// the plane and raycast managers, and under it the tracked camera, which
// draws the room's picture behind the car and asks for environment depth.
// The gestures place and drag the car on the planes' layer.
void BuildAR(engine::Scene& scene, AppUIManager& ui, InteractionController& gestures)
{
    auto& sessionObject = scene.Create("AR Session");
    auto& session = sessionObject.AddComponent<engine::ARSession>();
    session.SetEnabled(false);
    sessionObject.SetActive(false);

    auto& origin = scene.Create("XR Origin");
    auto& planes = origin.AddComponent<engine::ARPlaneManager>();
    origin.AddComponent<engine::ARRaycastManager>();
    auto& eye = origin.CreateChild("AR Camera");
    eye.SetTag("MainCamera");
    auto& camera = eye.AddComponent<engine::Camera>();
    // Close enough for a phone held over a car at a tenth of its size.
    camera.nearClipPlane = 0.02f;
    camera.farClipPlane = 50.0f;
    eye.AddComponent<engine::ARTrackedPoseDriver>();
    auto& background = eye.AddComponent<engine::ARCameraBackground>();
    background.SetEnabled(false);
    auto& occlusion = eye.AddComponent<engine::AROcclusionManager>();
    origin.SetActive(false);

    // A parcel stands in the simulated room, 1.2 m in front of where the phone starts, to measure as luggage.
    engine::ARDevice::Of(scene.GetWorld()).room.boxes = { { .base = { 0.0f, 0.0f, -0.8f }, .size = { 0.415f, 0.2f, 0.3f } } };

    ui.arSessionComponent = &session;
    ui.arCameraBackground = &background;
    ui.xrOrigin = &origin;
    ui.arCamera = &camera;
    ui.occlusionManager = &occlusion;
    gestures.arCamera = &camera;
    gestures.arPlaneManager = &planes;
    gestures.planeLayerMask = 1u << planes.planeLayer;
}

// A waiting panel: what is awaited, over a bar that sweeps while it lasts.
// By default it sits where the car view's bar comes once the wait is over.
engine::SceneObject& Waiting(engine::SceneObject& canvas, std::string name, std::string key, engine::Vec2 anchorMin = { 0.3f, 0.06f },
    engine::Vec2 anchorMax = { 0.7f, 0.16f })
{
    auto& panel = Stretched(canvas, std::move(name), anchorMin, anchorMax);
    // A plate of its own: the panel shows over whatever the studio draws,
    // light or dark, and its text must read on either.
    auto& plate = panel.Owner().AddComponent<engine::ui::Image>();
    plate.color = Sheet;
    plate.raycastTarget = false;
    if (!key.empty()) {
        auto& text = Label(panel.Owner(), "Text", std::move(key), { 0.0f, 0.4f }, { 1.0f, 1.0f });
        text.color = Paper;
        text.fontSize = 28.0f;
    }
    // Lighter than the plate, so that the empty track shows too.
    auto& track = Panel(panel.Owner(), "Bar", { 0.1f, 0.1f }, { 0.9f, 0.25f }, Color { 0.32f, 0.33f, 0.38f, 1.0f });
    auto& info = panel.Owner().AddComponent<DownloaderInfo>();
    info.slider = &FillBar(track.Owner(), Accent);
    info.InfiniteLoopDisplay();
    panel.Owner().SetActive(false);
    return panel.Owner();
}

// What the user sees when the start-up chain ends with no catalogue: why, and a
// way to try again. Hidden until then.
engine::SceneObject& CatalogFailed(engine::SceneObject& canvas, AppUIManager& ui)
{
    auto& panel = Panel(canvas, "CatalogFailed", { 0.2f, 0.3f }, { 0.8f, 0.62f }, Sheet);
    auto& text = Label(panel.Owner(), "Text", "[CATALOG_FAILED]", { 0.06f, 0.42f }, { 0.94f, 0.94f });
    text.color = Paper;
    text.fontSize = 32.0f;
    auto& retry = LabelledButton(panel.Owner(), "Retry", "[BUTTON_RETRY]", { 0.3f, 0.1f }, { 0.7f, 0.34f }, Accent, Ink);
    Bind(retry, ui, &AppUIManager::RetryCatalog);
    panel.Owner().SetActive(false);
    return panel.Owner();
}

// The AR scale badge over the car while the user pinches, and the panel
// shown while the AR session starts.
void BuildARPanels(engine::SceneObject& canvas, AppUIManager& ui)
{
    auto& badge = Panel(canvas, "DisplayScale", { 0.4f, 0.8f }, { 0.6f, 0.86f }, Sheet);
    badge.raycastTarget = false;
    badge.Owner().AddComponent<engine::ui::CanvasGroup>().blocksRaycasts = false;
    auto& scale = badge.Owner().AddComponent<DisplayScale>();
    scale.scaleTextUi = &Caption(badge.Owner(), "Text", 34.0f, Paper, engine::ui::TextAnchor::MiddleCenter, { 0.0f, 0.0f }, { 1.0f, 1.0f });
    ui.displayScale = &scale;

    // Mid-screen: the car view's bar stays at the bottom while AR starts.
    ui.loadingARUI = &Waiting(canvas, "LoadingAR", "[LOADING_AR]", { 0.25f, 0.45f }, { 0.75f, 0.55f });
}

// The popup that says why an action did not happen. It lets taps through to
// the screen under it and closes itself after a while.
NotificationPopup& Notification(engine::SceneObject& canvas)
{
    auto& panel = Panel(canvas, "Notification", { 0.1f, 0.83f }, { 0.9f, 0.98f }, Sheet);
    panel.raycastTarget = false;
    auto& popup = panel.Owner().AddComponent<NotificationPopup>();
    popup.delay = 6.0f;
    auto& text = Caption(panel.Owner(), "Text", 30.0f, Paper, engine::ui::TextAnchor::MiddleCenter, { 0.03f, 0.05f }, { 0.97f, 0.95f });
    popup.messageUI = &text;
    panel.Owner().SetActive(false);
    return popup;
}

// The camera's detection volume and the mask that darkens the screen as the
// camera goes into the car's body. The camera carries a kinematic body, so
// the physics step reports the car's tagged colliders entering the volume.
CameraCollider& CameraMask(engine::SceneObject& canvas, engine::SceneObject& camera, engine::SceneObject& root)
{
    auto& mask = Panel(canvas, "CameraMask", { 0.0f, 0.0f }, { 1.0f, 1.0f }, Color { 0.0f, 0.0f, 0.0f, 1.0f });
    mask.raycastTarget = false;
    auto& group = mask.Owner().AddComponent<engine::ui::CanvasGroup>();
    group.alpha = 0.0f;
    group.blocksRaycasts = false;
    auto& message = Label(mask.Owner(), "Message", "[CAMERA_INSIDE_CAR]", { 0.1f, 0.45f }, { 0.9f, 0.55f });
    message.color = Paper;
    message.Owner().SetActive(false);

    camera.AddComponent<engine::Rigidbody>().SetKinematic(true);
    auto& detection = camera.CreateChild("CameraDetection");
    auto& volume = detection.AddComponent<engine::SphereCollider>();
    volume.SetRadius(0.1f);
    volume.SetTrigger(true);
    auto& collider = camera.AddComponent<CameraCollider>();
    collider.cameraHider = &group;
    collider.message = &message.Owner();
    collider.modelRoot = &root;
    collider.detectionCollider = &detection;
    return collider;
}

}

void BuildShowroom(engine::Scene& scene)
{
    auto& world = scene.GetWorld();
    scene.Create("TranslationManager").AddComponent<TranslationManager>();
    PointerInput(scene);

    // The studio: backdrop, lights and the camera, framed on a car at the 3D scale.
    auto& root = scene.Create("Root");
    constexpr float carScale = 0.25f;
    engine::Bounds car;
    car.center = { 0.0f, 0.75f * carScale, 0.0f };
    car.extents = { 0.95f * carScale, 0.75f * carScale, 2.2f * carScale };
    engine::StudioStage::Options studio;
    // The spawner turns each car half a turn, so its front faces -z.
    studio.viewDirection = { -0.75f, 0.38f, -1.0f };
    // The orbit comes close and the seats are inside the car: 1 cm is 4 cm of a real car at this scale.
    studio.nearClipPlane = 0.01f;
    auto& camera = engine::StudioStage::Build(world, car, studio);
    // Night dims the studio's lights; the day state is what the studio starts with.
    auto& nightDay = scene.Create("NightDayManager").AddComponent<NightDayManager>();
    for (const char* name : { "Key Light", "Fill Light", "Rim Light" }) {
        if (auto* o = world.FindObject(name, true); o && o->GetComponent<engine::Light>()) {
            nightDay.lights.push_back({ o->GetComponent<engine::Light>() });
        }
    }
    nightDay.Init();

    // The view moves: the studio camera in the 3D studio, the content root otherwise.
    auto& views = scene.Create("ViewPositionning");
    auto& studioViews = views.AddComponent<CameraViewPositionningManager>();
    studioViews.cameraObj = &camera.Owner();
    auto& arViews = views.AddComponent<ARViewPositionningManager>();
    auto& viewManager = views.AddComponent<ViewPositionningManager>();
    viewManager.cameraViewPositionningManager = &studioViews;
    viewManager.arViewPositionningManager = &arViews;

    // Loads the chosen car's bundle under the content root.
    auto& spawner = scene.Create("CarsSpawner").AddComponent<CarsSpawner>();
    spawner.parent = &root;

    // Each car plays its own piece of the music that ships inside the app. The
    // object wakes once both are set, so the list starts with its pieces.
    auto& musicObject = scene.Create("MusicManager");
    musicObject.SetActive(false);
    auto& musicList = musicObject.AddComponent<MusicList>();
    musicList.musics = SampleMusic::Pieces(engine::AudioSystem::Of(world).Mixer().sampleRate());
    auto& music = musicObject.AddComponent<MusicManager>();
    music.spawner = &spawner;
    music.musicList = &musicList;
    music.musicsByCar = SampleMusic::CarTable();
    musicObject.SetActive(true);

    // Reads a configurable car's offer and applies its configuration to the spawned model.
    auto& configurator = scene.Create("CarConfiguratorManager").AddComponent<CarConfiguratorManager>();
    // Asks the configurator proxy for links, codes, PDFs and prices of that configuration.
    scene.Create("CarConfiguratorApi").AddComponent<CarConfiguratorApi>().carConfigurationManager = &configurator;

    auto& showroom = scene.Create("Showroom");
    auto& ui = showroom.AddComponent<AppUIManager>();
    ui.rootSceneObject = &root;
    ui.carSpawner = &spawner;
    ui.carConfiguratorMgr = &configurator;
    ui.view3DCamera = &camera;
    ui.initScale3dMode = carScale;
    if (auto* ground = world.FindObject("Ground", true)) {
        ui.studioBackdropCanvas = ground;
        // The floor stays under the car's wheels; its size is the studio's own.
        ground->AddComponent<BGStudio>().followY = true;
    }

    // The studio gestures: the orbit around the car, the seats and the cockpit look.
    auto& gestures = scene.Create("InteractionController").AddComponent<InteractionController>();
    gestures.interactionMode = InteractionController::View3D;
    gestures.view3DCamera = &camera;
    gestures.carSpawner = &spawner;
    // Taps reach the hotspots on the car's doors and boot.
    gestures.carDoorsLayer = 1u << DoorCollider::HotspotLayer;
    // And the selling-point markers, which are looked at first.
    gestures.touchUIPopupLayer = 1u << USPMarker::MarkerLayer;
    gestures.trunkAccessoryLayer = 1u << TrunkAccesoryGO::TapLayer;
    ui.interactionController = &gestures;
    BuildAR(scene, ui, gestures);

    auto& canvasObject = scene.Create("MainCanvas");
    canvasObject.AddComponent<engine::ui::Canvas>();
    auto& scaler = canvasObject.AddComponent<engine::ui::CanvasScaler>();
    scaler.referenceResolution = { 1920.0f, 1080.0f };
    scaler.matchWidthOrHeight = 0.5f;
    // First, so the mask darkens the studio under every panel.
    ui.cameraCollider = &CameraMask(canvasObject, camera.Owner(), root);

    // The top-left corner is free on every screen; the bottom one holds the car view's bar.
    ui.versionUI = &Caption(canvasObject, "Version", 22.0f, Color { 0.2f, 0.2f, 0.22f, 1.0f }, engine::ui::TextAnchor::MiddleLeft, { 0.01f, 0.965f },
        { 0.12f, 0.997f });

    auto& headset = Panel(canvasObject, "HeadsetIcon", { 0.93f, 0.9f }, { 0.98f, 0.98f }, Row);
    auto& toggle = headset.Owner().AddComponent<engine::ui::Toggle>();
    // It opens the headset list (the sync screens take its taps).
    toggle.interactable = true;
    ui.headsetIcon = &toggle;
    // Shown once a headset id is known.
    headset.Owner().SetActive(false);

    ui.waitingTranslationsUI = &Waiting(canvasObject, "WaitingTranslations", "");
    ui.waitingColorsUI = &Waiting(canvasObject, "WaitingColors", "[LOADING_COLORS]");
    ui.waitingCatalogUI = &Waiting(canvasObject, "WaitingCatalog", "[LOADING_CATALOG]");
    ui.catalogFailedUI = &CatalogFailed(canvasObject, ui);
    BuildARPanels(canvasObject, ui);

    // The catalogue and the car view sit under the first-run screens.
    auto& catalogueHost = Stretched(canvasObject, "Catalogue", { 0.0f, 0.0f }, { 1.0f, 1.0f }).Owner();
    auto& catalogue = BuildCatalogue(catalogueHost, ui.waitingCatalogUI.Get());
    ui.chooseCarUI = &catalogue;
    ui.chooseVersionUI = &BuildVersionChooser(catalogueHost, catalogue);
    ui.chooseVersionUI->configuratorManager = &configurator;
    catalogue.chooseVersionUI = ui.chooseVersionUI;
    catalogue.carConfiguratorMgr = &configurator;
    ui.carDisplay = &BuildCarView(canvasObject, ui, catalogue);
    nightDay.nightButton = world.FindObject("NightButton", true);
    nightDay.dayButton = world.FindObject("DayButton", true);
    BuildDriving(scene, canvasObject, ui);
    // The user object editor's measure button opens the AR measuring, whose result fills the editor's sizes.
    auto& scan = BuildScanObjectPanel(canvasObject, ui);
    if (auto* editor = world.FindObjectOfType<TrunkObjectEditPanelUI>(true)) {
        editor->scanTrunkObject = &scan;
    }
    // The drive's look by day and by night: at night the scene is darker
    // under a film curve and the lamps glow.
    if (auto* driving = ui.drivingCamera.Get()) {
        nightDay.drivingDayCameraProfile = std::make_shared<engine::PostProcessProfile>(engine::PostProcessProfile { .bloomIntensity = 0.25f, .bloomThreshold = 0.9f });
        nightDay.drivingNightCameraProfile = std::make_shared<engine::PostProcessProfile>(
            engine::PostProcessProfile { .exposure = 0.8f, .toneMapper = engine::ToneMapper::Filmic, .bloomIntensity = 0.8f, .bloomThreshold = 0.6f });
        driving->Owner().AddComponent<engine::PostProcessVolume>().profile = nightDay.drivingDayCameraProfile;
        nightDay.drivingCamera = driving;
    }
    BuildTutorials(canvasObject, ui);

    auto& language = BuildLanguage(canvasObject);
    // The legal notice opens over the language screen.
    auto& legals = BuildLegals(canvasObject);
    language.legalsUI = &legals;
    ui.languagesUI = &language;
    ui.legalsUI = &legals;
    // It gives way to the language and legal screens it opens, which close back to it.
    auto& settings = BuildSettings(canvasObject);
    settings.chooseCarUI = &catalogue;
    settings.legalNoticies = &legals;
    settings.languagesUI = &language;
    language.settingsUI = &settings;
    legals.settingsUI = &settings.Owner();
    ui.settingsUI = &settings.Owner();
    if (auto* button = catalogue.settingsButton.Get()) {
        button->onClick.Add(button, [list = engine::Ref<ChooseCarUI>(&catalogue), screen = engine::Ref<SettingsUI>(&settings)] {
            if (auto* l = list.Get()) {
                l->Hide();
            }
            if (auto* s = screen.Get()) {
                s->Owner().SetActive(true);
            }
        });
    }
    BuildSync(scene, canvasObject, ui, camera);
    // A second display shows the studio, cloned, through a fixed camera or as a head-tracked portal.
    BuildExternalDisplay(scene, camera, canvasObject);
    // Made last, so it shows over every screen.
    ui.notificationPopup = &Notification(canvasObject);

    // Persistent content managers: the download service starts the document chain when
    // first enabled, the paint dictionary waits for the paints, the image loader for the service.
    auto& content = scene.Create("WebServer");
    auto& server = content.AddComponent<WebServer>();
    server.productionUrl = "http://127.0.0.1:8080";
    server.developmentUrl = "http://127.0.0.1:8080";
    scene.Create("SpriteManager").AddComponent<SpriteManager>();
    scene.Create("ColorsDictionnary").AddComponent<ColorsDictionnary>();
}

}

/*
 * Drives the app's own interface through its screens, car by car, and saves each one as a picture
 * with a transparent background. RunCapture is the main routine: it waits for the app's data, then
 * for each catalogue card opens the car, clicks through its menus by hierarchy path and calls
 * CaptureStep, which ends in CaptureUI. CaptureUI borrows the overlay canvases for one frame with
 * a camera of its own and then gives them back. An optional recording runs beside it as a second
 * routine that calls CaptureUI over and over into its own folder. Both share outputPath, appARMode
 * and indexScreen, and Start must have set outputPath before either runs.
 */
#include "Tools/UIScreenshotAutomation.h"

#include "Tools/AuthoringFiles.h"

#include "AppManagement/AppManager.h"
#include "UI/CarIconUI.h"
#include "UI/CarOptimizationUI.h"
#include "UI/ChooseCarUI.h"
#include "UI/ChooseVersionUI.h"
#include "UI/DiscoverMorePopup.h"
#include "UI/RadialMenu.h"
#include "UI/TutoManager.h"
#include "Vehicles/CarAXSManager.h"
#include "Vehicles/CarAnimated.h"
#include "Vehicles/CarUSPManager.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/render/RenderTexture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollSnap.h"
#include "engine/ui/UiQuery.h"
#include "engine/ui/UiRegistry.h"

#include <cmath>

using namespace engine;

namespace {
// After every other camera.
constexpr float CaptureCameraDepth = 99.0f;
// The longest a car may take to open from its card.
constexpr float LoadTimeout = 20.0f;
// The longest a card's car may take to download before it is opened.
constexpr float DownloadTimeout = 120.0f;
// The wheel's entry shown selected in the "menuopened" picture.
constexpr int OpenedMenuItem = 2;

// A live reference is not enough: an object under an inactive parent does not count as shown.
bool IsShown(const Ref<SceneObject>& object)
{
    return object && object->ActiveInHierarchy();
}
}

void UIScreenshotAutomation::Start()
{
    World& world = GetWorld();
    // References assigned beforehand are kept; only the empty ones are looked up in the world.
    if (!tutoManager) {
        tutoManager = world.FindObjectOfType<TutoManager>();
    }
    if (!discoverMorePopup) {
        discoverMorePopup = world.FindObjectOfType<DiscoverMorePopup>(true);
    }
    if (!radialMenu) {
        radialMenu = world.FindObjectOfType<RadialMenu>(true);
    }
    if (!optimisationUI) {
        optimisationUI = world.FindObjectOfType<CarOptimizationUI>(true);
    }
    if (!carousel) {
        if (auto* catalogue = world.FindObjectOfType<ChooseCarUI>(true)) {
            carousel = catalogue->scroll;
        }
    }
    // This popup and the optimisation panel's main object are destroyed for good, so neither can
    // cover a picture later. The other popups are merely closed, again and again, by ClosePopups.
    if (discoverMorePopup) {
        world.Destroy(discoverMorePopup->Owner());
    }
    if (optimisationUI && optimisationUI->mainUI) {
        world.Destroy(*optimisationUI->mainUI);
    }
    // Set before a capture can start below, since CaptureUI and StartRecording build their paths
    // from it.
    outputPath = AuthoringFiles::OutputRoot(world, "UIScreenshots");
    std::error_code ec;
    std::filesystem::create_directories(outputPath, ec);
    if (startOnPlay) {
        (void)StartRoutine(RunCapture(AppUIManager::CarDisplayAR));
    }
}

void UIScreenshotAutomation::Update()
{
    // Repeated each frame, so an object that the app switches back on is hidden again at the next
    // update.
    for (auto& object : objectsToHide) {
        if (object) {
            object->SetActive(false);
        }
    }
    if (tutoManager) {
        tutoManager->Owner().SetActive(false);
    }
    // A triggered run uses the 3D display mode, while the one launched from Start uses the AR
    // mode. The mode's name ends up in the file names, which keeps the two sets apart.
    if (trigger) {
        trigger = false;
        (void)StartRoutine(RunCapture(AppUIManager::CarDisplay3D));
    }
}

void UIScreenshotAutomation::ClosePopups()
{
    if (auto* showroom = AppUIManager::instance()) {
        // Pointers to the references are listed, so each one is tested for being empty at the
        // moment it is used.
        for (auto* popup : { &showroom->popupTesselo, &showroom->popupQuillop }) {
            if (*popup) {
                (*popup)->SetActive(false);
            }
        }
    }
    if (optimisationUI) {
        optimisationUI->Hide();
    }
    if (tutoManager) {
        tutoManager->CloseAllPopups();
    }
}

void UIScreenshotAutomation::ClickAndHide(std::string_view hierarchyPath)
{
    ClickOnUIElement(hierarchyPath);
    if (optimisationUI) {
        optimisationUI->Hide();
    }
}

// The car's id is copied into the routine, but the step is only a view, so its text must outlive
// the wait; the callers pass literals.
Routine UIScreenshotAutomation::CaptureStep(std::string carId, std::string_view step)
{
    co_await CaptureUI(StepName(carId, step));
}

Routine UIScreenshotAutomation::RunCapture(AppUIManager::AppARMode mode)
{
    ++running_;
    World& world = GetWorld();
    // Read once, so a change during the run does not alter these waits; DownloadFirst reads the
    // field anew.
    const float w = waitBetweenSteps;
    Log::Info("[UICapture] Waiting for app to be ready\u2026");
    // There is no time limit here: the run stays at this point until both the countries and the
    // translations are set.
    Until ready { [] {
        auto* app = AppManager::instance();
        return app && app->CountriesSetted() && app->TranslationsSetted();
    } };
    co_await ready;
    co_await Seconds { 5.0f };

    auto* showroom = AppUIManager::instance();
    if (showroom && showroom->waitingCatalogUI) {
        showroom->waitingCatalogUI->SetActive(false);
    }
    ClosePopups();
    Log::Info("[UICapture] Starting capture sequence \u2014 output: " + outputPath.string());
    Log::Info(std::string("[UICapture] AppARMode: ") + AppUIManager::ModeName(mode));
    if (showroom) {
        showroom->ChangeMode(mode, false);
    }
    // CaptureUI puts this mode's name into the file names, so it is stored before the first
    // picture.
    appARMode = mode;
    co_await Seconds { w };

    if (recordVideo) {
        StartRecording();
    }
    Ref<ChooseCarUI> catalogue(world.FindObjectOfType<ChooseCarUI>(true));
    if (catalogue) {
        catalogue->Show(false);
    }
    co_await Seconds { w };

    // One pass per catalogue card; the version chooser's own card is no pass.
    int passes = 0;
    if (carousel && carousel->content) {
        passes = static_cast<int>(carousel->content->Owner().GetComponentsInChildren<CarIconUI>(true).size());
    }
    if (carousel) {
        // The passes move forward one panel at a time, so they have to begin at the first.
        carousel->GoToPanel(0);
    }

    for (int pass = 0; pass < passes; ++pass) {
        // The picture number restarts for each car and CaptureUI raises it. With no recording
        // running, a car that passes through the version chooser gets chooseCar 0, chooseversion 1
        // and menuclosed 2; without the chooser, menuclosed is 1.
        indexScreen = 0;
        co_await Seconds { w };
        // The card is found by its place on screen and not by the pass number, so it is whichever
        // one the carousel has brought to the centre.
        Ref<CarIconUI> card(GetCenteredCarIconUI());
        if (!card) {
            continue;
        }
        const std::string carId = card->carId;
        co_await CaptureStep(carId, "chooseCar");

        co_await DownloadFirst(card);

        // Shared with the callback below, so the flag stays valid for as long as either side holds
        // it. The callback is added before the click, or a car displayed at once would go
        // unnoticed.
        auto loaded = std::make_shared<bool>(false);
        Connection onDisplayed;
        if (showroom) {
            onDisplayed = showroom->onCarDisplayed.Add([loaded] { *loaded = true; });
        }
        // Tested again because the card may have been destroyed during the download wait.
        if (card) {
            card->Click();
        }
        co_await Seconds { 2.0f * w };

        // A configurable car reaches the version chooser once it is loaded,
        // which may take longer than the wait above: the chooser is watched
        // for until the car shows.
        Ref<ChooseVersionUI> chooser(showroom ? showroom->chooseVersionUI.Get() : nullptr);
        // The chooser may stay visible for some frames after Validate; this flag keeps it from
        // being captured and validated a second time.
        bool chose = false;
        float stepStart = world.GetTime().realtimeSinceStartup();
        for (;;) {
            if (!chose && chooser && IsShown(chooser->mainUI)) {
                chose = true;
                co_await CaptureStep(carId, "chooseversion");
                // A car without offer is downloaded from the chooser's own card.
                co_await DownloadFirst(chooser ? chooser->carIcon : Ref<CarIconUI>());
                if (chooser) {
                    chooser->Validate();
                }
                // The time limit starts afresh after the choice, as the download just before may
                // alone take longer than LoadTimeout. If the chooser appears at 15 seconds and the
                // download ends at 75, the car has until 95 instead of being given up at 20.
                stepStart = world.GetTime().realtimeSinceStartup();
                co_await Seconds { w };
            }
            // Popups can open at any moment during loading, so they are closed on each turn of the
            // loop, including the last one before the check.
            ClosePopups();
            if (*loaded || world.GetTime().realtimeSinceStartup() > stepStart + LoadTimeout) {
                break;
            }
            co_await NextFrame {};
        }
        // Disconnected ahead of the timeout test, so a skipped car leaves no callback behind on
        // the showroom's signal.
        onDisplayed.Disconnect();
        if (!*loaded) {
            Log::Warning("[UICapture] Timeout loading " + carId + " \u2014 skipped.");
            continue;
        }

        co_await Seconds { w };
        ClosePopups();
        co_await CaptureStep(carId, "menuclosed");

        ClickAndHide(Paths::MainMenuButton);
        // The entry is selected only after the frame of the click has ended, and the wait that
        // follows comes before the picture.
        co_await EndOfFrame {};
        if (radialMenu) {
            radialMenu->SelectItem(OpenedMenuItem, true, false);
        }
        co_await Seconds { w };
        co_await CaptureStep(carId, "menuopened");

        ClickAndHide(Paths::ConfiguratorEntry);
        co_await Seconds { w };
        co_await CaptureStep(carId, "configurator");
        ClickOnUIElement(Paths::ConfiguratorClose);
        co_await Seconds { w };

        auto* app = AppManager::instance();
        CarAnimated* car = app ? app->currentCar.Get() : nullptr;
        // Either of the two accessory groups is enough for this picture. A car with neither skips
        // the step, and the next picture takes the number it would have had.
        if (car && car->carAXSManager && (car->carAXSManager->IsActivatedAccessories(true) || car->carAXSManager->IsActivatedAccessories(false))) {
            ClickAndHide(Paths::AccessoriesEntry);
            co_await Seconds { w };
            co_await CaptureStep(carId, "axs");
            ClickOnUIElement(Paths::AccessoriesClose);
            co_await Seconds { w };
        }
        // The current car is fetched again because the waits above let other code run, and a plain
        // pointer kept across them could point to a destroyed car.
        car = app ? app->currentCar.Get() : nullptr;
        if (car && car->carUSPManager && car->carUSPManager->IsActivatedUSP()) {
            ClickOnUIElement(Paths::ConfiguratorClose);
            co_await Seconds { w };
            ClickAndHide(Paths::SellingPointsEntry);
            co_await Seconds { w };
            co_await CaptureStep(carId, "usp");
            ClickOnUIElement(Paths::SellingPointsClose);
            co_await Seconds { w };
        }

        co_await BackToMainMenu();
        co_await Seconds { w };
        co_await Seconds { w };
        // The list moves on only after the return to it. The waits here and at the top of the loop
        // let it come to rest before the centred card is looked up again.
        if (carousel) {
            carousel->NextPanel();
        }
        co_await Seconds { w };
    }

    // Clearing the recording flag is also what ends RecordLoop, which would otherwise go on after
    // this routine.
    if (isRecording) {
        StopRecording();
    }
    Log::Info("[UICapture] Done \u2014 " + outputPath.string());
    ++capturesDone;
    --running_;
}

// This showroom opens only stored cars: a card that offers its download
// fetches the car first, and is pressed again once it is in.
Routine UIScreenshotAutomation::DownloadFirst(Ref<CarIconUI> card)
{
    // Nothing to fetch when there is no card or when it is already in its display state; the
    // caller then goes straight on.
    if (!card || card->currentState == CarIconUI::DISPLAY) {
        co_return;
    }
    Log::Info("[UICapture] Downloading " + card->carId + " first");
    card->Click();
    World& world = GetWorld();
    // With a click at 100 seconds, the wait gives up once 220 is passed.
    const float until = world.GetTime().realtimeSinceStartup() + DownloadTimeout;
    // Ends in one of three ways: the card is destroyed, its download is over and it is ready for
    // display, or the time is up. A timeout is not reported here; RunCapture still clicks the
    // card, and its own load limit decides whether the car is skipped. The references captured
    // stay valid because the locals live in this routine's frame while it waits.
    Until stored { [&] {
        return !card || (!card->isDownloading && card->currentState == CarIconUI::DISPLAY) || world.GetTime().realtimeSinceStartup() > until;
    } };
    co_await stored;
    co_await Seconds { waitBetweenSteps };
}

// Returns the card nearest the middle of the screen, or null when the carousel has none. On a
// screen 1080 wide the middle is 540, so of children at 140, 520 and 900 the second wins with a
// distance of 20. On a tie the earlier child is kept.
CarIconUI* UIScreenshotAutomation::GetCenteredCarIconUI()
{
    ui::ScrollSnap* list = carousel.Get();
    ui::RectTransform* content = list ? list->content.Get() : nullptr;
    if (!content) {
        Log::Warning("[UICapture] GetCenteredCarIconUI: no carousel or no carousel content.");
        return nullptr;
    }
    Renderer* renderer = Renderer::Of(GetWorld());
    const float centre = static_cast<float>(renderer ? renderer->ScreenWidth() : 1080) * 0.5f;
    CarIconUI* best = nullptr;
    float bestDistance = 0.0f;
    SceneObject& parent = content->Owner();
    for (size_t i = 0; i < parent.ChildCount(); ++i) {
        SceneObject* child = parent.Child(i);
        auto* card = child->GetComponent<CarIconUI>();
        // The card may sit on the list's direct child or somewhere below it; the distance is
        // measured on the direct child either way.
        if (!card) {
            card = child->GetComponentInChildren<CarIconUI>(true);
        }
        if (!card) {
            continue;
        }
        // Overlay canvases lay out in screen pixels.
        const float distance = std::abs(child->GetTransform().Position().x - centre);
        if (!best || distance < bestDistance) {
            best = card;
            bestDistance = distance;
        }
    }
    return best;
}

Routine UIScreenshotAutomation::BackToMainMenu()
{
    // This showroom's menu button toggles the menu, which stays open from
    // the previous car's return: it is pressed only while the menu is shut.
    if (!ui::UiQuery::Find(GetWorld(), Paths::CarListEntry)) {
        ClickOnUIElement(Paths::TopMenuButton);
    }
    // Leaves the menu half a second to open before its entry is looked up and clicked.
    co_await Seconds { 0.5f };
    ClickOnUIElement(Paths::CarListEntry);
    // The car is switched off, not destroyed, so it does not stay in view behind the list.
    if (auto* app = AppManager::instance(); app && app->currentCar) {
        app->currentCar->Owner().SetActive(false);
    }
    co_await Seconds { 2.0f };
}

std::string UIScreenshotAutomation::StepName(std::string_view carId, std::string_view step) const
{
    return AuthoringFiles::UiStepName(carId, indexScreen, step);
}

// Draws the interface alone into a texture and writes it as a PNG. It changes the live scene for
// one frame: meshes go off and overlay canvases move to a temporary camera, then both are put
// back. There is no exit between the change and the restoring, and one added there would leave the
// app without its 3D scene and its overlay.
Routine UIScreenshotAutomation::CaptureUI(std::string fileName, std::filesystem::path folder, bool frame)
{
    World& world = GetWorld();
    // An empty folder means the normal output folder; the recording passes its own.
    const std::filesystem::path target = folder.empty() ? outputPath : folder;
    Renderer* renderer = Renderer::Of(world);
    const int w = renderer ? renderer->ScreenWidth() : 1080;
    const int h = renderer ? renderer->ScreenHeight() : 1920;

    auto texture = std::make_shared<RenderTexture>(w, h, false);
    SceneObject& eye = world.CreateObject("__UICaptureCam");
    // Centred on the screen's pixel rect, so a canvas laid out in screen
    // pixels fills the picture as it fills the screen.
    eye.GetTransform().SetPosition(Vec3(static_cast<float>(w) * 0.5f, static_cast<float>(h) * 0.5f, -10.0f));
    auto& camera = eye.AddComponent<Camera>();
    camera.clearFlags = CameraClearFlags::SolidColor;
    // Zero alpha, so whatever the interface does not cover stays transparent in the picture.
    camera.backgroundColor = Color { 0.0f, 0.0f, 0.0f, 0.0f };
    camera.cullingMask = 0xFFFFFFFFu;
    camera.orthographic = true;
    // Half the picture's height, as an orthographic size counts from the centre. For 1080 by 1920
    // the camera stands at 540, 960 with a size of 960, so it sees exactly 0 to 1920 upwards and,
    // by the texture's aspect, 0 to 1080 across.
    camera.orthographicSize = static_cast<float>(h) * 0.5f;
    camera.nearClipPlane = 0.3f;
    camera.farClipPlane = 1000.0f;
    camera.targetTexture = texture;
    camera.depth = CaptureCameraDepth;
    // Held as a reference so that the clean-up can tell whether the camera still exists after the
    // wait.
    Ref<Camera> captureCamera(camera);

    // The 3D scene stays out of the picture; the overlay canvases are drawn
    // by the capture camera instead of over the screen.
    std::vector<Ref<MeshRenderer>> hidden;
    for (auto* scene : world.Scenes().LoadedScenes()) {
        for (auto* root : scene->RootsSnapshot()) {
            for (auto* mesh : root->GetComponentsInChildren<MeshRenderer>(false)) {
                // Only meshes that were enabled are noted, so the restoring does not switch on one
                // that the app had turned off.
                if (mesh->IsEnabled()) {
                    mesh->SetEnabled(false);
                    hidden.emplace_back(*mesh);
                }
            }
        }
    }
    // What a canvas needs to get back: its former render mode and its former camera, which may be
    // empty.
    struct Switched {
        Ref<ui::Canvas> canvas;
        ui::RenderMode mode;
        Ref<Camera> camera;
    };
    std::vector<Switched> switched;
    if (auto* registry = ui::UiRegistry::Find(world)) {
        for (auto* canvas : registry->RootCanvases()) {
            // Canvases in other modes are left as they are, with their own cameras.
            if (canvas->renderMode == ui::RenderMode::ScreenSpaceOverlay) {
                switched.push_back({ Ref<ui::Canvas>(*canvas), canvas->renderMode, canvas->worldCamera });
                canvas->renderMode = ui::RenderMode::ScreenSpaceCamera;
                canvas->worldCamera = captureCamera;
            }
        }
    }

    // The frame has to be drawn between the switch and the read, or the texture would not yet hold
    // the interface.
    co_await EndOfFrame {};

    auto picture = texture->ReadPixels(world);
    // Recorded frames keep the bare name, because the assembled video needs a plain numbered
    // series; other pictures get the mode's name, as in name_mode.png.
    const std::string name = frame ? fileName + ".png" : fileName + "_" + AppUIManager::ModeName(appARMode) + ".png";
    auto path = AuthoringFiles::PathUnder(target, {}, name);
    if (picture && path && AuthoringFiles::WritePicture(*picture, *path, "UICapture")) {
        Log::Info("[UICapture] \u2713 " + path->string());
    } else if (!picture) {
        Log::Error("[UICapture] nothing was drawn for " + name);
    }

    for (auto& entry : switched) {
        // A canvas or mesh may have been destroyed while the frame was drawn, hence the tests
        // before each is restored.
        if (entry.canvas) {
            entry.canvas->renderMode = entry.mode;
            entry.canvas->worldCamera = entry.camera;
        }
    }
    for (auto& mesh : hidden) {
        if (mesh) {
            mesh->SetEnabled(true);
        }
    }
    if (captureCamera) {
        world.Destroy(captureCamera->Owner());
    }
    // Raised even when nothing was written, so a failed picture leaves a gap in the numbers and
    // the later steps keep theirs.
    ++indexScreen;
}

// The two path overloads end here. A missing element or event system gives a warning and no click,
// so a run goes on past a button that is not there.
void UIScreenshotAutomation::ClickOnUIElement(SceneObject* element)
{
    if (!element) {
        Log::Warning("[UICapture] ClickOnUIElement: element is null.");
        return;
    }
    auto* events = ui::EventSystem::Current(GetWorld());
    if (!events) {
        Log::Warning("[UICapture] ClickOnUIElement: no EventSystem in the scene.");
        return;
    }
    events->Tap(*element);
}

void UIScreenshotAutomation::ClickOnUIElement(std::string_view hierarchyPath)
{
    SceneObject* element = ui::UiQuery::Find(GetWorld(), hierarchyPath);
    if (!element) {
        Log::Warning("[UICapture] ClickOnUIElement: '" + std::string(hierarchyPath) + "' not found.");
        return;
    }
    ClickOnUIElement(element);
}

// Searches below the given parent only, where the other path overload searches the whole world.
void UIScreenshotAutomation::ClickOnUIElement(Transform& parent, std::string_view relativePath)
{
    SceneObject* element = parent.Owner().Find(relativePath);
    if (!element) {
        Log::Warning("[UICapture] ClickOnUIElement: '" + std::string(relativePath) + "' not found under '" + parent.Owner().Name() + "'.");
        return;
    }
    ClickOnUIElement(element);
}

void UIScreenshotAutomation::StartRecording()
{
    if (isRecording) {
        return;
    }
    auto folder = AuthoringFiles::PathUnder(outputPath, {}, "recording_" + AuthoringFiles::LocalStamp());
    if (!folder) {
        return;
    }
    recordFolder = *folder;
    std::error_code ec;
    std::filesystem::create_directories(recordFolder, ec);
    // Fixes the time step to the recording rate, so the video plays evenly however long a frame
    // takes to write. StopRecording sets it back to 0.
    GetWorld().GetTime().captureFramerate = recordingFPS;
    frameCount = 0;
    // Must be set before RecordLoop starts, as the loop tests it first and would end at once.
    isRecording = true;
    (void)StartRoutine(RecordLoop());
    Log::Info("[UICapture] Recording started at " + std::to_string(recordingFPS) + "fps \u2192 " + recordFolder.string());
}

void UIScreenshotAutomation::StopRecording()
{
    if (!isRecording) {
        return;
    }
    // The loop sees this at its next test, so a frame already being captured is still finished.
    isRecording = false;
    GetWorld().GetTime().captureFramerate = 0;
    const std::string folder = recordFolder.string();
    Log::Info("[UICapture] Recording stopped \u2014 " + std::to_string(frameCount) + " frames \u2192 " + folder);
    // The file pattern printed here has to match the names that RecordedFrameName gives. The
    // chosen codec profile and pixel format keep the alpha channel of the pictures.
    Log::Info("[UICapture] Assemble with: ffmpeg -framerate " + std::to_string(recordingFPS) + " -i \"" + folder
              + "/frame_%05d.png\" -c:v prores_ks -profile:v 4444 -pix_fmt yuva444p10le output.mov");
}

Routine UIScreenshotAutomation::RecordLoop()
{
    while (isRecording) {
        // Each call waits for the end of a frame, which paces the loop and lets the capture
        // sequence run in between.
        co_await CaptureUI(AuthoringFiles::RecordedFrameName(frameCount), recordFolder, true);
        ++frameCount;
    }
}

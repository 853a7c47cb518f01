/*
 * Builds and removes the set-up for an external display, and keeps its settings in step with the
 * stored preferences and the settings panel. Update watches the number of displays and starts a
 * coroutine that ends in clone mode, a plain monitor camera, or a tracking rig with a portal rig.
 * Changing the display mode, tracking or screen size saves first and then reloads the first scene,
 * so the set-up is rebuilt from stored values; the tuning sliders and the mono switch act on the
 * live rigs. A smaller component activates the second display.
 */
#include "Tracking/HalvexPortal/Scripts/Display/ExtendedDisplayManager.h"

#include "Tracking/HalvexPortal/Scripts/Config/HalvexPortalConfig.h"
#include "Tracking/HalvexPortal/Scripts/Config/HalvexPortalVariables.h"
#include "Tracking/HalvexPortal/Scripts/Plugin/HalvexPortalPlugin.h"
#include "Tracking/Pose/MediaPipeManager.h"
#include "Tracking/ZevraSettingsManager.h"

#include "AppManagement/AttachToObjectPosition.h"

#include "engine/core/DisplayOutputs.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace {

void Info(const std::string& line) { engine::Log::Info("[ExtendedDisplayManager] " + line); }
void Error(const std::string& line) { engine::Log::Error("[ExtendedDisplayManager] " + line); }

// The screen fields show this rounded text and ApplyScreenSettings reads it back, so a stored
// 1.234 appears as "1.23" and becomes 1.23 once applied.
std::string TwoDecimals(float v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(v));
    return text;
}

void SetInteractable(engine::ui::Selectable* control, bool on)
{
    if (control) {
        control->interactable = on;
    }
}

// Shows a stored value without raising the change event, so that filling in the panel is not taken
// for a user's change, which could save and reload again.
template<typename T>
void ShowOnToggle(const engine::Ref<T>& toggle, bool on)
{
    if (auto* t = toggle.Get()) {
        t->SetIsOnWithoutNotify(on);
    }
}

void ShowOnSlider(engine::ui::Slider* slider, engine::ui::Text* label, float value)
{
    if (slider) {
        slider->SetValueWithoutNotify(value);
    }
    if (label) {
        label->SetText(TwoDecimals(value));
    }
}

// A missing key reads as 0 and so as false. SaveData writes these settings as 1 or 0, and any
// other number also counts as false.
bool ReadBool(const engine::Prefs& prefs, const char* key) { return prefs.GetInt(key, 0) == 1; }

// The keys ResetData deletes: every stored setting but the portal's offsets.
constexpr const char* ResetKeys[] { "movementScaleX", "movementScaleY", "zPos", "headXOffset", "headYOffset", "wallHeight", "wallWidth",
    "groundDistance", "cameraZPos", "isSideBySide", "isMono", "extendedDisplay", "useTracking" };

}

bool ExtendedDisplayManager::activateDisplayInEditor = false;

// The static flag lets the dual set-up run with a single display; Awake clears it, so it has to be
// set after that.
bool ExtendedDisplayManager::IsDualScreenMode() { return ConnectedDisplays() > 1 || activateDisplayInEditor; }

int ExtendedDisplayManager::ConnectedDisplays()
{
    auto* world = engine::World::Current();
    // Without a current world one display is assumed, which on its own does not count as dual
    // screen mode.
    return world ? engine::DisplayOutputs::Of(*world).Count() : 1;
}

void ExtendedDisplayManager::SetMirrorMode(bool mirror) { Info(std::string("mirror mode = ") + (mirror ? "True" : "False")); }

void ExtendedDisplayManager::Awake()
{
    Singleton<ExtendedDisplayManager>::Awake();
    // The base call comes first because it can mark this object for destruction. Such an object
    // must stop here, before it touches the shared panel, resets the static flag or subscribes to
    // scene loads.
    if (willBeDestroyed) {
        return;
    }
    if (auto* panel = mainUI.Get()) {
        panel->SetActive(false);
    }
    activateDisplayInEditor = false;
    ReadSettings();
    if (auto* monitor = cameraForExternalMonitorWithoutTracking.Get()) {
        monitor->SetActive(false);
    }
    // A manager that outlives a reload of the first scene builds its set-up again from the stored settings.
    if (isPersistant) {
        sceneLoaded_ = GetWorld().Scenes().sceneLoaded.Add(this, [this](engine::Scene& scene) { OnSceneLoaded(scene); });
    }
}

// Brings the fields and the panel to the stored state, both at the start and after a scene reload.
// A missing number keeps the field's present value, whereas a missing switch turns false. Controls
// that are not in the scene are skipped.
void ExtendedDisplayManager::ReadSettings()
{
    const auto& prefs = GetWorld().GetPrefs();
    useTracking = ReadBool(prefs, "useTracking");
    isSideBySide = ReadBool(prefs, "isSideBySide");
    extendedDisplay = ReadBool(prefs, "extendedDisplay");
    isMono = ReadBool(prefs, "isMono");
    ShowOnToggle(toggleTracking, useTracking);
    ShowOnToggle(toggle3DMode, isSideBySide);
    ShowOnToggle(toggleExtendedDisplay, extendedDisplay);
    ShowOnToggle(toggleMonoStereo, isMono);

    wallHeight = prefs.GetFloat("wallHeight", wallHeight);
    wallWidth = prefs.GetFloat("wallWidth", wallWidth);
    groundDistance = prefs.GetFloat("groundDistance", groundDistance);
    cameraZPos = prefs.GetFloat("cameraZPos", cameraZPos);
    const std::pair<engine::Ref<engine::ui::InputField>*, float> inputs[] { { &screenHeightInput, wallHeight }, { &screenWidthInput, wallWidth },
        { &screenGroundDistanceInput, groundDistance }, { &cameraZPosInput, cameraZPos } };
    for (auto& [input, value] : inputs) {
        if (auto* field = input->Get()) {
            field->SetTextWithoutNotify(TwoDecimals(value));
        }
    }
}

void ExtendedDisplayManager::OnSceneLoaded(engine::Scene&)
{
    // The old rigs go before the settings are read, and clearing the flag makes the next Update
    // start a new set-up with the values just loaded.
    DestroyTracking();
    isTrackingInitialized = false;
    ReadSettings();
}

void ExtendedDisplayManager::Update()
{
    const bool dual = IsDualScreenMode();
    // Acts only on a change between single and dual mode. The flag is set when the set-up starts,
    // not when it succeeds, so one that stops on an error is not tried again each frame; it takes
    // a scene load, or losing and regaining dual mode, to start another.
    if (!isTrackingInitialized && dual) {
        Init();
        isTrackingInitialized = true;
    } else if (isTrackingInitialized && !dual) {
        DestroyTracking();
        isTrackingInitialized = false;
    }
    // At most one backdrop shows: this one for side by side, the canvas one otherwise, and neither
    // while the extended display is off.
    if (auto* backdrop = studioBackdrop.Get()) {
        backdrop->SetActive(extendedDisplay && isSideBySide);
    }
    if (auto* backdrop = studioBackdropCanvas.Get()) {
        backdrop->SetActive(extendedDisplay && !isSideBySide);
    }
}

void ExtendedDisplayManager::OnDestroy()
{
    // The tracking rig survives scene loads on its own: it goes with the manager that built it.
    DestroyRigs();
    Singleton<ExtendedDisplayManager>::OnDestroy();
}

void ExtendedDisplayManager::Init()
{
    engine::Log::Info("Initializing Tracking");
    // The handle is kept so that DestroyRigs can stop a set-up that is still waiting.
    initRoutine_ = StartRoutine(InitRoutine());
}

void ExtendedDisplayManager::DestroyTracking()
{
    engine::Log::Info("Destroying Tracking");
    DestroyRigs();
}

void ExtendedDisplayManager::DestroyRigs()
{
    // The coroutine is stopped first; otherwise it could resume after a wait and go on building
    // while the rigs are being removed. The references are then cleared, so later code such as
    // SaveData sees that no rig is there.
    StopRoutine(initRoutine_);
    if (auto* p = portal.Get()) {
        GetWorld().Destroy(*p);
    }
    portal.Reset();
    attachPortal.Reset();
    leftEyeCamera.Reset();
    rightEyeCamera.Reset();
    if (auto* tracker = mediaPipeManager.Get()) {
        GetWorld().Destroy(tracker->Owner());
    }
    mediaPipeManager.Reset();
}

// Serves two cases: tracking is switched off, or it was wanted but the tracker is not running.
void ExtendedDisplayManager::BuildMonitorOnly()
{
    if (auto* monitor = cameraForExternalMonitorWithoutTracking.Get()) {
        monitor->SetActive(true);
    }
    auto& display = Owner().AddComponent<Orvalis::ActivateDualDisplay>();
    // Size and refresh rate are set before InitDisplays, which passes them on when it activates
    // the output.
    display.screenRefresh = 60;
    display.screenWidth = 1920;
    display.screenHeight = 1080;
    display.InitDisplays();
    Info("Extended display without tracking Initialized");
}

// Runs over several frames. A step that fails logs its reason and ends the routine, leaving what
// was built so far for DestroyRigs to remove. Objects can vanish during a wait, which is why they
// are held as references and looked at again afterwards.
engine::Routine ExtendedDisplayManager::InitRoutine()
{
    // Pass 1: the controls that apply to the chosen set-up.
    for (auto* slider : { movementXSlider.Get(), movementYSlider.Get(), headXOffset.Get(), headYOffset.Get(), zOffset.Get() }) {
        SetInteractable(slider, useTracking);
    }
    for (auto* input : { screenWidthInput.Get(), screenHeightInput.Get(), screenGroundDistanceInput.Get(), cameraZPosInput.Get() }) {
        SetInteractable(input, useTracking);
    }
    SetInteractable(sideBySideToggle.Get(), useTracking);
    // The switches depend on one another: tracking needs the extended display, side by side needs
    // tracking, and mono needs both tracking and side by side. The extended display switch itself
    // stays usable, or there would be no way back from clone mode.
    SetInteractable(toggleTracking.Get(), extendedDisplay);
    SetInteractable(toggleMonoStereo.Get(), useTracking && isSideBySide);
    ShowOnToggle(toggleMonoStereo, isMono);
    SetInteractable(toggleExtendedDisplay.Get(), true);
    ShowOnToggle(toggleExtendedDisplay, extendedDisplay);

    // Only the extended display together with tracking gets past the two exits below. Without the
    // extended display the tracking setting makes no difference.
    if (extendedDisplay && !useTracking) {
        BuildMonitorOnly();
        co_return;
    }
    if (!extendedDisplay) {
        if (auto* monitor = cameraForExternalMonitorWithoutTracking.Get()) {
            monitor->SetActive(false);
        }
        Info("Clone display mode");
        co_return;
    }

    // Pass 2: the tracking rig, then the portal rig that follows the view camera.
    if (auto* monitor = cameraForExternalMonitorWithoutTracking.Get()) {
        monitor->SetActive(false);
    }
    // Both templates are checked before either is used, so a scene lacking one does not end up
    // with half a set-up.
    if (!trackingTemplate || !portalTemplate) {
        Error("no tracking or portal rig in the scene: nothing is built");
        co_return;
    }
    engine::SceneObject& tracking = trackingTemplate(GetWorld());
    mediaPipeManager = tracking.GetComponent<Pose::MediaPipeManager>();
    // A checked reference replaces the plain one across the waits; the last step uses it to find
    // the display component on the tracking rig.
    engine::Ref<engine::SceneObject> trackingRoot(&tracking);
    co_await engine::Seconds { 0.5f };
    // A tracker told not to run ("UseMediaPipe" 0) has destroyed itself: the display still shows the showroom.
    if (!mediaPipeManager.Get()) {
        Error("the pose tracker is not running: the external display shows the monitor camera");
        BuildMonitorOnly();
        co_return;
    }

    engine::SceneObject& portalRoot = portalTemplate(GetWorld());
    portal = &portalRoot;
    attachPortal = portalRoot.GetComponent<AttachToObjectPosition>();
    if (auto* attach = attachPortal.Get(); attach && viewCamera.Get()) {
        attach->SetObjectToFollow(&viewCamera->Owner());
    }
    // No wait lies between building the portal and this subscription, so an event raised on a
    // later frame finds the handler in place and the stored wall and camera values reach the
    // configuration.
    auto* config = portalRoot.GetComponent<Orvalis::HalvexPortalConfig>();
    if (config) {
        config->applySceneSpecificParameters.Add(this, [this](Orvalis::HalvexPortalConfig* c) { SetupSpecificOrvalisParams(c); });
    }

    // Pass 3: wait for the portal, one frame at a time, within the time-out.
    auto& globals = Orvalis::HalvexPortalVariables::Of(GetWorld());
    // Unscaled time keeps the time-out running at its normal pace even when the game's time is
    // slowed or paused.
    const float deadline = GetWorld().GetTime().unscaledTime() + portalInitTimeout;
    // The flag alone is not enough, since it may still be set from an earlier portal; the
    // registered object must also be the one built above. A portal that is ready is accepted even
    // if the deadline has just passed.
    while (!globals.isInitDone || globals.portalObject.Get() != portal.Get()) {
        if (GetWorld().GetTime().unscaledTime() >= deadline || !portal.Get()) {
            Error("the portal did not finish its set-up in time: the set-up stops");
            co_return;
        }
        co_await engine::NextFrame {};
    }
    if (auto* plugin = portal->GetComponent<Orvalis::HalvexPortalPlugin>()) {
        leftEyeCamera = plugin->GetCyclopLeftEyeObject();
        rightEyeCamera = plugin->GetCyclopRightEyeObject();
        if (auto* eye = leftEyeCamera.Get()) {
            // The eye positions are recorded before mono mode can move the eyes to zero.
            // TogglehMono needs them to restore the stereo distance.
            initialLeftEyePosition = eye->GetTransform().LocalPosition();
        }
        if (auto* eye = rightEyeCamera.Get()) {
            initialRightEyePosition = eye->GetTransform().LocalPosition();
        }
        // A stored mono setting holds from the start, not only on the toggle.
        if (isMono) {
            TogglehMono(true);
        }
    }
    mediaPipeManager->Init();
    co_await engine::Seconds { 0.5f };
    // Either rig may have been destroyed during the half second, and the steps below use both
    // without further checks.
    if (!mediaPipeManager.Get() || !portal.Get()) {
        Error("the rigs went during the set-up: the set-up stops");
        co_return;
    }

    // Pass 4: the stored tuning, the portal's offset to the screen's middle, the sliders.
    LoadTrackingData();
    // Looked up again because the earlier plain pointer was taken before the waits.
    config = portal->GetComponent<Orvalis::HalvexPortalConfig>();
    if (!config || config->screenSafeAreas.empty()) {
        Error("the portal has no screen safe area: the set-up stops");
        co_return;
    }
    const auto& area = config->screenSafeAreas.front();
    // Halfway between the lower and upper edge: with A.y 0.5 and C.y 2.5 the middle is 1.5, and
    // the portal is shifted by -1.5 so that this height falls on the followed camera. The depth
    // uses the tracker's zPos, so LoadTrackingData has to run before this.
    const float middle = area.A.y + (area.C.y - area.A.y) * 0.5f;
    if (auto* attach = attachPortal.Get()) {
        attach->Offset = { 0.0f, -middle, -mediaPipeManager->zPos };
    }
    BindSliders();
    if (auto* display = trackingRoot.Get() ? trackingRoot->GetComponent<Orvalis::ActivateDualDisplay>() : nullptr) {
        display->InitDisplays();
    }
    Info("Extended display with tracking Initialized");
}

// Connects the tuning sliders to the live tracker. Needs a tracker that exists, and runs after
// LoadTrackingData so that the sliders start at the loaded values.
void ExtendedDisplayManager::BindSliders()
{
    engine::Ref<ExtendedDisplayManager> self(this);
    auto bind = [&](engine::ui::Slider* slider, engine::ui::Text* label, float shown, std::function<void(Pose::MediaPipeManager&, float)> apply) {
        if (!slider) {
            return;
        }
        // Set without notifying, so that showing the starting value does not trigger a save.
        slider->SetValueWithoutNotify(shown);
        // The listener holds checked references because the slider may outlive the tracker or this
        // manager. With the tracker gone, a move still updates the label and saves, but changes no
        // tuning.
        slider->onValueChanged.Add(this, [self, label = engine::Ref<engine::ui::Text>(label), apply](float v) {
            auto* manager = self.Get();
            auto* tracker = manager ? manager->mediaPipeManager.Get() : nullptr;
            if (tracker) {
                apply(*tracker, v);
            }
            if (auto* l = label.Get()) {
                l->SetText(TwoDecimals(v));
            }
            if (manager) {
                manager->SaveData();
            }
        });
        if (label) {
            label->SetText(TwoDecimals(shown));
        }
    };
    auto& t = *mediaPipeManager;
    bind(movementXSlider.Get(), movementXText.Get(), t.movementScaleX, [](Pose::MediaPipeManager& m, float v) { m.movementScaleX = v; });
    bind(movementYSlider.Get(), movementYText.Get(), t.movementScaleY, [](Pose::MediaPipeManager& m, float v) { m.movementScaleY = v; });
    // The slider shows the opposite sign of zPos: a zPos of -0.4 appears as 0.40, and moving the
    // slider to 0.5 stores -0.5. ShowTrackingValues flips the sign in the same way, and the two
    // must stay alike.
    bind(zOffset.Get(), zOffsetText.Get(), -t.zPos, [](Pose::MediaPipeManager& m, float v) { m.zPos = -v; });
    bind(headXOffset.Get(), headXOffsetText.Get(), t.headOffset.x, [](Pose::MediaPipeManager& m, float v) { m.headOffset.x = v; });
    bind(headYOffset.Get(), headYOffsetText.Get(), t.headOffset.y, [](Pose::MediaPipeManager& m, float v) { m.headOffset.y = v; });
}

// Overrides parts of the portal's configuration in memory with this manager's settings. Missing
// parts are tolerated: without a body tracker or an application record, the wall and the side by
// side mode are still set.
void ExtendedDisplayManager::SetupSpecificOrvalisParams(Orvalis::HalvexPortalConfig* config)
{
    if (!config || !config->portalConf) {
        Error("the portal has no configuration to adjust");
        return;
    }
    auto& conf = *config->portalConf;
    if (!conf.BodyTrackers || conf.BodyTrackers->empty()) {
        Error("the portal configuration has no body tracker: the tracker's position is left as read");
    } else {
        auto tracker = conf.BodyTrackers->front();
        tracker.OffsetZ = cameraZPos;
        conf.BodyTrackers->front() = tracker;
    }
    if (config->appConf) {
        config->appConf->NearPlane = nearPlane;
        config->appConf->FarPlane = farPlane;
    }
    conf.SideBySide = isSideBySide;
    // The wall is centred on x = 0 and stands on the z = 0 plane. Width 4, height 2.5 and ground
    // distance 0.5 give A (-2, 0.5), B (2, 0.5) and C (-2, 3); the fourth corner follows from
    // these three.
    const float w = wallWidth, h = wallHeight, g = groundDistance;
    conf.Wall1.Ax = -w / 2.0f;
    conf.Wall1.Ay = g;
    conf.Wall1.Az = 0.0f;
    conf.Wall1.Bx = w / 2.0f;
    conf.Wall1.By = g;
    conf.Wall1.Bz = 0.0f;
    conf.Wall1.Cx = -w / 2.0f;
    conf.Wall1.Cy = g + h;
    conf.Wall1.Cz = 0.0f;
}

// Expects a live tracker; LoadTrackingData, its caller, has checked for one.
void ExtendedDisplayManager::ShowTrackingValues()
{
    auto& t = *mediaPipeManager;
    ShowOnSlider(movementXSlider.Get(), movementXText.Get(), t.movementScaleX);
    ShowOnSlider(movementYSlider.Get(), movementYText.Get(), t.movementScaleY);
    ShowOnSlider(zOffset.Get(), zOffsetText.Get(), -t.zPos);
    ShowOnSlider(headXOffset.Get(), headXOffsetText.Get(), t.headOffset.x);
    ShowOnSlider(headYOffset.Get(), headYOffsetText.Get(), t.headOffset.y);
}

void ExtendedDisplayManager::LoadTrackingData()
{
    auto* t = mediaPipeManager.Get();
    if (!t) {
        return;
    }
    const auto& prefs = GetWorld().GetPrefs();
    // The tracker's present value is the fallback, so a key that was never stored leaves its own
    // default in force.
    t->movementScaleX = prefs.GetFloat("movementScaleX", t->movementScaleX);
    t->movementScaleY = prefs.GetFloat("movementScaleY", t->movementScaleY);
    t->zPos = prefs.GetFloat("zPos", t->zPos);
    t->headOffset.x = prefs.GetFloat("headXOffset", t->headOffset.x);
    t->headOffset.y = prefs.GetFloat("headYOffset", t->headOffset.y);
    ShowTrackingValues();
}

void ExtendedDisplayManager::SaveData()
{
    auto& prefs = GetWorld().GetPrefs();
    // Tracker and portal values are written only while those rigs exist. Saving in clone or
    // monitor mode thus leaves the tuning stored earlier as it is.
    if (auto* t = mediaPipeManager.Get()) {
        prefs.SetFloat("movementScaleX", t->movementScaleX);
        prefs.SetFloat("movementScaleY", t->movementScaleY);
        prefs.SetFloat("zPos", t->zPos);
        prefs.SetFloat("headXOffset", t->headOffset.x);
        prefs.SetFloat("headYOffset", t->headOffset.y);
    }
    if (auto* attach = attachPortal.Get()) {
        prefs.SetFloat("portalOffsetX", attach->Offset.x);
        prefs.SetFloat("portalOffsetY", attach->Offset.y);
        prefs.SetFloat("portalOffsetZ", attach->Offset.z);
        prefs.SetFloat("portalRotXOffset", engine::Math::ToEuler(attach->rotationOffset).x);
    }
    prefs.SetInt("isMono", isMono ? 1 : 0);
    prefs.SetInt("extendedDisplay", extendedDisplay ? 1 : 0);
    prefs.SetFloat("wallHeight", wallHeight);
    prefs.SetFloat("wallWidth", wallWidth);
    prefs.SetFloat("groundDistance", groundDistance);
    prefs.SetFloat("cameraZPos", cameraZPos);
    prefs.SetInt("useTracking", useTracking ? 1 : 0);
    prefs.SetInt("isSideBySide", isSideBySide ? 1 : 0);
    prefs.Save();
}

void ExtendedDisplayManager::Show()
{
    if (auto* panel = mainUI.Get()) {
        panel->SetActive(true);
    }
}

// Takes effect at once, without a reload. Mono puts both eyes at the local origin, so they see the
// same view; turning it off restores the recorded positions. The choice is stored even when there
// are no eyes to move, and InitRoutine applies it once they exist.
void ExtendedDisplayManager::TogglehMono(bool mono)
{
    isMono = mono;
    SaveData();
    auto* left = leftEyeCamera.Get();
    auto* right = rightEyeCamera.Get();
    if (left && right) {
        left->GetTransform().SetLocalPosition(mono ? engine::Vec3 { 0.0f } : initialLeftEyePosition);
        right->GetTransform().SetLocalPosition(mono ? engine::Vec3 { 0.0f } : initialRightEyePosition);
    }
}

void ExtendedDisplayManager::SaveAndReload()
{
    // Saving must come first, because the settings are read from the preferences again when the
    // scene has loaded.
    SaveData();
    GetWorld().Scenes().LoadSceneAsync(0);
}

// Like the two toggles below, changes the field before saving, so the new value is what the
// reloaded scene reads.
void ExtendedDisplayManager::ToggleExtendedDisplay(bool on)
{
    extendedDisplay = on;
    SaveAndReload();
}

void ExtendedDisplayManager::Toggle3DMode(bool isOn)
{
    isSideBySide = isOn;
    SaveAndReload();
}

void ExtendedDisplayManager::ToggleTracking(bool isOn)
{
    useTracking = isOn;
    SaveAndReload();
}

// Accepts a comma or a point as the decimal sign, whatever the system's locale: " 1,25 " gives
// 1.25. The whole text must be used up, so "2 m" is refused, and so is "1,234.5", which turns into
// "1.234.5" and stops at the second point. Empty text, a leading plus sign and infinite values
// give nothing.
std::optional<float> ExtendedDisplayManager::ParseDecimal(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) {
        return std::nullopt;
    }
    std::string s = text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
    for (char& c : s) {
        if (c == ',') {
            c = '.';
        }
    }
    float value = 0.0f;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec != std::errc {} || end != s.data() + s.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

bool ExtendedDisplayManager::ApplyScreenSettings()
{
    const std::pair<engine::ui::InputField*, float*> inputs[] { { screenHeightInput.Get(), &wallHeight }, { screenWidthInput.Get(), &wallWidth },
        { screenGroundDistanceInput.Get(), &groundDistance }, { cameraZPosInput.Get(), &cameraZPos } };
    // An input that is not in the scene leaves its setting alone. Text that does not parse ends
    // the call before anything is saved or reloaded.
    for (auto [input, field] : inputs) {
        if (!input) {
            continue;
        }
        auto value = ParseDecimal(input->GetText());
        if (!value) {
            Error("\"" + input->GetText() + "\" is not a number: the screen settings are not applied");
            return false;
        }
        *field = *value;
    }
    SaveAndReload();
    return true;
}

void ExtendedDisplayManager::ResetData()
{
    auto& prefs = GetWorld().GetPrefs();
    for (const char* key : ResetKeys) {
        prefs.DeleteKey(key);
    }
    // The fields go back too, so a SaveData before the reload does not write the old values back.
    const Settings defaults;
    // The near and far planes are not among the stored settings, so for them this assignment is
    // the whole reset.
    farPlane = defaults.farPlane;
    nearPlane = defaults.nearPlane;
    wallWidth = defaults.wallWidth;
    wallHeight = defaults.wallHeight;
    groundDistance = defaults.groundDistance;
    cameraZPos = defaults.cameraZPos;
    // Matches what ReadSettings gives for the deleted keys. With the extended display off, the
    // next set-up ends in clone mode.
    isSideBySide = isMono = extendedDisplay = useTracking = false;
    prefs.Save();
    GetWorld().Scenes().LoadSceneAsync(0);
}

namespace Orvalis {

void ActivateDualDisplay::Start()
{
    // The display number has to be read before it is given to the camera.
    ReadConfigFile();
    if (auto* camera = targetCamera.Get()) {
        camera->targetDisplay = touchDisplayID;
    }
}

void ActivateDualDisplay::ReadConfigFile() { touchDisplayID = ZevraSettingsManager::GetTouchDisplayId(); }

// Activates the output at index 1, so at least two must be connected. The size fields have to be
// set by then.
void ActivateDualDisplay::InitDisplays()
{
    auto& world = GetWorld();
    auto& outputs = engine::DisplayOutputs::Of(world);
    if (outputs.Count() < 2) {
        return;
    }
    auto size = outputs.RenderingSize(world, 1);
    // Goes on only if the output renders wider than the requested width. With a width of 1920, an
    // output at 3840 is activated at the requested size, while one already at 1920 is left alone.
    if (!size || static_cast<int>(size->x) <= screenWidth) {
        return;
    }
    outputs.Activate(world, 1, screenWidth, screenHeight, screenRefresh);
    const auto display = outputs.Connected(world)[1];
    // Read again because activating the output can change its rendering size, and the log line
    // should show the result.
    size = outputs.RenderingSize(world, 1);
    engine::Log::Info("[ActivateDualDisplay] display1 system=" + std::to_string(display.systemWidth) + "x" + std::to_string(display.systemHeight)
        + ", rendering=" + std::to_string(static_cast<int>(size->x)) + "x" + std::to_string(static_cast<int>(size->y)));
}

void ActivateDualDisplay::SetScreenPosition(int, int) { }

}

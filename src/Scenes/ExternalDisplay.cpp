/*
 * Builds the external display's manager, its settings panel and the two rigs it uses.
 * BuildExternalDisplay creates the manager inactive, gives it the view camera, the rig builders
 * and a monitor camera, lets BuildPanel fill in its widget references, and only then activates it.
 * The rigs are passed as functions, so nothing of them exists until one is called. Panel callbacks
 * hold Refs to their targets, since the widgets live on the canvas and not under the manager.
 */
#include "Scenes/ExternalDisplay.h"

#include "Scenes/UiKit.h"

#include "Tracking/HalvexPortal/Scripts/Config/HalvexPortalConfig.h"
#include "Tracking/HalvexPortal/Scripts/Display/ExtendedDisplayManager.h"
#include "Tracking/HalvexPortal/Scripts/Tracking/HalvexPortalUpdatePlayerFromTracking.h"
#include "Tracking/Pose/LandmarkFile.h"
#include "Tracking/Pose/MediaPipeManager.h"
#include "Tracking/Pose/PoseTrackingSolution_Halvex.h"
#include "Tracking/Pose/ReplayPoseDetector.h"

#include "AppManagement/AttachToObjectPosition.h"

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/platform/CommandLine.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

#include <string>

namespace Scenes {

namespace {

using namespace UiKit;
using namespace UiKit::Palette;

// The recording named after --pose-replay on the player's command line, if any.
std::optional<std::string> PoseReplayFile(engine::World& world)
{
    // The arguments are searched from the front and the first match wins. With three arguments and
    // the flag at index 1, the result is the one at index 2, whatever it looks like.
    const auto& args = engine::CommandLine::Of(world).arguments;
    // Comparing i + 1 with the size keeps the following argument in range, so a flag in last place
    // counts as absent. It also handles an empty list, where size() - 1 would wrap round to a huge
    // value.
    for (size_t i = 0; i + 1 < args.size(); ++i) {
        if (args[i] == "--pose-replay") {
            return args[i + 1];
        }
    }
    return std::nullopt;
}

// Takes the text as it stands and sets it directly, so these captions are not looked up as
// translation keys.
engine::ui::Text& RowCaption(engine::SceneObject& row, const std::string& text)
{
    auto& caption = Caption(row, "Caption", 26.0f, Paper, engine::ui::TextAnchor::MiddleLeft, { 0.0f, 0.0f }, { 0.45f, 1.0f });
    caption.SetText(text);
    return caption;
}

// Returns the slider and hands back its value text through `valueText`, overwriting whatever that
// pointer held. Only the range is set here; the row attaches no listener.
engine::ui::Slider& SliderRow(engine::SceneObject& panel, const std::string& name, const std::string& caption, float bottom, float min, float max,
    engine::ui::Text*& valueText)
{
    // A row is 0.065 of the panel high and callers step down by 0.07, which leaves a gap of 0.005:
    // the row at 0.63 ends at 0.695, just under the one at 0.70.
    auto& row = Stretched(panel, name, { 0.05f, bottom }, { 0.95f, bottom + 0.065f }).Owner();
    RowCaption(row, caption);
    auto& track = Panel(row, "Track", { 0.46f, 0.3f }, { 0.84f, 0.7f }, Row);
    auto& slider = FillBar(track.Owner(), Accent);
    slider.interactable = true;
    slider.minValue = min;
    slider.maxValue = max;
    valueText = &Caption(row, "Value", 26.0f, Paper, engine::ui::TextAnchor::MiddleRight, { 0.85f, 0.0f }, { 1.0f, 1.0f });
    return slider;
}

// Uses the same row height and caption share as SliderRow, so fields and sliders line up in one
// column.
engine::ui::InputField& InputRow(engine::SceneObject& panel, const std::string& name, const std::string& caption, float bottom)
{
    auto& row = Stretched(panel, name, { 0.05f, bottom }, { 0.95f, bottom + 0.065f }).Owner();
    RowCaption(row, caption);
    return TextField(row, "Input", "", { 0.46f, 0.1f }, { 0.84f, 0.9f });
}

// The handler is a member function taking the new state, which lets one builder serve all four
// mode switches.
engine::ui::Toggle& ToggleRow(engine::SceneObject& panel, const std::string& name, const std::string& caption, engine::Vec2 min, engine::Vec2 max,
    ExtendedDisplayManager& manager, void (ExtendedDisplayManager::*handler)(bool))
{
    auto& row = Stretched(panel, name, min, max).Owner();
    auto& box = Panel(row, "Box", { 0.0f, 0.15f }, { 0.18f, 0.85f }, Row);
    auto& check = Panel(box.Owner(), "Check", { 0.2f, 0.2f }, { 0.8f, 0.8f }, Accent);
    // The mark lies over the middle of the box that carries the toggle. Ignoring the pointer lets
    // a press there reach the box.
    check.raycastTarget = false;
    auto& toggle = box.Owner().AddComponent<engine::ui::Toggle>();
    toggle.graphic = &check;
    auto& label = Caption(row, "Caption", 26.0f, Paper, engine::ui::TextAnchor::MiddleLeft, { 0.22f, 0.0f }, { 1.0f, 1.0f });
    label.SetText(caption);
    // The toggle's callback can outlive the manager, so it captures a Ref and checks it on every
    // change instead of keeping the reference parameter.
    engine::Ref<ExtendedDisplayManager> target(&manager);
    toggle.onValueChanged.Add(&toggle, [target, handler](bool on) {
        if (auto* m = target.Get()) {
            (m->*handler)(on);
        }
    });
    return toggle;
}

engine::ui::Button& PanelButton(engine::SceneObject& panel, const std::string& name, const std::string& caption, engine::Vec2 min, engine::Vec2 max)
{
    auto& button = LabelledButton(panel, name, "", min, max, Row, Paper);
    // The caption is plain text, so it is written into the finished button's label. Both lookups
    // are checked; if either finds nothing, the button is still returned and usable.
    if (auto* label = button.Owner().Find("Label")) {
        if (auto* text = label->GetComponent<engine::ui::Text>()) {
            text->SetText(caption);
        }
    }
    return button;
}

// The settings panel: the mode switches, the tracker's five tunings and the
// screen's size, height and distance to the tracking camera.
void BuildPanel(engine::SceneObject& canvas, ExtendedDisplayManager& m)
{
    auto& sheet = Panel(canvas, "ExtendedDisplayUI", { 0.25f, 0.04f }, { 0.75f, 0.96f }, Sheet);
    // The manager keeps the whole sheet as its main UI, the same object that the Close button
    // deactivates.
    m.mainUI = &sheet.Owner();
    auto& panel = sheet.Owner();
    Caption(panel, "Title", 34.0f, Paper, engine::ui::TextAnchor::MiddleCenter, { 0.05f, 0.92f }, { 0.95f, 0.99f }).SetText("External display");

    m.toggleExtendedDisplay = &ToggleRow(panel, "ExtendedDisplay", "External display", { 0.05f, 0.85f }, { 0.5f, 0.91f }, m, &ExtendedDisplayManager::ToggleExtendedDisplay);
    m.toggleTracking = &ToggleRow(panel, "Tracking", "Head tracking", { 0.5f, 0.85f }, { 0.95f, 0.91f }, m, &ExtendedDisplayManager::ToggleTracking);
    m.toggle3DMode = &ToggleRow(panel, "SideBySide", "Side by side", { 0.05f, 0.78f }, { 0.5f, 0.84f }, m, &ExtendedDisplayManager::Toggle3DMode);
    // Two manager fields share this one toggle, so a change made through either shows in both.
    m.sideBySideToggle = m.toggle3DMode;
    m.toggleMonoStereo = &ToggleRow(panel, "Mono", "Mono", { 0.5f, 0.78f }, { 0.95f, 0.84f }, m, &ExtendedDisplayManager::TogglehMono);

    // One pointer serves all five slider rows. Each call replaces it, so it must be copied into
    // its own field before the next row is built, or two fields would name the same text.
    engine::ui::Text* text = nullptr;
    m.movementXSlider = &SliderRow(panel, "MovementX", "Movement X", 0.70f, 0.0f, 3.0f, text);
    m.movementXText = text;
    m.movementYSlider = &SliderRow(panel, "MovementY", "Movement Y", 0.63f, 0.0f, 3.0f, text);
    m.movementYText = text;
    m.zOffset = &SliderRow(panel, "Distance", "Distance", 0.56f, 0.3f, 4.0f, text);
    m.zOffsetText = text;
    m.headXOffset = &SliderRow(panel, "HeadX", "Head X", 0.49f, -1.0f, 1.0f, text);
    m.headXOffsetText = text;
    m.headYOffset = &SliderRow(panel, "HeadY", "Head Y", 0.42f, -1.0f, 1.0f, text);
    m.headYOffsetText = text;

    m.screenWidthInput = &InputRow(panel, "ScreenWidth", "Screen width (m)", 0.34f);
    m.screenHeightInput = &InputRow(panel, "ScreenHeight", "Screen height (m)", 0.27f);
    m.screenGroundDistanceInput = &InputRow(panel, "GroundDistance", "Height above floor (m)", 0.20f);
    m.cameraZPosInput = &InputRow(panel, "CameraZ", "Tracker z (m)", 0.13f);

    // Apply reads no fields itself; it calls the manager, which already holds the four inputs
    // stored above.
    engine::Ref<ExtendedDisplayManager> target(&m);
    auto& apply = PanelButton(panel, "Apply", "Apply", { 0.05f, 0.03f }, { 0.34f, 0.1f });
    apply.onClick.Add(&apply, [target] {
        if (auto* manager = target.Get()) {
            manager->ApplyScreenSettings();
        }
    });
    Bind(PanelButton(panel, "Reset", "Reset", { 0.355f, 0.03f }, { 0.645f, 0.1f }), m, &ExtendedDisplayManager::ResetData);
    auto& close = PanelButton(panel, "Close", "Close", { 0.66f, 0.03f }, { 0.95f, 0.1f });
    // Closing only deactivates the sheet. Its widgets and the manager's references to them stay
    // valid, and the settings typed in are not applied by this button.
    engine::Ref<engine::SceneObject> sheetRef(&panel);
    close.onClick.Add(&close, [sheetRef] {
        if (auto* s = sheetRef.Get()) {
            s->SetActive(false);
        }
    });
}

}

engine::SceneObject& BuildPortalRig(engine::World& world)
{
    // The head is a child of the root, so it moves along when the root follows the view camera,
    // and tracking adds its movement within that frame.
    auto& root = world.CreateObject("HalvexPortal");
    auto& head = root.CreateChild("PlayerHead");
    // The eyes copy this camera, which draws nothing itself.
    auto& lensObject = root.CreateChild("PortalCameraTemplate");
    auto& lens = lensObject.AddComponent<engine::Camera>();
    lens.clearFlags = engine::CameraClearFlags::Skybox;
    lens.SetEnabled(false);

    // The window turns with the view camera it follows, so that the second
    // display looks at what the first one shows.
    root.AddComponent<AttachToObjectPosition>().withRotation = true;
    // The set-up and the player update further down must get the same head. With two different
    // ones, tracking would move an object that the portal does not use.
    auto& config = root.AddComponent<Orvalis::HalvexPortalConfig>();
    config.head = &head;
    config.cameraTemplate = &lens;
    root.AddComponent<Orvalis::HalvexPortalUpdatePlayerFromTracking>().head = &head;
    return root;
}

engine::SceneObject& BuildTrackingRig(engine::World& world)
{
    auto& root = world.CreateObject("TrackingRig");
    auto& tracker = root.AddComponent<Pose::MediaPipeManager>();
    // The command line is read once, when the rig is built. The template captures the file name by
    // value because it can run after this function has returned.
    auto file = PoseReplayFile(world);
    tracker.solutionTemplate = [file](engine::World& w) -> engine::SceneObject& {
        auto& o = w.CreateObject("PoseSolution");
        auto& solution = o.AddComponent<Pose::PoseTrackingSolution_Halvex>();
        if (file) {
            // The recording is loaded each time the template runs. If that fails, the error is
            // logged and the solution is still returned with its detector left as it was, just as
            // when no file was named.
            if (auto recording = Pose::LandmarkFile::Load(*file)) {
                // The landmarks are moved into the detector, which the solution then owns, so
                // `recording` must not be read after this.
                solution.detector = std::make_unique<Pose::ReplayPoseDetector>(std::move(*recording));
            } else {
                engine::Log::Error("[ExtendedDisplayManager] the pose recording " + *file + " does not read");
            }
        }
        return o;
    };
    return root;
}

ExtendedDisplayManager& BuildExternalDisplay(engine::Scene& scene, engine::Camera& viewCamera, engine::SceneObject& canvas)
{
    auto& object = scene.Create("ExtendedDisplayManager");
    // Built inactive, so its creation step sees the whole scene data.
    object.SetActive(false);
    auto& manager = object.AddComponent<ExtendedDisplayManager>();
    // It goes with the showroom: the reload that its switches start builds a new one from the stored settings.
    manager.isPersistant = false;
    manager.viewCamera = &viewCamera;
    // Both are plain functions that create a new root on each call, so the manager can build a rig
    // again without sharing objects with an earlier one.
    manager.portalTemplate = BuildPortalRig;
    manager.trackingTemplate = BuildTrackingRig;

    auto& monitor = scene.Create("ExternalMonitorCamera");
    // The pose is copied once, at build time. This camera is not attached to the view camera and
    // does not follow its later movement by itself.
    monitor.GetTransform().SetPosition(viewCamera.Owner().GetTransform().Position());
    monitor.GetTransform().SetRotation(viewCamera.Owner().GetTransform().Rotation());
    auto& camera = monitor.AddComponent<engine::Camera>();
    camera.CopySettingsFrom(viewCamera);
    // Set after the settings are copied, so that nothing taken from the view camera can replace
    // the display number.
    camera.targetDisplay = 1;
    manager.cameraForExternalMonitorWithoutTracking = &monitor;

    BuildPanel(canvas, manager);
    // Must stay last. A reference assigned after this line would not yet be there when the
    // creation step runs.
    object.SetActive(true);
    return manager;
}

}

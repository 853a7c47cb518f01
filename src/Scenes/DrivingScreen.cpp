/*
 * Builds the driving demo's objects and leaves references to them in the AppUIManager.
 * BuildDriving makes an inactive chase camera and a full-canvas panel: its five held plates are
 * stored in a CarControlUI, and its stop button calls EndOfDriveRecord. BuildDriveEntry adds the
 * button that asks the same controller for its CarDriving mode. Neither function reads what the
 * other sets, so they can be called in either order.
 */
#include "Scenes/DrivingScreen.h"

#include "AppManagement/AppUIManager.h"
#include "AppManagement/HoldableButton.h"
#include "Scenes/UiKit.h"
#include "UI/ARDisplayWindow.h"
#include "Vehicles/Driving/CarControlUI.h"
#include "Vehicles/Driving/FollowCameraRig.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace Scenes {

namespace {

using namespace UiKit;
using namespace UiKit::Palette;

// A round-cornered plate that reports while a finger holds it.
engine::Ref<HoldableButton> HoldPlate(engine::SceneObject& parent, std::string name, std::string key, engine::Vec2 anchor, engine::Vec2 position,
    engine::Vec2 size, engine::ui::Color fill)
{
    // The anchor is passed as the pivot too, so a plate is measured from its own corner nearest
    // the canvas corner, and a negative x moves it inwards from the right edge.
    auto& rect = Placed(parent, std::move(name), anchor, anchor, position, size);
    rect.Owner().AddComponent<engine::ui::Image>().color = fill;
    auto& button = rect.Owner().AddComponent<HoldableButton>();
    auto& label = Label(rect.Owner(), "Label", std::move(key), { 0.0f, 0.0f }, { 1.0f, 1.0f });
    label.color = Ink;
    // A long translation shrinks from the label's own size, but not below 16.
    ShrinkToFit(label, label.fontSize, 16.0f);
    return &button;
}

}

void BuildDriving(engine::Scene& scene, engine::SceneObject& canvas, AppUIManager& ui)
{
    // The chase camera: it sees the far tiles of the terrain, 250 m away.
    auto& eye = scene.Create("DrivingCamera");
    auto& camera = eye.AddComponent<engine::Camera>();
    camera.fieldOfView = 55.0f;
    camera.nearClipPlane = 0.1f;
    camera.farClipPlane = 600.0f;
    camera.clearFlags = engine::CameraClearFlags::Skybox;
    eye.AddComponent<FollowCameraRig>();
    eye.SetActive(false);
    ui.drivingCamera = &camera;

    auto& panel = Stretched(canvas, "CarControls", { 0.0f, 0.0f }, { 1.0f, 1.0f });
    auto& object = panel.Owner();
    object.AddComponent<engine::ui::CanvasGroup>();
    auto& controls = object.AddComponent<CarControlUI>();
    // Neighbouring plates are 220 apart, as from 140 to 360, so plates 190 wide leave a gap of 30
    // between them.
    const engine::Vec2 plate { 190.0f, 170.0f };
    controls.left = HoldPlate(object, "Left", "[DRIVE_LEFT]", { 0.0f, 0.0f }, { 140.0f, 130.0f }, plate, Paper);
    controls.right = HoldPlate(object, "Right", "[DRIVE_RIGHT]", { 0.0f, 0.0f }, { 360.0f, 130.0f }, plate, Paper);
    controls.handbrake = HoldPlate(object, "Handbrake", "[DRIVE_HANDBRAKE]", { 1.0f, 0.0f }, { -580.0f, 130.0f }, plate, Paper);
    controls.brake = HoldPlate(object, "Brake", "[DRIVE_BRAKE]", { 1.0f, 0.0f }, { -360.0f, 130.0f }, plate, Paper);
    controls.accelerate = HoldPlate(object, "Accelerate", "[DRIVE_ACCELERATE]", { 1.0f, 0.0f }, { -140.0f, 130.0f }, plate, Accent);

    auto& stop = LabelledButton(object, "Stop", "[DRIVE_STOP]", { 0.0f, 1.0f }, { 0.0f, 1.0f }, Paper, Ink);
    auto* stopRect = stop.GetComponent<engine::ui::RectTransform>();
    // Both anchors are the top left corner, so the size comes from the size delta alone. With the
    // pivot there too, the button covers 30 to 250 across and 30 to 120 down.
    stopRect->SetPivot({ 0.0f, 1.0f });
    stopRect->SetSizeDelta({ 220.0f, 90.0f });
    stopRect->SetAnchoredPosition({ 30.0f, -30.0f });
    Bind(stop, ui, &AppUIManager::EndOfDriveRecord);

    auto& window = object.AddComponent<ARDisplayWindow>();
    window.startDisplayStatus = ARDisplayWindow::Hidden;
    window.fadeInTime = 0.3f;
    window.fadeOutTime = 0.2f;
    // The controller gets the window, not the CarControlUI beside it, so it handles the controls
    // as one panel.
    ui.carControls = &window;
}

void BuildDriveEntry(engine::SceneObject& view, AppUIManager& ui)
{
    // Above the doors, in the same column.
    auto& drive = LabelledButton(view, "Drive", "[BUTTON_DRIVE]", { 1.0f, 0.0f }, { 1.0f, 0.0f }, Accent, Ink);
    auto* rect = drive.GetComponent<engine::ui::RectTransform>();
    rect->SetPivot({ 1.0f, 0.0f });
    rect->SetSizeDelta({ 220.0f, 90.0f });
    rect->SetAnchoredPosition({ -30.0f, 130.0f });
    // The click holds a Ref and tests it, so a press after the controller is gone does nothing.
    drive.onClick.Add(&drive, [controller = engine::Ref<AppUIManager>(&ui)] {
        if (auto* c = controller.Get()) {
            c->ChangeMode(AppUIManager::CarDriving, false);
        }
    });
    // Starts hidden; the reference stored next lets the controller reach it.
    drive.Owner().SetActive(false);
    ui.drivingIcon = &drive.Owner();
}

}

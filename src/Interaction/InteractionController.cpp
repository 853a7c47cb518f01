/*
 * Turns touches into placing, moving, turning and scaling the car in AR, and into orbiting,
 * zooming and looking around in the studio. Update picks one of the two paths each frame; the path
 * reads a Touches snapshot and lets Sort class it as one finger, two fingers or nothing. A gesture
 * stores its start values when a finger lands, and later moves are computed from them, so rounding
 * does not build up. Taps run beside the gestures as a routine that waits before clicking. The
 * orbit values are shared by the studio gestures, the seat entry and the smooth exit.
 */
#include "Interaction/InteractionController.h"

#include "AppManagement/Analytics.h"
#include "AppManagement/AppManager.h"
#include "AppManagement/AppUIManager.h"
#include "AppManagement/Utils/InputUtils.h"
#include "Interaction/DisplayScale.h"
#include "Interaction/ViewPositionningManager.h"
#include "UI/ARDisplayWindow.h"
#include "UI/ClickableItem.h"
#include "Vehicles/CarAnimated.h"
#include "Vehicles/CarsSpawner.h"

#include "engine/ar/ARPlaneManager.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/ScreenSize.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/StudioStage.h"

#include <algorithm>
#include <cmath>

using engine::TouchPhase;

// The first two active touches of the frame and whether each lies over the UI.
struct InteractionController::Touches {
    int count { 0 };
    bool has0 { false };
    bool has1 { false };
    Utils::Input::TouchData t0;
    Utils::Input::TouchData t1;
    bool over0 { false };
    bool over1 { false };

    static Touches Read()
    {
        Touches t;
        t.count = Utils::Input::GetActiveTouchCount();
        t.has0 = Utils::Input::TryGetTouchData(0, t.t0);
        t.has1 = Utils::Input::TryGetTouchData(1, t.t1);
        t.over0 = t.has0 && Utils::Input::IsTouchOverUI(t.t0.position);
        t.over1 = t.has1 && Utils::Input::IsTouchOverUI(t.t1.position);
        return t;
    }
    // Neither test looks at has0 or has1, so callers use them only once Sort has returned
    // TwoFingers, which requires both touches.
    bool EitherBegan() const { return t0.phase == TouchPhase::Began || t1.phase == TouchPhase::Began; }
    bool EitherMoved() const { return t0.phase == TouchPhase::Moved || t1.phase == TouchPhase::Moved; }
};

namespace {

engine::Vec2 ScreenOf(const engine::Component& c) { return engine::ScreenSize::Of(c.GetWorld()).size; }

// Hotspots and doors are tested this far from the camera, planes this far.
constexpr float ClickRayLength = 100.0f;
constexpr float PlaneRayLength = 10.0f;
// A finger that stays this long within this many pixels clicks.
constexpr float ClickSeconds = 0.3f;
constexpr float ClickSlopPixels = 5.0f;

// The reference on the object hit along `ray` on `layers`, or on its parents.
engine::Ref<InfoPopupReference> ReferenceHit(const engine::Ray& ray, uint32_t layers)
{
    engine::RaycastHit hit;
    // A mask of 0 means no layer is set, so the ray is not cast at all.
    if (layers == 0 || !engine::Physics::Raycast(ray, hit, ClickRayLength, layers)) {
        return {};
    }
    auto* collider = hit.collider.Get();
    return collider ? collider->Owner().GetComponentInParent<InfoPopupReference>() : nullptr;
}

}

// Operations.

void InteractionController::ResetUsage()
{
    // The gestures here set these flags and do not clear them, so use adds up until this call.
    isRotationUsed = false;
    isScaleUsed = false;
    isCarMoved = false;
}

void InteractionController::ResetARPosition()
{
    // Lets UpdatePlanesVisibility show the planes without a finger down, until TryPlaceCarOnPlane
    // clears the flag.
    isFirstRaycast = true;
    initRaycast = engine::Vec3 { 0.0f };
}

void InteractionController::PlaceItToFirstPlane()
{
    // The running search is stopped first, so that two of them cannot both place the car.
    if (resetOnPlaneRoutine) {
        StopRoutine(resetOnPlaneRoutine);
    }
    resetOnPlaneRoutine = StartRoutine(PlaceItToFirstPlaneRoutine());
}

// A hit 1 unit away gives 0.1929 and one 2 units away 0.4465. The lower limit of 0.03 holds below
// about 0.36 units and full size is reached from about 4.18.
float InteractionController::IdealScale(float distance) { return std::clamp(0.2536f * distance - 0.0607f, 0.03f, 1.0f); }

void InteractionController::ComputeIdealScale(engine::Vec3 hit)
{
    auto* camera = arCamera.Get();
    // Without a camera the distance counts as 0, which gives the smallest scale, 0.03.
    const float distance = camera ? glm::distance(camera->GetTransform().Position(), hit) : 0.0f;
    const float scale = IdealScale(distance);
    auto* ui = AppUIManager::instance();
    if (auto* root = ui ? ui->rootSceneObject.Get() : nullptr) {
        root->GetTransform().SetLocalScale(engine::Vec3 { scale });
    }
    engine::Log::Info("[InteractionController] Raycast Distance : " + std::to_string(distance));
    engine::Log::Info("[InteractionController] Applied scale : " + std::to_string(scale));
}

void InteractionController::TryPlaceCarOnPlane(engine::Vec2 screen)
{
    engine::Vec3 hit;
    if (!PlaneHit(screen, hit)) {
        return;
    }
    lastARPos = hit;
    auto* ui = AppUIManager::instance();
    // The scale is computed only when the car first appears; with the car already shown, the call
    // just moves the root and keeps the size the user may have chosen.
    if (!CarShown()) {
        ComputeIdealScale(hit);
        auto* app = AppManager::instance();
        if (auto* car = app ? app->currentCar.Get() : nullptr) {
            car->Owner().SetActive(true);
        }
        if (ui) {
            ui->CarIsDisplayed();
        }
        // The tap wins over the automatic placement, which would otherwise move and rescale the
        // car once its own ray hit a plane.
        if (resetOnPlaneRoutine) {
            StopRoutine(resetOnPlaneRoutine);
        }
        resetOnPlaneRoutine.Reset();
        if (auto* analytics = Analytics::instance()) {
            analytics->CarPlacedOnPlane();
        }
    }
    if (auto* root = ui ? ui->rootSceneObject.Get() : nullptr) {
        root->GetTransform().SetPosition(hit);
    }
    isFirstRaycast = false;
}

engine::Routine InteractionController::PlaceItToFirstPlaneRoutine()
{
    engine::Log::Info("[InteractionController] PlaceItToFirstPlaneRoutine started");
    for (;;) {
        // Fetched again each frame because the wait can outlast the plane manager; the search ends
        // if it is gone.
        auto* planes = arPlaneManager.Get();
        if (!planes) {
            co_return;
        }
        if (planes->TrackableCount() > 0) {
            break;
        }
        co_await engine::EndOfFrame {};
    }
    engine::Log::Info("[InteractionController] Planes available, starting raycast");
    auto* main = engine::Camera::Main(GetWorld());
    if (!main) {
        co_return;
    }
    // The ray is taken once: the car goes where the user looked when the first plane came.
    const engine::Ray ray = main->ScreenPointToRay(ScreenOf(*this) * 0.5f);
    engine::RaycastHit hit;
    // The same ray is cast again each frame until a detected plane lies across it within
    // PlaneRayLength.
    while (!engine::Physics::Raycast(ray, hit, PlaneRayLength, planeLayerMask)) {
        co_await engine::EndOfFrame {};
    }
    co_await engine::EndOfFrame {};
    engine::Log::Info("[InteractionController] Raycast hit plane, applying position");
    auto* ui = AppUIManager::instance();
    if (auto* root = ui ? ui->rootSceneObject.Get() : nullptr) {
        root->GetTransform().SetPosition(hit.point);
    }
    ComputeIdealScale(hit.point);
    auto* app = AppManager::instance();
    if (auto* car = app ? app->currentCar.Get() : nullptr) {
        car->Owner().SetActive(true);
    }
    resetOnPlaneRoutine.Reset();
}

bool InteractionController::PlaneHit(engine::Vec2 screen, engine::Vec3& point) const
{
    auto* camera = arCamera.Get();
    engine::RaycastHit hit;
    // On a miss, or without an AR camera, `point` is left untouched, so callers read it only after
    // a true result.
    if (!camera || !engine::Physics::Raycast(camera->ScreenPointToRay(screen), hit, PlaneRayLength, planeLayerMask)) {
        return false;
    }
    point = hit.point;
    return true;
}

bool InteractionController::CarShown() const
{
    auto* app = AppManager::instance();
    auto* car = app ? app->currentCar.Get() : nullptr;
    return car && car->Owner().ActiveSelf();
}

bool InteractionController::BeginClickCheck(engine::Vec2 screen)
{
    engine::Ref<InfoPopupReference> popup;
    engine::Ref<InfoPopupReference> door;
    engine::Ref<engine::SceneObject> accessory;
    if (auto* camera = engine::Camera::Main(GetWorld())) {
        const engine::Ray ray = camera->ScreenPointToRay(screen);
        popup = ReferenceHit(ray, touchUIPopupLayer);
        // A popup hotspot takes precedence: doors are tried only when the ray met none, so at most
        // one of the two references is filled.
        if (!popup) {
            door = ReferenceHit(ray, carDoorsLayer);
        }
        // Tested apart: luggage sits inside the boot's hotspot.
        engine::RaycastHit hit;
        if (trunkAccessoryLayer != 0 && engine::Physics::Raycast(ray, hit, ClickRayLength, trunkAccessoryLayer) && hit.collider) {
            accessory = &hit.collider->Owner();
        }
    }
    // Tells the caller at once whether something lies under the finger, while the routine decides
    // later whether the touch was a click. The AR path uses the answer to keep a press on an item
    // from starting a turn.
    const bool found = popup.Get() || door.Get() || accessory.Get();
    StartRoutine(CheckSimpleClick(popup, door, accessory));
    return found;
}

engine::Routine InteractionController::CheckSimpleClick(
    engine::Ref<InfoPopupReference> popup, engine::Ref<InfoPopupReference> door, engine::Ref<engine::SceneObject> accessory)
{
    Utils::Input::TouchData touch;
    if (!Utils::Input::TryGetTouchData(0, touch)) {
        co_return;
    }
    const engine::Vec2 start = touch.position;
    co_await engine::Seconds { ClickSeconds };
    const int count = Utils::Input::GetActiveTouchCount();
    // A second finger makes this a pinch, not a click. A count of 0 means the finger has already
    // lifted, which passes.
    if (count > 1) {
        co_return;
    }
    // A finger still down must be near its start: an offset of (3, 4) pixels is exactly 5 and
    // still clicks, while one of 6 does not.
    if (count == 1 && Utils::Input::TryGetTouchData(0, touch) && glm::distance(touch.position, start) > ClickSlopPixels) {
        co_return;
    }
    // Taken before either click runs: a click may change the scene.
    engine::Ref<ClickableItem> items[] = { popup.Get() ? popup->referenceItem : engine::Ref<ClickableItem> {},
        door.Get() ? door->referenceItem : engine::Ref<ClickableItem> {} };
    // At most one of the two is set, so one tap clicks one item at most. The accessory below is
    // handled in addition to it.
    for (auto& item : items) {
        if (auto* clicked = item.Get()) {
            clicked->OnClick();
        }
    }
    auto* ui = AppUIManager::instance();
    if (auto* object = accessory.Get(); object && ui) {
        ui->DisplayTrunkAccessoryInfo(*object);
    }
}

void InteractionController::ResetOrbit()
{
    // The orbit is not rebuilt here: the next studio frame outside the seat sees the cleared flag
    // and derives it from where the camera stands.
    orbitInitialized = false;
    pivotZOffset = 0.0f;
}

void InteractionController::SetTrunkOrbit(bool on)
{
    orbitOnTrunk = on;
    ResetOrbit();
}

bool InteractionController::SmoothExitDriverView()
{
    // False tells the caller that there was no seat view to leave.
    if (!driverLookActiveState) {
        return false;
    }
    StartSmoothExit();
    return true;
}

void InteractionController::StartSmoothExit()
{
    const float k = RootScale();
    // The angles go back to those held before entering, but the distance comes from
    // `exitDistance`. Its limits are in car units, so they are multiplied by the root scale, as in
    // the pinch.
    orbitAzimuth = preEnterAzimuth;
    orbitElevation = std::clamp(preEnterElevation, minElevation, maxElevation);
    orbitDistance = k * std::clamp(exitDistance, minOrbitDistance, maxOrbitDistance);
    // Entry by pinching is armed at once only if the exit already ends far enough out; otherwise
    // the user must first zoom out to the re-arm distance.
    autoEnterArmed = orbitDistance >= reArmInteriorDistance * k;
    const engine::Pose pose = OrbitPose();
    if (auto* camera = view3DCamera.Get()) {
        camera->fieldOfView = driverBaseFov;
    }
    if (auto* ui = AppUIManager::instance()) {
        ui->ExitDriverViewKeepCamera();
    }
    // Cleared here so that the next StudioGestures call does not take its own leaving branch,
    // which would drop the orbit just set and rebuild it from a camera that may still be moving.
    driverLookActiveState = false;
    orbitInitialized = true;
    engine::Log::Info("[InteractionController] Leaving the seat for the orbit");
    // The camera move takes a Transform, not a pose, so the computed pose is put on a helper
    // object that serves as the destination.
    auto& helper = Helper(exitPoseHelper, "OrbitExitPoseHelper");
    helper.GetTransform().SetPositionAndRotation(pose.position, pose.rotation);
    if (auto* views = ViewPositionningManager::instance()) {
        views->SetCameraPosition(helper.GetTransform(), true, true, false, engine::Vec3 { 0.0f }, nullptr);
    }
}

// Derived values.

bool InteractionController::IsLandscape() const
{
    const engine::Vec2 screen = ScreenOf(*this);
    // A square screen counts as portrait, since the test is strict.
    return screen.y < screen.x;
}

float InteractionController::FovOrientationFactor() const { return IsLandscape() ? landscapeFovFactor : 1.0f; }

float InteractionController::RootScale() const
{
    auto* ui = AppUIManager::instance();
    auto* root = ui ? ui->rootSceneObject.Get() : nullptr;
    // One axis is enough because the scales set in these gestures are uniform. Without a root the
    // factor is 1, which leaves distances unchanged.
    return root ? root->GetTransform().LocalScale().x : 1.0f;
}

bool InteractionController::CarLoading() const
{
    auto* spawner = carSpawner.Get();
    return spawner && spawner->isLoading;
}

engine::SceneObject& InteractionController::Helper(engine::Ref<engine::SceneObject>& helper, const char* name)
{
    // Each helper is made once and kept in the caller's Ref; it is made again only if the object
    // has gone.
    if (auto* existing = helper.Get()) {
        return *existing;
    }
    auto& made = GetWorld().CreateObject(name);
    // Kept inactive, as only its transform is wanted.
    made.SetActive(false);
    helper = &made;
    return made;
}

engine::Vec3 InteractionController::GetOrbitTarget() const
{
    auto* app = AppManager::instance();
    auto* car = app ? app->currentCar.Get() : nullptr;
    // The trunk volume service is not part of this build, so an orbit on the
    // trunk turns around the car like any other.
    if (orbitAroundDriverView && car) {
        if (auto* seat = car->driverView.Get()) {
            const auto& carT = car->GetTransform();
            const engine::Vec3 eye = carT.InverseTransformPoint(seat->GetTransform().Position());
            // The seat is taken in the car's own space so that x can be set to 0, on the car's
            // centre line. A seat at (0.4, 1.2, 0.1) gives a target at (0, 0.7, 0.4), a little
            // below and ahead of the eye.
            const engine::Vec3 target = carT.TransformPoint({ 0.0f, eye.y - 0.5f, eye.z + 0.3f });
            return target + carT.Forward() * pivotZOffset;
        }
    }
    auto* ui = AppUIManager::instance();
    auto* root = ui ? ui->rootSceneObject.Get() : nullptr;
    const engine::Vec3 base = root ? root->GetTransform().Position() : engine::Vec3 { 0.0f };
    // The height shrinks with the car: at a root scale of 0.5 the target sits half as far above
    // the root.
    return base + engine::Math::Up * (orbitTargetHeight * RootScale());
}

engine::SceneObject* InteractionController::GetNearestSeat()
{
    auto* app = AppManager::instance();
    auto* car = app ? app->currentCar.Get() : nullptr;
    if (!car) {
        return nullptr;
    }
    const int seats = car->SeatCount();
    // A car without listed seats falls back to its driver view, which may be null.
    if (seats <= 0) {
        return car->driverView.Get();
    }
    auto* camera = view3DCamera.Get();
    const engine::Vec3 eye = camera ? camera->GetTransform().Position() : engine::Vec3 { 0.0f };
    int best = 0;
    float bestDistance = 0.0f;
    for (int i = 0; i < seats; ++i) {
        const engine::Vec3 away = car->GetSeatWorldPose(i).position - eye;
        // Squared distances order the seats the same way as real ones and save the square root.
        const float d = glm::dot(away, away);
        // The first seat seeds the search, and a tie keeps the lower index.
        if (i == 0 || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    const engine::Pose pose = car->GetSeatWorldPose(best);
    // The returned object is reused: the next call moves it, so a caller that needs this pose for
    // longer must copy it.
    auto& anchor = Helper(seatAnchorHelper, "SeatAnchorHelper");
    anchor.GetTransform().SetPositionAndRotation(pose.position, pose.rotation);
    return &anchor;
}

// Per frame.

InteractionController::TouchFrame InteractionController::Sort(const Touches& touches)
{
    if (touches.count == 1 && touches.has0) {
        // Dropping to one finger ends the pinch. It resumes only when a finger lands again and
        // fresh start values are taken, which avoids a jump in size.
        twoFingerGestureActive = false;
        // A finger that slides onto the UI during a drag keeps dragging.
        return (!touches.over0 || oneFingerRotateActive) && !CarLoading() ? TouchFrame::OneFinger : TouchFrame::Nothing;
    }
    // No touch, or three and more, ends both kinds of gesture.
    if (touches.count != 2) {
        oneFingerRotateActive = false;
        twoFingerGestureActive = false;
        return TouchFrame::Nothing;
    }
    // Two touches are counted but one could not be read. The flags are left alone, so a single
    // such frame does not break off a running pinch.
    if (!touches.has0 || !touches.has1) {
        return TouchFrame::Nothing;
    }
    // Ends the drag, so the finger left after a pinch does not go on turning from an outdated
    // start point.
    oneFingerRotateActive = false;
    return TouchFrame::TwoFingers;
}

void InteractionController::Start()
{
    // A camera framed anew (a new car, a new screen shape) starts a new orbit from where it stands.
    auto* camera = view3DCamera.Get();
    if (auto* framing = camera ? camera->GetComponent<engine::StudioFraming>() : nullptr) {
        // Only the flag is cleared here; StudioGestures rebuilds the orbit on its next frame
        // outside the seat.
        framingConnection = framing->framed.Add(this, [this](const engine::Pose&) { orbitInitialized = false; });
    }
}

void InteractionController::Update()
{
    auto* app = AppManager::instance();
    auto* ui = AppUIManager::instance();
    if (!app || !ui || ui->mode == AppUIManager::CarDriving || ui->mode == AppUIManager::ScanObject || !app->currentCar.Get()) {
        return;
    }
    if (interactionMode == View3D) {
        StudioGestures(*ui);
    } else {
        ARGestures(*ui);
    }
}

void InteractionController::UpdatePlanesVisibility(AppUIManager& ui, const Touches& touches)
{
    auto* planes = arPlaneManager.Get();
    if (!planes) {
        return;
    }
    const bool touching = touches.count == 1 && touches.has0 && (!touches.over0 || oneFingerRotateActive);
    auto* window = ui.carDisplay.Get();
    const bool viewOpen = (window && window->Owner().ActiveInHierarchy()) || ui.mode == AppUIManager::ScanObject;
    // Planes show while a finger is on the scene, before the first placement, or when forced, and
    // in each case only while the view is open.
    const bool show = (touching || isFirstRaycast || overrideDisplayPlanes) && viewOpen;
    if (show != planes->TrackablesActive()) {
        planes->SetTrackablesActive(show);
    }
}

void InteractionController::ARGestures(AppUIManager& ui)
{
    const Touches touches = Touches::Read();
    // Done before the early returns below, so the planes also hide on frames without a finger.
    UpdatePlanesVisibility(ui, touches);
    auto* root = ui.rootSceneObject.Get();
    if (!root) {
        return;
    }
    const TouchFrame frame = Sort(touches);
    if (frame == TouchFrame::TwoFingers) {
        if (CarShown()) {
            ARTwoFingers(ui, touches);
        }
        return;
    }
    if (frame != TouchFrame::OneFinger) {
        return;
    }
    const auto& t = touches.t0;
    if (t.phase == TouchPhase::Began) {
        const bool onItem = BeginClickCheck(t.position);
        // A tap that places the car does not start a turn as well: the finger must lift and land
        // again before dragging rotates it.
        if (!CarShown()) {
            TryPlaceCarOnPlane(t.position);
        } else if (!onItem) {
            oneFinger_initPos = t.position;
            oneFinger_startAngle = root->GetTransform().LocalEulerAngles().y;
            oneFingerRotateActive = true;
        }
    } else if (t.phase == TouchPhase::Moved && CarShown() && oneFingerRotateActive) {
        // Measured from the start of the drag: moving right by half the screen width lowers the
        // yaw by half of yawDegPerScreenWidth, on a screen of any resolution.
        const float yaw = oneFinger_startAngle - (t.position.x - oneFinger_initPos.x) * yawDegPerScreenWidth / ScreenOf(*this).x;
        root->GetTransform().SetLocalRotation(engine::Math::AngleAxis(yaw, engine::Math::Up));
        isRotationUsed = true;
    }
}

void InteractionController::ARTwoFingers(AppUIManager& ui, const Touches& touches)
{
    auto& root = ui.rootSceneObject.Get()->GetTransform();
    const engine::Vec2 mid = (touches.t0.position + touches.t1.position) * 0.5f;
    const float fingers = glm::distance(touches.t0.position, touches.t1.position);
    // Start values are taken whenever either finger lands, provided that neither is over the UI.
    // The root was checked by ARGestures before this call.
    if (touches.EitherBegan() && !touches.over0 && !touches.over1) {
        initialFingersDistance = fingers;
        initialScale = root.LocalScale();
        twoFingerGestureActive = true;
        // Zero stands for "no plane under the fingers" and stays if the ray below misses; the
        // length test further down reads it.
        initRaycast = engine::Vec3 { 0.0f };
        initCarPos = root.Position();
        engine::Vec3 hit;
        if (PlaneHit(mid, hit)) {
            initRaycast = lastARPos = hit;
        }
    }
    if (!touches.EitherMoved() || !twoFingerGestureActive) {
        return;
    }
    // Fingers that start almost on the same point would make the ratio explode, so such a pinch
    // does not scale.
    if (initialFingersDistance > 0.01f) {
        // Fingers going from 200 to 300 pixels apart turn a starting scale of 0.4 into 0.6, before
        // the limits apply.
        const float s = std::clamp(fingers / initialFingersDistance * initialScale.x, scaleMin, scaleMax);
        root.SetLocalScale(engine::Vec3 { s });
        isScaleUsed = true;
        if (auto* badge = ui.displayScale.Get()) {
            // Rounded up to a whole percent: a scale of 0.405 shows as 41.
            badge->SetScale(static_cast<int>(std::ceil(s * 100.0f)));
        }
    }
    // A drag that began off every plane only scales.
    if (glm::length(initRaycast) <= 1e-5f) {
        return;
    }
    engine::Vec3 hit;
    if (!PlaneHit(mid, hit)) {
        return;
    }
    // The height is compared with the previous hit, not with the start of the drag, so it must be
    // read before lastARPos is overwritten.
    const float previousHeight = lastARPos.y;
    lastARPos = hit;
    if (std::fabs(hit.y - previousHeight) > ReAnchorHeight) {
        // The fingers crossed onto another plane: the car's origin goes to the point under them.
        initRaycast = initCarPos = hit;
        // Both start points now equal this hit, so later moves on the new plane keep the car's
        // origin under the midpoint of the fingers in x and z.
        root.SetPosition(hit);
    } else {
        // The car follows the fingers along the floor and keeps its height.
        root.SetPosition({ initCarPos.x + hit.x - initRaycast.x, initCarPos.y, initCarPos.z + hit.z - initRaycast.z });
    }
    isCarMoved = true;
}

void InteractionController::StudioGestures(AppUIManager& ui)
{
    auto* camera = view3DCamera.Get();
    if (!ui.rootSceneObject.Get() || !camera) {
        return;
    }
    // The showroom's flag says where the user sits; our own state says what we
    // last saw, so the difference tells entering the seat from leaving it.
    if (ui.isDriverView) {
        // Runs once on entering the seat. What it saves is needed to leave again: the field of
        // view for either way out, the orbit angles for StartSmoothExit.
        if (!driverLookActiveState) {
            driverLookActiveState = true;
            driverBaseFov = camera->fieldOfView;
            camera->fieldOfView = CockpitEntryFovNow();
            driverFovRatio = 1.0f;
            // Without this, leaving the seat close to the car could send the next pinch straight
            // back in.
            autoEnterArmed = false;
            oneFingerRotateActive = false;
            preEnterAzimuth = orbitAzimuth;
            preEnterElevation = orbitElevation;
            lastLandscape = IsLandscape();
            twoFingerGestureActive = false;
            engine::Log::Info("[InteractionController] Cockpit look started");
        }
        ManageDriverLook();
        return;
    }
    // Reached when the showroom's flag was cleared by something other than StartSmoothExit. The
    // orbit is then rebuilt from wherever the camera was left.
    if (driverLookActiveState) {
        driverLookActiveState = false;
        camera->fieldOfView = driverBaseFov;
        orbitInitialized = false;
        oneFingerRotateActive = false;
        twoFingerGestureActive = false;
    }
    if (!orbitInitialized) {
        InitOrbitFromCamera();
    }

    const Touches touches = Touches::Read();
    const engine::Vec2 screen = ScreenOf(*this);
    const TouchFrame frame = Sort(touches);
    if (frame == TouchFrame::OneFinger) {
        const auto& t = touches.t0;
        if (t.phase == TouchPhase::Began) {
            // In the studio a tap on a hotspot starts the orbit too.
            BeginClickCheck(t.position);
            oneFinger_initPos = t.position;
            oneFinger3D_startAzimuth = orbitAzimuth;
            oneFinger3D_startElevation = orbitElevation;
            oneFingerRotateActive = true;
        } else if (t.phase == TouchPhase::Moved && oneFingerRotateActive) {
            orbitAzimuth = oneFinger3D_startAzimuth + (t.position.x - oneFinger_initPos.x) * yawDegPerScreenWidth / screen.x;
            // A drag over the full screen height covers orbitPitchRange degrees, before the limits
            // cut it.
            orbitElevation = std::clamp(oneFinger3D_startElevation - (t.position.y - oneFinger_initPos.y) * orbitPitchRange / screen.y,
                minElevation, maxElevation);
            ApplyOrbit3D();
            isRotationUsed = true;
            isCarMoved = true;
        }
        return;
    }
    if (frame != TouchFrame::TwoFingers) {
        return;
    }
    const engine::Vec2 mid = (touches.t0.position + touches.t1.position) * 0.5f;
    const float fingers = glm::distance(touches.t0.position, touches.t1.position);
    if (touches.EitherBegan() && !touches.over0 && !touches.over1) {
        initialFingersDistance = fingers;
        twoFinger3D_initMidpoint = mid;
        twoFinger3D_initOrbitDistance = orbitDistance;
        twoFinger3D_initPivotZOffset = pivotZOffset;
        twoFingerGestureActive = true;
    }
    if (!touches.EitherMoved() || !twoFingerGestureActive || initialFingersDistance <= 0.01f) {
        return;
    }
    const float k = RootScale();
    // Spreading the fingers brings the camera closer: from 200 to 400 pixels apart, a distance of
    // 6 becomes 3. The limits follow the root scale so that a small car can be approached as
    // closely in proportion.
    orbitDistance = std::clamp(twoFinger3D_initOrbitDistance / (fingers / initialFingersDistance), minOrbitDistance * k, maxOrbitDistance * k);

    // Sliding the fingers along the car's on-screen forward direction slides
    // the pivot the other way, three times as far on the car as on screen.
    auto* app = AppManager::instance();
    if (auto* car = app ? app->currentCar.Get() : nullptr) {
        const engine::Vec3 target = GetOrbitTarget();
        const engine::Vec3 a = camera->WorldToScreenPoint(target);
        const engine::Vec3 b = camera->WorldToScreenPoint(target + car->GetTransform().Forward());
        const engine::Vec2 f { b.x - a.x, b.y - a.y };
        // The number of screen pixels covered by one unit along the car's forward direction; it
        // converts the finger travel into units below.
        const float length = glm::length(f);
        // When the car points almost straight at the camera, its forward direction has no usable
        // length on screen. The pivot then stays put and the pinch only zooms.
        if (length > 0.001f) {
            isCarMoved = true;
            // The first division projects the finger travel on the forward direction, the second
            // turns pixels into units. With 200 pixels to the unit, a slide of 100 along it is 0.5
            // units, which is multiplied by pivotZPanSpeed and subtracted from the starting
            // offset.
            pivotZOffset = std::clamp(twoFinger3D_initPivotZOffset - pivotZPanSpeed * (glm::dot(mid - twoFinger3D_initMidpoint, f) / length) / length,
                -pivotZOffsetMax * k, pivotZOffsetMax * k);
        }
    }
    ApplyOrbit3D();
    isScaleUsed = true;

    // Arming and entering use two distances: the user must have been out past the first before
    // coming within the second enters the car. This keeps the view from flipping back right after
    // an exit.
    if (orbitDistance >= reArmInteriorDistance * k) {
        autoEnterArmed = true;
    }
    if (!orbitOnTrunk && autoEnterArmed && orbitDistance <= enterInteriorDistance * k) {
        // Only asks the showroom to change the view; the cockpit state is set up when a later
        // StudioGestures call finds isDriverView set.
        ui.SetDriverView(true, GetNearestSeat());
    }
}

void InteractionController::InitOrbitFromCamera()
{
    auto* camera = view3DCamera.Get();
    if (!camera) {
        return;
    }
    const engine::Vec3 d = camera->GetTransform().Position() - GetOrbitTarget();
    // The floor of 0.01 keeps the division below valid when the camera stands on the target.
    orbitDistance = std::max(glm::length(d), 0.01f);
    // The inverse of OrbitPose: an offset of (0, 3, 4) gives distance 5, elevation asin(0.6) or
    // about 36.9 degrees, and azimuth 0. The clamp keeps rounding from pushing asin out of its
    // domain.
    orbitElevation = std::asin(std::clamp(d.y / orbitDistance, -1.0f, 1.0f)) * engine::Math::Rad2Deg;
    // Azimuth 0 lies on +Z and 90 degrees on +X, so x is the first argument.
    orbitAzimuth = std::atan2(d.x, d.z) * engine::Math::Rad2Deg;
    orbitInitialized = true;
    // NOTE: the camera stays where it stands until a gesture moves it. Posing
    // it around the orbit target at once would take it off the studio's
    // framing, and a camera off its framing is not framed again for the next car.
}

engine::Pose InteractionController::OrbitPose()
{
    // The clamped value is written back to the member, so an elevation taken from a camera outside
    // the limits is brought inside them the first time a pose is computed.
    orbitElevation = std::clamp(orbitElevation, minElevation, maxElevation);
    const float e = orbitElevation * engine::Math::Deg2Rad;
    const float a = orbitAzimuth * engine::Math::Deg2Rad;
    const engine::Vec3 target = GetOrbitTarget();
    // Distance 5, elevation 36.9 degrees and azimuth 0 give an offset of about (0, 3, 4), the
    // position InitOrbitFromCamera would read back.
    const engine::Vec3 position = target + orbitDistance * engine::Vec3 { std::cos(e) * std::sin(a), std::sin(e), std::cos(e) * std::cos(a) };
    return { position, engine::Math::LookRotation(target - position, engine::Math::Up) };
}

void InteractionController::ApplyOrbit3D()
{
    auto* camera = view3DCamera.Get();
    if (!camera) {
        return;
    }
    const engine::Pose pose = OrbitPose();
    camera->GetTransform().SetPositionAndRotation(pose.position, pose.rotation);
}

void InteractionController::ManageDriverLook()
{
    auto* camera = view3DCamera.Get();
    const bool landscape = IsLandscape();
    // The relative zoom survives a rotation of the device.
    if (landscape != lastLandscape) {
        lastLandscape = landscape;
        // The zoom is kept as a ratio to the entry field of view because that value depends on
        // orientation: a ratio of 0.5 with a new entry value of 60 gives 30.
        camera->fieldOfView = std::clamp(driverFovRatio * CockpitEntryFovNow(), CockpitFovMinNow(), CockpitFovMaxNow());
    }
    const float entry = CockpitEntryFovNow();
    const Touches touches = Touches::Read();
    const engine::Vec2 screen = ScreenOf(*this);
    const TouchFrame frame = Sort(touches);
    if (frame == TouchFrame::OneFinger) {
        const auto& t = touches.t0;
        if (t.phase == TouchPhase::Began) {
            const engine::Vec3 f = camera->GetTransform().Forward();
            // The angles are read from the camera at each new touch, so the drag starts from the
            // current view even if something else has turned the camera since.
            lookYaw = oneFinger_startYaw = std::atan2(f.x, f.z) * engine::Math::Rad2Deg;
            // The sign is flipped because a positive pitch looks down: a forward vector with a
            // negative y gives a positive angle.
            lookPitch = oneFinger_startPitch = -std::asin(std::clamp(f.y, -1.0f, 1.0f)) * engine::Math::Rad2Deg;
            oneFinger_initPos = t.position;
            oneFingerRotateActive = true;
        } else if (t.phase == TouchPhase::Moved && oneFingerRotateActive) {
            // Zoomed in, the same drag turns the view less.
            const float g = entry > 0.01f ? camera->fieldOfView / entry : 1.0f;
            // `g` is the zoom ratio: at a field of view of 30 with an entry value of 60 it is 0.5,
            // and the same drag turns half as far.
            lookYaw = oneFinger_startYaw + g * (t.position.x - oneFinger_initPos.x) * yawDegPerScreenWidth / screen.x;
            lookPitch = std::clamp(oneFinger_startPitch - g * (t.position.y - oneFinger_initPos.y) * orbitPitchRange / screen.y, lookPitchMin,
                lookPitchMax);
            // Rebuilt from pitch and yaw alone, so any roll the camera had is dropped.
            camera->GetTransform().SetRotation(engine::Math::Euler(lookPitch, lookYaw, 0.0f));
            isRotationUsed = true;
        }
        return;
    }
    if (frame != TouchFrame::TwoFingers) {
        return;
    }
    const float fingers = glm::distance(touches.t0.position, touches.t1.position);
    if (touches.EitherBegan() && !touches.over0 && !touches.over1) {
        initialFingersDistance = fingers;
        twoFingerDriver_initFov = camera->fieldOfView;
        twoFingerGestureActive = true;
    }
    if (!touches.EitherMoved() || !twoFingerGestureActive || initialFingersDistance <= 0.01f) {
        return;
    }
    // Closing the fingers widens the view: going from 300 to 200 pixels apart turns 60 degrees
    // into 90.
    const float v = twoFingerDriver_initFov / (fingers / initialFingersDistance);
    // Tested before clamping, since the clamped value could never pass the limit. With a widest
    // view of 80 and an overshoot factor of 1.2, the pinch must ask for more than 96 degrees to
    // leave the seat.
    if (v > CockpitFovMaxNow() * exitInteriorFovOvershoot) {
        StartSmoothExit();
        // The fingers are still down; ending the gesture keeps them from zooming the orbit on the
        // next frame until one lands anew.
        twoFingerGestureActive = false;
        return;
    }
    camera->fieldOfView = std::clamp(v, CockpitFovMinNow(), CockpitFovMaxNow());
    // Taken from the clamped field of view, so a later turn of the device restores the zoom that
    // was really shown.
    driverFovRatio = entry > 0.01f ? camera->fieldOfView / entry : 1.0f;
    isScaleUsed = true;
}

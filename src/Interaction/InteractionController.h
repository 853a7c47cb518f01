#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

#include <cstdint>

namespace engine {
class ARPlaneManager;
class Camera;
class SceneObject;
}

class AppUIManager;
class CarAnimated;
class CarsSpawner;
class InfoPopupReference;

// Turns touches on the showroom into movement of the view. In the 3D
// studio one finger orbits the studio camera around the car, two fingers
// pinch the orbit distance and slide its pivot along the car, and pinching
// in close enough puts the user in the nearest seat. In the seat (the
// showroom's driver view) one finger looks around, two fingers change the
// field of view, and a wide pinch-out flies back to the orbit the user had
// before entering.
//
// In AR the car stands on a detected floor: a tap on a plane places the
// car (scaled to its distance the first time), one finger turns it about the
// vertical, two fingers pinch its scale within scaleMin..scaleMax and drag it
// along the floor. In both modes a short tap (0.3 s, within 5 pixels) on a
// selling-point or door collider clicks the item its InfoPopupReference names.
//
// Nothing runs without the showroom controller and a current car, nor in
// the driving and object-scan modes.
//
// AR frames, by touches seen:
//
//   | frame             | car hidden            | car shown                            |
//   |-------------------|-----------------------|--------------------------------------|
//   | one touch began   | click check; placed   | click check; a turn starts unless a  |
//   |                   | at the plane tapped   | hotspot or door was hit              |
//   | one touch moved   |                       | yaw from the drag; rotation used     |
//   | two touches began |                       | pinch and drag start (plane anchor)  |
//   | two touches moved |                       | scale, badge; the root follows the   |
//   |                   |                       | plane under the midpoint; car moved  |
//
// Studio frames, by touches seen (the flags it reports):
//
//   | frame               | orbit (driver view off)        | cockpit (driver view on)   |
//   |---------------------|--------------------------------|----------------------------|
//   | one touch began     | drag starts: rotate active     | look starts: rotate active |
//   | one touch moved     | azimuth, elevation; rotation   | yaw, pitch; rotation used  |
//   |                     | used, car moved                |                            |
//   | two touches began   | pinch starts: two-finger active| fov pinch starts           |
//   | two touches moved   | distance, pivot; scale used;   | fov, or smooth exit beyond |
//   |                     | may enter the nearest seat     | the overshoot              |
//   | none, or three+     | both gesture flags cleared     | both gesture flags cleared |
class InteractionController : public engine::Component {
public:
    enum InteractionMode : int {
        AR = 0,
        View3D = 1,
    };

    // Operations.
    void ResetUsage();
    // Re-arms the placement: the next tap on a plane places the car again.
    void ResetARPosition();
    // Starts putting the car on the plane under the screen centre, once one is tracked.
    void PlaceItToFirstPlane();
    // A tap at `screen`: the root goes to the plane under it; a hidden car
    // is scaled for its distance and shown.
    void TryPlaceCarOnPlane(engine::Vec2 screen);
    // Scales the root for a car placed at `hit`, seen from the AR camera.
    void ComputeIdealScale(engine::Vec3 hit);
    // The placement scale for a car `distance` metres from the camera: 0.03..1.
    static float IdealScale(float distance);
    // The orbit is taken from the camera again at the next studio frame.
    void ResetOrbit();
    void SetTrunkOrbit(bool on);
    // Starts the smooth exit when the cockpit look runs; whether it ran.
    bool SmoothExitDriverView();
    // Leaves the seat: the camera flies, eased, to the orbit pose the user
    // had before entering, at `exitDistance`.
    void StartSmoothExit();

    // Derived values.
    bool IsLandscape() const;
    float FovOrientationFactor() const;
    float CockpitEntryFovNow() const { return cockpitEntryFov * FovOrientationFactor(); }
    float CockpitFovMinNow() const { return cockpitFovMin * FovOrientationFactor(); }
    float CockpitFovMaxNow() const { return cockpitFovMax * FovOrientationFactor(); }
    // The point the orbit turns around, in world space.
    engine::Vec3 GetOrbitTarget() const;
    // The seat nearest to the studio camera, carried by the hidden
    // "SeatAnchorHelper"; the car's driver view without seat poses; null
    // without a car.
    engine::SceneObject* GetNearestSeat();

    InteractionMode interactionMode { View3D };

    // Scene references.
    uint32_t planeLayerMask { 0 };
    uint32_t touchUIPopupLayer { 0 };
    uint32_t carDoorsLayer { 0 };
    // Luggage in the boot, packed or from a demo: a tap shows its info.
    uint32_t trunkAccessoryLayer { 0 };
    engine::Ref<CarsSpawner> carSpawner;
    engine::Ref<engine::Camera> arCamera;
    engine::Ref<engine::Camera> view3DCamera;
    engine::Ref<engine::ARPlaneManager> arPlaneManager;

    // AR placement.
    bool isFirstRaycast { true };
    bool overrideDisplayPlanes { false };
    // The plane point under the fingers when the drag began; zero: no anchor.
    engine::Vec3 initRaycast { 0.0f };
    engine::Vec3 initCarPos { 0.0f };
    bool isInteractionStartOnCar { false };
    engine::Vec3 lastARPos { 0.0f };
    engine::RoutineHandle resetOnPlaneRoutine;

    // Usage flags, read by the tutorials.
    bool isRotationUsed { false };
    bool isScaleUsed { false };
    bool isCarMoved { false };

    // Tunables.
    float scaleMin { 0.03f };
    float scaleMax { 1.0f };
    // A drag's plane point that changes height by more than this moved onto another plane.
    static constexpr float ReAnchorHeight = 0.03f;
    float yawDegPerScreenWidth { 180.0f };
    float orbitPitchRange { 120.0f };
    float orbitTargetHeight { 0.6f };
    float minElevation { 3.0f };
    float maxElevation { 85.0f };
    bool orbitAroundDriverView { true };
    float minOrbitDistance { 1.2f };
    float maxOrbitDistance { 12.0f };
    float enterInteriorDistance { 1.4f };
    float reArmInteriorDistance { 2.5f };
    float exitInteriorFovOvershoot { 1.2f };
    float exitDistance { 4.0f };
    float pivotZPanSpeed { 3.0f };
    float pivotZOffsetMax { 2.5f };
    float lookPitchMin { -80.0f };
    float lookPitchMax { 80.0f };
    float cockpitFovMin { 25.0f };
    float cockpitFovMax { 95.0f };
    float cockpitEntryFov { 88.0f };
    float landscapeFovFactor { 0.68f };

    // Orbit.
    float orbitAzimuth { 0.0f };
    float orbitElevation { 0.0f };
    float orbitDistance { 0.0f };
    bool orbitInitialized { false };
    bool orbitOnTrunk { false };
    float pivotZOffset { 0.0f };

    // Gesture starts.
    engine::Vec2 oneFinger_initPos { 0.0f };
    float oneFinger_startAngle { 0.0f };
    float oneFinger3D_startAzimuth { 0.0f };
    float oneFinger3D_startElevation { 0.0f };
    bool oneFingerRotateActive { false };
    float initialFingersDistance { 0.0f };
    engine::Vec3 initialScale { 1.0f };
    float twoFinger3D_initOrbitDistance { 0.0f };
    engine::Vec2 twoFinger3D_initMidpoint { 0.0f };
    float twoFinger3D_initPivotZOffset { 0.0f };
    bool twoFingerGestureActive { false };

    // Seat.
    bool autoEnterArmed { true };
    float preEnterAzimuth { 0.0f };
    float preEnterElevation { 0.0f };
    engine::Ref<engine::SceneObject> seatAnchorHelper;
    engine::Ref<engine::SceneObject> exitPoseHelper;

    // Cockpit look.
    bool driverLookActiveState { false };
    float lookYaw { 0.0f };
    float lookPitch { 0.0f };
    float oneFinger_startYaw { 0.0f };
    float oneFinger_startPitch { 0.0f };
    float driverBaseFov { 0.0f };
    float driverFovRatio { 1.0f };
    float twoFingerDriver_initFov { 0.0f };
    bool lastLandscape { false };

protected:
    void Start() override;
    void Update() override;

private:
    struct Touches;
    enum class TouchFrame { Nothing, OneFinger, TwoFingers };
    // Keeps the gesture flags for the frame's touch count and says which
    // gesture, if any, the touches drive this frame.
    TouchFrame Sort(const Touches& touches);
    void StudioGestures(AppUIManager& ui);
    void ARGestures(AppUIManager& ui);
    void ARTwoFingers(AppUIManager& ui, const Touches& touches);
    // Planes show while a finger is on the screen, before the first
    // placement or when the scene asks, and only with the car view open.
    void UpdatePlanesVisibility(AppUIManager& ui, const Touches& touches);
    // Hit tests under a finger that just came down, then a click check on
    // what they found; whether anything was found.
    bool BeginClickCheck(engine::Vec2 screen);
    engine::Routine CheckSimpleClick(
        engine::Ref<InfoPopupReference> popup, engine::Ref<InfoPopupReference> door, engine::Ref<engine::SceneObject> accessory);
    engine::Routine PlaceItToFirstPlaneRoutine();
    // The nearest point of the planes under `screen`, seen from the AR camera, within 10 m.
    bool PlaneHit(engine::Vec2 screen, engine::Vec3& point) const;
    // Whether the current car's object is active.
    bool CarShown() const;
    void InitOrbitFromCamera();
    void ApplyOrbit3D();
    // The orbit's camera pose around the current target, without moving the camera.
    engine::Pose OrbitPose();
    void ManageDriverLook();
    // The root's uniform scale; 1 without a root.
    float RootScale() const;
    // A hidden object kept for the life of the component.
    engine::SceneObject& Helper(engine::Ref<engine::SceneObject>& helper, const char* name);
    bool CarLoading() const;

    engine::ScopedConnection framingConnection;
};

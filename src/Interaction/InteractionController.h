#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {
class Camera;
class SceneObject;
}

class AppUIManager;
class CarAnimated;
class CarsSpawner;

// Turns touches on the showroom into movement of the view. In the 3D
// studio one finger orbits the studio camera around the car, two fingers
// pinch the orbit distance and slide its pivot along the car, and pinching
// in close enough puts the user in the nearest seat. In the seat (the
// showroom's driver view) one finger looks around, two fingers change the
// field of view, and a wide pinch-out flies back to the orbit the user had
// before entering.
//
// Nothing runs without the showroom controller and a current car, nor in
// the driving and object-scan modes. The AR gesture set is not built yet:
// in AR mode the component does nothing.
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
    engine::Ref<CarsSpawner> carSpawner;
    engine::Ref<engine::Camera> view3DCamera;

    // Usage flags, read by the tutorials.
    bool isRotationUsed { false };
    bool isScaleUsed { false };
    bool isCarMoved { false };

    // Tunables.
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
    float oneFinger3D_startAzimuth { 0.0f };
    float oneFinger3D_startElevation { 0.0f };
    bool oneFingerRotateActive { false };
    float initialFingersDistance { 0.0f };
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

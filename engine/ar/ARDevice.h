#pragma once

#include "engine/ar/ARTypes.h"
#include "engine/ar/VirtualRoom.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

#include <optional>
#include <vector>

namespace engine {

class ARPlaneManager;
class ARTrackedPoseDriver;
class World;

// The simulated AR device of one world: what a phone's AR framework would
// report, computed from a virtual room (VirtualRoom) and a device pose that
// keys, the mouse or a script move. It is a world service made on first use
// (ARDevice::Of). The components ARSession, ARTrackedPoseDriver and
// ARPlaneManager read and drive it.
//
// Each frame, in the input phase (before any component's frame step, so
// every component sees this frame's pose and planes):
//
//   1. the state takes at most one step of its walk (see ARSessionState);
//   2. while tracking, held keys and a right-button mouse drag move the pose;
//   3. the pose goes to the tracked pose drivers;
//   4. while tracking, the floor cells in the camera's view gather seen time;
//      the floor plane appears once enough area was seen and grows with it;
//   5. the plane managers bring their plane objects up to date.
//
// | frame | session       | state after the frame                    |
// |-------|---------------|------------------------------------------|
// | 0     | enabled       | CheckingAvailability (from None)         |
// | 1     | enabled       | Ready (or Unsupported / NeedsInstall)    |
// | 2     | enabled       | SessionInitializing                      |
// | 3     | enabled       | SessionTracking: scanning starts         |
// | n     | disabled      | Ready                                    |
class ARDevice {
public:
    explicit ARDevice(World& world);
    static ARDevice& Of(World& world);

    // Availability.
    ARAvailability availability { ARAvailability::Supported };
    bool depthSupported { true };
    ARSessionState State() const { return state_; }
    // Starts the availability check when none was made; it ends at the next frame.
    void CheckAvailability();
    // Installs the AR services when they are missing; ready at the next frame.
    void Install();
    // Raised on each change of state; listeners may not destroy the world.
    Event<ARSessionState> stateChanged;

    // Session, from ARSession.
    void SetSessionRunning(bool running);
    bool SessionRunning() const { return running_; }
    // Forgets what was scanned and the planes; tracking starts anew.
    void ResetSession();

    // Tracked pose, in session space: a position, a heading (yaw, degrees to
    // the right) and a pitch (degrees downward, within +-89).
    Pose DevicePose() const;
    Vec3 Position() const { return position_; }
    float Yaw() const { return yaw_; }
    float Pitch() const { return pitch_; }
    void SetPose(Vec3 position, float yaw, float pitch);
    // Moves by x right, y up and z forward of the heading (the pitch is left out,
    // as a person walks level whatever the phone looks at).
    void Move(Vec3 local);
    void Turn(float yawDegrees, float pitchDegrees);

    // Camera lens of the device (vertical field of view, degrees) and the keys' pace.
    float fieldOfView { 60.0f };
    bool keyControl { true };
    float moveSpeed { 1.0f };          // metres a second
    float turnSpeed { 60.0f };         // degrees a second
    float mouseDegreesPerPixel { 0.25f };

    // Room and scanning.
    VirtualRoom room;
    float scanRange { 3.0f };          // metres from the camera a floor cell is seen within
    float secondsToSeeCell { 0.3f };   // time a cell must be in view to count as seen
    float minPlaneArea { 1.5f };       // seen floor, square metres, before the plane appears

    struct Plane {
        uint64_t trackableId { 0 };
        Vec3 center { 0.0f };          // session space
        Vec2 size { 0.0f };            // along x and z
    };
    // The detected floor, once found.
    const std::optional<Plane>& Floor() const { return floor_; }
    float SeenFloorArea() const;

    // Frame-loop phase (see ServiceRegistry).
    void PollInput();

    // Membership, from the components' enable and disable.
    void Add(ARTrackedPoseDriver& driver);
    void Remove(ARTrackedPoseDriver& driver);
    void Add(ARPlaneManager& manager);
    void Remove(ARPlaneManager& manager);

private:
    void SetState(ARSessionState state);
    void StepState();
    void DriveFromInput(float dt);
    void Scan(float dt);
    void ApplyPose();

    World& world_;
    ARSessionState state_ { ARSessionState::None };
    bool running_ { false };
    bool installRequested_ { false };

    Vec3 position_ { 0.0f, 1.4f, -2.0f };
    float yaw_ { 0.0f };
    float pitch_ { 0.0f };
    std::optional<Vec2> lastMouse_;

    std::vector<float> cellSeconds_;
    std::optional<Plane> floor_;
    uint64_t nextTrackableId_ { 1 };

    std::vector<Ref<ARTrackedPoseDriver>> drivers_;
    std::vector<Ref<ARPlaneManager>> planeManagers_;
};

}

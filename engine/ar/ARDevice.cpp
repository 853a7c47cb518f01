/*
 * Simulates a tracked AR session: a state machine, a pose moved by input, and a grid of floor
 * cells that turns time in view into one growing plane. PollInput drives it once a frame and steps
 * the state first, since the state decides whether input and scanning run. It then hands the pose
 * and the floor to the registered components. State changes go through SetState, which raises the
 * event.
 */
#include "engine/ar/ARDevice.h"

#include "engine/ar/ARPlaneManager.h"
#include "engine/ar/ARTrackedPoseDriver.h"
#include "engine/core/Log.h"
#include "engine/core/ScreenSize.h"
#include "engine/core/World.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace engine {

const char* ToString(ARSessionState state)
{
    switch (state) {
    case ARSessionState::None: return "None";
    case ARSessionState::Unsupported: return "Unsupported";
    case ARSessionState::CheckingAvailability: return "CheckingAvailability";
    case ARSessionState::NeedsInstall: return "NeedsInstall";
    case ARSessionState::Installing: return "Installing";
    case ARSessionState::Ready: return "Ready";
    case ARSessionState::SessionInitializing: return "SessionInitializing";
    case ARSessionState::SessionTracking: return "SessionTracking";
    }
    return "None";
}

namespace {

// Stops short of straight up or down, where heading and roll could no longer be told apart.
constexpr float MaxPitch = 89.0f;

// Drops handles whose target has gone and the one naming `target`.
template<typename T>
void Forget(std::vector<Ref<T>>& list, const T* target)
{
    // With a null target only the dead handles go, which is how the frame step cleans its lists
    // before calling through them.
    std::erase_if(list, [&](const Ref<T>& r) { return !r || r.Get() == target; });
}

}

ARDevice::ARDevice(World& world)
    : world_(world)
{
}

ARDevice& ARDevice::Of(World& world) { return world.Service<ARDevice>(world); }

void ARDevice::SetState(ARSessionState state)
{
    if (state == state_) {
        return;
    }
    state_ = state;
    Log::Info(std::string("[ARDevice] state : ") + ToString(state));
    // Raised after state_ is stored, so a listener that asks State() gets the new value.
    stateChanged(state);
}

void ARDevice::CheckAvailability()
{
    if (state_ == ARSessionState::None) {
        SetState(ARSessionState::CheckingAvailability);
    }
}

void ARDevice::Install()
{
    // Remembered even when no install is pending: a request made before the availability check
    // lets StepState go straight to Ready.
    installRequested_ = true;
    if (state_ == ARSessionState::NeedsInstall) {
        SetState(ARSessionState::Installing);
    }
}

void ARDevice::SetSessionRunning(bool running)
{
    running_ = running;
    if (running) {
        // A session asks for the check itself, as the framework does on its first enable.
        CheckAvailability();
    } else if (state_ == ARSessionState::SessionInitializing || state_ == ARSessionState::SessionTracking) {
        SetState(ARSessionState::Ready);
    }
}

void ARDevice::ResetSession()
{
    // The id counter is left alone, so a floor found after the reset gets a new trackable id.
    std::fill(cellSeconds_.begin(), cellSeconds_.end(), 0.0f);
    floor_.reset();
    if (state_ == ARSessionState::SessionTracking) {
        SetState(ARSessionState::SessionInitializing);
    }
}

// One step of the walk a frame, so that each state is seen by the components.
void ARDevice::StepState()
{
    switch (state_) {
    case ARSessionState::CheckingAvailability:
        SetState(availability == ARAvailability::Unsupported ? ARSessionState::Unsupported
                : availability == ARAvailability::NeedsInstall && !installRequested_ ? ARSessionState::NeedsInstall
                                                                                      : ARSessionState::Ready);
        break;
    case ARSessionState::Installing:
        SetState(ARSessionState::Ready);
        break;
    case ARSessionState::Ready:
        if (running_) {
            SetState(ARSessionState::SessionInitializing);
        }
        break;
    case ARSessionState::SessionInitializing:
        SetState(running_ ? ARSessionState::SessionTracking : ARSessionState::Ready);
        break;
    default:
        break;
    }
}

Pose ARDevice::DevicePose() const { return { position_, Math::Euler(pitch_, yaw_, 0.0f) }; }

void ARDevice::SetPose(Vec3 position, float yaw, float pitch)
{
    position_ = position;
    // Keeps the heading within one turn: 350 plus a turn of 20 is stored as 10.
    yaw_ = Math::Repeat(yaw, 360.0f);
    pitch_ = std::clamp(pitch, -MaxPitch, MaxPitch);
}

void ARDevice::Move(Vec3 local)
{
    const Quat heading = Math::AngleAxis(yaw_, Math::Up);
    SetPose(position_ + heading * local, yaw_, pitch_);
}

void ARDevice::Turn(float yawDegrees, float pitchDegrees) { SetPose(position_, yaw_ + yawDegrees, pitch_ + pitchDegrees); }

// In a window: W A S D walk, Q and E go down and up, the arrows turn, and a
// drag with the right mouse button looks around.
void ARDevice::DriveFromInput(float dt)
{
    const Input& in = world_.GetInput();
    // Gives -1, 0 or 1; two opposite keys held together cancel out.
    auto axis = [&](Key minus, Key plus) { return (in.GetKey(plus) ? 1.0f : 0.0f) - (in.GetKey(minus) ? 1.0f : 0.0f); };
    const Vec3 walk { axis(Key::A, Key::D), axis(Key::Q, Key::E), axis(Key::S, Key::W) };
    if (walk != Vec3 { 0.0f }) {
        Move(walk * (moveSpeed * dt));
    }
    float yaw = axis(Key::Left, Key::Right) * turnSpeed * dt;
    // Pitch counts downward, so Up is the minus key.
    float pitch = axis(Key::Up, Key::Down) * turnSpeed * dt;
    if (in.GetMouseButton(1)) {
        const Vec2 mouse = in.MousePosition();
        // The first frame of a drag only records the position, so the view does not jump from
        // where the last drag ended. Mouse travel is already a per-frame distance and is not
        // scaled by dt: 100 pixels at 0.25 turn 25 degrees.
        if (lastMouse_) {
            // Screen y grows upward: moving the mouse up looks up.
            yaw += (mouse.x - lastMouse_->x) * mouseDegreesPerPixel;
            pitch -= (mouse.y - lastMouse_->y) * mouseDegreesPerPixel;
        }
        lastMouse_ = mouse;
    } else {
        lastMouse_.reset();
    }
    if (yaw != 0.0f || pitch != 0.0f) {
        Turn(yaw, pitch);
    }
}

void ARDevice::ApplyPose()
{
    Forget<ARTrackedPoseDriver>(drivers_, nullptr);
    const Pose pose = DevicePose();
    for (auto& driver : drivers_) {
        driver->ApplyPose(pose);
    }
}

// Pass 1: every floor cell whose centre lies in the camera's view and range
// gathers the frame's time. Pass 2: the cells seen long enough make the
// floor's area and its bounding rectangle.
void ARDevice::Scan(float dt)
{
    const Vec2 min = room.FloorMin();
    // Rounded up so a partial cell at the far edge still counts: a width of 2.3 with cells of 0.5
    // gives 5 columns.
    const int nx = std::max(1, static_cast<int>(std::ceil(room.width / room.cellSize)));
    const int nz = std::max(1, static_cast<int>(std::ceil(room.length / room.cellSize)));
    cellSeconds_.resize(static_cast<size_t>(nx * nz), 0.0f);

    const Vec2 screen = ScreenSize::Of(world_).size;
    const float aspect = screen.y > 0.0f ? screen.x / screen.y : 1.0f;
    // Half the view's height at a distance of 1. For 60 degrees that is tan 30, about 0.577, and
    // the width follows from the aspect.
    const float tanV = std::tan(fieldOfView * 0.5f * Math::Deg2Rad);
    const float tanH = tanV * aspect;
    const Quat toCamera = glm::inverse(DevicePose().rotation);
    for (int z = 0; z < nz; ++z) {
        for (int x = 0; x < nx; ++x) {
            const Vec3 cell { min.x + (static_cast<float>(x) + 0.5f) * room.cellSize, 0.0f,
                              min.y + (static_cast<float>(z) + 0.5f) * room.cellSize };
            const Vec3 offset = cell - position_;
            // Straight-line distance, camera height included: from 1.4 up, a range of 3 reaches
            // about 2.65 along the floor.
            if (glm::length(offset) > scanRange) {
                continue;
            }
            const Vec3 local = toCamera * offset;
            // Drops cells behind or almost at the camera first, then those outside the view's
            // sides. A level camera 1.4 up sees the floor only from about 2.42 ahead, where 0.577
            // times the distance reaches 1.4.
            if (local.z <= 0.05f || std::abs(local.x) > tanH * local.z || std::abs(local.y) > tanV * local.z) {
                continue;
            }
            cellSeconds_[static_cast<size_t>(z * nx + x)] += dt;
        }
    }

    Vec2 seenMin { 0.0f }, seenMax { 0.0f };
    bool any = false;
    for (int z = 0; z < nz; ++z) {
        for (int x = 0; x < nx; ++x) {
            if (cellSeconds_[static_cast<size_t>(z * nx + x)] < secondsToSeeCell) {
                continue;
            }
            const Vec2 lo { min.x + static_cast<float>(x) * room.cellSize, min.y + static_cast<float>(z) * room.cellSize };
            const Vec2 hi = lo + Vec2 { room.cellSize };
            // The first seen cell sets the bounds; starting from the zeros would stretch the
            // rectangle to the origin.
            seenMin = any ? glm::min(seenMin, lo) : lo;
            seenMax = any ? glm::max(seenMax, hi) : hi;
            any = true;
        }
    }
    // The threshold counts the seen cells, not their bounding rectangle, which also covers unseen
    // gaps. Returning here leaves a floor found earlier as it is.
    if (!any || SeenFloorArea() < minPlaneArea) {
        return;
    }
    if (!floor_) {
        // The id is given once; later scans change only centre and size, so the plane managers
        // keep seeing the same plane.
        floor_ = Plane { nextTrackableId_++ };
        Log::Info("[ARDevice] floor plane found : " + std::to_string(floor_->trackableId));
    }
    floor_->center = { (seenMin.x + seenMax.x) * 0.5f, 0.0f, (seenMin.y + seenMax.y) * 0.5f };
    floor_->size = seenMax - seenMin;
}

float ARDevice::SeenFloorArea() const
{
    const auto seen = std::count_if(cellSeconds_.begin(), cellSeconds_.end(), [&](float s) { return s >= secondsToSeeCell; });
    return static_cast<float>(seen) * room.cellSize * room.cellSize;
}

void ARDevice::PollInput()
{
    StepState();
    const bool tracking = state_ == ARSessionState::SessionTracking;
    // Unscaled time, so walking and scanning keep their pace when the game's time is slowed or
    // stopped.
    const float dt = world_.GetTime().unscaledDeltaTime();
    if (tracking && keyControl) {
        DriveFromInput(dt);
    }
    ApplyPose();
    if (tracking) {
        Scan(dt);
    }
    // Runs in every state, so a floor dropped by ResetSession reaches the managers even while
    // tracking is off.
    Forget<ARPlaneManager>(planeManagers_, nullptr);
    for (auto& manager : planeManagers_) {
        manager->Sync(floor_);
    }
}

void ARDevice::Add(ARTrackedPoseDriver& driver)
{
    // Removing the driver first keeps a repeated Add from listing it twice.
    Forget(drivers_, &driver);
    drivers_.emplace_back(driver);
    // Poses the driver at once, without waiting for the next PollInput.
    driver.ApplyPose(DevicePose());
}

void ARDevice::Remove(ARTrackedPoseDriver& driver) { Forget(drivers_, &driver); }

void ARDevice::Add(ARPlaneManager& manager)
{
    Forget(planeManagers_, &manager);
    planeManagers_.emplace_back(manager);
    manager.Sync(floor_);
}

void ARDevice::Remove(ARPlaneManager& manager) { Forget(planeManagers_, &manager); }

}

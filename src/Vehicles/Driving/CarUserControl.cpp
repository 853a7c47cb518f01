/*
 * Turns held buttons and keys into driving commands once per physics step, or plays a recorded
 * drive back instead. When driving, a step's commands are read, appended to the record if asked
 * for, and then handed to the car, whose result feeds the engine sound. When replaying, the car
 * loses its rigid body, and the stored poses and sound values are written straight onto the
 * objects. The record's index moves only in the replay, one entry per step.
 */
#include "Vehicles/Driving/CarUserControl.h"

#include "AppManagement/HoldableButton.h"
#include "Vehicles/Driving/CarControlUI.h"
#include "Vehicles/Driving/CarController.h"
#include "Vehicles/Driving/EngineSound.h"

#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/Rigidbody.h"

#include <algorithm>
#include <cmath>

namespace {

// An empty reference counts as a button that is not held, so the car can be driven by keys before
// the panel exists.
bool Held(const engine::Ref<HoldableButton>& button)
{
    auto* b = button.Get();
    return b && b->isButtonHeld();
}

}

void CarUserControl::Awake()
{
    initPosition = GetTransform().Position();
    initRotation = GetTransform().Rotation();
    engineSound = GetComponentInChildren<EngineSound>(true);
    m_Car = GetComponent<CarController>();
    if (!driveRecord) {
        // The other methods use the record without a null check, so an empty one is made when none
        // was assigned.
        driveRecord = std::make_shared<DriveRecord>();
    }
    driveRecord->currentValue = 0;
    // A new recording starts from nothing, whatever the asset held.
    if (recordCommands) {
        driveRecord->driveCommands.clear();
        driveRecord->carPositions.clear();
        driveRecord->carInfos.clear();
    }
}

void CarUserControl::InitButtons()
{
    auto* panel = GetWorld().FindObjectOfType<CarControlUI>(true);
    if (!panel) {
        // The references stay empty, so the next step that reads commands searches again.
        return;
    }
    leftButton = panel->left;
    rightButton = panel->right;
    accelerateButton = panel->accelerate;
    brakeButton = panel->brake;
    handbrakeButton = panel->handbrake;
}

void CarUserControl::FixedUpdate()
{
    const float dt = GetWorld().GetTime().fixedDeltaTime();
    // With `animatorControlled` the four commands keep the values last written to them, and they
    // still reach `Move` below.
    if (!animatorControlled && !useRecord) {
        // The panel may appear later than the car. Only an input that reads
        // the buttons looks for it: the search walks the whole scene.
        if (!leftButton || !rightButton || !accelerateButton || !brakeButton) {
            InitButtons();
        }
        ReadCommands(dt);
    }
    // Recorded before `Move`, so an entry pairs the step's commands with the pose the car had
    // before they acted.
    if (recordCommands) {
        Record();
    }
    if (!useRecord) {
        if (auto* car = m_Car.Get()) {
            // `Move` works out the gear, so the old one must be read first; the difference tells
            // the sound that this step shifted.
            const int gear = car->CurrentGear();
            car->Move(steering, accel, brake, handbrake);
            if (auto* sound = engineSound.Get()) {
                sound->Feed(*car, car->CurrentGear() != gear);
            }
        }
        return;
    }
    Replay();
}

void CarUserControl::ReadCommands(float dt)
{
    bool left = Held(leftButton);
    bool right = Held(rightButton);
    bool up = Held(accelerateButton);
    bool down = Held(brakeButton);
    bool hand = Held(handbrakeButton);
    if (activateKeyboard) {
        const auto& input = GetWorld().GetInput();
        left = left || input.GetKey(engine::Key::Left) || input.GetKey(engine::Key::Q);
        right = right || input.GetKey(engine::Key::Right) || input.GetKey(engine::Key::D);
        up = up || input.GetKey(engine::Key::Up) || input.GetKey(engine::Key::W);
        down = down || input.GetKey(engine::Key::Down) || input.GetKey(engine::Key::S);
        hand = hand || input.GetKey(engine::Key::Space);
    }

    // Left and right together cancel out, and since the centring below needs both released, the
    // steering then holds its value.
    const float turn = (right ? 1.0f : 0.0f) - (left ? 1.0f : 0.0f);
    // With a factor of 2 and steps of 0.02 s the steering moves 0.04 per step, so full lock from
    // the centre takes 25 steps.
    steering = std::clamp(steering + dt * turn * steeringFactor, -1.0f, 1.0f);
    if (!left && !right) {
        // Back to the centre at the same rate; a steering already at 0 stays there.
        const float back = steeringFactor * dt;
        if (steering > 0.0f) {
            steering -= back;
        } else if (steering < 0.0f) {
            steering += back;
        }
        // Stops the return from swinging around 0. With a factor of 2 and 0.02 s steps, 0.03
        // becomes -0.01, which is under the 0.04 limit and is set to 0.
        if (std::fabs(steering) < steeringFactor * 0.02f) {
            steering = 0.0f;
        }
    }
    accel = up ? 1.0f : 0.0f;
    // A held brake is -1, not 1; this is the sign that `Move` and the record receive.
    brake = down ? -1.0f : 0.0f;
    handbrake = hand ? 1.0f : 0.0f;
}

void CarUserControl::Record()
{
    driveRecord->driveCommands.push_back({ steering, accel, brake, handbrake });
    // Pushed with its defaults when there is no sound, so the three lists grow together and an
    // index means the same step in each.
    CarInfo info;
    if (auto* sound = engineSound.Get()) {
        info = { sound->engineCurrentRPM, sound->carCurrentSpeed, sound->isShifting, sound->gasPedalPressing, sound->isReversing };
    }
    driveRecord->carInfos.push_back(info);
    CarPosition pose;
    pose.car = { GetTransform().LocalPosition(), GetTransform().LocalRotation() };
    if (auto* car = m_Car.Get()) {
        for (int i = 0; i < 4; ++i) {
            if (auto* mesh = car->m_WheelMeshes[static_cast<std::size_t>(i)].Get()) {
                pose.Wheel(i) = { mesh->GetTransform().LocalPosition(), mesh->GetTransform().LocalRotation() };
            }
        }
    }
    driveRecord->carPositions.push_back(pose);
}

void CarUserControl::ApplyPose(const CarPosition& pose)
{
    // Local, as `Record` stored it, so the drive is replayed relative to the car's parent.
    GetTransform().SetLocalPosition(pose.car.position);
    GetTransform().SetLocalRotation(pose.car.rotation);
    auto* car = m_Car.Get();
    if (!car) {
        return;
    }
    for (int i = 0; i < 4; ++i) {
        if (auto* mesh = car->m_WheelMeshes[static_cast<std::size_t>(i)].Get()) {
            mesh->GetTransform().SetLocalPosition(pose.Wheel(i).position);
            mesh->GetTransform().SetLocalRotation(pose.Wheel(i).rotation);
        }
    }
}

void CarUserControl::Replay()
{
    // The replayed car is not simulated: made kinematic at once, so this very
    // step's physics leaves the replayed pose alone, and then removed.
    if (auto* body = GetComponent<engine::Rigidbody>()) {
        body->SetKinematic(true);
        GetWorld().Destroy(*body);
    }
    if (driveRecord->IsEnded()) {
        // A record without positions has no pose to go back to: the car stays where it is.
        if (auto first = driveRecord->GetCarFirstPosition()) {
            ApplyPose(*first);
        }
        recordEnded.Invoke();
        return;
    }
    // The info must be read before the position: `GetCarPosition` advances the index, and the info
    // would then come from the following step.
    auto info = driveRecord->GetCarInfo();
    auto pose = driveRecord->GetCarPosition();
    // Reached when there are fewer positions than commands: with 10 commands and 8 positions,
    // index 8 has no pose and the replay starts over from 0.
    if (!pose) {
        driveRecord->currentValue = 0;
        engine::Log::Info("[CarUserControl] reset record");
        return;
    }
    ApplyPose(*pose);
    // The pose has been applied by now; without info the sound just keeps its last values.
    if (!info) {
        return;
    }
    if (!engineSound) {
        engineSound = GetComponentInChildren<EngineSound>(true);
    }
    if (auto* sound = engineSound.Get()) {
        sound->engineCurrentRPM = info->engineCurrentRPM;
        sound->carCurrentSpeed = info->carCurrentSpeed;
        sound->isShifting = info->isShifting;
        sound->gasPedalPressing = info->gasPedalPressing;
        sound->isReversing = info->isReversing;
    }
}

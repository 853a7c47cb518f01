#pragma once

#include "Vehicles/Driving/DriveRecord.h"

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

#include <memory>

class CarController;
class EngineSound;
class HoldableButton;

// The driving input: once per physics step it reads the five hold buttons
// of the driving controls, turns them into steering, throttle, brake and
// handbrake and hands them to the CarController on the same object. It can
// instead replay a recorded drive (`useRecord`), or record one
// (`recordCommands`).
class CarUserControl : public engine::Component {
public:
    // Raised at every step while a replayed drive stands at its end.
    // Listeners may stop driving, which disables this component.
    engine::Event<> recordEnded;
    std::shared_ptr<DriveRecord> driveRecord;

    // Current commands.
    float steering { 0.0f };
    float accel { 0.0f };
    float brake { 0.0f };
    float handbrake { 0.0f };
    // Steering units per second.
    float steeringFactor { 2.0f };

    bool animatorControlled { false };
    bool recordCommands { false };
    bool useRecord { false };
    // Keyboard driving beside the buttons, for a desktop run.
    bool activateKeyboard { false };

    engine::Vec3 initPosition { 0.0f };
    engine::Quat initRotation { 1.0f, 0.0f, 0.0f, 0.0f };

    engine::Ref<HoldableButton> leftButton;
    engine::Ref<HoldableButton> rightButton;
    engine::Ref<HoldableButton> accelerateButton;
    engine::Ref<HoldableButton> brakeButton;
    engine::Ref<HoldableButton> handbrakeButton;
    engine::Ref<EngineSound> engineSound;

    // Takes the buttons of the driving controls panel, also when it is hidden.
    void InitButtons();
    CarController* Car() const { return m_Car.Get(); }

protected:
    void Awake() override;
    void FixedUpdate() override;

private:
    void ReadCommands(float dt);
    void Record();
    void Replay();
    void ApplyPose(const CarPosition& pose);

    engine::Ref<CarController> m_Car;
};

#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <vector>

namespace engine {
class ParticleSystem;
class WheelCollider;
}
class CarController;

// One wheel's effects while driving: the ground systems (dust) play while the
// wheel touches the ground, the following systems keep to the wheel, and the
// steering effect (skid marks) plays in sharp turns to its side. The car
// model shows or hides them with SetActivate when a drive starts or stops.
//
//   frame | grounded | steer  | rotationWay | ground systems | steering effect
//   ------+----------+--------+-------------+----------------+----------------
//   n     | lands    |  any   |  any        | Play, once     | by the angle
//   n+1   | yes      |  +26   |  1          | (playing)      | plays
//   n+2   | yes      |  -26   |  1          | (playing)      | stops
//   n+3   | lifts    |  +26   |  1          | Stop, once     | left as it was
class WheelVFXManager : public engine::Component {
public:
    // The steering angle past which the steering effect plays, in degrees.
    static constexpr float SteerThreshold = 25.0f;

    void SetActivate(bool activate);

    std::vector<engine::Ref<engine::ParticleSystem>> particlesToActivateOnGround;
    std::vector<engine::Ref<engine::ParticleSystem>> particlesToFollowPosition;
    engine::Ref<engine::ParticleSystem> steeringEffect;
    // Positive: the effect plays in turns to the right; zero or negative: to the left.
    int rotationWay { 1 };
    bool isGrounded { false };
    engine::Ref<CarController> car;
    engine::Ref<engine::WheelCollider> wheelCollider;

protected:
    void Start() override;
    void Update() override;

};

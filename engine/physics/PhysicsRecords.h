#pragma once

namespace engine {

class World;

// Registers the physics components that models bring in their node extras:
//   "Rigidbody"     mass, useGravity, isKinematic, centerOfMass
//   "BoxCollider"   size, center
//   "WheelCollider" radius, suspensionDistance, mass, spring, damper
// Missing fields keep the components' defaults.
void RegisterPhysicsRecords(World& world);

}

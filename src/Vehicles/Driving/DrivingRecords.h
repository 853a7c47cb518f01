#pragma once

namespace engine {
class World;
}

// Registers the driving parts that a drivable car's model brings in its
// node extras, with the physics records they stand on:
//   "CarController"  references `wheelColliders`, `wheelMeshes`,
//                    `wheelPhysics` (4 nodes each: front left, front right,
//                    rear left, rear right) and `splashEffect`; fields
//                    `driveType` (0 front, 1 rear, 2 four-wheel),
//                    `speedType` (0 mph, 1 km/h), `centreOfMassOffset`,
//                    `maximumSteerAngle`, `steerHelper`, `tractionControl`,
//                    `fullTorqueOverAllWheels`, `reverseTorque`, `downforce`,
//                    `topspeed`, `revRangeBoundary`, `slipLimit`, `brakeTorque`;
//   "CarUserControl" fields `steeringFactor`, `activateKeyboard`;
//   "EngineSound"    no fields;
//   "DrivingTerrain" references `startPosition`, `tilesParent`; fields
//                    `width`, `nbTiles`, and the sky's `zenithColor`,
//                    `horizonColor`, `groundColor` (RGBA). Its tiles are the
//                    sand ground tiles;
//   "ParticleSystem" fields `rate`, `rateOverDistance`, `lifetime`, `maxParticles`, `startSpeed`,
//                    `spread`, `gravity`, `startSize`, `endSize`, `flat`,
//                    `soft`, `color` (RGBA), `seed`;
//   "WheelVFXManager" references `particlesToActivateOnGround`,
//                    `particlesToFollowPosition` (lists), `steeringEffect`,
//                    `wheelCollider`; field `rotationWay`;
//   "WheelPositionCompute" references `target` (the node whose height is
//                    followed) and `animator` (the node holding it); fields
//                    `animationLayer`, `forcePos`, `offset`. Its wheel is the
//                    first wheel collider on its node or below.
void RegisterDrivingRecords(engine::World& world);

/*
 * Builds the driving components of a car model from the records stored with it. Each registry
 * entry joins a record name to a make function, which adds the component and reads its plain
 * fields, and, where the component points at components of other records, to a link function that
 * fills those references in. The two are separate because the other component may not exist yet
 * while the first is being made. Most fields fall back to the component's own default, so a record
 * needs to give only what differs.
 */
#include "Vehicles/Driving/DrivingRecords.h"

#include "Vehicles/Driving/CarController.h"
#include "Vehicles/Driving/CarUserControl.h"
#include "Vehicles/Driving/DrivingTerrain.h"
#include "Vehicles/Driving/EngineSound.h"
#include "Vehicles/Driving/GroundTile.h"
#include "Vehicles/Driving/WheelPositionCompute.h"
#include "Vehicles/Driving/WheelVFXManager.h"

#include "engine/anim/Animator.h"
#include "engine/assets/ComponentData.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsRecords.h"
#include "engine/physics/WheelCollider.h"
#include "engine/render/ParticleSystem.h"

#include <algorithm>

namespace {

// Fills the four slots in list order, so a slot's index keeps its meaning. Entries past the fourth
// are ignored, and a list of three leaves the last slot as it was.
template<typename T>
void FourRefs(const engine::ComponentData& fields, std::string_view field, std::array<engine::Ref<T>, 4>& out)
{
    const auto objects = fields.ResolveRefs(field);
    for (std::size_t i = 0; i < out.size() && i < objects.size(); ++i) {
        // A slot for scene objects takes the node itself; for other types the component is looked
        // up on that node, and a missing node or component leaves the slot empty.
        if constexpr (std::is_same_v<T, engine::SceneObject>) {
            out[i] = objects[i];
        } else {
            out[i] = objects[i] ? objects[i]->template GetComponent<T>() : nullptr;
        }
    }
}

engine::Color ColorField(const engine::ComponentData& fields, std::string_view key, engine::Color fallback)
{
    // `GetVec4` is called without a fallback, so the presence of the key has to be tested first.
    if (!fields.Has(key)) {
        return fallback;
    }
    const auto v = fields.GetVec4(key);
    return { v.x, v.y, v.z, v.w };
}

engine::Component* MakeController(engine::SceneObject& object, const engine::ComponentData& fields)
{
    auto& car = object.AddComponent<CarController>();
    // Clamped before the cast so that the enum holds one of its named values: 7 becomes 2
    // (four-wheel) and -1 becomes 0 (front).
    car.m_CarDriveType = static_cast<CarDriveType>(std::clamp(fields.GetInt("driveType", 2), 0, 2));
    // Here an unknown number is not clamped to the nearest choice: everything but 1 means miles
    // per hour.
    car.m_SpeedType = fields.GetInt("speedType", 0) == 1 ? SpeedType::KPH : SpeedType::MPH;
    car.m_CentreOfMassOffset = fields.GetVec3("centreOfMassOffset", car.m_CentreOfMassOffset);
    car.m_MaximumSteerAngle = fields.GetFloat("maximumSteerAngle", car.m_MaximumSteerAngle);
    car.m_SteerHelper = fields.GetFloat("steerHelper", car.m_SteerHelper);
    car.m_TractionControl = fields.GetFloat("tractionControl", car.m_TractionControl);
    car.m_FullTorqueOverAllWheels = fields.GetFloat("fullTorqueOverAllWheels", car.m_FullTorqueOverAllWheels);
    car.m_ReverseTorque = fields.GetFloat("reverseTorque", car.m_ReverseTorque);
    car.m_Downforce = fields.GetFloat("downforce", car.m_Downforce);
    // A top speed of 0 or less would divide the revs by nothing.
    car.m_Topspeed = std::max(1.0f, fields.GetFloat("topspeed", car.m_Topspeed));
    car.m_RevRangeBoundary = fields.GetFloat("revRangeBoundary", car.m_RevRangeBoundary);
    car.m_SlipLimit = fields.GetFloat("slipLimit", car.m_SlipLimit);
    car.m_BrakeTorque = fields.GetFloat("brakeTorque", car.m_BrakeTorque);
    return &car;
}

// The wheels are components of their own records, made in the same pass.
void LinkController(engine::Component& component, const engine::ComponentData& fields)
{
    // The cast is not checked at run time, so this function must stay registered together with
    // `MakeController`.
    auto& car = static_cast<CarController&>(component);
    FourRefs(fields, "wheelColliders", car.m_WheelColliders);
    FourRefs(fields, "wheelMeshes", car.m_WheelMeshes);
    FourRefs(fields, "wheelPhysics", car.m_WheelPhysics);
    if (fields.HasRef("splashEffect")) {
        car.splashEffect = fields.ResolveRef("splashEffect");
    }
    // A missing wheel is only reported, and the car is kept with that slot empty. Meshes,
    // followers and the splash effect are not reported.
    for (std::size_t i = 0; i < 4; ++i) {
        if (!car.m_WheelColliders[i]) {
            engine::Log::Warning("[CarController] " + car.Owner().Path() + ": wheel collider " + std::to_string(i) + " is missing");
        }
    }
}

engine::Component* MakeParticles(engine::SceneObject& object, const engine::ComponentData& fields)
{
    auto& system = object.AddComponent<engine::ParticleSystem>();
    // Bounds keep a damaged record from asking for endless particles.
    system.rate = std::clamp(fields.GetFloat("rate", system.rate), 0.0f, 1000.0f);
    system.rateOverDistance = std::clamp(fields.GetFloat("rateOverDistance", system.rateOverDistance), 0.0f, 100.0f);
    system.lifetime = std::clamp(fields.GetFloat("lifetime", system.lifetime), 0.0f, 60.0f);
    system.maxParticles = std::clamp(fields.GetInt("maxParticles", system.maxParticles), 0, 2000);
    system.startSpeed = fields.GetFloat("startSpeed", system.startSpeed);
    system.spread = fields.GetFloat("spread", system.spread);
    system.gravity = fields.GetFloat("gravity", system.gravity);
    system.startSize = fields.GetFloat("startSize", system.startSize);
    system.endSize = fields.GetFloat("endSize", system.endSize);
    system.flat = fields.GetBool("flat", system.flat);
    system.soft = fields.GetBool("soft", system.soft);
    system.color = ColorField(fields, "color", system.color);
    // Raised to at least 1 before the cast, because a negative number would wrap around: -5 would
    // become 4294967291 instead of 1.
    system.seed = static_cast<uint32_t>(std::max(1, fields.GetInt("seed", 1)));
    return &system;
}

// Unlike `FourRefs`, this drops missing nodes and nodes without the component. The result can be
// shorter than the list in the record, so its positions must not be matched with those of the
// list.
template<typename T>
std::vector<engine::Ref<T>> ComponentRefs(const engine::ComponentData& fields, std::string_view field)
{
    std::vector<engine::Ref<T>> out;
    for (auto* object : fields.ResolveRefs(field)) {
        if (auto* component = object ? object->template GetComponent<T>() : nullptr) {
            out.emplace_back(component);
        }
    }
    return out;
}

engine::Component* MakeWheelVFX(engine::SceneObject& object, const engine::ComponentData& fields)
{
    auto& vfx = object.AddComponent<WheelVFXManager>();
    vfx.rotationWay = fields.GetInt("rotationWay", vfx.rotationWay);
    return &vfx;
}

// The systems and the wheel are components of other records, made in the same pass.
void LinkWheelVFX(engine::Component& component, const engine::ComponentData& fields)
{
    auto& vfx = static_cast<WheelVFXManager&>(component);
    vfx.particlesToActivateOnGround = ComponentRefs<engine::ParticleSystem>(fields, "particlesToActivateOnGround");
    vfx.particlesToFollowPosition = ComponentRefs<engine::ParticleSystem>(fields, "particlesToFollowPosition");
    // The reference is resolved only when the record has it; without it, or without a node behind
    // it, the slot stays as it was.
    if (auto* effect = fields.HasRef("steeringEffect") ? fields.ResolveRef("steeringEffect") : nullptr) {
        vfx.steeringEffect = effect->GetComponent<engine::ParticleSystem>();
    }
    if (auto* wheel = fields.HasRef("wheelCollider") ? fields.ResolveRef("wheelCollider") : nullptr) {
        vfx.wheelCollider = wheel->GetComponent<engine::WheelCollider>();
    }
    // Only the wheel is reported when missing; a record may leave out the particle systems without
    // a warning.
    if (!vfx.wheelCollider) {
        engine::Log::Warning("[WheelVFXManager] " + vfx.Owner().Path() + ": wheel collider is missing");
    }
}

engine::Component* MakeWheelPosition(engine::SceneObject& object, const engine::ComponentData& fields)
{
    auto& spring = object.AddComponent<WheelPositionCompute>();
    // A negative layer becomes 0, the lowest one.
    spring.animationLayer = std::max(0, fields.GetInt("animationLayer", spring.animationLayer));
    spring.forcePos = fields.GetBool("forcePos", spring.forcePos);
    spring.offset = fields.GetFloat("offset", spring.offset);
    return &spring;
}

// The animator is the root's, made in the same pass.
void LinkWheelPosition(engine::Component& component, const engine::ComponentData& fields)
{
    auto& spring = static_cast<WheelPositionCompute&>(component);
    // The target is a node and is stored as such, while the animator is a component that has to be
    // fetched from the node holding it.
    if (fields.HasRef("target")) {
        spring.target = fields.ResolveRef("target");
    }
    if (auto* holder = fields.HasRef("animator") ? fields.ResolveRef("animator") : nullptr) {
        spring.animator = holder->GetComponent<engine::Animator>();
    }
    if (!spring.target || !spring.animator) {
        engine::Log::Warning("[WheelPositionCompute] " + spring.Owner().Path() + ": target or animator is missing");
    }
}

// Registered without a link function: both references are plain nodes, not components of other
// records, so they can be resolved here.
engine::Component* MakeTerrain(engine::SceneObject& object, const engine::ComponentData& fields)
{
    auto& terrain = object.AddComponent<DrivingTerrain>();
    // `DrivingTerrain` divides positions by the width to find their cell, so the lower bound also
    // keeps it from dividing by 0.
    terrain.width = std::clamp(fields.GetFloat("width", terrain.width), 1.0f, 10000.0f);
    // A bound on the grid keeps a damaged record from asking for millions of tiles.
    terrain.nbTiles = std::clamp(fields.GetInt("nbTiles", terrain.nbTiles), 0, 20);
    if (fields.HasRef("startPosition")) {
        terrain.startPosition = fields.ResolveRef("startPosition");
    }
    if (fields.HasRef("tilesParent")) {
        terrain.tilesParent = fields.ResolveRef("tilesParent");
    }
    auto& sky = terrain.skyEnvironment;
    // These colours have no default to read from the component, so the fallbacks stand here.
    sky.zenithColor = ColorField(fields, "zenithColor", { 0.30f, 0.50f, 0.82f, 1.0f });
    sky.horizonColor = ColorField(fields, "horizonColor", { 0.78f, 0.84f, 0.90f, 1.0f });
    sky.groundColor = ColorField(fields, "groundColor", { 0.62f, 0.52f, 0.38f, 1.0f });
    // The exposure and the panels are fixed here and cannot be set from the record.
    sky.exposure = 0.6f;
    sky.studioPanels = 0.0f;
    // Copied after clamping, so the template holds a number of its own and not a reference to the
    // terrain. A later change of `terrain.width` would move the grid but not resize the tiles.
    const float width = terrain.width;
    terrain.tileTemplate = [width](engine::SceneObject& parent) -> engine::SceneObject& { return MakeGroundTile(parent, width); };
    // The tile laid first under the car is thus the same as the others.
    terrain.firstTileTemplate = terrain.tileTemplate;
    return &terrain;
}

}

void RegisterDrivingRecords(engine::World& world)
{
    // The wheel colliders that the link functions look up come from the physics records, so a
    // world needs both sets.
    engine::RegisterPhysicsRecords(world);
    auto& registry = engine::ComponentRegistry::Of(world);
    registry.Add("CarController", &MakeController, &LinkController);
    // Needs no link function, since `Awake` looks up the car on the same object and the sound on
    // it or its children.
    registry.Add("CarUserControl", [](engine::SceneObject& object, const engine::ComponentData& fields) -> engine::Component* {
        auto& input = object.AddComponent<CarUserControl>();
        input.steeringFactor = fields.GetFloat("steeringFactor", input.steeringFactor);
        input.activateKeyboard = fields.GetBool("activateKeyboard", input.activateKeyboard);
        return &input;
    });
    // Nothing is read from this record: `CarUserControl` feeds the sound its values while the car
    // drives or replays.
    registry.Add("EngineSound", [](engine::SceneObject& object, const engine::ComponentData&) -> engine::Component* {
        return &object.AddComponent<EngineSound>();
    });
    registry.Add("DrivingTerrain", &MakeTerrain);
    registry.Add("ParticleSystem", &MakeParticles);
    registry.Add("WheelVFXManager", &MakeWheelVFX, &LinkWheelVFX);
    registry.Add("WheelPositionCompute", &MakeWheelPosition, &LinkWheelPosition);
}

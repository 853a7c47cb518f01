/*
 * Builds a car from its model's data and moves it between showroom and driving. FromData gives the
 * car its own materials and resolves its nodes, Link finds components of other records once those
 * exist, and Awake gathers the driving parts and ends in the showroom state through
 * ActivateDriving(false). ActivateDriving flips the body, shape, controls, terrain and glass
 * together, while Update keeps the lights in line with `nightMode` and the brake input. Accessory
 * and selling point calls are passed on to their managers, and LaunchAnimation sends a trigger to
 * the body animator and to the network.
 */
#include "Vehicles/CarAnimated.h"
#include "Network/NetworkSync.h"

#include "AppManagement/AppManager.h"
#include "AppManagement/DoorCollider.h"
#include "Interaction/ClickableAction.h"
#include "BootOrganizer/TrunkManager.h"
#include "Vehicles/CarAXSManager.h"
#include "Vehicles/CarConfigurator.h"
#include "Vehicles/ComponentRefs.h"
#include "Vehicles/CarUSPManager.h"
#include "Vehicles/Driving/CarController.h"
#include "Vehicles/Driving/CarUserControl.h"
#include "Vehicles/Driving/DrivingRecords.h"
#include "Vehicles/Driving/DrivingTerrain.h"
#include "Vehicles/Driving/WheelVFXManager.h"

#include "engine/core/StringUtil.h"
#include "engine/anim/Animator.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/ComponentData.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/ModelAsset.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Texture2D.h"

#include <algorithm>
#include <cctype>
#include <map>

namespace {

void SetActive(const engine::Ref<engine::SceneObject>& object, bool active)
{
    if (auto* o = object.Get()) {
        o->SetActive(active);
    }
}

}

void CarAnimated::Register(engine::World& world)
{
    // A car's model carries its door and trunk animators too.
    engine::Animator::Register(world);
    // A configurable car's model carries its configurator record too.
    CarConfigurator::Register(world);
    // And its accessories.
    CarAXSManager::Register(world);
    // And its selling points.
    CarUSPManager::Register(world);
    // A drivable car's model carries its physics and driving parts too.
    RegisterDrivingRecords(world);
    // And the hotspots on its doors and boot, with the colliders taps hit.
    ClickableAction::Register(world);
    DoorCollider::Register(world);
    engine::ComponentRegistry::Of(world).Add("CarAnimated", &CarAnimated::FromData, &CarAnimated::Link);
}

engine::Component* CarAnimated::FromData(engine::SceneObject& object, const engine::ComponentData& fields)
{
    auto& car = object.AddComponent<CarAnimated>();
    car.carId = fields.GetString("carId");
    car.carName = fields.GetString("carName");
    car.carDefinition = fields.GetString("carDefinition");
    car.defaultColor = fields.GetString("defaultColor");
    car.defaultColorSecondary = fields.GetString("defaultColorSecondary");

    // Must come before the OwnMaterial calls below: they search the copies this makes, and would
    // find nothing in an empty map.
    car.TakeOwnMaterials();
    for (const auto& name : fields.GetArray("carBodyMaterials")) {
        if (auto m = car.OwnMaterial(name.AsString())) {
            car.carBodyMaterials.push_back(std::move(m));
        }
    }
    for (const auto& name : fields.GetArray("carBodyMaterialsSecondary")) {
        if (auto m = car.OwnMaterial(name.AsString())) {
            car.carBodyMaterialsSecondary.push_back(std::move(m));
        }
    }
    if (fields.Has("glassMaterial")) {
        car.glassMaterial = car.OwnMaterial(fields.GetString("glassMaterial"));
    }

    car.carBody = RefTo(fields, "carBody");
    car.shadow = RefTo(fields, "shadow");
    car.driverView = RefTo(fields, "driverView");
    car.trunkView = RefTo(fields, "trunkView");
    car.chaseCamPos = RefTo(fields, "chaseCamPos");
    car.engineSound = RefTo(fields, "engineSound");
    car.headlamps = RefTo(fields, "headlamps");
    car.headlampsLight = RefTo(fields, "headlampsLight");
    car.rearLights = RefTo(fields, "rearLights");
    car.stopLights = RefsTo(fields, "stopLights");
    car.interiorMeshes = RefsTo(fields, "interiorMeshes");
    if (auto* brake = fields.HasRef("brakeLight") ? fields.ResolveRef("brakeLight") : nullptr) {
        car.brakeLight = brake->GetComponent<engine::Light>();
        if (!car.brakeLight) {
            engine::Log::Warning("[CarAnimated] " + car.carId + ": brakeLight " + brake->Path() + " has no light");
        }
    }

    // Seat poses are records; a model may instead name eye nodes, whose
    // poses relative to the root become the records.
    for (const auto& record : fields.GetArray("seatPoses")) {
        car.seatPoses.push_back({ record.GetString("name"), record.GetVec3("localPosition"), record.GetVec3("localEuler") });
    }
    if (car.seatPoses.empty()) {
        const auto& rootT = object.GetTransform();
        for (auto* eye : fields.ResolveRefs("seatPoses")) {
            const auto& t = eye->GetTransform();
            // Taking the root's rotation out leaves the eye's own: with both turned about the same
            // axis, root 90° and eye 120° give 30°. GetSeatWorldPose multiplies the root's
            // rotation back in, so a seat follows the car.
            const engine::Quat local = glm::inverse(rootT.Rotation()) * t.Rotation();
            car.seatPoses.push_back({ eye->Name(), rootT.InverseTransformPoint(t.Position()), engine::Math::ToEuler(local) });
        }
    }

    if (const auto* model = fields.Model()) {
        for (const auto& texture : model->textures) {
            if (texture && !texture->name.empty()) {
                // Keys are lower-case, so a lookup has to lower its name the same way; textures
                // without a name are left out.
                car.defaultTextures.Set(engine::StringUtil::ToLowerAscii(texture->name), texture);
            }
        }
    }
    return &car;
}

void CarAnimated::Link(engine::Component& component, const engine::ComponentData& fields)
{
    // The animator is a component of its own record, made in the same pass
    // as this one, so it is only found once every record has been made.
    auto& car = static_cast<CarAnimated&>(component);
    if (auto* node = fields.HasRef("bodyAnimator") ? fields.ResolveRef("bodyAnimator") : nullptr) {
        car.bodyAnimator = node->GetComponent<engine::Animator>();
        if (!car.bodyAnimator) {
            engine::Log::Warning("[CarAnimated] " + car.carId + ": bodyAnimator " + node->Path() + " has no animator");
        }
    }
    if (auto* node = fields.HasRef("trunkManager") ? fields.ResolveRef("trunkManager") : nullptr) {
        car.trunkManager = node->GetComponent<TrunkManager>();
    }
    if (auto* node = fields.HasRef("carAXSManager") ? fields.ResolveRef("carAXSManager") : nullptr) {
        car.carAXSManager = node->GetComponent<CarAXSManager>();
    }
}

// Gives each material of the model one copy for this car, puts the copies into the renderers and
// records in `materials` which renderers draw with each. Painting then changes this car only, not
// whatever else uses the originals.
void CarAnimated::TakeOwnMaterials()
{
    // Keyed by the original's address, so renderers sharing a material also share its copy: three
    // renderers using one body material give one copy with three entries in `rends`.
    std::map<const engine::Material*, std::shared_ptr<engine::Material>> copies;
    for (auto* renderer : Owner().GetComponentsInChildren<engine::MeshRenderer>(true)) {
        auto shared = renderer->SharedMaterials();
        for (auto& m : shared) {
            if (!m) {
                continue;
            }
            auto& copy = copies[m.get()];
            if (!copy) {
                copy = std::make_shared<engine::Material>(*m);
            }
            m = copy;
            RendererList* list = materials.Find(copy);
            if (!list) {
                materials.Set(copy, {});
                list = materials.Find(copy);
            }
            // A renderer may hold the same material in several slots but is listed once.
            if (std::none_of(list->rends.begin(), list->rends.end(), [&](const auto& r) { return r.Get() == renderer; })) {
                list->rends.emplace_back(renderer);
            }
        }
        renderer->SetSharedMaterials(std::move(shared));
    }
}

std::shared_ptr<engine::Material> CarAnimated::OwnMaterial(const std::string& materialName) const
{
    for (const auto& [material, renderers] : materials) {
        if (material->name == materialName) {
            return material;
        }
    }
    engine::Log::Warning("[CarAnimated] " + carId + ": no renderer of the model draws with material " + materialName);
    return nullptr;
}

void CarAnimated::Awake()
{
    // The parts come first, since the plane depends on `rb` and ActivateDriving works through
    // these references. The plane too is made before ActivateDriving, which shows it.
    FindDrivingParts();
    if (rb && physicalPlaneTemplate) {
        if (auto* parent = Owner().Parent()) {
            auto& plane = physicalPlaneTemplate(*parent);
            plane.GetTransform().SetLocalPosition(engine::Vec3 { 0.0f });
            plane.GetTransform().SetLocalScale(engine::Vec3 { 1.0f });
            physicalPlane = &plane;
        }
    }
    ActivateDriving(false);
}

void CarAnimated::FindDrivingParts()
{
    rb = GetComponent<engine::Rigidbody>();
    carController = GetComponent<CarController>();
    carUserControl = GetComponent<CarUserControl>();
    // The terrain must be found while it is still below the car: PlaceTerrain later moves it under
    // the car's parent, out of reach of this search.
    carDrivingTerrain = GetComponentInChildren<DrivingTerrain>(true);
    wheelsVFX.clear();
    for (auto* vfx : Owner().GetComponentsInChildren<WheelVFXManager>(true)) {
        wheelsVFX.emplace_back(vfx);
    }
}

void CarAnimated::SetDrivingShapeEnabled(bool enabled)
{
    if (!rb) {
        return;
    }
    // Only the solid shape of the body: triggers and the door and boot
    // hotspots, which taps reach on their own layer, keep working in the showroom.
    for (auto* collider : Owner().GetComponentsInChildren<engine::Collider>(true)) {
        const bool terrain = carDrivingTerrain && collider->Owner().IsChildOf(carDrivingTerrain->Owner());
        const bool hotspot = collider->Owner().Layer() == DoorCollider::HotspotLayer;
        // Colliders whose nearest rigid body is not the car's own, such as those of a body nested
        // in it, are skipped too.
        if (!collider->IsTrigger() && !terrain && !hotspot && engine::Rigidbody::NearestTo(collider->Owner()) == rb.Get()) {
            collider->SetEnabled(enabled);
        }
    }
    for (auto* wheel : Owner().GetComponentsInChildren<engine::WheelCollider>(true)) {
        wheel->SetEnabled(enabled);
    }
}

// Moves the terrain out from under the car and lines its start point up with the car's root. The
// caller must have checked that the terrain exists. It can run again for each drive, since
// position and rotation are set from scratch.
void CarAnimated::PlaceTerrain()
{
    auto* terrain = carDrivingTerrain.Get();
    auto& object = terrain->Owner();
    object.SetParent(Owner().Parent(), false);
    // Position and rotation are reset before the start point is read, as the offset depends on
    // them.
    object.GetTransform().SetLocalPosition(engine::Vec3 { 0.0f });
    object.GetTransform().SetLocalRotation(engine::Math::Identity());
    if (auto* start = terrain->startPosition.Get()) {
        // With the root at (0, 0, 0) and the start point at (2, 0, 5) the offset is (-2, 0, -5),
        // which puts the start point exactly on the root.
        const engine::Vec3 meet = Owner().Root().GetTransform().Position() - start->GetTransform().Position();
        object.GetTransform().SetPosition(object.GetTransform().Position() + meet);
    }
    terrain->target = &Owner();
}

void CarAnimated::Start()
{
    Car::Start();
    for (const auto& lamp : stopLights) {
        SetActive(lamp, false);
    }
}

void CarAnimated::Update()
{
    // Set on each update, so a lamp switched off elsewhere comes back on at the next one.
    SetActive(headlamps, true);
    SetActive(rearLights, true);
    SetActive(headlampsLight, nightMode);
    if (auto* light = brakeLight.Get()) {
        light->Owner().SetActive(nightMode);
        // Without a driving input the intensity keeps its last value.
        if (auto* input = carUserControl.Get()) {
            // Braking is a negative input: -0.4 gives 3.0, while 0 gives the faint 0.02.
            light->intensity = input->brake < 0.0f ? 3.0f : 0.02f;
        }
    }
}

void CarAnimated::OnDestroy()
{
    // The terrain lives under the car's parent while driving: it goes with the car.
    if (auto* terrain = carDrivingTerrain.Get()) {
        GetWorld().Destroy(terrain->Owner());
    }
    // The glass is put back to the values it has outside driving, in case the car goes while
    // driving.
    if (glassMaterial) {
        glassMaterial->SetFloat("_Surface", 1.0f);
        glassMaterial->SetFloat("_Blend", 0.0f);
    }
}

// Entries read as primary/secondary or just primary: "A12/B7" and "A12" both give "A12", since
// `find` without a match returns npos and `substr` then takes the whole entry. The last non-empty
// entry wins; no app or no entry gives an empty string.
std::string CarAnimated::GetDefaultColor() const
{
    auto* app = AppManager::instance();
    if (!app) {
        return {};
    }
    std::string result;
    for (const auto& entry : app->GetCarColorsDescription(carId)) {
        if (!entry.empty()) {
            result = entry.substr(0, entry.find('/'));
        }
    }
    return result;
}

std::string CarAnimated::GetDefaultSecondaryColor() const
{
    auto* app = AppManager::instance();
    if (!app) {
        return {};
    }
    std::string result;
    for (const auto& entry : app->GetCarColorsDescription(carId)) {
        // An entry without a slash is passed over: "A12/B7" gives "B7", and "A12" alone an empty
        // string, which SetColor takes as a one-colour paint.
        if (auto slash = entry.find('/'); slash != std::string::npos) {
            result = entry.substr(slash + 1);
        }
    }
    return result;
}

void CarAnimated::SetDefaultColor()
{
    // With no colour known the primary key is empty and SetColor returns at once, keeping the
    // current paint.
    SetColor(GetDefaultColor(), GetDefaultSecondaryColor());
}

int CarAnimated::SeatCount() const
{
    if (!seatPoses.empty()) {
        return static_cast<int>(seatPoses.size());
    }
    return driverView ? 1 : 0;
}

CarAnimated::Pose CarAnimated::GetSeatWorldPose(int index) const
{
    const auto& root = GetTransform();
    if (!seatPoses.empty()) {
        // An index out of range goes to the nearest seat: with five poses, 7 becomes 4 and -2
        // becomes 0. The list must not be empty here, as the upper bound would then be -1.
        const auto& seat = seatPoses[static_cast<size_t>(std::clamp(index, 0, static_cast<int>(seatPoses.size()) - 1))];
        return { root.TransformPoint(seat.localPosition), root.Rotation() * engine::Math::Euler(seat.localEuler) };
    }
    // Here the index plays no part: the driver view stands for the one seat, and the car's root is
    // used if there is none.
    const auto& t = driverView ? driverView->GetTransform() : root;
    return { t.Position(), t.Rotation() };
}

// Switches every driving part over in one call. Each part is checked before use, so a car without
// a body, controls or terrain can pass through as well.
void CarAnimated::ActivateDriving(bool activate)
{
    isDriving = activate;
    engine::Log::Info(std::string("[CarAnimated] Activate Driving = ") + (activate ? "True" : "False"));
    SetDrivingShapeEnabled(activate);
    if (auto* body = rb.Get()) {
        // A kinematic body is not moved by forces, so the car stays put in the showroom; its solid
        // colliders are already on when it becomes free to fall.
        body->SetKinematic(!activate);
    }
    SetActive(engineSound, activate);
    if (auto* controller = carController.Get()) {
        controller->SetEnabled(activate);
    }
    if (auto* input = carUserControl.Get()) {
        input->SetEnabled(activate);
    }
    // The plane is the opposite of the driving parts: shown in the showroom, hidden while driving.
    SetActive(physicalPlane, !activate);
    for (const auto& vfx : wheelsVFX) {
        if (auto* wheel = vfx.Get()) {
            wheel->SetActivate(activate);
        }
    }
    auto* app = AppManager::instance();
    const bool headset = app && app->isMR();
    if (auto* terrain = carDrivingTerrain.Get()) {
        // Placed first: under the car its ground would join the car's body.
        if (activate) {
            PlaceTerrain();
        }
        // Also without the app: a car in the showroom never shows its terrain.
        terrain->Owner().SetActive(activate && !headset);
    }
    SetActive(shadow, !activate);
    for (const auto& mesh : interiorMeshes) {
        SetActive(mesh, !activate);
    }
    if (glassMaterial) {
        glassMaterial->SetFloat("_Surface", activate ? 0.0f : 1.0f);
        glassMaterial->SetFloat("_Blend", 0.0f);
    }
    // The headset replays the authors' drive instead of taking input.
    if (auto* input = carUserControl.Get(); input && headset && activate) {
        input->useRecord = true;
        if (input->driveRecord) {
            input->driveRecord->Reset();
        }
    }
}

void CarAnimated::SetNight(bool night)
{
    // Only stored here: Update applies it to the lights, so they change with the next update,
    // while the terrain is told at once.
    nightMode = night;
    if (auto* terrain = carDrivingTerrain.Get()) {
        terrain->SetSkyExposure(night ? 0.05f : 0.6f);
    }
}

void CarAnimated::ActivateAxs(int id, bool activate)
{
    auto* manager = carAXSManager.Get();
    if (!manager) {
        engine::Log::Warning("[CarAnimated] " + carId + ": no accessories to switch");
        return;
    }
    if (!manager->IsValidId(id)) {
        engine::Log::Warning("[CarAnimated] " + carId + ": accessory " + std::to_string(id) + " is outside the list of " +
                             std::to_string(manager->axsList.size()) + "; ignored");
        return;
    }
    manager->ActivateAxs(id, activate);
}

void CarAnimated::ActivateUSP(int id, bool activate)
{
    if (auto* manager = carUSPManager.Get()) {
        manager->ActivateUSP(id, activate);
    }
}

void CarAnimated::LaunchAnimation(const std::string& trigger)
{
    // The network gets the trigger even when the car has no body animator.
    if (auto* animator = bodyAnimator.Get()) {
        animator->SetTrigger(trigger);
    }
    // Only the headset has clients, so a tablet's own animations stay its own.
    if (auto* sync = NetworkSync::instance()) {
        sync->UpdateCarAnimation(trigger);
    }
}

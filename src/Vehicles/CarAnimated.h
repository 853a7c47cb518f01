#pragma once

#include "Vehicles/Car.h"
#include "Vehicles/MaterialsToRenderer.h"
#include "Vehicles/NameToTexture.h"
#include "Vehicles/SeatAnimators.h"

#include "engine/anim/Animator.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Light.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class AssetBundle;
class ComponentData;
class Material;
class World;
}
class TrunkManager;
class CarAXSManager;
class CarUSPManager;
class CarController;
class CarUserControl;
class DrivingTerrain;
class WheelVFXManager;
namespace engine {
class Rigidbody;
}

// The component at the root of every car model: the car's identity
// (`carId`) and the hub through which the showroom reaches the car's parts
// (body materials, viewpoints and seat poses, animators, lamps). Its own
// behaviour is small: it paints the body, switches the car between the
// showroom and driving, drives the lamps every frame and answers seat poses.
//
// Its fields are the model's scene data, read from the "CarAnimated" record
// of the root's glTF extras (see Register). Every part is optional: each
// step skips what the model does not provide.
class CarConfigurator;

class CarAnimated : public Car {
public:
    // One seat's eye pose, in the car root's space.
    struct SeatPose {
        std::string name;
        engine::Vec3 localPosition { 0.0f };
        engine::Vec3 localEuler { 0.0f }; // degrees
    };
    using Pose = engine::Pose;

    // Registers the "CarAnimated" record of model extras in the world's
    // component registry. Fields: the strings `carId`, `carName`,
    // `carDefinition`, `defaultColor`, `defaultColorSecondary`; the material
    // names `carBodyMaterials`, `carBodyMaterialsSecondary` (lists) and
    // `glassMaterial`; `seatPoses` as records {name, localPosition,
    // localEuler}. References: `carBody`, `shadow`, `driverView`,
    // `trunkView`, `chaseCamPos`, `engineSound`, `headlamps`,
    // `headlampsLight`, `rearLights`, `brakeLight` (a node with a light),
    // `bodyAnimator` (a node with an animator), the lists `stopLights` and
    // `interiorMeshes`, and `seatPoses` as nodes whose poses become seat
    // poses when the fields carry none.
    static void Register(engine::World& world);

    // Paint.
    // The catalogue's default paint of the car in the current country.
    void SetDefaultColor();
    std::string GetDefaultColor() const;
    std::string GetDefaultSecondaryColor() const;

    // Seats.
    int SeatCount() const;
    // The index is clamped to the seats there are.
    Pose GetSeatWorldPose(int index) const;

    // Modes.
    void ActivateDriving(bool activate);
    void SetNight(bool night);
    // Fires a trigger on the body animator.
    void LaunchAnimation(const std::string& trigger);
    // Switches accessory `id` of the car's accessory manager on or off. The
    // id may come from a paired device, so one outside the list is logged
    // and ignored.
    void ActivateAxs(int id, bool activate);
    // Opens one of the car's selling points (the paired device asks).
    void ActivateUSP(int id, bool activate);

    // Identity and paint keys.
    std::string defaultColor;
    std::string defaultColorSecondary;
    std::string carId;

    // Parts and viewpoints.
    engine::Ref<engine::SceneObject> carBody;
    engine::Ref<engine::SceneObject> shadow;
    engine::Ref<engine::SceneObject> driverView;
    engine::Ref<engine::SceneObject> trunkView;
    std::vector<SeatPose> seatPoses;
    engine::Ref<engine::Animator> bodyAnimator;
    SeatAnimators seatAnimators;
    // The boot organiser of this car.
    engine::Ref<TrunkManager> trunkManager;
    // The accessories of this car.
    engine::Ref<CarAXSManager> carAXSManager;
    // The car's selling points; set by the component itself.
    engine::Ref<CarUSPManager> carUSPManager;

    // Driving. The physics parts are found on the model at creation; a car
    // without a driving input is not drivable.
    engine::Ref<engine::Rigidbody> rb;
    engine::Ref<CarController> carController;
    engine::Ref<CarUserControl> carUserControl;
    engine::Ref<DrivingTerrain> carDrivingTerrain;
    // The wheels' dust and skid marks, shown only while driving.
    std::vector<engine::Ref<WheelVFXManager>> wheelsVFX;
    // Builds the ground the car stands on outside driving, under the car's parent; none by default.
    std::function<engine::SceneObject&(engine::SceneObject& parent)> physicalPlaneTemplate;
    engine::Ref<engine::SceneObject> physicalPlane;
    std::vector<engine::Ref<engine::SceneObject>> stopLights;
    engine::Ref<engine::SceneObject> engineSound;
    engine::Ref<engine::SceneObject> chaseCamPos;
    std::vector<engine::Ref<engine::SceneObject>> interiorMeshes;
    std::shared_ptr<engine::Material> glassMaterial;

    // Lamps.
    engine::Ref<engine::SceneObject> rearLights;
    engine::Ref<engine::Light> brakeLight;
    engine::Ref<engine::SceneObject> headlamps;
    engine::Ref<engine::SceneObject> headlampsLight;
    bool nightMode { false };

    // Configurator: set by the model's CarConfigurator record; none for a
    // car that is not configurable.
    engine::Ref<CarConfigurator> configurator;

    // Textures.
    MaterialsToRenderer materials;
    NameToTexture defaultTextures;
    std::shared_ptr<engine::AssetBundle> texsBundle;

    bool isDriving { false };

    // The car's own copy of a model material, by name; null (logged) when
    // no renderer of the car draws with it.
    std::shared_ptr<engine::Material> OwnMaterial(const std::string& materialName) const;

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    static engine::Component* FromData(engine::SceneObject& object, const engine::ComponentData& fields);
    static void Link(engine::Component& component, const engine::ComponentData& fields);
    void FindDrivingParts();
    // Colliders and wheels take part only in a drive, so that the showroom's rays never meet the car's driving shape.
    void SetDrivingShapeEnabled(bool enabled);
    void PlaceTerrain();
    // Gives the car its own copy of each material of its renderers, so that
    // painting one car never repaints another instance of the same model.
    void TakeOwnMaterials();
};

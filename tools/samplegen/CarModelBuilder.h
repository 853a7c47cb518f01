#pragma once

#include "samplegen/BodyShape.h"
#include "samplegen/CarDesign.h"
#include "samplegen/GltfBuilder.h"
#include "samplegen/MeshBuilder.h"

#include <nlohmann/json.hpp>

#include <string>

namespace tools {

// Turns one CarDesign into a complete car model: sculpted body with glass,
// opening doors and boot lid, wheels, interior with seats, lamps and lights,
// viewpoints, selling-point hotspots, accessories, the trunk volume, and the
// component data the showroom's importer reads from the node extras.
//
// Everything is authored in the showroom's space, the car facing +z; the
// written glTF therefore has the car facing -z (see GltfBuilder).
class CarModelBuilder {
public:
    explicit CarModelBuilder(CarDesign design);

    // Writes the .glb, and the heavy textures as <name>.png into
    // `texturesDir`. False (with a log line) on any write failure.
    bool Build(const std::string& glbPath, const std::string& texturesDir);

    // The car's entry of cars.json: id, name, dimensions and the keys that
    // the catalogue and translation documents need.
    const nlohmann::ordered_json& Summary() const { return summary; }

    // Names of the textures that exist light in the model and heavy in the
    // texture bundle; a configurable car adds its sport rim's.
    std::vector<std::string> StreamedTextures() const;

    // The pulsing ring under each door and the boot lid, whose hotspot
    // scales it.
    static constexpr const char* HotspotRingName = "HotspotRing";

private:
    enum class Owner { Body, DoorFL, DoorFR, DoorRL, DoorRR, Boot };
    struct QuadClass {
        Owner owner { Owner::Body };
        std::string material;
    };

    void Plan();
    QuadClass Classify(int row, int col) const;
    void AddMaterials();
    void AddBodyAndOpenings(int bodyNode);
    void AddWheels(int bodyNode);
    void AddInterior(int root);
    void AddLights(int root, int bootNode);
    void AddViewpointsAndHotspots(int root);
    void AddAccessories(int root);
    // The trunk volume of each seat layout.
    void AddTrunkVolume(int root);
    // The trunk organiser's set-up by version: seats, layouts and demos.
    nlohmann::json TrunkByVersion() const;
    // Per version key, the node paths of that version's selling points.
    nlohmann::json UspByVersion() const;
    nlohmann::json TrunkConfiguration(bool withFamilyDemo) const;
    void AddShadow(int root);
    void AddAnimations();
    void AddDrivingParts(int root);
    void AddWheelEffects(int follower, const std::string& followerPath, const std::string& wheelPath, int rotationWay);
    void AddRootComponents(int root);
    // The grilles and the roof spoiler that tell a configurable car's versions apart.
    void AddVersionParts(int bodyNode, int bootNode);
    nlohmann::json ConfiguratorComponent() const;
    // The colour a streamed texture is made in, at both sizes.
    glm::vec4 TextureTint(const std::string& texture) const;
    int AddLookNode(const std::string& name, int parent, glm::vec3 localPos, glm::vec3 lookAtLocal);

    CarDesign d;
    BodyShape shape;
    GltfBuilder gltf;
    nlohmann::ordered_json summary;

    // Layout worked out by Plan(), all z in the car's space.
    float zFrontDoor { 0 }, zPillarB { 0 }, zRearDoor { 0 };
    float zWsBase { 0 }, zWsTop { 0 }, zRoofRear { 0 }, zRearBase { 0 }, zLidHinge { 0 };
    float zSideFront { 0 }, zSideRear { 0 };
    float wheelX { 0 }, wheelHouseX { 0 };
    nlohmann::json drivingComponents;
    float cabinFloor { 0 }, hipY { 0 }, hipFrontZ { 0 }, hipRearZ { 0 };
    glm::vec3 trunkCenter { 0 }, trunkHalf { 0 };
    std::vector<float> stations;
    std::vector<std::vector<glm::vec2>> profiles;
    MeshBuilder::Grid shell;

    // Hinge nodes and their pivots.
    struct Opening {
        std::string name;
        Owner owner;
        glm::vec3 pivot;
        int node { -1 };
        glm::quat open;
        std::string openTrigger, closeTrigger, layer;
    };
    std::vector<Opening> openings;
    void AddHotspotRing(const Opening& o);
    std::vector<std::string> seatPosePaths;
    // Per upholstery, the seat trims it shows (none for the first, the cloth).
    std::vector<std::vector<std::string>> upholsteryPaths;
    // The rear seats' folding backrests: the seat's node name and the
    // backrest's node.
    struct Backrest {
        std::string seat;
        int node { -1 };
    };
    std::vector<Backrest> rearBackrests;
    // Height of the folded rear backrests' top, car space.
    float foldedFloorY { 0 };
    std::vector<std::string> hotspotPaths;
    std::vector<std::string> accessoryPaths;
    std::vector<std::string> rimPaths, sportRimPaths;
    // Each wheel on its spring: its node in the body and rest place there,
    // the clip that moves it through the travel, and its collider's node and
    // record, which gets the clip's animator layer once the layers are counted.
    struct WheelSpring {
        std::string name;
        int wheelNode { -1 };
        glm::vec3 rest { 0 };
        int colliderNode { -1 };
        nlohmann::json collider;
        std::string followerPath;
    };
    std::vector<WheelSpring> springs;
    glm::vec3 headlampPos[2] {};
    glm::vec3 rearLampPos[2] {};
};

}

/*
 * Reads the generated glb of each sample car back and checks that its nodes, clips, materials,
 * geometry and component data fit together and match the car's catalogue entry. The fixture loads
 * the models once into a shared list, which the tests only read, so their order does not matter.
 * Tests find nodes by slash-separated paths below the model root and take component data from the
 * node extras through Component. Positions are in glTF space, where the front is toward -z, left
 * is -x and up is +y. WorldView chains the node matrices where a test needs a viewpoint's place
 * and direction.
 */
#include "../SampleContent.h"
#include "common/GltfExtras.h"
#include "common/ModelInspector.h"
#include "samplegen/LuggageDesign.h"

#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

namespace {

using tools::GltfExtras;
using tools::ModelInspector;

// The entry is the car's object from sample::Cars(), kept beside the model so tests can compare
// the two, for example the measured length with the listed one.
struct LoadedCar {
    std::string id;
    nlohmann::json entry;
    tinygltf::Model model;
};

// Loads every generated car once for the whole suite.
class SampleCars : public testing::Test {
protected:
    // Runs once before the first test of the suite. A car whose glb does not load is left out here
    // rather than failing at once; the count check in SetUp then reports it, since three loaded
    // cars are one too few.
    static void SetUpTestSuite()
    {
        cars = new std::vector<LoadedCar>();
        for (const auto& entry : sample::Cars()) {
            std::string error;
            auto model = ModelInspector::LoadGlb(sample::ModelsDir() + "/" + entry["carId"].get<std::string>() + ".glb", &error);
            // The model is moved because it holds the whole file's buffers, which would otherwise
            // be copied for each car.
            if (model)
                cars->push_back({ entry["carId"], entry, std::move(*model) });
        }
    }
    // Runs after the last test of the suite and frees the list, so no reference into a model may
    // outlive the tests.
    static void TearDownTestSuite()
    {
        delete cars;
        cars = nullptr;
    }
    // A fatal failure in SetUp keeps the test body from running, so the loops over the cars never
    // pass just because the list is short or empty.
    void SetUp() override { ASSERT_GE(cars->size(), 4u) << "at least four sample cars were generated and parse as glb"; }

    // Gives an empty array when a node has no extras or no component list, so callers can loop
    // over the result without checking. The node index must be valid.
    static nlohmann::json Components(const tinygltf::Model& model, int node)
    {
        const auto extras = GltfExtras::ToJson(model.nodes[static_cast<std::size_t>(node)].extras);
        return extras.is_object() && extras.contains("components") ? extras["components"] : nlohmann::json::array();
    }
    // Returns a copy of the first component of the given type on the node, or a JSON null when
    // either the node or the type is missing. Callers tell the two outcomes apart with
    // is_object().
    static nlohmann::json Component(const tinygltf::Model& model, const std::string& path, const std::string& type)
    {
        const int node = ModelInspector::FindNode(model, path);
        if (node < 0)
            return nullptr;
        for (const auto& c : Components(model, node))
            if (c.value("type", "") == type)
                return c;
        return nullptr;
    }
    // The pointer leads into the model's own material list, so it is good only while that model
    // stays loaded and unchanged; null means that no material has the name.
    static const tinygltf::Material* Material(const tinygltf::Model& model, const std::string& name)
    {
        for (const auto& m : model.materials)
            if (m.name == name)
                return &m;
        return nullptr;
    }

    // Owned by the fixture class: created in SetUpTestSuite, deleted in TearDownTestSuite. It is
    // static because gtest makes a new fixture object for each test.
    static std::vector<LoadedCar>* cars;
};

std::vector<LoadedCar>* SampleCars::cars = nullptr;

TEST_F(SampleCars, CarryEveryNamedPartTheShowroomUses)
{
    // Paths are relative to the model root, which is the empty string. A path is found only if
    // each parent on the way has the right name too, so moving a node to another parent breaks the
    // check as surely as renaming it.
    const std::vector<std::string> required = {
        "", "Body", "Body/Door_FL", "Body/Door_FR", "Body/Door_RL", "Body/Door_RR", "Body/Boot",
        "Body/Wheel_FL/Tyre", "Body/Wheel_FL/Rim", "Body/Wheel_FR", "Body/Wheel_RL", "Body/Wheel_RR",
        "Interior", "Interior/Seat_Driver/SeatPose_Driver", "Interior/Seat_Passenger/SeatPose_Passenger",
        "Interior/Seat_RearLeft/SeatPose_RearLeft", "Interior/Seat_RearRight/SeatPose_RearRight",
        "Viewpoints/Viewpoint_Driver", "Viewpoints/Viewpoint_Trunk", "Viewpoints/ChaseCam",
        "Hotspots/Hotspot_Headlights/View", "Hotspots/Hotspot_Wheels", "Hotspots/Hotspot_Interior", "Hotspots/Hotspot_Trunk",
        "Hotspots/Hotspot_Roof", "Accessories/AXS_RoofBox/View", "Accessories/AXS_RoofBars", "TrunkVolume", "Shadow",
        "Lights/Headlamps/Lamp_Front_L", "Lights/Headlamps/Lamp_Front_R", "Lights/HeadlampsLight",
        "Body/Boot/RearLights/Lamp_Rear_L", "Body/Boot/RearLights/Lamp_Rear_R", "Body/Boot/BrakeLight",
    };
    for (const auto& car : *cars) {
        SCOPED_TRACE(car.id);
        EXPECT_EQ(car.model.nodes[static_cast<std::size_t>(car.model.scenes[0].nodes[0])].name, car.id) << "the model root is named after the car id";
        for (const auto& path : required)
            EXPECT_GE(ModelInspector::FindNode(car.model, path), 0) << "node \"" << path << "\" exists";
    }
}

TEST_F(SampleCars, EveryOpeningHasOpenAndCloseClipsOnItsHinge)
{
    for (const auto& car : *cars) {
        SCOPED_TRACE(car.id);
        // The name serves twice: as the hinge node under Body and as the stem of the clip names,
        // so "Door_FL" leads to Body/Door_FL, Door_FL_Open and Door_FL_Close.
        for (const std::string name : { "Door_FL", "Door_FR", "Door_RL", "Door_RR", "Boot" }) {
            const int hinge = ModelInspector::FindNode(car.model, "Body/" + name);
            ASSERT_GE(hinge, 0);
            // Final rotation of each matching clip, keyed by clip name. Having two entries after
            // the loop proves that both the open and the close clip were found.
            std::map<std::string, glm::quat> lastKey;
            for (const auto& anim : car.model.animations) {
                if (anim.name != name + "_Open" && anim.name != name + "_Close")
                    continue;
                ASSERT_EQ(anim.channels.size(), 1u) << anim.name << " drives one channel";
                EXPECT_EQ(anim.channels[0].target_node, hinge) << anim.name << " targets the hinge node";
                EXPECT_EQ(anim.channels[0].target_path, "rotation") << anim.name << " turns the hinge";
                const auto& sampler = anim.samplers[static_cast<std::size_t>(anim.channels[0].sampler)];
                const auto times = ModelInspector::ReadFloats(car.model, sampler.input);
                const auto values = ModelInspector::ReadFloats(car.model, sampler.output);
                ASSERT_FALSE(times.empty());
                // A rotation takes four floats per key, so two keys need eight values. Cubic
                // spline output stores three quaternions per key and would fail here, which
                // matters because the next lines take the last four floats as the final pose.
                ASSERT_EQ(values.size(), times.size() * 4);
                EXPECT_NEAR(times.back() - times.front(), 1.0f, 0.25f) << anim.name << " lasts about a second";
                const std::size_t k = values.size() - 4;
                // glTF stores a quaternion as x, y, z, w, while this glm constructor takes w
                // first, so the fourth float is passed ahead of the others.
                lastKey[anim.name] = glm::quat(values[k + 3], values[k], values[k + 1], values[k + 2]);
            }
            ASSERT_EQ(lastKey.size(), 2u) << name << " has an open and a close clip";
            const glm::quat open = lastKey[name + "_Open"];
            EXPECT_GT(std::abs(glm::angle(open)), glm::radians(45.0f)) << name << " opens wide";
            // A quaternion and its negative are the same rotation, so the sign of w is dropped. w
            // is the cosine of half the angle: a tolerance of 0.0001 lets the panel rest at most
            // about 1.6 degrees from its unturned pose.
            EXPECT_NEAR(std::abs(lastKey[name + "_Close"].w), 1.0f, 1e-4f) << name << " closes back to rest";

            // The free edge of the panel must swing away from the body: the
            // door's rear edge outward, the lid's rear edge upward.
            const auto& node = car.model.nodes[static_cast<std::size_t>(hinge)];
            // The panel's mesh has to sit on the hinge node itself, not on a child, because its
            // vertices are read here and turned about that node's origin.
            const auto& mesh = car.model.meshes[static_cast<std::size_t>(node.mesh)];
            glm::vec3 farthest(0.0f);
            for (const auto& prim : mesh.primitives) {
                const auto pos = ModelInspector::ReadFloats(car.model, prim.attributes.at("POSITION"));
                // The hinge is the local origin and +z is the rear, so the vertex with the
                // greatest z marks the free edge. Positions come as a flat list of floats, three
                // to a vertex.
                for (std::size_t i = 0; i + 2 < pos.size(); i += 3)
                    if (pos[i + 2] > farthest.z)
                        farthest = { pos[i], pos[i + 1], pos[i + 2] };
            }
            // Turning the local vertex by the last key gives its open position in the hinge's own
            // frame; the node's translation would shift both points alike and can be left out.
            const glm::vec3 moved = open * farthest;
            if (name == "Boot")
                EXPECT_GT(moved.y, farthest.y + 0.2f) << "the boot lid lifts";
            else {
                // The sign of the hinge's x tells the side, so one comparison serves both. For a
                // left door whose edge moves from x = 0 to x = -0.6, outward is -1 and the test
                // reads 0.6 > 0.3.
                const float outward = node.translation[0] < 0.0 ? -1.0f : 1.0f;
                EXPECT_GT(outward * moved.x, outward * farthest.x + 0.3f) << name << " swings out of the car, not into it";
            }
        }
    }
}

TEST_F(SampleCars, ComponentReferencesNameExistingNodes)
{
    for (const auto& car : *cars) {
        SCOPED_TRACE(car.id);
        // Counted so that a model without component data fails at the end instead of passing
        // because the loop had nothing to look at.
        std::size_t components = 0;
        for (std::size_t n = 0; n < car.model.nodes.size(); ++n) {
            for (const auto& c : Components(car.model, static_cast<int>(n))) {
                ++components;
                ASSERT_TRUE(c["type"].is_string()) << "each component names its type";
                // Empty members are left out of the extras.
                ASSERT_TRUE(c.value("fields", nlohmann::json::object()).is_object()) << c["type"] << " fields form an object";
                // The refs member may be missing when a component points at nothing; the empty
                // object then makes the loop below do nothing.
                const auto refs = c.value("refs", nlohmann::json::object());
                ASSERT_TRUE(refs.is_object()) << c["type"] << " refs form an object";
                for (const auto& [field, ref] : refs.items()) {
                    // A reference is either one path or a list of paths. Wrapping a single one in
                    // an array lets the same loop check both forms.
                    const auto paths = ref.is_array() ? ref : nlohmann::json::array({ ref });
                    for (const auto& path : paths) {
                        ASSERT_TRUE(path.is_string()) << c["type"] << "." << field << " holds node paths";
                        EXPECT_GE(ModelInspector::FindNode(car.model, path), 0) << c["type"] << "." << field << " -> \"" << path.get<std::string>() << "\"";
                    }
                }
            }
        }
        EXPECT_GE(components, 12u) << "the car carries its component data";
    }
}

TEST_F(SampleCars, RootCarriesTheCarAndItsDoorAnimator)
{
    // Door layers, triggers and states the showroom fires and checks.
    const std::vector<std::pair<std::string, std::string>> triggers = {
        { "OpenFLDoor", "CloseFLDoor" }, { "OpenFRDoor", "CloseFRDoor" }, { "OpenRLDoor", "CloseRLDoor" },
        { "OpenRRDoor", "CloseRRDoor" }, { "OpenTrunk", "CloseTrunk" },
    };
    for (const auto& car : *cars) {
        SCOPED_TRACE(car.id);
        const auto carAnimated = Component(car.model, "", "CarAnimated");
        // This has to be a fatal check: the object is const, and nlohmann's const operator[] has
        // no defined result for a key that is not there.
        ASSERT_TRUE(carAnimated.is_object()) << "the root carries CarAnimated";
        EXPECT_EQ(carAnimated["fields"]["carId"], car.id);
        EXPECT_EQ(carAnimated["fields"]["carName"], car.entry["carName"]);
        EXPECT_FALSE(carAnimated["fields"]["carDefinition"].get<std::string>().empty()) << "the car has a definition";
        EXPECT_EQ(carAnimated["fields"]["carBodyMaterials"], nlohmann::json::array({ "Paint_Primary" }));
        EXPECT_EQ(carAnimated["fields"]["carBodyMaterialsSecondary"], nlohmann::json::array({ "Paint_Secondary" }));
        for (const char* ref : { "driverView", "trunkView", "bodyAnimator", "trunkManager", "carUSPManager", "carAXSManager", "carBody", "headlamps", "rearLights" })
            EXPECT_TRUE(carAnimated["refs"].contains(ref)) << "CarAnimated references " << ref;
        EXPECT_EQ(carAnimated["refs"]["seatPoses"].size(), 4u) << "four seat poses";
        for (const char* type : { "Animator", "CarUSPManager", "CarAXSManager", "TrunkManager" })
            EXPECT_TRUE(Component(car.model, "", type).is_object()) << "the root carries " << type;

        const auto animator = Component(car.model, "", "Animator")["fields"];
        // Clip and parameter names are gathered first, so that each state and transition below can
        // be checked against what the model really declares.
        std::set<std::string> clips;
        for (const auto& a : car.model.animations)
            clips.insert(a.name);
        std::set<std::string> parameters;
        for (const auto& p : animator["parameters"])
            parameters.insert(p["name"]);
        // The branches below rely on this order of layers: 0 is the base, 1 to 5 the doors and
        // boot, 6 and 7 the backrests, 8 to 11 the wheel springs.
        ASSERT_EQ(animator["layers"].size(), 12u) << "a base layer, five door layers, the two rear backrests' layers and the four wheels' springs";
        for (std::size_t i = 0; i < animator["layers"].size(); ++i) {
            const auto& layer = animator["layers"][i];
            // Transitions are left out of the data when a layer has none, so a missing member
            // counts as an empty list.
            const auto transitions = layer.value("transitions", nlohmann::json::array());
            std::set<std::string> states;
            for (const auto& s : layer["states"]) {
                states.insert(s["name"]);
                const std::string clip = s["clip"];
                // An empty clip name is allowed and means that the state plays nothing; any other
                // name must match an animation exactly.
                EXPECT_TRUE(clip.empty() || clips.count(clip)) << "state clip " << clip << " is a glTF animation";
            }
            EXPECT_TRUE(states.count(layer["defaultState"])) << "layer " << i << " starts in one of its states";
            for (const auto& t : transitions) {
                // "Any" is accepted as a source although no state has that name; a target must be
                // a real state.
                EXPECT_TRUE(t["from"] == "Any" || states.count(t["from"])) << "transition source exists";
                EXPECT_TRUE(states.count(t["to"])) << "transition target exists";
                EXPECT_TRUE(parameters.count(t["trigger"])) << "trigger " << t["trigger"] << " is declared";
            }
            // The base layer has had the general checks above; its set of states is not fixed by
            // this test.
            if (i == 0)
                continue;
            // This must come before the backrest test: layers 8 to 11 are also above
            // triggers.size(), and would be held to the backrest states if the order were swapped.
            if (i >= 8) {
                // A wheel's spring rests on no clip until its travel is scrubbed.
                EXPECT_EQ(states, (std::set<std::string> { "Rest", "Travel" })) << "spring layer " << i << " states";
                EXPECT_EQ(layer["defaultState"], "Rest") << "the tyres rest where the model put them";
                continue;
            }
            // With five trigger pairs and the springs already handled, only layers 6 and 7 get
            // here.
            if (i > triggers.size()) {
                // The trunk organiser folds from "Wait" or "High" and raises from "Low".
                EXPECT_EQ(states, (std::set<std::string> { "Wait", "Low", "High" })) << "backrest layer " << i << " states";
                EXPECT_EQ(layer["defaultState"], "Wait") << "backrests rest upright";
                continue;
            }
            EXPECT_EQ(states, (std::set<std::string> { "Wait", "Open", "Close" })) << "door layer " << i << " states";
            EXPECT_EQ(layer["defaultState"], "Wait") << "doors rest closed";
            std::set<std::string> layerTriggers;
            for (const auto& t : transitions)
                layerTriggers.insert(t["trigger"]);
            // Comparing whole sets catches a stray trigger as well as a missing one. For layer 2
            // the set must be exactly OpenFRDoor and CloseFRDoor.
            EXPECT_EQ(layerTriggers, (std::set<std::string> { triggers[i - 1].first, triggers[i - 1].second })) << "layer " << i << " triggers";
        }
    }
}

TEST_F(SampleCars, PaintMaterialsCarryEveryPaintProperty)
{
    // Each property has to be present in the extras even where its value is zero, because the
    // check below asks for the key and not for a value.
    const std::vector<std::string> properties = {
        "_Color", "_BaseColor", "_FresnelColor", "_FresnelColor2", "_FlakesColor", "_Fresnel_Power", "_Fresnel_Power2",
        "_Metallic", "_Fresnel_Metallic", "_Glossiness", "_Smoothness", "_Coat_Value", "_Dust", "_Tiling_Flakes",
        "_Fresnel_Flakes", "_FlakesBumpStrength",
    };
    for (const auto& car : *cars) {
        SCOPED_TRACE(car.id);
        for (const std::string name : { "Paint_Primary", "Paint_Secondary" }) {
            const auto* mat = Material(car.model, name);
            ASSERT_NE(mat, nullptr) << name << " exists";
            const auto extras = GltfExtras::ToJson(mat->extras);
            EXPECT_EQ(extras["shader"], "CarPaint") << name << " uses the car paint shader";
            for (const auto& p : properties)
                EXPECT_TRUE(extras["properties"].contains(p)) << name << " sets " << p;
            // Four components are required, so a colour written as plain RGB fails even though its
            // key is there.
            for (const char* colour : { "_Color", "_BaseColor", "_FresnelColor", "_FresnelColor2", "_FlakesColor" })
                EXPECT_EQ(extras["properties"][colour].size(), 4u) << colour << " is RGBA";
        }
        const auto glass = GltfExtras::ToJson(Material(car.model, "Glass")->extras);
        EXPECT_EQ(glass["shader"], "Glass");
        EXPECT_EQ(glass["properties"]["_Surface"], 1) << "glass is transparent in the showroom";
        EXPECT_EQ(glass["properties"]["_Blend"], 0);
        EXPECT_LT(glass["properties"]["_BaseColor"][3].get<double>(), 1.0) << "glass is see-through";
        for (const std::string name : { "Tyre", "Rim", "Interior", "Lamp_Front", "Lamp_Rear" })
            EXPECT_EQ(GltfExtras::ToJson(Material(car.model, name)->extras)["shader"], "Standard") << name;
    }
}

TEST_F(SampleCars, SizesArePlausibleAndDifferBetweenCars)
{
    std::vector<glm::vec3> sizes;
    for (const auto& car : *cars) {
        SCOPED_TRACE(car.id);
        // The shadow and the accessories are left out of the measurement, since a roof box would
        // add to the height and the catalogue dimensions would no longer match.
        const auto stats = ModelInspector::Inspect(car.model, { "Shadow", "Accessories" });
        const glm::vec3 size = stats.max - stats.min;
        // The lowest point is compared with zero in both directions, so a car that floats fails
        // just like one that sinks into the ground.
        EXPECT_NEAR(stats.min.y, 0.0f, 0.01f) << "wheels stand on y = 0";
        EXPECT_GE(size.z, 3.5f) << "length";
        EXPECT_LE(size.z, 5.2f) << "length";
        EXPECT_GE(size.y, 1.3f) << "height";
        EXPECT_LE(size.y, 1.95f) << "height";
        EXPECT_GE(size.x, 1.6f) << "width";
        EXPECT_LE(size.x, 2.3f) << "width with mirrors";
        EXPECT_NEAR(size.z, car.entry["dimensions"]["length"].get<float>(), 0.06f) << "cars.json gives the model's length";
        EXPECT_NEAR(size.y, car.entry["dimensions"]["height"].get<float>(), 0.06f) << "cars.json gives the model's height";
        sizes.push_back(size);
    }
    // Compares each pair of cars once, six pairs for four cars. The larger of the two differences
    // counts, so equal lengths are accepted when the heights are more than 0.1 apart.
    for (std::size_t i = 0; i < sizes.size(); ++i)
        for (std::size_t j = i + 1; j < sizes.size(); ++j)
            EXPECT_GT(std::max(std::abs(sizes[i].z - sizes[j].z), std::abs(sizes[i].y - sizes[j].y)), 0.1f)
                << (*cars)[i].id << " and " << (*cars)[j].id << " differ clearly in length or height";
}

TEST_F(SampleCars, NormalsFaceOutAndTheBudgetHolds)
{
    for (const auto& car : *cars) {
        SCOPED_TRACE(car.id);
        const auto stats = ModelInspector::Inspect(car.model);
        EXPECT_LE(stats.triangles, 60000u) << "triangle budget per car";
        // Agreement alone does not show that panels face outward, as triangles and normals could
        // both point inward; the volume check at the end of this test covers that case.
        EXPECT_GE(stats.windingAgreement, 0.99) << "triangles are wound the way their normals face";
        EXPECT_LT(stats.normalLengthError, 1e-3f) << "normals are unit length";
        const glm::vec3 size = ModelInspector::Inspect(car.model, { "Shadow", "Accessories" }).max - stats.min;
        EXPECT_GT(stats.bodyVolume, 0.3 * static_cast<double>(size.x * size.y * size.z))
            << "the outer panels enclose a positive volume: they face outward";
    }
}

TEST_F(SampleCars, FrontFacesMinusZInGltfSoTheImporterTurnsItToPlusZ)
{
    for (const auto& car : *cars) {
        SCOPED_TRACE(car.id);
        // Reads only the node's own translation and applies no parent matrix. The two wheels
        // compared below are both children of Body, so their order along z holds regardless of
        // where Body sits. The node must exist, as a result of -1 would index outside the list.
        auto worldZ = [&](const std::string& path) {
            const int node = ModelInspector::FindNode(car.model, path);
            return static_cast<float>(car.model.nodes[static_cast<std::size_t>(node)].translation[2]);
        };
        EXPECT_LT(worldZ("Body/Wheel_FL"), worldZ("Body/Wheel_RL")) << "front wheels are toward -z in glTF";
        EXPECT_LT(car.model.nodes[static_cast<std::size_t>(ModelInspector::FindNode(car.model, "Body/Wheel_FL"))].translation[0], 0.0)
            << "left wheels are at -x";
        EXPECT_LT(worldZ("Lights/Headlamps/Lamp_Front_L"), 0.0f) << "headlamps are at the front";
    }
}

// World position and viewing direction of a node; glTF views look along -z.
std::pair<glm::vec3, glm::vec3> WorldView(const tinygltf::Model& model, const std::string& path)
{
    // Multiplies the matrices from the root down, parent on the left. For
    // "Viewpoints/Viewpoint_Driver" these are the root, "Viewpoints" and then the full path. Each
    // of these nodes must exist, because the index FindNode returns is used unchecked.
    glm::mat4 world(1.0f);
    std::string prefix;
    world = ModelInspector::LocalMatrix(model.nodes[static_cast<std::size_t>(ModelInspector::FindNode(model, ""))]);
    std::size_t start = 0;
    while (start < path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        // The prefix grows by one name per round, since FindNode takes a full path from the root
        // and not a name relative to the last node.
        prefix += (prefix.empty() ? "" : "/") + path.substr(start, end - start);
        world = world * ModelInspector::LocalMatrix(model.nodes[static_cast<std::size_t>(ModelInspector::FindNode(model, prefix))]);
        // Steps over the slash. After the last name this is one past the end of the path, which
        // ends the loop.
        start = end + 1;
    }
    // The last matrix column is the position. The direction has a zero fourth component so that
    // translation does not affect it, and it is normalised in case a parent is scaled.
    return { glm::vec3(world[3]), glm::normalize(glm::vec3(world * glm::vec4(0, 0, -1, 0))) };
}

TEST_F(SampleCars, ViewpointsLookWhereTheShowroomExpects)
{
    for (const auto& car : *cars) {
        SCOPED_TRACE(car.id);
        const auto [eye, look] = WorldView(car.model, "Viewpoints/Viewpoint_Driver");
        // Both vectors have unit length, so -0.9 allows the view to tilt about 26 degrees away
        // from straight ahead.
        EXPECT_LT(look.z, -0.9f) << "the driver looks ahead, toward the front (-z in glTF)";
        EXPECT_LT(eye.x, 0.0f) << "the driver sits on the left";
        const auto [seatEye, seatLook] = WorldView(car.model, "Interior/Seat_Driver/SeatPose_Driver");
        EXPECT_LT(glm::distance(seatEye, eye), 0.01f) << "the driver's seat pose is the driver viewpoint";
        const auto [trunkEye, trunkLook] = WorldView(car.model, "Viewpoints/Viewpoint_Trunk");
        const auto& volume = car.model.nodes[static_cast<std::size_t>(ModelInspector::FindNode(car.model, "TrunkVolume"))];
        // TrunkVolume sits directly under the model root, so its translation serves as a world
        // position as long as the root itself is not moved.
        const glm::vec3 centre(volume.translation[0], volume.translation[1], volume.translation[2]);
        // The dot product of two unit vectors is the cosine of the angle between them; 0.99 leaves
        // about 8 degrees of error.
        EXPECT_GT(glm::dot(trunkLook, glm::normalize(centre - trunkEye)), 0.99f) << "the trunk view looks into the boot";
        const auto usps = Component(car.model, "", "CarUSPManager")["refs"]["usps"];
        for (const auto& path : usps) {
            // Each hotspot has a child named View that holds its camera. The direction from that
            // camera to the hotspot must match the way the camera looks.
            const auto [viewEye, viewLook] = WorldView(car.model, path.get<std::string>() + "/View");
            const auto [spot, unused] = WorldView(car.model, path.get<std::string>());
            EXPECT_GT(glm::dot(viewLook, glm::normalize(spot - viewEye)), 0.99f) << path << " view looks at its hotspot";
        }
    }
}

TEST_F(SampleCars, GlassClosesTheCabinAndTheRoofTakesTheSecondPaint)
{
    for (const auto& car : *cars) {
        SCOPED_TRACE(car.id);
        // Bounds of the primitives with one material, in the node's own space. When none matches,
        // the box stays inverted, with its minimum at 1e9 and its maximum at -1e9, and the
        // callers' comparisons depend on that.
        auto primitiveBounds = [&](const std::string& path, const std::string& material) {
            const auto& mesh = car.model.meshes[static_cast<std::size_t>(car.model.nodes[static_cast<std::size_t>(ModelInspector::FindNode(car.model, path))].mesh)];
            std::pair<glm::vec3, glm::vec3> box { glm::vec3(1e9f), glm::vec3(-1e9f) };
            for (const auto& prim : mesh.primitives)
                if (car.model.materials[static_cast<std::size_t>(prim.material)].name == material) {
                    const auto pos = ModelInspector::ReadFloats(car.model, prim.attributes.at("POSITION"));
                    for (std::size_t i = 0; i + 2 < pos.size(); i += 3) {
                        box.first = glm::min(box.first, glm::vec3(pos[i], pos[i + 1], pos[i + 2]));
                        box.second = glm::max(box.second, glm::vec3(pos[i], pos[i + 1], pos[i + 2]));
                    }
                }
            return box;
        };
        const auto [eye, look] = WorldView(car.model, "Viewpoints/Viewpoint_Driver");
        const auto glass = primitiveBounds("Body", "Glass");
        // The eye is in world space and the bounds are in Body's space, so these comparisons hold
        // only while Body keeps the same frame as the model root.
        EXPECT_LT(glass.first.z, eye.z - 0.4f) << "a windscreen ahead of the driver";
        EXPECT_GT(glass.second.y, eye.y) << "the windscreen reaches above eye height";
        // A door without glass gives the inverted box, whose minimum x is above its maximum, so
        // this simple comparison proves that glass is there. The door's own offset does not
        // matter, as the box is compared only with itself.
        for (const char* door : { "Body/Door_FL", "Body/Door_FR", "Body/Door_RL", "Body/Door_RR" })
            EXPECT_LT(primitiveBounds(door, "Glass").first.x, primitiveBounds(door, "Glass").second.x) << door << " carries its window";
        const auto roof = primitiveBounds("Body", "Paint_Secondary");
        // The lowest vertex is used, so the second paint may not reach down to eye height anywhere
        // on Body. A missing material would pass this line with 1e9 but fails the next one.
        EXPECT_GT(roof.first.y, eye.y) << "the second paint covers the roof over the cabin";
        EXPECT_LT(roof.first.z, eye.z) << "the roof spans the driver";
        EXPECT_GT(roof.second.z, eye.z);
    }
}

TEST_F(SampleCars, SellingPointsAccessoriesAndTrunkVolume)
{
    for (const auto& car : *cars) {
        SCOPED_TRACE(car.id);
        const auto usps = Component(car.model, "", "CarUSPManager")["refs"]["usps"];
        EXPECT_GE(usps.size(), 5u) << "five or more selling points";
        for (const auto& path : usps) {
            const auto usp = Component(car.model, path, "CarUSP");
            ASSERT_TRUE(usp.is_object()) << path << " carries CarUSP";
            EXPECT_EQ(usp["refs"]["target"], path) << "the hotspot is its own target";
            EXPECT_GE(ModelInspector::FindNode(car.model, path.get<std::string>() + "/View"), 0) << "its first child is the viewpoint";
            for (const char* f : { "name", "description", "isInterior", "activated" })
                EXPECT_TRUE(usp["fields"].contains(f)) << path << " sets " << f;
            const std::string img = usp["fields"].value("img", "");
            // An empty picture name is refused outright, because it would otherwise match a
            // texture that has no name.
            EXPECT_TRUE(std::any_of(car.model.textures.begin(), car.model.textures.end(), [&](const auto& t) { return !img.empty() && t.name == img; }))
                << path << " shows a picture the model carries";
            const std::string video = usp["fields"].value("videoURL", "");
            // The clip is a path relative to the sample content folder. An empty one is turned
            // down first, and a folder does not count as a file.
            EXPECT_TRUE(!video.empty() && std::filesystem::is_regular_file(std::filesystem::path(sample::BinaryDir()) / "content/sample" / video))
                << path << " plays a clip the content holds: " << video;
        }
        const auto axs = Component(car.model, "", "CarAXSManager")["refs"]["axsList"];
        EXPECT_GE(axs.size(), 4u) << "four or more accessories";
        // These are gathered over the whole list: no single accessory has to meet them, but each
        // must be met by at least one.
        bool interior = false, exterior = false, conflict = false, animated = false;
        for (const auto& path : axs) {
            const auto a = Component(car.model, path, "CarAXS");
            ASSERT_TRUE(a.is_object()) << path << " carries CarAXS";
            EXPECT_EQ(a["refs"]["obj"], path) << "the accessory node is the object switched";
            EXPECT_FALSE(a["fields"]["reference"].get<std::string>().empty()) << "offer code of the accessory";
            (a["fields"]["isInterior"].get<bool>() ? interior : exterior) = true;
            // An accessory without steps leaves the field out.
            animated |= !a["fields"].value("animations", nlohmann::json::array()).empty();
            // Only a reference to another accessory in the same list counts as a conflict; an
            // accessory that names itself or something unlisted does not.
            for (const auto& other : a["refs"].value("axsToDesactivateAtStart", nlohmann::json::array()))
                conflict |= other != path && std::find(axs.begin(), axs.end(), other) != axs.end();
        }
        EXPECT_TRUE(interior && exterior) << "accessories inside and outside the car";
        EXPECT_TRUE(conflict) << "one accessory switches another listed one off";
        EXPECT_TRUE(animated) << "one accessory fires an animation step";

        const auto volume = Component(car.model, "TrunkVolume", "TrunkVolume")["fields"];
        ASSERT_EQ(volume["vertices"].size(), 8u) << "eight corner points";
        ASSERT_EQ(volume["quads"].size(), 6u) << "six faces close the box";
        // With eight vertices, the corner indices must lie between 0 and 7.
        for (const auto& q : volume["quads"])
            for (const char* k : { "a", "b", "c", "d" })
                EXPECT_TRUE(q[k].get<int>() >= 0 && q[k].get<int>() < 8) << "quad corners index the vertices";
        // The volume sits inside the car, behind the rear axle's front.
        const auto& node = car.model.nodes[static_cast<std::size_t>(ModelInspector::FindNode(car.model, "TrunkVolume"))];
        const auto stats = ModelInspector::Inspect(car.model, { "Shadow", "Accessories" });
        // Only the centre is compared with the car's bounds, axis by axis; the corners of the
        // volume may still reach past them.
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_GT(node.translation[static_cast<std::size_t>(axis)], stats.min[axis]) << "trunk centre inside the car";
            EXPECT_LT(node.translation[static_cast<std::size_t>(axis)], stats.max[axis]) << "trunk centre inside the car";
        }
        EXPECT_GT(node.translation[2], 0.3) << "the boot is at the rear (+z in glTF)";
        EXPECT_GT(car.entry["trunkVolumeLitres"].get<double>(), 150.0) << "a usable boot";
    }
}

// The trunk organiser's set-up: each seat layout names a volume of the
// model, the folded layout's volume is the larger, every seat folds on an
// animator layer that exists, and each demo's luggage names a baked model.
TEST_F(SampleCars, TrunkSetUpFoldsTheRearSeatsIntoALargerVolumeAndPlaysDemosOfTheLuggageModels)
{
    // The names of the luggage models form the set that the demos' accessories are looked up in at
    // the end of this test.
    std::set<std::string> models;
    for (const auto& m : tools::SampleLuggageModels())
        models.insert(m.name);
    for (const auto& car : *cars) {
        SCOPED_TRACE(car.id);
        // If TrunkManager is missing, indexing the returned null gives another null, which has no
        // "all" key, so the assert below fails cleanly instead of throwing.
        const auto table = Component(car.model, "", "TrunkManager")["fields"]["trunkByVersion"];
        ASSERT_TRUE(table.contains("all")) << "a set-up serves every version";
        const auto layers = Component(car.model, "", "Animator")["fields"]["layers"];
        for (const auto& [version, config] : table.items()) {
            SCOPED_TRACE(version);
            // The order matters: entry 0 is the layout with the seats up and entry 1 the folded
            // one, and the volumes are compared by these positions.
            ASSERT_EQ(config["layoutToSeats"].size(), 2u) << "seats up, and the rear backrests folded";
            // Holds bounding box volumes in the model's own units cubed, despite the name. Only
            // their ratio is used, so the unit has no effect.
            std::vector<double> litres;
            for (const auto& layout : config["layoutToSeats"]) {
                const auto volume = Component(car.model, layout["volume"], "TrunkVolume");
                ASSERT_TRUE(volume.is_object()) << layout["volume"] << " is a trunk volume of the model";
                glm::vec3 lo(1e9f), hi(-1e9f);
                for (const auto& v : volume["fields"]["vertices"]) {
                    const glm::vec3 p(v[0].get<float>(), v[1].get<float>(), v[2].get<float>());
                    lo = glm::min(lo, p);
                    hi = glm::max(hi, p);
                }
                litres.push_back(static_cast<double>((hi.x - lo.x) * (hi.y - lo.y) * (hi.z - lo.z)));
            }
            // A boot of 0.4 with the seats up must come to more than 0.52 when they are folded.
            EXPECT_GT(litres[1], litres[0] * 1.3) << "folding the rear backrests makes the boot much longer";
            const auto rear = config["seatsDescription"]["row2Seats"];
            ASSERT_EQ(rear.size(), 2u) << "two rear seats";
            for (const auto& seat : rear) {
                EXPECT_GE(ModelInspector::FindNode(car.model, seat["go"]), 0) << seat["go"] << " is a node";
                // Layer 0 is the base layer and so is refused as well as an index past the end.
                // The check is fatal because the index is used right after it.
                const int layer = seat["animationLayerBackFoldable"];
                ASSERT_TRUE(layer > 0 && layer < static_cast<int>(layers.size())) << "the backrest's layer exists";
                std::set<std::string> triggers;
                // Gathers the triggers of this one layer, so a fold trigger that exists only on
                // some other layer does not pass.
                for (const auto& t : layers[static_cast<std::size_t>(layer)]["transitions"])
                    triggers.insert(t["trigger"]);
                EXPECT_TRUE(triggers.count(seat["backFoldableLowAnimationTrigger"])) << "its layer folds on its trigger";
                EXPECT_TRUE(triggers.count(seat["backFoldableHighAnimationTrigger"])) << "and rises on the other";
            }
            const std::size_t demos = config["demos"].size();
            // The count depends on the key: the "all" set-up must hold three demos and each other
            // version two, so adding a demo means changing these numbers.
            EXPECT_EQ(demos, version == "all" ? 3u : 2u) << "the sport versions leave the pram demo out";
            for (const auto& demo : config["demos"])
                for (const auto& a : demo["accessories"])
                    EXPECT_TRUE(models.count(a["name"])) << a["name"] << " is a baked luggage model";
        }
    }
}

}

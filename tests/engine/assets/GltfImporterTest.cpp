/*
 * Checks what the importer makes of a small two-node model and how it refuses damaged ones. The
 * fixture registers a component type and describes the model in a GlbWriter; a test changes that
 * writer or a copy, has it finished into bytes and imports them, so it states only its difference
 * from the shared model. Tests of good files go on to read the asset and often instantiate it,
 * while those of bad files look for a null model and an error text. Many edits address accessors,
 * views and nodes by index, so the order in which the fixture adds them matters.
 */
#include "engine/anim/Animator.h"
#include "engine/assets/ComponentData.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/GltfImporter.h"
#include "engine/assets/ModelAsset.h"
#include "engine/image/ImageCodec.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Texture2D.h"
#include "engine/testing/TestDriver.h"

#include "GlbWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

using namespace engine;
using engine::testing::GlbWriter;

namespace {

// A component that keeps what its record said, to check the factory's view.
class Probe : public Component {
public:
    std::string label;
    int count { 0 };
    float ratio { 0.0f };
    bool on { false };
    Vec3 offset { 0.0f };
    // These pointers refer to objects of the instance and do not own them; null means the
    // reference found no node.
    SceneObject* target { nullptr };
    SceneObject* self { nullptr };
    std::vector<SceneObject*> many;
    // Set by the link function and not by the factory, since the other object's component may not
    // exist yet when this one is made.
    Probe* linkedProbe { nullptr };
};

// As the y and w of a quaternion this makes a turn of 90 degrees about y, because a quaternion
// holds the sine and cosine of half the angle.
constexpr float HalfTurn = 0.70710678f; // sin and cos of 45 degrees
// Adding a length to this wraps a 64-bit sum round to a small number: with the 36 bytes of the
// position view the end comes out as 28, which looks well inside the buffer.
constexpr uint64_t WrapsAround = 18446744073709551608u; // 2^64 - 8

// Two nodes: "Root" (a Probe with fields and references) and its child
// "Door" (a triangle at glTF z = +1, a CarPaint material with a texture, a
// component of an unknown type and a Probe with a dangling reference),
// plus an animation turning the door 90 degrees about y over 1 s.
class GltfImporterTest : public ::testing::Test {
protected:
    GltfImporterTest()
    {
        driver.world.GetLog().SetCapture(true);
        // The first function makes the component and reads its record; the second runs as a later
        // pass, when the other components exist. Root's Probe needs that second pass to find the
        // Probe on Door, which is made after it.
        ComponentRegistry::Register(driver.world,
            "TestProbe",
            [](SceneObject& o, const ComponentData& f) -> Component* {
                auto& p = o.AddComponent<Probe>();
                p.label = f.GetString("label");
                p.count = f.GetInt("count");
                p.ratio = f.GetFloat("ratio");
                p.on = f.GetBool("on");
                p.offset = f.GetVec3("offset");
                p.target = f.ResolveRef("target");
                p.self = f.ResolveRef("self");
                p.many = f.ResolveRefs("many");
                return &p;
            },
            [](Component& c, const ComponentData& f) {
                // The target may be missing, as it is for the Probe on Door; linkedProbe then
                // stays null.
                if (auto* t = f.ResolveRef("target")) {
                    static_cast<Probe&>(c).linkedProbe = t->GetComponent<Probe>();
                }
            });

        // The order of these calls fixes the numbers the tests use below. Positions, texture
        // coordinates and indices are accessors 0, 1 and 2 on views 0, 1 and 2. The image is view
        // 3 and has no accessor, so the key times and rotations are accessors 3 and 4 on views 4
        // and 5.
        const int pos = w.AddFloats({ 0, 0, 1, 1, 0, 1, 0, 1, 1 }, "VEC3", 3);
        const int uv = w.AddFloats({ 0, 0, 1, 0, 0, 1 }, "VEC2", 2);
        const int idx = w.AddIndices({ 0, 1, 2 });
        const auto png = ImageCodec::EncodePng(Checker());
        const int pngView = w.AddView(png.data(), png.size());
        const int times = w.AddFloats({ 0.0f, 1.0f }, "SCALAR", 1);
        // glTF stores a quaternion as x, y, z, w, so the first key is no rotation and the second
        // is 90 degrees about y.
        const int rots = w.AddFloats({ 0, 0, 0, 1, 0, HalfTurn, 0, HalfTurn }, "VEC4", 4);

        auto& g = w.gltf;
        g["images"] = { { { "name", "checker" }, { "bufferView", pngView }, { "mimeType", "image/png" } } };
        g["textures"] = { { { "source", 0 } } };
        // The extras name a shader and give a property of each kind: one number, two arrays of
        // four numbers and a string that is the name of an image.
        g["materials"] = { {
            { "name", "Paint" },
            { "pbrMetallicRoughness",
              { { "baseColorFactor", { 1.0, 0.5, 0.25, 1.0 } }, { "metallicFactor", 0.3 }, { "roughnessFactor", 0.25 }, { "baseColorTexture", { { "index", 0 } } } } },
            { "extras",
              { { "shader", "CarPaint" },
                { "properties", { { "_Coat_Value", 0.9 }, { "_FresnelColor", { 0.1, 0.2, 0.3, 1.0 } }, { "_Tiling_Flakes", { 2, 3, 0, 0 } }, { "_DetailTex", "checker" } } } } },
        } };
        g["meshes"] = { { { "name", "DoorMesh" },
                          { "primitives", { { { "attributes", { { "POSITION", pos }, { "TEXCOORD_0", uv } } }, { "indices", idx }, { "material", 0 } } } } } };
        // Node 0 is Root and node 1 is Door. On Door the record of unknown type comes before the
        // Probe's, so a Probe on the instance shows that an unknown type does not end the list.
        g["nodes"] = {
            { { "name", "Root" },
              { "children", { 1 } },
              { "extras",
                { { "components",
                    { { { "type", "TestProbe" },
                        { "fields", { { "label", "hello" }, { "count", 3 }, { "ratio", 0.5 }, { "on", true }, { "offset", { 1, 2, 3 } } } },
                        { "refs", { { "target", "Door" }, { "self", "" }, { "many", { "Door", "Nope" } } } } } } } } } },
            { { "name", "Door" },
              { "mesh", 0 },
              { "translation", { 0.0, 0.0, 2.0 } },
              { "rotation", { 0.0, HalfTurn, 0.0, HalfTurn } },
              { "extras",
                { { "components",
                    { { { "type", "NoSuchType" } }, { { "type", "TestProbe" }, { "fields", { { "label", "door" } } }, { "refs", { { "target", "Missing/Node" } } } } } } } } },
        };
        g["scenes"] = { { { "nodes", { 0 } } } };
        g["scene"] = 0;
        g["animations"] = { { { "name", "Door_Open" },
                              { "samplers", { { { "input", times }, { "output", rots }, { "interpolation", "LINEAR" } } } },
                              { "channels", { { { "sampler", 0 }, { "target", { { "node", 1 }, { "path", "rotation" } } } } } } } };
    }

    static Image Checker()
    {
        Image img;
        img.width = 2;
        img.height = 2;
        // Four opaque pixels: red, green, blue and white.
        img.pixels = { 255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255 };
        return img;
    }

    GltfImporter::Result Import() const
    {
        const auto glb = w.Finish();
        return GltfImporter::Import(glb, "TestCar");
    }

    // Reports a failed import with the importer's error but does not stop the test, so it can
    // return null and callers follow it with an ASSERT.
    std::shared_ptr<ModelAsset> ImportOk()
    {
        auto r = Import();
        EXPECT_TRUE(r.model) << "the test model imports: " << r.error;
        return r.model;
    }

    TestDriver driver;
    GlbWriter w;
};

}

TEST_F(GltfImporterTest, GeometryIsMirroredIntoTheLeftHandedWorld)
{
    auto model = ImportOk();
    ASSERT_TRUE(model);
    ASSERT_EQ(model->meshes.size(), 1u);
    const Mesh& mesh = *model->meshes[0].mesh;
    ASSERT_EQ(mesh.positions.size(), 3u);
    EXPECT_EQ(mesh.positions[0], Vec3(0, 0, -1)) << "a vertex at glTF z = +1 ends at z = -1";
    EXPECT_EQ(mesh.positions[1], Vec3(1, 0, -1)) << "x and y stay";
    // Negating z mirrors the shape and would turn the triangle's face the other way, so its second
    // and third corners are swapped: 0, 1, 2 becomes 0, 2, 1.
    EXPECT_EQ(mesh.GetIndices(0), (std::vector<uint32_t> { 0, 2, 1 })) << "the triangle is rewound";
    ASSERT_EQ(mesh.normals.size(), 3u) << "normals are made when the file has none";
    // Worked out from the rewound corners: the edges from vertex 0 to vertices 2 and 1 are (0, 1,
    // 0) and (1, 0, 0), and their cross product is (0, 0, -1).
    EXPECT_NEAR(mesh.normals[0].z, -1.0f, 1e-5f) << "the rewound triangle faces the mirrored normal (-z)";
    ASSERT_EQ(mesh.uv.size(), 3u);
    EXPECT_EQ(mesh.uv[2], Vec2(0, 0)) << "glTF v = 1 (bottom row) is our v = 0";
    EXPECT_EQ(mesh.uv[0], Vec2(0, 1)) << "glTF v = 0 (top row) is our v = 1";

    const auto& door = model->nodes[1];
    EXPECT_EQ(door.translation, Vec3(0, 0, -2)) << "translations lose their z sign";
    EXPECT_NEAR(door.rotation.y, -HalfTurn, 1e-6f) << "rotation (x, y, z, w) becomes (-x, -y, z, w)";
    EXPECT_NEAR(door.rotation.w, HalfTurn, 1e-6f) << "w stays";
}

// The first primitive (the door's triangle) has no normals; a second one,
// drawn with another material, brings normals and colours of its own.
TEST_F(GltfImporterTest, PrimitivesMergeIntoOneStreamWithDefaultsForWhatTheyLack)
{
    const int pos = w.AddFloats({ 0, 0, 0, 0, 2, 0, 2, 0, 0 }, "VEC3", 3);
    const int nrm = w.AddFloats({ 0, 0, 1, 0, 0, 1, 0, 0, 1 }, "VEC3", 3);
    const int col = w.AddFloats({ 1, 0, 0, 0, 1, 0, 0, 0, 1 }, "VEC3", 3);
    // This primitive has no indices, so the importer must number its vertices itself: 0, 1, 2
    // become 3, 4, 5 behind the first primitive's three and 3, 5, 4 after rewinding. It names no
    // material either, which keeps it a submesh of its own.
    w.gltf["meshes"][0]["primitives"].push_back({ { "attributes", { { "POSITION", pos }, { "NORMAL", nrm }, { "COLOR_0", col } } } });
    auto model = ImportOk();
    ASSERT_TRUE(model);
    const Mesh& mesh = *model->meshes[0].mesh;
    ASSERT_EQ(mesh.positions.size(), 6u) << "both primitives' vertices are in the one stream";
    EXPECT_EQ(mesh.positions[4], Vec3(0, 2, 0)) << "the second primitive's vertices follow the first's";
    ASSERT_EQ(mesh.normals.size(), 6u) << "normals cover every vertex once a primitive has them";
    // The default is a fixed direction and not a computed normal. Normals are computed in the
    // geometry test above, where no primitive of the mesh brings any; here the second one does.
    EXPECT_EQ(mesh.normals[0], Vec3(0, 1, 0)) << "a primitive without normals gets the default";
    EXPECT_EQ(mesh.normals[3], Vec3(0, 0, -1)) << "given normals are mirrored";
    ASSERT_EQ(mesh.colors.size(), 6u);
    EXPECT_EQ(mesh.colors[1], Color::White()) << "a primitive without colours is white";
    EXPECT_NEAR(mesh.colors[3].r, 1.0f, 1e-5f) << "the second primitive's colours are its own";
    EXPECT_EQ(mesh.colors[3].a, 1.0f) << "a colour of three numbers is opaque";
    ASSERT_EQ(mesh.uv.size(), 6u);
    EXPECT_EQ(mesh.uv[5], Vec2(0, 0)) << "a primitive without coordinates gets zeros";
    ASSERT_EQ(mesh.SubMeshCount(), 2);
    EXPECT_EQ(mesh.GetIndices(1), (std::vector<uint32_t> { 3, 5, 4 })) << "an unindexed primitive lists its vertices, past the first's, rewound";
    // The first triangle lies at z = -1 and reaches 1 in x and y; the second lies at z = 0 and
    // reaches 2, so this maximum comes from the second.
    EXPECT_EQ(mesh.bounds.Max(), Vec3(2, 2, 0)) << "the bounds hold every primitive";
}

TEST_F(GltfImporterTest, MaterialTakesPbrValuesThenItsExtras)
{
    auto model = ImportOk();
    ASSERT_TRUE(model);
    ASSERT_EQ(model->materials.size(), 1u);
    const Material& m = *model->materials[0];
    EXPECT_EQ(m.ShaderName(), "CarPaint") << "the extras choose the shader";
    // glTF gives baseColorFactor in linear light, so the expected colour goes through Gamma before
    // the comparison. The same value is expected under both _BaseColor and _Color.
    const Color expected = Color(1.0f, 0.5f, 0.25f, 1.0f).Gamma();
    EXPECT_NEAR(m.GetColor("_BaseColor").g, expected.g, 1e-5f) << "baseColorFactor arrives as authored sRGB";
    EXPECT_NEAR(m.GetColor("_Color").b, expected.b, 1e-5f);
    EXPECT_FLOAT_EQ(m.GetFloat("_Metallic"), 0.3f);
    // The file's roughnessFactor is 0.25, and 1 - 0.25 is 0.75.
    EXPECT_FLOAT_EQ(m.GetFloat("_Smoothness"), 0.75f) << "smoothness is 1 - roughness";
    ASSERT_TRUE(m.GetTexture("_MainTex"));
    EXPECT_EQ(m.GetTexture("_MainTex")->name, "checker") << "the base colour texture is named after its image";
    EXPECT_EQ(m.GetTexture("_MainTex")->Width(), 2);
    EXPECT_FLOAT_EQ(m.GetFloat("_Coat_Value"), 0.9f) << "a number property";
    // Unlike baseColorFactor, a colour from the extras is not converted: the numbers in the file
    // are the numbers in the material.
    EXPECT_EQ(m.GetColor("_FresnelColor"), Color(0.1f, 0.2f, 0.3f, 1.0f)) << "a colour property, as authored";
    EXPECT_EQ(m.GetVector("_Tiling_Flakes"), Vec4(2, 3, 0, 0)) << "a vector property";
    // Comparing the pointers shows that the name leads to the texture already made for the base
    // colour and not to a second copy.
    EXPECT_EQ(m.GetTexture("_DetailTex"), m.GetTexture("_MainTex")) << "a texture property by texture name";
}

TEST_F(GltfImporterTest, InstantiateBuildsTreeComponentsAndReferences)
{
    auto model = ImportOk();
    ASSERT_TRUE(model);
    SceneObject& root = model->Instantiate(nullptr);
    EXPECT_EQ(root.Name(), "Root") << "the only root node is the instance root";
    SceneObject* door = root.Find("Door");
    ASSERT_TRUE(door);
    EXPECT_EQ(door->GetTransform().LocalPosition(), Vec3(0, 0, -2));
    ASSERT_TRUE(door->GetComponent<MeshFilter>());
    // The pointers are equal, so a change to this mesh through one instance shows in the model and
    // in its other instances.
    EXPECT_EQ(door->GetComponent<MeshFilter>()->mesh, model->meshes[0].mesh) << "instances share the imported mesh";
    ASSERT_TRUE(door->GetComponent<MeshRenderer>());
    EXPECT_EQ(door->GetComponent<MeshRenderer>()->SharedMaterial(), model->materials[0]);

    auto* probe = root.GetComponent<Probe>();
    ASSERT_TRUE(probe) << "the registered factory made the root's component";
    EXPECT_EQ(probe->label, "hello");
    EXPECT_EQ(probe->count, 3);
    EXPECT_FLOAT_EQ(probe->ratio, 0.5f);
    EXPECT_TRUE(probe->on);
    EXPECT_EQ(probe->offset, Vec3(1, 2, 3)) << "vector fields are read as they stand";
    // Reference paths start below the model root, so Root's reference to its child is just Door.
    // The log line checked further down includes the root and says Root/Door.
    EXPECT_EQ(probe->target, door) << "a path reference resolves to the node";
    EXPECT_EQ(probe->self, &root) << "the empty path is the model root";
    // The record lists Door and Nope. An unresolved entry leaves no null behind, so positions in
    // the list need not match those in the file.
    EXPECT_EQ(probe->many, (std::vector<SceneObject*> { door })) << "the missing entry of a list is left out";
    EXPECT_EQ(probe->linkedProbe, door->GetComponent<Probe>()) << "the link pass sees components made after this one";
    EXPECT_TRUE(root.ActiveInHierarchy()) << "the instance ends active";

    auto* doorProbe = door->GetComponent<Probe>();
    ASSERT_TRUE(doorProbe) << "a record after an unknown type is still made";
    EXPECT_EQ(doorProbe->target, nullptr) << "a reference to a missing node is skipped";
    const auto& log = driver.world.GetLog();
    EXPECT_TRUE(log.Contains("[GltfImporter] TestCar: unknown component type NoSuchType on Root/Door; skipped")) << "unknown types are logged";
    EXPECT_TRUE(log.Contains("\"Missing/Node\"")) << "the missing node is named in the log";
    EXPECT_TRUE(log.Contains("\"Nope\""));
}

TEST_F(GltfImporterTest, AnimationBecomesAClipOnTheNodePath)
{
    auto model = ImportOk();
    ASSERT_TRUE(model);
    auto clip = model->FindAnimation("Door_Open");
    ASSERT_TRUE(clip);
    EXPECT_FLOAT_EQ(clip->Length(), 1.0f);
    ASSERT_EQ(clip->Curves().size(), 1u);
    const auto& curve = clip->Curves()[0];
    EXPECT_EQ(curve.path, "Door") << "paths start below the model root";
    // Time 1 is the last key, whose y is HalfTurn in the file; the mirroring turns its sign.
    const Vec4 end = AnimationClip::Evaluate(curve, 1.0f);
    EXPECT_NEAR(end.y, -HalfTurn, 1e-6f) << "key rotations are mirrored like node rotations";

    // The same clip driven by an Animator on the instance.
    SceneObject& root = model->Instantiate(nullptr);
    auto controller = std::make_shared<AnimatorController>();
    controller->AddLayer("Base").AddState("Open", clip, false);
    auto& animator = root.AddComponent<Animator>();
    animator.SetController(controller);
    // The door's rest pose is already turned 90 degrees and the clip runs from 0 to 90, so 45 can
    // come only from the clip sampled at its middle. No step is run before the pose is read, so
    // Play itself has to apply it.
    animator.Play("Open", 0, 0.5f);
    const float angle = Math::Angle(Quat(1, 0, 0, 0), root.Find("Door")->GetTransform().LocalRotation());
    EXPECT_NEAR(angle, 45.0f, 1e-3f) << "half way through the clip the door has turned 45 degrees";
}

TEST_F(GltfImporterTest, BrokenFilesFailCleanly)
{
    // breakIt edits the JSON of a model that is otherwise valid, so the one change is what the
    // importer refuses. expected is a part of the error text.
    struct Case {
        const char* name;
        std::function<void(nlohmann::json&)> breakIt;
        const char* expected;
    };
    // Some of the numbers worked out: 40 positions of 12 bytes need 480 bytes, and their view has
    // 36. With a stride of 252 the three positions start at 0, 252 and 504, so the last would end
    // at 516. In the case with an index past the vertices, positions and texture coordinates are
    // both cut to 1 so that they still agree, and index 1 is the first outside. View 4294967296 is
    // 2^32, which would become 0 if it were cut to 32 bits.
    const std::vector<Case> cases = {
        { "accessor index out of range", [](auto& g) { g["meshes"][0]["primitives"][0]["attributes"]["POSITION"] = 99; }, "accessor index 99 out of range" },
        { "index past the vertices", [](auto& g) { g["accessors"][0]["count"] = 1, g["accessors"][1]["count"] = 1; }, "index 1 outside the 1 vertices" },
        { "accessor past its view", [](auto& g) { g["accessors"][0]["count"] = 40; }, "elements run past the buffer view" },
        { "view past its buffer", [](auto& g) { g["bufferViews"][0]["byteLength"] = 100000; }, "" },
        { "wrong element type", [](auto& g) { g["accessors"][0]["type"] = "VEC2"; }, "unexpected element type" },
        { "integer positions", [](auto& g) { g["accessors"][0]["componentType"] = 5123; }, "" },
        { "child out of range", [](auto& g) { g["nodes"][0]["children"] = { 7 }; }, "child 7 out of range" },
        { "node with two parents", [](auto& g) { g["nodes"][1]["children"] = { 1 }; }, "" },
        { "mesh out of range", [](auto& g) { g["nodes"][1]["mesh"] = 5; }, "" },
        { "indices not whole triangles", [](auto& g) { g["accessors"][2]["count"] = 2; }, "do not make whole triangles" },
        { "animation keys and values differ", [](auto& g) { g["accessors"][3]["count"] = 1; }, "key times for" },
        // Offsets near 2^64 wrap a plain sum past any bounds check.
        { "view offset that wraps", [](auto& g) { g["bufferViews"][0]["byteOffset"] = WrapsAround; }, "buffer view runs past its buffer" },
        { "accessor offset that wraps", [](auto& g) { g["accessors"][0]["byteOffset"] = WrapsAround; }, "starts past the buffer view" },
        { "stride that spreads elements past the view", [](auto& g) { g["bufferViews"][0]["byteStride"] = 252; }, "elements run past the buffer view" },
        // Image views are decoded as the file parses, so they are checked before.
        { "image view past its buffer", [](auto& g) { g["bufferViews"][3]["byteOffset"] = 1000000; }, "image 0: buffer view 3 lies outside its buffer" },
        { "image view offset that wraps", [](auto& g) { g["bufferViews"][3]["byteOffset"] = WrapsAround; }, "image 0: buffer view 3 lies outside its buffer" },
        { "image view longer than its buffer", [](auto& g) { g["bufferViews"][3]["byteLength"] = 1000000; }, "lies outside its buffer" },
        { "image view offset that is no count", [](auto& g) { g["bufferViews"][3]["byteOffset"] = -8; }, "is not a byte count" },
        { "image view out of range", [](auto& g) { g["images"][0]["bufferView"] = 4294967296u; }, "image 0: buffer view 4294967296 out of range" },
        // Nodes that are each other's child: no root reaches them.
        { "two nodes each other's child",
          [](auto& g) {
              // Root already has Door as its child, so now each of the two has exactly one parent
              // and a check for nodes with two parents finds nothing. The scene lists go too, so
              // that no node is named as a root.
              g["nodes"][1]["children"] = { 0 };
              g.erase("scenes"), g.erase("scene");
          },
          "the nodes form a cycle of parents above node" },
        { "two nodes each other's child, one a scene root", [](auto& g) { g["nodes"][1]["children"] = { 0 }; }, "the nodes form a cycle of parents above node" },
        { "a scene root listed twice", [](auto& g) { g["scenes"][0]["nodes"] = { 0, 0 }; }, "scene root 0 is listed twice" },
    };
    for (const auto& c : cases) {
        // Each case starts from a fresh copy, as the fixture's writer has to stay whole for the
        // next one.
        GlbWriter broken = w;
        c.breakIt(broken.gltf);
        const auto glb = broken.Finish();
        const auto r = GltfImporter::Import(glb, "TestCar");
        EXPECT_FALSE(r.model) << c.name << ": the model is refused";
        // Searching backwards from position 0 can match only at the very start, so this tests for
        // a prefix.
        EXPECT_EQ(r.error.rfind("[GltfImporter] ", 0), 0u) << c.name << ": the error is a log line of the importer: " << r.error;
        EXPECT_NE(r.error.find(c.expected), std::string::npos) << c.name << ": the error says why: " << r.error;
    }
}

// The image check reads the image lists of the text as the parser will: a
// list named with an escape, or given twice (the last one counts), is checked.
TEST_F(GltfImporterTest, ImageViewsAreCheckedHoweverTheListsAreWritten)
{
    struct Case {
        const char* name;
        std::function<void(GlbWriter&)> writeIt;
    };
    // In both cases the fault is the same, an image view that starts at byte 1000000, and only the
    // spelling of the list differs. That is why one error text serves for both.
    const std::vector<Case> cases = {
        { "views under a key with an escape",
          [](GlbWriter& g) {
              g.gltf["bufferViews"][3]["byteOffset"] = 1000000;
              g.gltf["VIEWS_KEY"] = std::exchange(g.gltf["bufferViews"], nullptr);
              g.gltf.erase("bufferViews");
              g.splices.push_back({ "VIEWS_KEY", R"("bufferView\u0073")" });
          } },
        { "views given twice, the last one bad",
          [](GlbWriter& g) {
              // A json object cannot hold one key twice, so the bad copy is stored under another
              // name and renamed in the finished text. Keys are written in sorted order, hence a
              // name beginning with zz.
              auto bad = g.gltf["bufferViews"];
              bad[3]["byteOffset"] = 1000000;
              g.gltf["zz_views"] = bad; // written after "bufferViews"
              g.splices.push_back({ "zz_views", R"("bufferViews")" });
          } },
    };
    for (const auto& c : cases) {
        GlbWriter written = w;
        c.writeIt(written);
        const auto glb = written.Finish();
        const auto r = GltfImporter::Import(glb, "TestCar");
        EXPECT_FALSE(r.model) << c.name << ": the model is refused";
        EXPECT_NE(r.error.find("image 0: buffer view 3 lies outside its buffer"), std::string::npos) << c.name << ": the error says why: " << r.error;
    }
}

TEST_F(GltfImporterTest, BytesThatAreNoGlbAreRefused)
{
    const auto whole = w.Finish();
    // The three inputs are no bytes at all, 64 bytes without the GLB magic, and the first 40 bytes
    // of a good file. Those 40 hold both headers and 20 bytes of JSON, while the file header still
    // declares the full length.
    for (const std::vector<uint8_t>& bytes : { std::vector<uint8_t> {}, std::vector<uint8_t>(64, 0x41), std::vector<uint8_t>(whole.begin(), whole.begin() + 40) }) {
        const auto r = GltfImporter::Import(bytes, "TestCar");
        EXPECT_FALSE(r.model) << "a non-glb of " << bytes.size() << " bytes is refused";
        EXPECT_EQ(r.error.rfind("[GltfImporter] TestCar: ", 0), 0u) << r.error;
    }
}

TEST_F(GltfImporterTest, ExternalFilesAreNeverRead)
{
    w.gltf["images"][0] = { { "name", "checker" }, { "uri", "/etc/passwd" } };
    const auto r = Import();
    // Both outcomes are accepted: the model may import without this image, or the whole file may
    // be refused with an importer error.
    if (r.model) {
        EXPECT_FALSE(r.model->FindTexture("checker")) << "an image pointing outside the model is not loaded";
    } else {
        EXPECT_NE(r.error.find("[GltfImporter]"), std::string::npos);
    }
}

TEST_F(GltfImporterTest, DamagedCopiesNeverCrash)
{
    // Deterministic damage: flipped bytes across the whole file, and every
    // truncation length in steps. Each copy either imports or is refused
    // with an importer error; the sanitizer build watches the reads.
    const auto glb = w.Finish();
    // The fixed seed makes each run damage the same bits, so the round number in a failure message
    // is enough to repeat it.
    uint32_t seed = 12345;
    auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
    for (int round = 0; round < 300; ++round) {
        auto copy = glb;
        for (int k = 0; k < 4; ++k) {
            // Flips one bit of one byte. In a compound assignment the right side is evaluated
            // first, so the bit is drawn before the position and the sequence does not depend on
            // the compiler.
            copy[next() % copy.size()] ^= static_cast<uint8_t>(1u << (next() % 8));
        }
        const auto r = GltfImporter::Import(copy, "Damaged");
        EXPECT_TRUE(r.model || r.error.rfind("[GltfImporter] ", 0) == 0) << "round " << round << ": a clean result or a clean error";
    }
    // 7 shares no factor with 4, so the cuts fall on every offset within the file's 4-byte
    // alignment: 0, 7, 14 and 21 leave remainders of 0, 3, 2 and 1.
    for (size_t length = 0; length < glb.size(); length += 7) {
        const auto r = GltfImporter::Import(std::span<const uint8_t>(glb.data(), length), "Cut");
        EXPECT_FALSE(r.model) << "a glb cut at " << length << " bytes is refused";
    }
}

TEST_F(GltfImporterTest, NestingTooDeepIsRefusedBeforeTheParse)
{
    // 100,000 levels (200 KB) of node extras: a recursive parse of it
    // would overflow the stack.
    w.gltf["nodes"][1]["extras"] = "@deep@";
    w.splices.emplace_back("@deep@", std::string(100000, '[') + std::string(100000, ']'));
    const auto r = Import();
    EXPECT_FALSE(r.model) << "the model is refused";
    // The whole message is compared, so changing the limit or the wording means changing this line
    // too.
    EXPECT_EQ(r.error, "[GltfImporter] TestCar: model description refused: nested more than 64 deep") << "the error says why";
}

TEST_F(GltfImporterTest, DeepExtrasWithinTheLimitAreCutWhereComponentsReadThem)
{
    // 50 levels pass the parse; component data keeps the first 32 of them.
    w.gltf["nodes"][1]["extras"]["components"][1]["fields"]["nested"] = "@nested@";
    w.splices.emplace_back("@nested@", std::string(50, '[') + std::string(50, ']'));
    auto model = ImportOk();
    ASSERT_TRUE(model);
    // The record of unknown type is kept in the imported model, so both are counted and the
    // Probe's stays at index 1.
    ASSERT_EQ(model->nodes[1].components.size(), 2u);
    const auto nested = model->nodes[1].components[1].Get("fields").Get("nested");
    ComponentData inner = nested;
    int depth = 0;
    while (inner.IsArray() && inner.Size() == 1) {
        inner = inner.At(0);
        ++depth;
    }
    EXPECT_LT(depth, 50) << "component data does not copy an outside value to any depth";
    EXPECT_FALSE(nested.Dump().empty()) << "the cut value still dumps for log lines";
    EXPECT_FALSE(ComponentData::Parse(std::string(100000, '[') + std::string(100000, ']'))) << "parsed text passes the same gate";
}

TEST_F(GltfImporterTest, AChainOfNodesDeeperThanTheStackImportsAndBuilds)
{
    // 65,000 nodes, each the only child of the one before; the door's
    // animation now turns the last one.
    constexpr int Depth = 65000;
    auto& g = w.gltf;
    g["nodes"][1].erase("children");
    // Root and Door are nodes 0 and 1, so the chain goes on from 2. Each pass makes node i the
    // child of node i - 1 and then appends it, which ends at exactly Depth nodes.
    for (int i = 2; i < Depth; ++i) {
        g["nodes"][static_cast<size_t>(i - 1)]["children"] = { i };
        g["nodes"].push_back({ { "name", "N" + std::to_string(i) } });
    }
    g["animations"][0]["channels"][0]["target"]["node"] = Depth - 1;
    auto model = ImportOk();
    ASSERT_TRUE(model);
    ASSERT_EQ(model->nodes.size(), static_cast<size_t>(Depth));
    const auto& path = model->FindAnimation("Door_Open")->Curves()[0].path;
    // The path is Door/N2/N3 and so on to N64999. Root is left out, so it has 64,999 names with
    // 64,998 slashes between them, which is Depth - 2.
    EXPECT_EQ(std::count(path.begin(), path.end(), '/'), Depth - 2) << "the clip's path runs from below the root to the last node";

    SceneObject& root = model->Instantiate(nullptr);
    // path is a reference into the clip's curve and not a copy, so the model has to stay alive up
    // to this call.
    SceneObject* last = root.Find(path);
    ASSERT_TRUE(last) << "the clip's path finds the last node of the instance";
    EXPECT_EQ(last->Name(), "N" + std::to_string(Depth - 1));
    EXPECT_TRUE(last->ActiveInHierarchy()) << "the whole chain is activated";
    EXPECT_EQ(root.GetComponentsInChildren<Probe>().size(), 2u) << "both probes are found down the chain";
    // A plain pointer could not show that its object is gone. The Ref tests false once the object
    // is destroyed, and the last node is watched because the destruction has to travel the whole
    // chain to reach it.
    Ref<SceneObject> lastRef(last);
    driver.world.Destroy(root);
    // The check comes after a full step, which gives the world the chance to carry out the
    // destruction.
    driver.Step();
    EXPECT_FALSE(lastRef) << "the chain is destroyed to its end";
}

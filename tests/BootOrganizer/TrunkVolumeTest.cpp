// The trunk volume: its world centre, its faces for the packer, and the
// volumes the sample cars carry.
#include "BootOrganizer/TrunkVolume.h"
#include "BootOrganizer/Voxel/VoxelGrid.h"
#include "engine/assets/GltfImporter.h"
#include "engine/assets/ModelAsset.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/testing/SampleModels.h"
#include "engine/testing/TestDriver.h"

#include <gtest/gtest.h>

#include <array>

using engine::Vec3;

namespace {

// The driver comes first because its world creates the object, and the object has to exist before
// the volume is added to it.
struct VolumeRig {
    engine::TestDriver d;
    engine::SceneObject& object { d.world.CreateObject("TrunkVolume") };
    TrunkVolume& volume { object.AddComponent<TrunkVolume>() };
};

std::string Text(Vec3 v) { return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + ")"; }

}

TEST(TrunkVolume, CentreIsTheMiddleOfTheWorldBoxOfTheVertices)
{
    // Worked through for the last case: the half turn and the move take the vertices to (1.2, 2.0,
    // 3.0), (0.8, 2.2, 2.9) and (1.0, 2.6, 3.0). The box runs from 0.8 to 1.2, 2.0 to 2.6 and 2.9
    // to 3.0, so its middle is (1.0, 2.3, 2.95). An average of the vertices would give a y of
    // about 2.27 instead.
    struct Case {
        std::vector<Vec3> vertices;
        bool found;
        Vec3 center;
        const char* what;
    };
    const Case cases[] = {
        { {}, false, { 0, 0, 0 }, "no vertex: no centre, and the centre reads zero" },
        { { { 0.1f, 0.2f, 0.3f } }, true, { 1.1f, 2.2f, 2.7f }, "one vertex: that vertex, moved and turned" },
        { { { 0, 0, 0 }, { 0.4f, 0.2f, 0.1f }, { 0.2f, 0.6f, 0 } }, true, { 1.0f, 2.3f, 2.95f },
            "several: the middle of the box around them in world space" },
    };
    for (const Case& c : cases) {
        VolumeRig r;
        // A half turn about +y sends local x to -x and z to -z.
        r.object.GetTransform().SetPosition({ 1.2f, 2.0f, 3.0f });
        r.object.GetTransform().SetRotation(engine::Math::AngleAxis(180.0f, engine::Math::Up));
        r.volume.vertices = c.vertices;
        // Starts away from zero so that the case without vertices shows that the centre is written
        // even when the call returns false.
        Vec3 center { 9.0f };
        EXPECT_EQ(r.volume.TryGetWorldCenter(center), c.found) << c.what;
        EXPECT_LT(glm::distance(center, c.center), 1e-5f) << c.what << ": got " << Text(center);
    }
}

TEST(TrunkVolume, QuadsWithAnIndexOutsideTheVerticesAreLeftOut)
{
    VolumeRig r;
    r.object.GetTransform().SetPosition({ 0.0f, 1.0f, 0.0f });
    r.volume.vertices = { { 0, 0, 0 }, { 1, 0, 0 }, { 1, 0, 1 }, { 0, 0, 1 } };
    // There are four vertices, so index 4 is the first one past the end. The bad quads stand
    // between and after the good ones, which shows that they are dropped without leaving gaps: the
    // third quad becomes polygon 1.
    r.volume.quads = { TrunkQuad(0, 1, 2, 3), TrunkQuad(0, 1, 2, -1), TrunkQuad(3, 2, 1, 0), TrunkQuad(0, 1, 4, 3),
        TrunkQuad() };
    const auto polygons = r.volume.BuildPolygons();
    ASSERT_EQ(polygons.size(), 2u) << "the two quads with valid indices come out; -1, past the end and unset do not";
    // Corner c of the first quad is vertex 2, (1, 0, 1), which the object's height of 1 lifts to
    // (1, 1, 1).
    EXPECT_LT(glm::distance(polygons[0].Points()[2], Vec3(1, 1, 1)), 1e-6f) << "corners are in world coordinates";
    EXPECT_LT(glm::distance(polygons[1].Points()[0], Vec3(0, 1, 1)), 1e-6f) << "in quad order, corners a to d";
    EXPECT_LT(glm::distance(polygons[0].Normal(), -polygons[1].Normal()), 1e-6f)
        << "the normal follows the corner order";

    std::array<Vec3, 3> small {};
    EXPECT_FALSE(r.volume.TryGetQuadWorld(TrunkQuad(0, 1, 2, 3), small)) << "a buffer of fewer than four takes nothing";
    // The subscript does no range check of its own, so code that loops over a quad must keep to 0
    // to 3.
    EXPECT_EQ(TrunkQuad(4, 5, 6, 7)[7], 7) << "any index past 2 reads d";
    EXPECT_EQ(TrunkQuad(4, 5, 6, 7)[-1], 7) << "a negative index reads d too";
}

TEST(TrunkVolume, SampleCarsCarryAClosedBoxVolume)
{
    const auto models = engine::testing::SampleModels(VORDI_BINARY_DIR);
    if (models.empty()) {
        GTEST_SKIP() << "no generated sample models (build the vordi-sample-cars target first)";
    }
    engine::TestDriver d;
    // The capture has to be on before the first model is instantiated, or an unknown component
    // type would go unnoticed by the check at the end.
    d.world.GetLog().SetCapture(true);
    d.world.GetLog().SetEchoToStderr(false);
    // Without the registration the models' records could not be turned into a TrunkVolume, and the
    // lookup below would find none.
    TrunkVolume::Register(d.world);
    auto& content = d.world.CreateObject("Content");
    for (const auto& file : models) {
        const std::string id = file.stem().string();
        auto model = engine::GltfImporter::ImportGlbFile(file);
        ASSERT_TRUE(model) << id << " imports";
        auto& root = model->Instantiate(&content);
        auto* volume = root.GetComponentInChildren<TrunkVolume>(true);
        ASSERT_NE(volume, nullptr) << id << ": the model's record made a trunk volume";
        EXPECT_EQ(volume->vertices.size(), 8u) << id << ": eight corners";
        ASSERT_EQ(volume->quads.size(), 6u) << id << ": six faces";

        Vec3 center;
        ASSERT_TRUE(volume->TryGetWorldCenter(center)) << id << ": a centre for the orbit";
        // This keeps the node's position usable as the centre of the box, so the volume lands
        // around the origin once the node is moved there below.
        EXPECT_LT(glm::distance(center, volume->GetTransform().Position()), 1e-4f)
            << id << ": the corners sit around the volume's node";

        // As the trunk manager hands it over: at the origin, unturned.
        volume->Owner().SetParent(nullptr);
        // The volume is detached first, so that neither the car's position nor its rotation shifts
        // the faces built next.
        volume->GetTransform().SetPosition(Vec3 { 0.0f });
        volume->GetTransform().SetRotation(engine::Quat(1, 0, 0, 0));
        auto faces = std::make_shared<Packing::PolygonList>(volume->BuildPolygons());
        ASSERT_EQ(faces->size(), 6u) << id << ": every face reaches the packer";
        Packing::Voxel::VoxelGrid grid(Packing::Polyhedron(faces), 0.02f);
        // The cells are multiplied by 9 before the division by 10, so the integer limit loses
        // almost nothing: 62500 cells give 56250. The box is aligned with the grid here, so only
        // cells at its border may miss out.
        EXPECT_GT(grid.CountInside(), grid.nx * grid.ny * grid.nz * 9 / 10)
            << id << ": the faces close the box, so nearly all of its cells are inside";
    }
    // Runs once after all the models, as the log has gathered the lines of every import.
    for (const auto& line : d.world.GetLog().CapturedLines()) {
        EXPECT_EQ(line.find("unknown component type TrunkVolume"), std::string::npos) << "the type is registered: " << line;
    }
}

// A luggage model's tap collider: one box in the model's frame around the
// world boxes of its meshes, built once per request.
#include "BootOrganizer/TrunkAccesoryGO.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/PrimitiveColliders.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/testing/TestDriver.h"

#include <gtest/gtest.h>

#include <memory>

using engine::Vec3;

namespace {

// The cube is centred on the object's origin, so it reaches half its size to each side; the
// expected boxes below count on that.
void AddCube(engine::SceneObject& o, float size)
{
    o.AddComponent<engine::MeshFilter>().mesh = std::make_shared<engine::Mesh>(engine::Mesh::Cube(size));
    o.AddComponent<engine::MeshRenderer>();
}

void ExpectNear(Vec3 got, Vec3 want, const char* what)
{
    for (int a = 0; a < 3; ++a) {
        EXPECT_NEAR(got[a], want[a], 1e-4f) << what << ", axis " << a;
    }
}

}

TEST(TrunkAccesoryGOTest, BoxHoldsEveryMeshInTheModelsFrameAndReplacesTheOldColliders)
{
    engine::TestDriver d;
    auto& model = d.world.CreateObject("Suitcase");
    // A scaled and turned model: the box must still come out in its own frame.
    model.GetTransform().SetPosition({ 5.0f, 1.0f, -2.0f });
    // Scale and turn make the world box differ from the model's: the cubes together span 1.0 along
    // the world's z, but 0.5 along the model's x. A quarter turn keeps the axes aligned, so going
    // through world boxes adds no slack and exact sizes can be expected.
    model.GetTransform().SetLocalScale(Vec3(2.0f));
    model.GetTransform().SetRotation(engine::Math::Euler({ 0.0f, 90.0f, 0.0f }));
    AddCube(model, 0.2f);
    auto& wheel = model.CreateChild("Wheel");
    wheel.GetTransform().SetLocalPosition({ 0.3f, 0.0f, 0.0f });
    AddCube(wheel, 0.2f);
    auto& old = model.AddComponent<engine::BoxCollider>();
    // Far larger than the model, so a box that took the old collider into account would show at
    // once in the size.
    old.SetSize(Vec3(9.0f));
    auto& go = model.AddComponent<TrunkAccesoryGO>();
    go.doBounds = true;
    d.Step();
    // A second frame shows that the request is not served again, and leaves time for the old
    // collider to go.
    d.Step();

    EXPECT_FALSE(go.doBounds) << "the request is served once";
    const auto boxes = model.GetComponents<engine::BoxCollider>();
    ASSERT_EQ(boxes.size(), 1u) << "the old collider goes and one box comes";
    // In the model's frame the cubes reach from -0.1 to 0.1 and from 0.2 to 0.4 along x. Together
    // that is -0.1 to 0.4: centre 0.15, size 0.5.
    ExpectNear(boxes[0]->Center(), { 0.15f, 0.0f, 0.0f }, "the box is centred between the two cubes, in the model's frame");
    ExpectNear(boxes[0]->Size(), { 0.5f, 0.2f, 0.2f }, "the box spans both cubes, at the model's own scale");
    EXPECT_EQ(model.Layer(), TrunkAccesoryGO::TapLayer) << "the model goes on the layer the car view's taps test";
}

TEST(TrunkAccesoryGOTest, ModelWithoutMeshWarnsOnceAndGetsNoCollider)
{
    engine::TestDriver d;
    d.world.GetLog().SetCapture(true);
    d.world.GetLog().SetEchoToStderr(false);
    auto& model = d.world.CreateObject("Empty");
    auto& go = model.AddComponent<TrunkAccesoryGO>();
    go.doBounds = true;
    d.Step();
    // If the flag stayed set after the failure, this second frame would log the warning again and
    // the count below would be 2.
    d.Step();
    EXPECT_FALSE(go.doBounds) << "the flag is cleared even when nothing was built";
    EXPECT_TRUE(model.GetComponents<engine::BoxCollider>().empty()) << "no box without a mesh";
    int warnings = 0;
    for (const auto& line : d.world.GetLog().CapturedLines()) {
        warnings += line.find("[TrunkAccesoryGO] Aucun enfant valide") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(warnings, 1) << "the missing meshes are reported once";
}

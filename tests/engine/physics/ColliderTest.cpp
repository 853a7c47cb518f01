/*
 * Checks what colliders answer and how they behave when their shape is unusable, using real
 * components in a small world. Most cases sit in tables whose `make` function sets up an object
 * and returns its collider, and one loop runs them, each in a fresh TestDriver. The order is the
 * same throughout: configure the collider, step the world so that physics takes the settings in,
 * then query. The closest-point tests compare positions, while the error tests look at the log,
 * HasVolume and rays cast through the place where the shape would stand.
 */
#include "engine/physics/Collider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PrimitiveColliders.h"
#include "engine/render/Mesh.h"
#include "engine/testing/TestDriver.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace engine {
namespace {

// Compares axis by axis with a tolerance of 1e-3, since computed surface points are not exact to
// the last bit.
void ExpectNear(Vec3 got, Vec3 want, const char* what)
{
    EXPECT_NEAR(got.x, want.x, 1e-3f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-3f) << what;
    EXPECT_NEAR(got.z, want.z, 1e-3f) << what;
}

// `make` may change the object's transform as well as add the collider. It returns the base type
// so that one loop can serve all shapes; `point` and `expected` are in world space.
struct ClosestCase {
    const char* name;
    std::function<Collider&(SceneObject&)> make;
    Vec3 point;
    Vec3 expected;
};

TEST(ColliderClosestPoint, LiesOnTheSurfaceOrIsThePointItselfInside)
{
    // The expected values rest on the default shapes: a box one unit wide, a sphere of radius 0.5,
    // and a capsule of radius 0.5 reaching 1 up its axis. For the box, (0, 3, 0) is clamped on
    // each axis to (0, 0.5, 0), while (0.1, -0.2, 0.3) is already within 0.5 everywhere and comes
    // back unchanged. The capsule's straight part ends at y 0.5, so a point at y 0.25 keeps its
    // height.
    const ClosestCase cases[] = {
        { "box, outside a face",
          [](SceneObject& o) -> Collider& { return o.AddComponent<BoxCollider>(); }, { 0.0f, 3.0f, 0.0f }, { 0.0f, 0.5f, 0.0f } },
        { "box, outside a corner (exact, not rounded)",
          [](SceneObject& o) -> Collider& { return o.AddComponent<BoxCollider>(); }, { 2.0f, 2.0f, 2.0f }, { 0.5f, 0.5f, 0.5f } },
        { "box, inside",
          [](SceneObject& o) -> Collider& { return o.AddComponent<BoxCollider>(); }, { 0.1f, -0.2f, 0.3f }, { 0.1f, -0.2f, 0.3f } },
        { "box turned 90 degrees about up and stretched along its own x",
          [](SceneObject& o) -> Collider& {
              // The turn lays the box's own x along world z, where the scale makes its half width
              // 0.5 * 4 = 2. From z -5 the nearest face is thus at -2; with the turn ignored it
              // would be at -0.5.
              o.GetTransform().SetRotation(Math::AngleAxis(90.0f, Math::Up));
              o.GetTransform().SetLocalScale({ 4.0f, 1.0f, 1.0f });
              return o.AddComponent<BoxCollider>();
          },
          { 0.0f, 0.0f, -5.0f }, { 0.0f, 0.0f, -2.0f } },
        { "box with a centre",
          [](SceneObject& o) -> Collider& {
              auto& b = o.AddComponent<BoxCollider>();
              // The centre lifts the box by 1, which puts its top at 1 + 0.5 = 1.5.
              b.SetCenter({ 0.0f, 1.0f, 0.0f });
              return b;
          },
          { 0.0f, 5.0f, 0.0f }, { 0.0f, 1.5f, 0.0f } },
        { "sphere",
          [](SceneObject& o) -> Collider& { return o.AddComponent<SphereCollider>(); }, { 0.0f, 0.0f, 3.0f }, { 0.0f, 0.0f, 0.5f } },
        { "capsule along y, beside its straight part",
          [](SceneObject& o) -> Collider& { return o.AddComponent<CapsuleCollider>(); }, { 2.0f, 0.25f, 0.0f }, { 0.5f, 0.25f, 0.0f } },
        { "capsule along y, above its cap",
          [](SceneObject& o) -> Collider& { return o.AddComponent<CapsuleCollider>(); }, { 0.0f, 4.0f, 0.0f }, { 0.0f, 1.0f, 0.0f } },
        { "convex mesh",
          [](SceneObject& o) -> Collider& {
              auto& m = o.AddComponent<MeshCollider>();
              // An edge of 2 puts the near face at z 1. The mesh must be made convex, or
              // ClosestPoint refuses, as the next test shows.
              m.SetMesh(std::make_shared<Mesh>(Mesh::Cube(2.0f)));
              m.SetConvex(true);
              return m;
          },
          { 0.0f, 0.0f, 4.0f }, { 0.0f, 0.0f, 1.0f } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestDriver d;
        auto& o = d.world.CreateObject("Volume");
        Collider& collider = c.make(o);
        // The query has to come after a step, because the collider's settings reach the physics
        // world there.
        d.Step();
        ExpectNear(collider.ClosestPoint(c.point), c.expected, "the closest point is where the shape's surface is nearest");
    }
}

TEST(ColliderClosestPoint, ANonConvexMeshLogsAndGivesThePoint)
{
    TestDriver d;
    d.world.GetLog().SetCapture(true);
    auto& m = d.world.CreateObject("Door").AddComponent<MeshCollider>();
    m.SetMesh(std::make_shared<Mesh>(Mesh::Cube(1.0f)));
    d.Step();
    // Lies outside the cube, where a convex shape would answer (0, 0.5, 0). Getting the point
    // itself back therefore shows the fallback and not a computed result.
    const Vec3 p { 0.0f, 3.0f, 0.0f };
    EXPECT_EQ(m.ClosestPoint(p), p) << "a triangle mesh has no inside to answer from";
    EXPECT_TRUE(d.world.GetLog().Contains("[Collider] ClosestPoint needs a convex collider")) << "the refusal is logged";
}

// `logged` is the text the log must contain. It holds the object's name, so it depends on the loop
// calling each object "Bad".
struct BadVolumeCase {
    const char* name;
    std::function<Collider&(SceneObject&)> make;
    const char* logged;
};

TEST(ColliderErrors, AColliderWithoutVolumeLogsTakesNoPartAndHarmsNothing)
{
    const BadVolumeCase cases[] = {
        { "zero-size box",
          [](SceneObject& o) -> Collider& {
              auto& b = o.AddComponent<BoxCollider>();
              // One zero side is enough to take the volume away, though the other two are sound.
              b.SetSize({ 1.0f, 0.0f, 1.0f });
              return b;
          },
          "[BoxCollider] Bad has no volume" },
        { "box on an object scaled flat",
          [](SceneObject& o) -> Collider& {
              // The box keeps its good default size and only the object's scale is flat, so the
              // check has to judge the scaled size.
              o.GetTransform().SetLocalScale({ 1.0f, 1.0f, 0.0f });
              return o.AddComponent<BoxCollider>();
          },
          "[BoxCollider] Bad has no volume" },
        { "sphere of radius 0",
          [](SceneObject& o) -> Collider& {
              auto& s = o.AddComponent<SphereCollider>();
              s.SetRadius(0.0f);
              return s;
          },
          "[SphereCollider] Bad has no volume" },
        { "mesh whose triangles are lines",
          [](SceneObject& o) -> Collider& {
              auto mesh = std::make_shared<Mesh>();
              mesh->name = "flat";
              // All three points lie on the x axis, so triangle 0, 1, 2 has no area; the second
              // triangle repeats a vertex and has none either.
              mesh->positions = { { 0.0f, 0.0f, 0.0f }, { 1.0f, 0.0f, 0.0f }, { 2.0f, 0.0f, 0.0f } };
              mesh->SetTriangles({ 0, 1, 2, 0, 0, 1 });
              auto& m = o.AddComponent<MeshCollider>();
              m.SetMesh(mesh);
              return m;
          },
          "[MeshCollider] Bad has a degenerate mesh 'flat'" },
        { "mesh whose indices leave its vertices",
          [](SceneObject& o) -> Collider& {
              auto mesh = std::make_shared<Mesh>();
              mesh->name = "broken";
              mesh->positions = { { 0.0f, 0.0f, 0.0f }, { 1.0f, 0.0f, 0.0f }, { 0.0f, 1.0f, 0.0f } };
              // Three positions allow indices 0 to 2, so 7 points past the end. It must be caught
              // before anything reads a vertex through it.
              mesh->SetTriangles({ 0, 1, 7 });
              auto& m = o.AddComponent<MeshCollider>();
              m.SetMesh(mesh);
              m.SetConvex(true);
              return m;
          },
          "[MeshCollider] Bad has a degenerate mesh 'broken'" },
        { "mesh collider without a mesh",
          [](SceneObject& o) -> Collider& { return o.AddComponent<MeshCollider>(); }, "[MeshCollider] Bad has no mesh" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestDriver d;
        // Capture starts before `make`, so a line logged as early as AddComponent would be kept
        // too.
        d.world.GetLog().SetCapture(true);
        auto& o = d.world.CreateObject("Bad");
        Collider& collider = c.make(o);
        // Two frames, so that a collider left without a shape also has to get through the frame
        // after the one that refused it.
        d.Step(2);
        EXPECT_TRUE(d.world.GetLog().Contains(c.logged)) << "the collider's class and object are named in the log";
        EXPECT_FALSE(collider.HasVolume()) << "it has no shape in the physics world";
        RaycastHit hit;
        EXPECT_FALSE(Physics::Raycast(Ray { Vec3 { 0.5f, 0.5f, -5.0f }, Math::Forward }, hit, 100.0f)) << "rays pass where it stands";
        // Passes well inside a unit box or a sphere of radius 0.5 at the origin, whereas the ray
        // at (0.5, 0.5) would only graze the box's edge and miss the sphere.
        EXPECT_FALSE(Physics::Raycast(Ray { Vec3 { 0.1f, 0.1f, -5.0f }, Math::Forward }, hit, 100.0f)) << "rays pass where it stands";
    }
}

TEST(ColliderErrors, AColliderGivenAGoodSizeLaterTakesPart)
{
    TestDriver d;
    d.world.GetLog().SetCapture(true);
    auto& box = d.world.CreateObject("Box").AddComponent<BoxCollider>();
    box.SetSize(Vec3 { 0.0f });
    d.Step();
    ASSERT_FALSE(box.HasVolume()) << "a zero-size box starts without a shape";
    // The same component is mended in place: a refused size is not final, and the next step tries
    // again with the new one.
    box.SetSize(Vec3 { 1.0f });
    d.Step();
    EXPECT_TRUE(box.HasVolume()) << "the new size builds its shape";
    RaycastHit hit;
    EXPECT_TRUE(Physics::Raycast(Ray { Vec3 { 0.0f, 0.0f, -5.0f }, Math::Forward }, hit, 100.0f)) << "rays now hit it";
}

}
}

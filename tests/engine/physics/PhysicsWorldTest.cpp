/*
 * Tests ray casts and trigger events against a stepped physics world. The ray tests place
 * colliders ahead of the origin, step, and cast along the forward axis, checking layer masks,
 * length, triggers, and colliders moved directly or through their parents. The trigger tests move
 * objects into and out of each other and read what TriggerLog recorded on either side. Transforms
 * are changed first and take effect for rays and events in the next step, so each check follows
 * one. Default shapes reach 0.5 from their centre, and the distances used below build on that.
 */
#include "engine/physics/Collider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PrimitiveColliders.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/TriggerListener.h"
#include "engine/render/Mesh.h"
#include "engine/testing/TestDriver.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {
namespace {

// The tests only need these two layers to differ, so that a mask can hold one without the other.
constexpr int DoorLayer = 8;
constexpr int HotspotLayer = 9;

// A cube of triangles one metre wide, 5 m ahead of the origin.
MeshCollider& MeshCube(TestDriver& d, int layer, Vec3 at = { 0.0f, 0.0f, 5.0f })
{
    // The ray tests identify what they hit by this name.
    auto& o = d.world.CreateObject("Door");
    o.SetLayer(layer);
    o.GetTransform().SetPosition(at);
    auto& mesh = o.AddComponent<MeshCollider>();
    // The mesh is not made convex, so rays meet its triangles and not a hull.
    mesh.SetMesh(std::make_shared<Mesh>(Mesh::Cube(1.0f)));
    return mesh;
}

struct MaskCase {
    const char* name;
    uint32_t mask;
    bool hits;
};

// Carries the parameter only; each test builds its own world.
class RayMask : public ::testing::TestWithParam<MaskCase> { };

TEST_P(RayMask, HitsAMeshColliderOnlyOnTheLayersOfTheMask)
{
    TestDriver d;
    MeshCube(d, DoorLayer);
    d.Step();
    RaycastHit hit;
    const bool got = Physics::Raycast(Ray { Vec3 { 0.0f }, Math::Forward }, hit, 100.0f, GetParam().mask);
    ASSERT_EQ(got, GetParam().hits) << GetParam().name << ": the door layer's mesh is hit exactly when the mask holds its layer";
    if (got) {
        // The cube's centre is at z 5 and its half width is 0.5, so the near face is at 4.5. The
        // ray starts at the origin with a direction of length one, which makes the distance equal
        // to z.
        EXPECT_NEAR(hit.distance, 4.5f, 1e-4f) << "the ray meets the cube's near face";
        EXPECT_NEAR(hit.point.z, 4.5f, 1e-4f) << "the hit point lies on the near face";
        EXPECT_NEAR(hit.normal.z, -1.0f, 1e-4f) << "the normal faces back along the ray";
        // Must hold before the next line follows the pointer to the owner.
        ASSERT_TRUE(hit.collider) << "the hit names its collider";
        EXPECT_EQ(hit.collider->Owner().Name(), "Door") << "the hit names the door's collider";
    }
}

INSTANTIATE_TEST_SUITE_P(Physics, RayMask,
    ::testing::Values(MaskCase { "its own layer", LayerBit(DoorLayer), true },
                      MaskCase { "every layer", AllLayers, true },
                      MaskCase { "its layer among others", LayerBit(DoorLayer) | LayerBit(HotspotLayer), true },
                      MaskCase { "another layer", LayerBit(HotspotLayer), false },
                      MaskCase { "no layer", 0u, false }),
    [](const auto& info) {
        // googletest takes only letters, digits and underscores in a test name, so "no layer"
        // becomes "no_layer". The cast matters because isalnum is undefined for negative char
        // values.
        std::string n = info.param.name;
        for (auto& c : n) {
            c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        }
        return n;
    });

TEST(PhysicsRay, StopsAtItsLengthAndSeesThroughTriggersUnlessAsked)
{
    TestDriver d;
    MeshCube(d, DoorLayer);
    auto& volume = d.world.CreateObject("Volume");
    // The trigger sphere spans z 1.5 to 2.5, in front of the door's face at 4.5. A ray of length 1
    // therefore ends before both, and a long one meets the trigger first if it is asked to see
    // triggers.
    volume.GetTransform().SetPosition({ 0.0f, 0.0f, 2.0f });
    volume.AddComponent<SphereCollider>().SetTrigger(true);
    d.Step();

    RaycastHit hit;
    EXPECT_FALSE(Physics::Raycast(Ray { Vec3 { 0.0f }, Math::Forward }, hit, 1.0f)) << "a ray shorter than the way to anything hits nothing";
    ASSERT_TRUE(Physics::Raycast(Ray { Vec3 { 0.0f }, Math::Forward }, hit, 100.0f)) << "a ray through the trigger reaches the door";
    EXPECT_EQ(hit.collider->Owner().Name(), "Door") << "triggers are passed through by default";
    ASSERT_TRUE(Physics::Raycast(Ray { Vec3 { 0.0f }, Math::Forward }, hit, 100.0f, AllLayers, true)) << "a ray asked to see triggers hits";
    EXPECT_EQ(hit.collider->Owner().Name(), "Volume") << "the trigger is nearer than the door";

    auto all = Physics::RaycastAll(Ray { Vec3 { 0.0f }, Math::Forward }, 100.0f, AllLayers, true);
    // A lower bound, which leaves open whether the mesh answers with one hit or several.
    ASSERT_GE(all.size(), 2u) << "every collider on the way is hit";
    for (size_t i = 1; i < all.size(); ++i) {
        EXPECT_LE(all[i - 1].distance, all[i].distance) << "hits come nearest first";
    }
    EXPECT_EQ(all.front().collider->Owner().Name(), "Volume") << "the nearest of all hits is the trigger";
}

TEST(PhysicsRay, FollowsAColliderMovedByItsTransform)
{
    TestDriver d;
    auto& door = MeshCube(d, DoorLayer);
    d.Step();
    // The door now spans x 2.5 to 3.5, clear of a ray along x 0.
    door.Owner().GetTransform().SetPosition({ 3.0f, 0.0f, 5.0f });
    d.Step();
    RaycastHit hit;
    EXPECT_FALSE(Physics::Raycast(Ray { Vec3 { 0.0f }, Math::Forward }, hit, 100.0f)) << "the moved door no longer stands on the ray";
    EXPECT_TRUE(Physics::Raycast(Ray { Vec3 { 3.0f, 0.0f, 0.0f }, Math::Forward }, hit, 100.0f)) << "a ray to where it went hits it";
}

// A fixed collider keeps its pose in Bullet until its transform changes; a
// change anywhere up its parents counts as one.
TEST(PhysicsRay, FollowsAColliderMovedThroughItsParents)
{
    // Each change receives all three objects, though it uses only one or two, so that the moves
    // share one signature.
    struct Move {
        const char* what;
        std::function<void(SceneObject& grandparent, SceneObject& parent, SceneObject& other)> apply;
    };
    // The tile starts at (0, 0, 5), and its own transform is never touched. Shifting a parent by 3
    // takes it to (3, 0, 5), and turning the grandparent by 90 degrees swings it onto the x axis,
    // 5 from the origin. Passing false to SetParent keeps the local pose, so the tile moves along
    // with its new parent instead of staying on the ray.
    const Move moves[] = {
        { "the parent moved", [](SceneObject&, SceneObject& parent, SceneObject&) { parent.GetTransform().SetLocalPosition({ 3.0f, 0.0f, 0.0f }); } },
        { "the grandparent moved", [](SceneObject& grandparent, SceneObject&, SceneObject&) { grandparent.GetTransform().SetPosition({ 3.0f, 0.0f, 0.0f }); } },
        { "the grandparent turned", [](SceneObject& grandparent, SceneObject&, SceneObject&) { grandparent.GetTransform().SetLocalEulerAngles({ 0.0f, 90.0f, 0.0f }); } },
        { "the parent put under a moved object", [](SceneObject&, SceneObject& parent, SceneObject& other) { parent.SetParent(&other, false); } },
    };
    for (const auto& move : moves) {
        TestDriver d;
        auto& grandparent = d.world.CreateObject("Terrain");
        auto& parent = grandparent.CreateChild("Tiles");
        auto& other = d.world.CreateObject("Elsewhere");
        other.GetTransform().SetPosition({ 3.0f, 0.0f, 0.0f });
        auto& tile = parent.CreateChild("Tile");
        tile.GetTransform().SetLocalPosition({ 0.0f, 0.0f, 5.0f });
        tile.AddComponent<BoxCollider>();
        d.Step();
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast(Ray { Vec3 { 0.0f }, Math::Forward }, hit, 100.0f)) << move.what << ": the tile first stands on the ray";
        // A frame without changes comes first, so the move has to be noticed on a collider whose
        // pose is already settled in Bullet.
        d.Step();
        move.apply(grandparent, parent, other);
        d.Step();
        EXPECT_FALSE(Physics::Raycast(Ray { Vec3 { 0.0f }, Math::Forward }, hit, 100.0f)) << move.what << ": the tile left the ray";
        // The world position, worked out through all parents. Starting the ray 5 before it along z
        // gives the same approach for each move: a tile at (3, 0, 5) is met from (3, 0, 0).
        const Vec3 now = tile.GetTransform().Position();
        EXPECT_TRUE(Physics::Raycast(Ray { Vec3 { now.x, now.y, now.z - 5.0f }, Math::Forward }, hit, 100.0f)) << move.what << ": a ray to where it went hits it";
    }
}

// Records what its object's colliders hear.
struct TriggerLog : Component, TriggerListener {
    // Kept in order of arrival and compared as a whole, so a repeated, missing or swapped event
    // fails the test.
    std::vector<std::string> heard;
    void OnTriggerEnter(Collider& other) override { heard.push_back("enter " + other.Owner().Name()); }
    void OnTriggerExit(Collider& other) override { heard.push_back("exit " + other.Owner().Name()); }
};

// Members are initialised in the order they are declared: the driver first, then the objects from
// its world, then the logs on those objects. Moving one above what it uses would break the set-up.
struct TriggerFixture {
    TestDriver d;
    SceneObject& probe { d.world.CreateObject("Probe") };
    SceneObject& body { d.world.CreateObject("Body") };
    TriggerLog& probeLog { probe.AddComponent<TriggerLog>() };
    TriggerLog& bodyLog { body.AddComponent<TriggerLog>() };

    enum class Other { FixedBox, Trigger, MovingBody };
    // The body stays at the origin, spanning -0.5 to 0.5. The probe is a trigger sphere starting
    // at x -3, well apart from it.
    explicit TriggerFixture(Other other = Other::FixedBox)
    {
        probe.AddComponent<SphereCollider>().SetTrigger(true);
        probe.GetTransform().SetPosition({ -3.0f, 0.0f, 0.0f });
        body.AddComponent<BoxCollider>().SetTrigger(other == Other::Trigger);
        if (other == Other::MovingBody) {
            // Without this the box would fall away from the path the probe takes along y 0.
            body.AddComponent<Rigidbody>().SetUseGravity(false);
        }
    }
    // Places the probe directly and runs one frame, so what that frame reports is in the logs on
    // return.
    void MoveProbe(float x)
    {
        probe.GetTransform().SetPosition({ x, 0.0f, 0.0f });
        d.Step();
    }
};

TEST(PhysicsTrigger, EnterAndExitReachBothObjectsOncePerChange)
{
    using Other = TriggerFixture::Other;
    const std::pair<Other, const char*> others[] = {
        { Other::FixedBox, "trigger against a fixed box" },
        { Other::Trigger, "trigger against trigger" },
        { Other::MovingBody, "trigger against a part of a rigid body" },
    };
    for (auto [other, name] : others) {
        SCOPED_TRACE(name);
        TriggerFixture f(other);
        f.d.Step();
        EXPECT_TRUE(f.probeLog.heard.empty()) << "apart, nothing is heard";
        // At -0.6 the sphere reaches x -0.1 and the box begins at -0.5, so they already overlap.
        // The next two positions overlap as well: three frames inside must still give a single
        // entry.
        f.MoveProbe(-0.6f);
        f.MoveProbe(0.0f);
        f.MoveProbe(0.4f);
        EXPECT_EQ(f.probeLog.heard, std::vector<std::string>({ "enter Body" })) << "the trigger hears one entry while it stays inside";
        EXPECT_EQ(f.bodyLog.heard, std::vector<std::string>({ "enter Probe" })) << "the other object hears the same entry";
        // At 3 the sphere begins at x 2.5, well past the box's end at 0.5.
        f.MoveProbe(3.0f);
        // One more frame with nothing moved lets a late exit arrive and would also expose a
        // repeated one.
        f.d.Step();
        EXPECT_EQ(f.probeLog.heard, std::vector<std::string>({ "enter Body", "exit Body" })) << "leaving gives one exit";
        EXPECT_EQ(f.bodyLog.heard, std::vector<std::string>({ "enter Probe", "exit Probe" })) << "the other object hears the exit too";
    }
}

TEST(PhysicsTrigger, AColliderDisabledInsideGivesTheOtherSideItsExit)
{
    TriggerFixture f;
    f.MoveProbe(0.0f);
    ASSERT_EQ(f.bodyLog.heard, std::vector<std::string>({ "enter Probe" })) << "the probe entered";
    // The probe does not move, so the exit must come from the disabling alone. Only the side still
    // enabled is told; the probe's own log keeps just its entry.
    f.probe.GetComponent<SphereCollider>()->SetEnabled(false);
    f.d.Step();
    EXPECT_EQ(f.bodyLog.heard, std::vector<std::string>({ "enter Probe", "exit Probe" })) << "the box hears the probe go";
    EXPECT_EQ(f.probeLog.heard, std::vector<std::string>({ "enter Body" })) << "the disabled side hears nothing more";
}

TEST(PhysicsTrigger, TheBodyOfATriggerOnAChildHearsItToo)
{
    TestDriver d;
    auto& camera = d.world.CreateObject("Camera");
    // Kinematic, so the body goes where the transform puts it and does not fall.
    camera.AddComponent<Rigidbody>().SetKinematic(true);
    // The log sits on the object with the Rigidbody, which has no collider of its own. The event
    // has to travel from the child's trigger up to that body.
    auto& cameraLog = camera.AddComponent<TriggerLog>();
    auto& detection = camera.CreateChild("Detection");
    detection.AddComponent<SphereCollider>().SetTrigger(true);
    auto& car = d.world.CreateObject("Car");
    car.GetTransform().SetPosition({ 0.0f, 0.0f, 5.0f });
    car.AddComponent<BoxCollider>();
    d.Step();
    ASSERT_TRUE(cameraLog.heard.empty()) << "apart, the camera hears nothing";
    // The child volume moves along with the camera. At 4.8 its sphere spans z 4.3 to 5.3 and
    // overlaps the car's box, which begins at 4.5.
    camera.GetTransform().SetPosition({ 0.0f, 0.0f, 4.8f });
    d.Step();
    EXPECT_EQ(cameraLog.heard, std::vector<std::string>({ "enter Car" })) << "the camera's body hears its child volume enter the car";
}

TEST(PhysicsTrigger, TwoSolidCollidersTouchingHearNothing)
{
    TestDriver d;
    auto& a = d.world.CreateObject("A");
    auto& b = d.world.CreateObject("B");
    auto& log = a.AddComponent<TriggerLog>();
    a.AddComponent<BoxCollider>();
    b.AddComponent<BoxCollider>();
    // Centres 0.5 apart make the two unit boxes overlap from x 0 to 0.5. Neither has a Rigidbody
    // to push it away, so they stay in contact through all three frames.
    b.GetTransform().SetPosition({ 0.5f, 0.0f, 0.0f });
    d.Step(3);
    EXPECT_TRUE(log.heard.empty()) << "only pairs with a trigger in them are reported";
}

}
}

/*
 * Checks a camera component that darkens a mask and shows a message as the camera nears tagged
 * volumes. Volumes enter its list through OnTriggerEnter, called by hand or by the physics step; a
 * world step then scans the list and writes the mask's alpha and the message's active state. The
 * expected alpha is 1 minus the distance to the volume divided by the camera's scale, kept within
 * 0 and 1. Listed volumes stay until Reset or their destruction, so the tests that loop over rows
 * clear the list themselves.
 */
#include "Interaction/CameraCollider.h"

#include "engine/core/SceneObject.h"
#include "engine/physics/PrimitiveColliders.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/testing/TestDriver.h"
#include "engine/ui/CanvasGroup.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using namespace engine;

// A camera at the origin looking down +z with its mask, message and
// detection volume, and a content root; volumes are unit boxes (no mesh)
// or boxes of their mesh's bounds.
struct CameraColliderTest : ::testing::Test {
    TestDriver d;
    SceneObject& camera { d.world.CreateObject("Camera") };
    SceneObject& mask { d.world.CreateObject("Mask") };
    SceneObject& message { d.world.CreateObject("Message") };
    SceneObject& detection { camera.CreateChild("Detection") };
    SceneObject& root { d.world.CreateObject("Root") };
    ui::CanvasGroup* hider { nullptr };
    CameraCollider* collider { nullptr };

    CameraColliderTest()
    {
        hider = &mask.AddComponent<ui::CanvasGroup>();
        hider->alpha = 0.0f;
        message.SetActive(false);
        // Set before the component is added, because the component keeps this scale as its start
        // value and later scales the volume from it.
        detection.GetTransform().SetLocalScale({ 0.5f, 0.5f, 0.5f });
        collider = &camera.AddComponent<CameraCollider>();
        collider->cameraHider = hider;
        collider->message = &message;
        collider->detectionCollider = &detection;
        collider->modelRoot = &root;
    }

    // A tagged unit box whose near face (z = its centre - 0.5) lies `gap` ahead of the camera.
    SceneObject& VolumeAhead(float gap, const std::string& tag = CameraCollider::HideTag)
    {
        auto& v = d.world.CreateObject("Body");
        v.SetTag(tag);
        // A gap of 0.25 puts the centre at 0.75 and the near face at 0.25, which gives an alpha of
        // 0.75 for a camera of scale 1 at the origin.
        v.GetTransform().SetPosition({ 0.0f, 0.0f, gap + 0.5f });
        return v;
    }
};

}

// Traces the alpha through single volumes. With camera scale 2 and the centre at 1.0, the near
// face is 0.5 away, 0.5 / 2 = 0.25, so the alpha is 0.75. At 3.5 the face is 3 away and 1 - 3 is
// clamped to 0. The volumes behind and beside the camera are only 0.1 and 0.2 away, yet must give
// 0, so distance alone does not decide.
TEST_F(CameraColliderTest, MaskDarkensAsTheCameraNearsAVolumeRelativeToItsOwnScale)
{
    struct Case {
        const char* name;
        float cameraScale;
        Vec3 volumeCentre;
        float opacity;
        bool message;
    };
    const Case cases[] = {
        { "a quarter of the camera's scale ahead", 1.0f, { 0.0f, 0.0f, 0.75f }, 0.75f, false },
        { "a tenth ahead", 1.0f, { 0.0f, 0.0f, 0.6f }, 0.9f, true },
        { "a quarter of a camera scaled 2", 2.0f, { 0.0f, 0.0f, 1.0f }, 0.75f, false },
        { "inside the volume", 1.0f, { 0.0f, 0.0f, 0.2f }, 1.0f, true },
        { "the volume behind the camera", 1.0f, { 0.0f, 0.0f, -0.6f }, 0.0f, false },
        { "the volume beside it, not ahead", 1.0f, { 0.7f, 0.0f, 0.0f }, 0.0f, false },
        { "far beyond one scale", 1.0f, { 0.0f, 0.0f, 3.5f }, 0.0f, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the volume of the row before, which was destroyed at the end of that row with no
        // step after it, so the coming scan meets the new volume only.
        collider->Reset();
        camera.GetTransform().SetLocalScale(Vec3 { c.cameraScale });
        auto& v = d.world.CreateObject("Body");
        v.SetTag(CameraCollider::HideTag);
        v.GetTransform().SetPosition(c.volumeCentre);
        collider->OnTriggerEnter(v);
        d.Step();
        EXPECT_NEAR(hider->alpha, c.opacity, 1e-5f) << "mask opacity from the distance to the volume";
        EXPECT_EQ(message.ActiveSelf(), c.message) << "the message shows above 0.85";
        d.world.Destroy(v);
    }
}

TEST_F(CameraColliderTest, OnlyNewTaggedVolumesAreListedAndNoneWhileForcedHidden)
{
    struct Case {
        const char* name;
        const char* tag;
        bool forceHide;
        size_t listed;
        float opacity;
    };
    const Case cases[] = {
        { "tagged", CameraCollider::HideTag, false, 1, 0.75f },
        { "untagged", "Untagged", false, 0, 0.0f },
        { "tagged while forced hidden", CameraCollider::HideTag, true, 0, 0.0f },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        collider->Reset();
        collider->forceHide = c.forceHide;
        auto& v = VolumeAhead(0.25f, c.tag);
        collider->OnTriggerEnter(v);
        // The same volume enters twice, as a repeated trigger report would do; the list must still
        // hold it once.
        collider->OnTriggerEnter(v);
        d.Step();
        EXPECT_EQ(collider->colliders.size(), c.listed) << "a volume is listed once, only when tagged and not forced hidden";
        EXPECT_NEAR(hider->alpha, c.opacity, 1e-5f) << "the mask follows the listed volumes only";
        d.world.Destroy(v);
        d.Step();
    }
}

// Goes through real trigger contacts instead of calling OnTriggerEnter, so it also covers the path
// from the detection child's sphere to the component on its parent.
TEST_F(CameraColliderTest, ThePhysicsStepListsTheTaggedCollidersTheCameraMovesInto)
{
    // The camera carries a kinematic body; its detection volume is a trigger sphere.
    camera.AddComponent<Rigidbody>().SetKinematic(true);
    auto& sphere = detection.AddComponent<SphereCollider>();
    sphere.SetRadius(0.2f);
    sphere.SetTrigger(true);
    auto solid = [&](const char* tag, Vec3 at) -> SceneObject& {
        auto& v = d.world.CreateObject("Body");
        v.SetTag(tag);
        v.GetTransform().SetPosition(at);
        v.AddComponent<BoxCollider>();
        return v;
    };
    // The tagged body spans z 2.5 to 3.5 and the untagged one -3.5 to -2.5, so the camera starts
    // 2.5 away from both.
    auto& tagged = solid(CameraCollider::HideTag, { 0.0f, 0.0f, 3.0f });
    solid("Untagged", { 0.0f, 0.0f, -3.0f });
    d.Step(2);
    EXPECT_TRUE(collider->colliders.empty()) << "nothing entered while the camera stands apart";

    // At 2.6 the camera itself is 0.1 behind the tagged body's near face, so the distance is 0 and
    // the alpha 1.
    camera.GetTransform().SetPosition({ 0.0f, 0.0f, 2.6f });
    d.Step(2);
    ASSERT_EQ(collider->colliders.size(), 1u) << "moving into the tagged body reports it entered";
    EXPECT_EQ(collider->colliders[0].Get(), &tagged);
    EXPECT_NEAR(hider->alpha, 1.0f, 1e-5f) << "the camera inside the body masks the screen";

    // Now the camera is inside the untagged body and far from the tagged one. The count of 1
    // covers both rules: nothing is added here and nothing is removed on leaving.
    camera.GetTransform().SetPosition({ 0.0f, 0.0f, -2.6f });
    d.Step(2);
    EXPECT_EQ(collider->colliders.size(), 1u) << "an untagged body is never listed, and a left one stays";
}

// Uses two volumes with distinct alphas, 0.5 for the gap of 0.5 and 0.9 for the gap of 0.1, so the
// mask value tells which of them won.
TEST_F(CameraColliderTest, TheNearestVolumeWinsAndLeftVolumesStayListed)
{
    auto& far = VolumeAhead(0.5f);
    auto& near = VolumeAhead(0.1f);
    collider->OnTriggerEnter(far);
    collider->OnTriggerEnter(near);
    d.Step();
    EXPECT_NEAR(hider->alpha, 0.9f, 1e-5f) << "the mask shows the largest value";

    // The near faces are now 5.1 and 5.5 away. Unclamped, the nearer one would give 1 - 5.1 =
    // -4.1, so the exact 0 proves the lower limit.
    camera.GetTransform().SetPosition({ 0.0f, 0.0f, -5.0f });
    d.Step();
    EXPECT_EQ(hider->alpha, 0.0f) << "far from every volume the mask is clear, never negative";
    EXPECT_EQ(collider->colliders.size(), 2u) << "volumes stay listed after the camera leaves them";
    camera.GetTransform().SetPosition({ 0.0f, 0.0f, 0.0f });
    d.Step();
    EXPECT_NEAR(hider->alpha, 0.9f, 1e-5f) << "coming back darkens the mask again without a new entry";
}

TEST_F(CameraColliderTest, ADestroyedVolumeIsDroppedAndTheRestScannedNextFrame)
{
    // The volume to be destroyed is the nearer one and is listed first. While it counts the alpha
    // is 0.9; once it is gone, the other gives 0.5, below the 0.85 that shows the message.
    auto& gone = VolumeAhead(0.1f);
    auto& kept = VolumeAhead(0.5f);
    collider->OnTriggerEnter(gone);
    collider->OnTriggerEnter(kept);
    d.Step();
    EXPECT_NEAR(hider->alpha, 0.9f, 1e-5f) << "both listed, the nearer wins";
    // The frame that meets the destroyed volume drops it and keeps the
    // mask as it was; the frame after scans what is left.
    d.world.Destroy(gone);
    d.Step(2);
    EXPECT_EQ(collider->colliders.size(), 1u) << "the destroyed volume left the list";
    d.Step();
    EXPECT_EQ(collider->colliders.size(), 1u) << "the destroyed volume left the list";
    EXPECT_NEAR(hider->alpha, 0.5f, 1e-5f) << "the remaining volume drives the mask";
    EXPECT_FALSE(message.ActiveSelf()) << "the message went with the high value";
}

TEST_F(CameraColliderTest, ResetClearsTheMaskAndForgetsEveryVolume)
{
    // A gap of 0 puts the near face exactly at the camera, so the distance is 0 and the alpha
    // exactly 1.
    auto& v = VolumeAhead(0.0f);
    collider->OnTriggerEnter(v);
    d.Step();
    EXPECT_EQ(hider->alpha, 1.0f) << "touching the volume darkens fully";
    // The alpha and the list are read before the next step, so Reset has to clear them itself and
    // cannot leave that to the following scan.
    collider->Reset();
    EXPECT_EQ(hider->alpha, 0.0f) << "Reset clears the mask at once";
    EXPECT_TRUE(collider->colliders.empty()) << "and empties the list";
    d.Step();
    EXPECT_EQ(hider->alpha, 0.0f) << "the forgotten volume no longer darkens";
    EXPECT_FALSE(message.ActiveSelf()) << "nor shows the message";
}

// The expected scale is the start scale times the root's x: 0.5 * 0.1 = 0.05 on all axes, whatever
// the root's y and z are. The last row expects 0.5 * 2 = 1, not 0.05 * 2, so the factor must apply
// to the kept start scale and not to the current one.
TEST_F(CameraColliderTest, DetectionVolumeFollowsTheContentRootScale)
{
    d.Step();
    EXPECT_EQ(collider->initColliderScale, Vec3(0.5f)) << "the start scale of the detection volume is kept";
    struct Case {
        Vec3 rootScale;
        Vec3 expected;
    };
    const Case cases[] = {
        { { 1.0f, 1.0f, 1.0f }, { 0.5f, 0.5f, 0.5f } },
        { { 0.1f, 5.0f, 5.0f }, { 0.05f, 0.05f, 0.05f } },
        { { 2.0f, 2.0f, 2.0f }, { 1.0f, 1.0f, 1.0f } },
    };
    for (const auto& c : cases) {
        root.GetTransform().SetLocalScale(c.rootScale);
        d.Step();
        Vec3 s = detection.GetTransform().LocalScale();
        EXPECT_NEAR(glm::distance(s, c.expected), 0.0f, 1e-6f) << "scaled by the root's x scale " << c.rootScale.x;
    }
}

// Calls the static ClosestPoint directly, with no list or step involved. The long box is 4 along
// x; a quarter turn about y lays that side along z, so it reaches 2 from the centre and the point
// at z 5 lands on z 2. The moved box spans x 9 to 11 and y -1 to 1, which clamps (0, 5, 0) to (9,
// 1, 0).
TEST_F(CameraColliderTest, ClosestPointUsesTheVolumesTurnedScaledBox)
{
    struct Case {
        const char* name;
        bool withMesh;
        Vec3 position;
        Vec3 eulers;
        Vec3 scale;
        Vec3 point;
        Vec3 expected;
    };
    const Case cases[] = {
        { "unit box, point ahead", false, { 0, 0, 0 }, { 0, 0, 0 }, { 1, 1, 1 }, { 0, 0, -2 }, { 0, 0, -0.5f } },
        { "point inside is itself", false, { 0, 0, 0 }, { 0, 0, 0 }, { 1, 1, 1 }, { 0.1f, 0.2f, 0.3f }, { 0.1f, 0.2f, 0.3f } },
        { "long box turned a quarter about y", false, { 0, 0, 0 }, { 0, 90, 0 }, { 4, 1, 1 }, { 0, 0, 5 }, { 0, 0, 2 } },
        { "corner of a moved box", false, { 10, 0, 0 }, { 0, 0, 0 }, { 2, 2, 2 }, { 0, 5, 0 }, { 9, 1, 0 } },
        { "mesh bounds (a 3 m cube)", true, { 0, 0, 0 }, { 0, 0, 0 }, { 1, 1, 1 }, { 0, 0, -4 }, { 0, 0, -1.5f } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto& v = d.world.CreateObject("Volume");
        // With a mesh the box takes the mesh's bounds, here 1.5 to either side; without one it is
        // the unit box, 0.5 to either side.
        if (c.withMesh) {
            v.AddComponent<MeshFilter>().mesh = std::make_shared<Mesh>(Mesh::Cube(3.0f));
        }
        v.GetTransform().SetPosition(c.position);
        v.GetTransform().SetEulerAngles(c.eulers);
        v.GetTransform().SetLocalScale(c.scale);
        Vec3 p = CameraCollider::ClosestPoint(v, c.point);
        EXPECT_NEAR(glm::distance(p, c.expected), 0.0f, 1e-4f) << "closest point of the box";
    }
}

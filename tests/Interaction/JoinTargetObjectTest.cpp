/*
 * Checks how a joint object is placed, turned and scaled between a source and a target, and which
 * of two renderers shows the link. The fixture builds the world, Make wires the joint, and a test
 * then moves the ends, steps the world and reads the joint's transform or the line's points.
 * Between scene objects the mesh renderer draws; with a screen element as source the line draws
 * instead. The joint reacts during a step, so positions must be set before d.Step() and read after
 * it.
 */
#include "Interaction/JoinTargetObject.h"

#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderRegistry.h"
#include "engine/testing/TestDriver.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/core/ScreenSize.h"

#include <gtest/gtest.h>

namespace {

using namespace engine;

// A joint under a root, drawn by a mesh renderer and a line, joining a
// source to a target.
struct JoinTargetObjectTest : ::testing::Test {
    TestDriver d;
    SceneObject& root { d.world.CreateObject("Root") };
    SceneObject& jointObject { root.CreateChild("Joint") };
    SceneObject& lineObject { d.world.CreateObject("Line") };
    SceneObject& source { d.world.CreateObject("Source") };
    SceneObject& target { d.world.CreateObject("Target") };
    MeshRenderer* jointRenderer { &jointObject.AddComponent<MeshRenderer>() };
    LineRenderer* line { &lineObject.AddComponent<LineRenderer>() };
    JoinTargetObject* joint { nullptr };

    // Adds the joint while its object is inactive and activates it once the fields are filled in,
    // so it does not become active with empty references. The flag passed here selects the line
    // instead of the mesh. Call it once per test, since a second call would add another joint to
    // the same object.
    JoinTargetObject& Make(bool uiSource)
    {
        jointObject.SetActive(false);
        joint = &jointObject.AddComponent<JoinTargetObject>();
        joint->source = &source;
        joint->target = &target;
        joint->renderer = jointRenderer;
        joint->line = line;
        joint->isUITarget = uiSource;
        jointObject.SetActive(true);
        return *joint;
    }
};

bool Near(Vec3 a, Vec3 b, float tolerance = 1e-4f) { return glm::distance(a, b) <= tolerance; }

}

TEST_F(JoinTargetObjectTest, JointStretchesAlongItsVerticalAxisFromSourceToTarget)
{
    struct Case {
        const char* name;
        Vec3 from;
        Vec3 to;
        float stretch;
        float rootScaleY;
        float expectedLength;
    };
    // The diagonal case spans sqrt(1 + 4 + 4) = 3 m, and a stretch of 1.5 makes that 4.5. Under
    // the root scaled 2, a span of 2 m needs a local scale of only 1, because the parent doubles
    // it again.
    const Case cases[] = {
        { "2 m along x, unscaled root", { 0, 0, 0 }, { 2, 0, 0 }, 1.0f, 1.0f, 2.0f },
        { "along z", { 1, 1, 1 }, { 1, 1, 4 }, 1.0f, 1.0f, 3.0f },
        { "diagonal, stretched 1.5", { 0, 0, 0 }, { 1, 2, 2 }, 1.5f, 1.0f, 4.5f },
        { "straight up under a root scaled 2", { 0, 0, 0 }, { 0, 2, 0 }, 1.0f, 2.0f, 1.0f },
        { "straight down", { 0, 1, 0 }, { 0, -1, 0 }, 1.0f, 1.0f, 2.0f },
    };
    Make(false);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        root.GetTransform().SetLocalScale({ 1.0f, c.rootScaleY, 1.0f });
        joint->meshStretchFactor = c.stretch;
        source.GetTransform().SetPosition(c.from);
        target.GetTransform().SetPosition(c.to);
        d.Step();
        auto& t = jointObject.GetTransform();
        EXPECT_TRUE(Near(t.Position(), (c.from + c.to) * 0.5f)) << "the joint sits half way";
        EXPECT_TRUE(Near(t.Up(), glm::normalize(c.to - c.from))) << "its vertical axis points from source to target";
        Vec3 s = t.LocalScale();
        EXPECT_NEAR(s.y, c.expectedLength, 1e-4f) << "its length is the distance times the stretch over the root's y scale";
        EXPECT_FLOAT_EQ(s.x, 0.04f) << "its thickness is the joint scale factor";
        EXPECT_FLOAT_EQ(s.z, 0.04f) << "on both sides";
    }
    EXPECT_TRUE(jointRenderer->IsEnabled()) << "between scene objects the joint mesh draws";
    EXPECT_FALSE(line->IsEnabled()) << "and the line does not";
}

TEST_F(JoinTargetObjectTest, TouchingObjectsKeepTheJointsTurnAndShrinkIt)
{
    Make(false);
    target.GetTransform().SetPosition({ 0.0f, 0.0f, 1.0f });
    d.Step();
    Quat turned = jointObject.GetTransform().Rotation();
    // The new direction is along x, a quarter turn from the z direction of the first step, so a
    // joint that still followed it would fail the angle check. The span is now half a millimetre.
    target.GetTransform().SetPosition({ 0.0005f, 0.0f, 0.0f });
    d.Step();
    EXPECT_LT(Math::Angle(jointObject.GetTransform().Rotation(), turned), 0.01f) << "under a millimetre apart the joint is not turned";
    EXPECT_LT(jointObject.GetTransform().LocalScale().y, 0.001f) << "but it shrinks to the span";
}

TEST_F(JoinTargetObjectTest, MissingEndsLeaveTheConnectorAlone)
{
    Make(false);
    target.GetTransform().SetPosition({ 2.0f, 0.0f, 0.0f });
    d.Step();
    d.world.Destroy(target);
    d.Step();
    // Read after a step without the target, so the next step is compared with a joint that is
    // already missing an end. Moving the source by 5 m would shift a midpoint by 2.5 m, and the
    // renderer is disabled by hand so that switching it on again would show.
    Vec3 placed = jointObject.GetTransform().Position();
    jointRenderer->SetEnabled(false);
    source.GetTransform().SetPosition({ 5.0f, 0.0f, 0.0f });
    d.Step();
    EXPECT_EQ(jointObject.GetTransform().Position(), placed) << "without a target the joint is not moved";
    EXPECT_FALSE(jointRenderer->IsEnabled()) << "nor switched back on";
}

TEST_F(JoinTargetObjectTest, ScreenSourceDrawsATaperedLineFromTheTargetToItsScreenCorner)
{
    ScreenSize::Of(d.world).size = { 400.0f, 800.0f };
    auto& cameraObject = d.world.CreateObject("Main Camera");
    cameraObject.SetTag("MainCamera");
    auto& camera = cameraObject.AddComponent<Camera>();
    cameraObject.GetTransform().SetPosition({ 0.0f, 1.0f, -3.0f });

    auto& canvas = d.world.CreateObject("Canvas").AddComponent<ui::Canvas>();
    auto& label = ui::RectTransform::Create(canvas.Owner(), "Label");
    // With anchors and pivot all at the lower left corner, the anchored position is that corner's
    // place on the screen, which gives the rectangle (100, 600, 80, 40) expected below.
    label.SetAnchors({ 0, 0 }, { 0, 0 });
    label.SetPivot({ 0, 0 });
    label.SetAnchoredPosition({ 100.0f, 600.0f });
    label.SetSizeDelta({ 80.0f, 40.0f });
    target.GetTransform().SetPosition({ 0.5f, 0.0f, 2.0f });

    Make(true);
    // Replaces the source that Make assigned. This has to happen before the first step, which is
    // when the rectangle is read.
    joint->source = &label.Owner();
    d.Step();
    EXPECT_EQ(joint->sourceScreenRect, (ui::Rect { 100.0f, 600.0f, 80.0f, 40.0f })) << "the source's screen rectangle is taken at start";

    EXPECT_FALSE(jointRenderer->IsEnabled()) << "from a screen element the joint mesh does not draw";
    EXPECT_TRUE(line->IsEnabled()) << "the line does";
    ASSERT_EQ(line->PositionCount(), 2) << "the line has two ends";
    EXPECT_TRUE(Near(line->positions[0], target.GetTransform().Position())) << "it starts at the target";
    Vec3 end = line->positions[1];
    // Projecting the world-space end back through the camera gives pixels in x and y and the
    // distance in front of the camera in z, so one point checks both the corner and the depth.
    Vec3 onScreen = camera.WorldToScreenPoint(end);
    EXPECT_NEAR(onScreen.x, 100.0f, 0.05f) << "it ends under the rectangle's corner";
    EXPECT_NEAR(onScreen.y, 600.0f, 0.05f) << "on both axes";
    EXPECT_NEAR(onScreen.z, 0.1f, 1e-4f) << "0.1 m in front of the main camera";
    EXPECT_FLOAT_EQ(line->startWidth, 0.01f) << "lineWidth wide at the target";
    EXPECT_FLOAT_EQ(line->endWidth, 0.0f) << "and pointed at the screen end";
    EXPECT_TRUE(Near(jointObject.GetTransform().Position(), (end + line->positions[0]) * 0.5f)) << "the joint spans the same ends";
}

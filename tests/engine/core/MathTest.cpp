/*
 * Pins down the conventions of the math layer: a left-handed space, angles in degrees, and Euler
 * angles applied z first, then x, then y. Vector results are compared by distance, and rotations
 * that went through a conversion or a blend by the angle between them, so small rounding
 * differences pass. The last test applies a pivot rotation to a scene object, whose position and
 * facing must change together.
 */
#include "engine/core/Math.h"
#include "engine/testing/TestDriver.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {
void ExpectNear(Vec3 a, Vec3 b, const char* what, float eps = 1e-4f)
{
    EXPECT_NEAR(glm::distance(a, b), 0.0f, eps) << what << ": (" << a.x << "," << a.y << "," << a.z << ") vs (" << b.x << "," << b.y << "," << b.z << ")";
}
}

TEST(Math, EulerAppliesZThenXThenY)
{
    struct Case {
        Vec3 euler;
        Vec3 input;
        Vec3 expected;
        const char* what;
    };
    std::vector<Case> cases {
        { { 0, 90, 0 }, { 0, 0, 1 }, { 1, 0, 0 }, "yaw 90 turns forward to right" },
        { { 90, 0, 0 }, { 0, 0, 1 }, { 0, -1, 0 }, "pitch 90 turns forward down" },
        { { 0, 0, 90 }, { 1, 0, 0 }, { 0, 1, 0 }, "roll 90 turns right to up" },
        // z first: right -> up; then x 90: up -> forward; then y 90: forward -> right.
        { { 90, 90, 90 }, { 1, 0, 0 }, { 1, 0, 0 }, "z then x then y" },
    };
    for (auto& c : cases) {
        ExpectNear(Math::Euler(c.euler) * c.input, c.expected, c.what);
    }
}

TEST(Math, ToEulerRoundTrips)
{
    // Different Euler triples can describe one rotation, so the check compares the rotations
    // rebuilt from them and not the components.
    for (Vec3 e : { Vec3(10, 20, 30), Vec3(350, 5, 270), Vec3(45, 180, 0), Vec3(0, 0, 0) }) {
        Quat q = Math::Euler(e);
        Quat back = Math::Euler(Math::ToEuler(q));
        EXPECT_LT(Math::Angle(q, back), 0.01f) << e.x << "," << e.y << "," << e.z;
    }
}

TEST(Math, LookRotationIsDefinedWhenForwardIsParallelToUp)
{
    // The first two directions are parallel to up, where a cross product with up is zero and gives
    // no right axis; the other two are ordinary.
    for (Vec3 f : { Vec3(0, 1, 0), Vec3(0, -1, 0), Vec3(0, 0, 1), Vec3(1, 0, 0) }) {
        Quat q = Math::LookRotation(f, Math::Up);
        ExpectNear(q * Math::Forward, f, "forward follows the direction");
        EXPECT_FALSE(std::isnan(q.w)) << "no NaN";
    }
    Quat q = Math::LookRotation(Vec3(1, 0, 0));
    ExpectNear(q * Math::Up, Math::Up, "up stays up");
    EXPECT_EQ(Math::LookRotation(Vec3(0)), Math::Identity()) << "zero forward gives identity";
}

TEST(Math, SignedAngleAboutAnAxis)
{
    EXPECT_NEAR(Math::SignedAngle({ 0, 0, 1 }, { 1, 0, 0 }, Math::Up), 90.0f, 1e-4f) << "forward to right about up is +90 (left-handed)";
    EXPECT_NEAR(Math::SignedAngle({ 1, 0, 0 }, { 0, 0, 1 }, Math::Up), -90.0f, 1e-4f);
    EXPECT_EQ(Math::SignedAngle({ 0, 0, 0 }, { 1, 0, 0 }, Math::Up), 0.0f) << "zero vector";
    EXPECT_EQ(Math::SignedAngle({ 1, 0, 0 }, { 0, 0, 0 }, Math::Up), 0.0f) << "zero vector";
}

TEST(Math, RotateAroundAndNlerp)
{
    // The offset from the pivot is (1,0,0); +90 about up turns it to (0,0,-1), and adding the
    // pivot back gives (1,0,-1).
    ExpectNear(Math::RotateAround({ 2, 0, 0 }, { 1, 0, 0 }, Math::Up, 90), { 1, 0, -1 }, "about a pivot");
    Quat a = Math::Euler(0, 10, 0);
    Quat b = -Math::Euler(0, 50, 0); // same rotation, other hemisphere
    // The dot product of a and b is negative, so a blend without a sign flip would miss 30
    // degrees, the middle of 10 and 50.
    Quat mid = Math::Nlerp(a, b, 0.5f);
    EXPECT_NEAR(Math::Angle(mid, Math::Euler(0, 30, 0)), 0.0f, 0.05f) << "shortest arc";
}

TEST(Transform, RotateAroundMovesAndTurns)
{
    TestDriver d;
    auto& o = d.world.CreateObject("O");
    o.GetTransform().SetPosition({ 2, 0, 0 });
    o.GetTransform().RotateAround({ 0, 0, 0 }, Math::Up, 90);
    ExpectNear(o.GetTransform().Position(), { 0, 0, -2 }, "moved about the pivot");
    ExpectNear(o.GetTransform().Forward(), { 1, 0, 0 }, "and turned with it");
}

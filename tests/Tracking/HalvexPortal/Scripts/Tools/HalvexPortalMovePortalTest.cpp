/*
 * Holds arrow keys for one simulated second and checks where the portal ends up and which way it
 * faces. Each case builds its own world, optionally with a head object, places the portal a
 * quarter turn to the right, and runs one frame without keys to show that it stays put. Control
 * with the arrows slides the portal sideways and up or down. Without Control, up and down move it
 * along its forward axis, and left and right turn it around the head.
 */
#include "Tracking/HalvexPortal/Scripts/Tools/HalvexPortalMovePortal.h"

#include "engine/core/Input.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/testing/TestDriver.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using engine::Key;
using engine::Vec3;
using engine::Math::AngleAxis;

constexpr Vec3 Head { 0.0f, 1.7f, -2.0f };
// From the head the portal lies at (0, -0.7, 2). Turned by 40 degrees that offset becomes about
// (1.29, -0.7, 1.53), so AroundHead(40) is about (1.29, 1, -0.47): the height is kept.
constexpr Vec3 Start { 0.0f, 1.0f, 0.0f };

// The portal turned a quarter right, so its own axes differ from the
// world's: its right is world -z and its forward world +x.
Vec3 AroundHead(float degrees) { return Head + AngleAxis(degrees, engine::Math::Up) * (Start - Head); }

TEST(HalvexPortalMovePortalTest, TheArrowsMoveThePortalAlongItsOwnAxesOrTurnItAroundTheHead)
{
    struct Case {
        const char* name;
        std::vector<Key> keys;
        bool withHead;
        Vec3 position;
        float yaw;
    };
    // One second held at the default speeds: 3 units and 40 degrees.
    const Case cases[] = {
        { "Control and right", { Key::LeftControl, Key::Right }, true, { 0.0f, 1.0f, -3.0f }, 90.0f },
        { "Control and left", { Key::LeftControl, Key::Left }, true, { 0.0f, 1.0f, 3.0f }, 90.0f },
        { "Control and up", { Key::LeftControl, Key::Up }, true, { 0.0f, 4.0f, 0.0f }, 90.0f },
        { "Control and down", { Key::LeftControl, Key::Down }, true, { 0.0f, -2.0f, 0.0f }, 90.0f },
        { "Control with right and up together", { Key::LeftControl, Key::Right, Key::Up }, true, { 0.0f, 4.0f, -3.0f }, 90.0f },
        { "up", { Key::Up }, true, { 3.0f, 1.0f, 0.0f }, 90.0f },
        { "down", { Key::Down }, true, { -3.0f, 1.0f, 0.0f }, 90.0f },
        { "right turns around the head", { Key::Right }, true, AroundHead(40.0f), 130.0f },
        { "left turns around the head", { Key::Left }, true, AroundHead(-40.0f), 50.0f },
        { "right without a head turns in place", { Key::Right }, false, Start, 130.0f },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new world for each case, so keys held in one case are not still down in the next.
        engine::TestDriver d;
        if (c.withHead) {
            // The component is handed no reference to the head; this object, known by its name, is
            // all that differs from the case without one.
            d.world.CreateObject("PlayerHead").GetTransform().SetPosition(Head);
        }
        auto& portal = d.world.CreateObject("Portal");
        portal.GetTransform().SetPositionAndRotation(Start, AngleAxis(90.0f, engine::Math::Up));
        portal.AddComponent<Orvalis::HalvexPortalMovePortal>();
        d.Step();
        ASSERT_NEAR(glm::distance(portal.GetTransform().Position(), Start), 0.0f, 1e-6f) << "no key, no move";

        for (Key k : c.keys) {
            // No key-up follows, so the keys stay down for the whole second.
            d.world.GetInput().QueueKeyDown(k);
        }
        d.StepSeconds(1.0f);
        const Vec3 p = portal.GetTransform().Position();
        EXPECT_NEAR(glm::distance(p, c.position), 0.0f, 1e-3f)
            << "the portal's position: (" << p.x << ", " << p.y << ", " << p.z << ")";
        // The cosine of the angle between the two directions; the tolerance allows about a quarter
        // of a degree.
        EXPECT_NEAR(glm::dot(portal.GetTransform().Forward(), AngleAxis(c.yaw, engine::Math::Up) * engine::Math::Forward), 1.0f, 1e-5f)
            << "the portal faces " << c.yaw << " degrees round";
    }
}

}

/*
 * Moves one object through single frames and checks its depth, including the jumps at both ends of
 * its path. Every case sets the position and the speed afresh, so one object serves them all.
 */
#include "Tracking/HalvexPortal/Scripts/Tools/ScrollingDistraction.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/testing/TestDriver.h"

#include <gtest/gtest.h>

namespace {

TEST(ScrollingDistractionTest, TheObjectScrollsTowardsTheViewerAndReappearsBetweenTheEnds)
{
    engine::TestDriver d;
    auto& object = d.world.CreateObject("Balloon");
    auto& distraction = object.AddComponent<Orvalis::ScrollingDistraction>();
    // From -13.5 the frame reaches -13.7 and from 382.3 it reaches 382.5; both then land on 185.8
    // instead of staying there.
    struct Case {
        const char* name;
        float z, speed, expectedZ;
    };
    // One 0.02 s frame at 10 units a second moves 0.2 units.
    const Case cases[] = {
        { "between the ends it only moves", 50.0f, 10.0f, 49.8f },
        { "backwards between the ends", 50.0f, -10.0f, 50.2f },
        { "past the near end at -13.7 it reappears far away", -13.5f, 10.0f, 185.8f },
        { "past the far end at 382.5 it comes back by its overshoot", 382.3f, -10.0f, 185.8f },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        object.GetTransform().SetPosition({ 1.0f, 2.0f, c.z });
        distraction.SetScrollSpeed(c.speed);
        d.Step();
        const engine::Vec3 p = object.GetTransform().Position();
        // Floats near 382 lie about 0.00003 apart, so the tolerance is wider than for small
        // depths.
        EXPECT_NEAR(p.z, c.expectedZ, 1e-3f) << "the depth after the frame";
        EXPECT_FLOAT_EQ(p.x, 1.0f) << "the object keeps its x";
        EXPECT_FLOAT_EQ(p.y, 2.0f) << "the object keeps its height";
    }
}

}

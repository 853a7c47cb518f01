/*
 * Checks that joining relative names onto a root folder yields a path only when the parts are
 * acceptable, and an empty result with a log line otherwise.
 */
#include "engine/core/Paths.h"
#include "engine/testing/TestDriver.h"

#include <gtest/gtest.h>

using namespace engine;

TEST(Paths, CheckedJoinRefusesWhatWouldLeaveItsRoot)
{
    TestDriver d;
    struct Case {
        std::string relative;
        bool accepted;
    };
    // One trailing slash is accepted, while an empty part in the middle, as in cars//x, is
    // refused.
    std::vector<Case> cases {
        { "cars/Vordi_Aster_2025", true },
        { "images/car-1.png", true },
        { "cars/", true },
        { "../x", false },
        { "cars/../../etc", false },
        { "/etc/passwd", false },
        { "cars//x", false },
        { ".", false },
        { "a\\b", false },
        { "name%2e%2e", false },
        { "caf\xc3\xa9", false },
        { std::string(256, 'a'), false },
    };
    for (auto& c : cases) {
        auto p = Paths::JoinRelative("/data", c.relative);
        EXPECT_EQ(p.has_value(), c.accepted) << c.relative;
        if (p) {
            // rfind with position 0 can match only at the start, so this is a prefix test.
            EXPECT_EQ(p->string().rfind("/data/", 0), 0u) << "stays under its root: " << c.relative;
        }
    }
    EXPECT_TRUE(d.world.GetLog().Contains("[Paths] Refused path segment")) << "refusals are logged";
    EXPECT_FALSE(Paths::Join("/data", { "ok", ".." }));
    EXPECT_EQ(*Paths::Join("/data", { "bundles", "cars" }), std::filesystem::path("/data/bundles/cars"));
}

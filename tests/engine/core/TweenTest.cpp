/*
 * Runs tweens on a component's routines in quarter-second frames and compares the values they
 * write with exact lists. The fixture owns the driver, the owner and the list of values; Record
 * builds a tween that appends to that list. StartRoutine already takes the first step, and the
 * driver's frames take the later ones, so a test counts one frame fewer than values.
 */
#include "engine/core/Tween.h"

#include "engine/testing/TestDriver.h"

#include <gtest/gtest.h>

#include <vector>

using namespace engine;

namespace {

struct Owner : Component { };

// Quarter-second frames, so that every sum of frame times is exact.
struct TweenFixture {
    // Members are initialised in this order: the object needs the driver's world, and the owner
    // needs the object.
    TestDriver driver { 0.25f };
    SceneObject& object { driver.world.CreateObject("Owner") };
    Owner& owner { object.AddComponent<Owner>() };
    std::vector<float> values;

    TweenFixture() { driver.Step(); }
    Routine Record(float duration, float from, float to, TweenTime time = TweenTime::Scaled)
    {
        // The callback keeps a pointer to the fixture, so the fixture must stay in place and
        // outlive the routine.
        return Tween(duration, from, to, [this](float v) { values.push_back(v); }, time);
    }
};

// The suspended routine goes on using both references, so f and done must live until it ends.
Routine FadeThenMark(TweenFixture& f, bool& done)
{
    auto fade = f.Record(0.5f, 0.0f, 1.0f);
    co_await std::move(fade);
    done = true;
}

}

TEST(Tween, StepsInAStraightLineOnItsClockAndEndsOnTheEndValue)
{
    struct Case {
        const char* name;
        float duration;
        TweenTime time;
        float timeScale;
        std::vector<float> expected;
    };
    // From 2 to 4 in one second, a full-speed frame adds 2 * 0.25 = 0.5; at half speed it counts
    // as 0.125 s and adds 0.25.
    const std::vector<Case> cases {
        { "one second of scaled time", 1.0f, TweenTime::Scaled, 1.0f, { 2.5f, 3.0f, 3.5f, 4.0f } },
        { "scaled time at half speed takes twice the frames", 1.0f, TweenTime::Scaled, 0.5f,
            { 2.25f, 2.5f, 2.75f, 3.0f, 3.25f, 3.5f, 3.75f, 4.0f } },
        { "unscaled time ignores the time scale", 1.0f, TweenTime::Unscaled, 0.5f, { 2.5f, 3.0f, 3.5f, 4.0f } },
        { "a last step past the duration gives the end value, not more", 0.6f, TweenTime::Scaled, 1.0f,
            { 2.0f + 2.0f * (0.25f / 0.6f), 2.0f + 2.0f * (0.5f / 0.6f), 4.0f } },
        { "no duration jumps to the end value", 0.0f, TweenTime::Scaled, 1.0f, { 4.0f } },
        { "a negative duration jumps too", -1.0f, TweenTime::Scaled, 1.0f, { 4.0f } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TweenFixture f;
        // A frame at the new scale, so that the first step already runs on it.
        f.driver.world.GetTime().SetTimeScale(c.timeScale);
        f.driver.Step();
        auto handle = f.owner.StartRoutine(f.Record(c.duration, 2.0f, 4.0f, c.time));
        ASSERT_EQ(f.values.size(), 1u) << "the first step comes at once";
        // Four expected values need three more frames, a single one needs none.
        f.driver.Step(static_cast<int>(c.expected.size()) - 1);
        EXPECT_EQ(f.values, c.expected) << "one step a frame, from the start value towards the end value";
        EXPECT_FALSE(handle.IsRunning()) << "the tween ends on the step that gives the end value";
        f.driver.Step(2);
        EXPECT_EQ(f.values.size(), c.expected.size()) << "nothing is written after the end";
    }
}

TEST(Tween, StopsWithItsOwner)
{
    TweenFixture f;
    (void)f.owner.StartRoutine(f.Record(1.0f, 0.0f, 1.0f));
    f.driver.Step();
    f.object.SetActive(false);
    // Two more frames would have finished the tween with 0.75 and 1, so six leave ample room for a
    // stray write.
    f.driver.Step(6);
    EXPECT_EQ(f.values, (std::vector<float> { 0.25f, 0.5f })) << "a deactivated owner's tween writes no more";
}

TEST(Tween, AnAwaitingRoutineGoesOnRightAfterTheEndValue)
{
    TweenFixture f;
    bool done = false;
    (void)f.owner.StartRoutine(FadeThenMark(f, done));
    EXPECT_FALSE(done) << "the parent waits for the tween";
    f.driver.Step();
    EXPECT_EQ(f.values, (std::vector<float> { 0.5f, 1.0f })) << "half a second in quarter-second steps";
    EXPECT_TRUE(done) << "the parent resumes on the tween's last step";
}

/*
 * Checks that engine callbacks run with their own world current, whichever world was current when
 * they were started or raised. Two drivers stand for two worlds living side by side, and the
 * callbacks under test note World::Current() when they run. Routines are tried with each kind of
 * wait; listeners and a delayed call are tried while the other world is current. The worlds are
 * stepped in turn, so a world left current by one would show up in the other.
 */
#include "engine/testing/TestDriver.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

// Notes which world was current each time its routine went on.
struct WorldProbe : Component {
    std::vector<World*> seen;
    int resumed = 0;
    void Note() { seen.push_back(World::Current()); }
};

// The callable is taken by value, so the routine holds its own copy across the wait. The probe is
// only referenced and must outlive the routine. A finished run leaves two entries in seen and one
// in resumed.
Routine WaitThenNote(WorldProbe& p, std::function<Routine(WorldProbe&)> wait)
{
    p.Note();
    co_await wait(p);
    p.Note();
    ++p.resumed;
}

Routine WaitNextFrame(WorldProbe&) { co_await NextFrame {}; }
Routine WaitEndOfFrame(WorldProbe&) { co_await EndOfFrame {}; }
Routine WaitSeconds(WorldProbe&) { co_await Seconds { 0.1f }; }
Routine WaitRealSeconds(WorldProbe&) { co_await RealSeconds { 0.1f }; }
Routine WaitUntil(WorldProbe& p)
{
    // The condition reads the owner's frame count, so it depends on the headset world being
    // stepped, not on the tablet.
    Until later { [&p] { return p.GetWorld().GetTime().frameCount() >= 3; } };
    co_await later;
}

}

TEST(WorldAffinity, RoutinesResumeInTheWorldOfTheirOwner)
{
    struct Case {
        const char* name;
        std::function<Routine(WorldProbe&)> wait;
    };
    const std::vector<Case> cases {
        { "next frame", WaitNextFrame },
        { "end of frame", WaitEndOfFrame },
        { "seconds", WaitSeconds },
        { "real seconds", WaitRealSeconds },
        { "until", WaitUntil },
    };
    for (const auto& c : cases) {
        for (bool noWorldCurrent : { false, true }) {
            TestDriver tablet;
            TestDriver headset;
            auto& probe = headset.world.CreateObject("Probe").AddComponent<WorldProbe>();
            // Started from outside any frame, with the other world (or none) current.
            tablet.world.MakeCurrent();
            // The temporary world is made current and then destroyed at the end of this block,
            // before the routine starts.
            if (noWorldCurrent) {
                World gone;
                gone.MakeCurrent();
            }
            // Read after the setup instead of assumed, so one check at the end serves both
            // variants.
            World* before = World::Current();
            probe.StartRoutine(WaitThenNote(probe, c.wait));
            for (int i = 0; i < 12; ++i) {
                tablet.Step();
                headset.Step();
            }
            EXPECT_EQ(probe.resumed, 1) << c.name << ": the routine resumed once";
            ASSERT_EQ(probe.seen.size(), 2u) << c.name;
            EXPECT_EQ(probe.seen[0], &headset.world) << c.name << ": the first step runs in the owner's world";
            EXPECT_EQ(probe.seen[1], &headset.world) << c.name << ": the resumption too";
            EXPECT_EQ(World::Current(), before) << c.name << ": stepping a world restores the one current before";
        }
    }
}

TEST(WorldAffinity, ListenersAndDelayedCallsRunInTheirOwnWorld)
{
    TestDriver tablet;
    TestDriver headset;
    auto& producer = tablet.world.CreateObject("Producer").AddComponent<WorldProbe>();
    auto& listener = headset.world.CreateObject("Listener").AddComponent<WorldProbe>();
    Event<> raised;
    // Null until the listener runs, so a listener that is never called fails the test as well.
    World* tiedSaw = nullptr;
    World* untiedSaw = nullptr;
    raised.Add(&listener, [&] { tiedSaw = World::Current(); });
    {
        // The scope ends before the event is raised, so the untied listener can't pass just
        // because the headset is still current.
        World::Scope addedIn(headset.world);
        raised.Add([&] { untiedSaw = World::Current(); });
    }
    World* invokedIn = nullptr;
    // Only scheduled here; the call comes during the frames stepped at the end of the test.
    listener.Invoke("Later", 0.05f, [&] { invokedIn = World::Current(); });
    tablet.world.MakeCurrent();
    raised.Invoke();
    EXPECT_EQ(tiedSaw, &headset.world) << "a listener tied to a component runs in that component's world";
    EXPECT_EQ(untiedSaw, &headset.world) << "an untied listener runs in the world it was added in";
    EXPECT_EQ(World::Current(), &tablet.world) << "the raiser's world is current again afterwards";
    for (int i = 0; i < 5; ++i) {
        tablet.Step();
        headset.Step();
    }
    EXPECT_EQ(invokedIn, &headset.world) << "a delayed call runs in its component's world";
    (void)producer;
}

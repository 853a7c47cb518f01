/*
 * Checks on which frame a coroutine goes on after each kind of wait, and what ends it early. A
 * Recorder component runs the routines and notes their steps as text such as resumed@5, so a test
 * compares short strings and measures no real time. Starting a routine runs it at once up to its
 * first wait; after that the driver's Step advances it, with frames of 20 ms by default. Delayed
 * calls, child routines, events and asynchronous operations are checked with the same stepping.
 */
#include "engine/testing/TestDriver.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

// Records on which frame each step of its routines ran.
struct Recorder : Component {
    std::vector<std::string> log;
    uint64_t Frame() { return GetWorld().GetTime().frameCount(); }
    void Mark(const std::string& what) { log.push_back(what + "@" + std::to_string(Frame())); }
};


Routine NextFrameRoutine(Recorder& r)
{
    r.Mark("start");
    co_await NextFrame {};
    r.Mark("resumed");
}

Routine SecondsRoutine(Recorder& r, float s)
{
    r.Mark("start");
    co_await Seconds { s };
    r.Mark("resumed");
}

Routine RealSecondsRoutine(Recorder& r, float s)
{
    r.Mark("start");
    co_await RealSeconds { s };
    r.Mark("resumed");
}

// The flag is held by reference, so it has to outlive the routine.
Routine UntilRoutine(Recorder& r, bool& flag)
{
    r.Mark("start");
    Until raised { [&] { return flag; } };
    co_await raised;
    r.Mark("resumed");
}

Routine EndOfFrameRoutine(Recorder& r, bool& rendered)
{
    r.Mark("start");
    co_await EndOfFrame {};
    r.Mark(rendered ? "resumed-after-render" : "resumed-before-render");
}

Routine Child(Recorder& r)
{
    r.Mark("child");
    co_await NextFrame {};
    r.Mark("child-end");
}

Routine Parent(Recorder& r)
{
    r.Mark("parent");
    co_await Child(r);
    r.Mark("parent-end");
}

// The co_return alone makes this a coroutine; it ends without ever waiting.
Routine InstantChild(Recorder& r)
{
    r.Mark("instant");
    co_return;
}

Routine ParentOfInstant(Recorder& r)
{
    co_await InstantChild(r);
    r.Mark("parent-end");
}

Routine Forever(Recorder& r)
{
    for (;;) {
        r.Mark("tick");
        co_await NextFrame {};
    }
}

// Members are initialised in this order: the object comes from the driver's world and the recorder
// from the object, so the driver must stay first.
struct Fixture {
    TestDriver driver;
    SceneObject& object { driver.world.CreateObject("Recorder") };
    Recorder& recorder { object.AddComponent<Recorder>() };
};

}

TEST(Routine, RunsSynchronouslyUpToItsFirstWait)
{
    Fixture f;
    f.recorder.StartRoutine(NextFrameRoutine(f.recorder));
    EXPECT_EQ(f.recorder.log, (std::vector<std::string> { "start@0" })) << "start runs at once, before any frame";
    f.driver.Step();
    EXPECT_EQ(f.recorder.log.back(), "resumed@1") << "NextFrame resumes on the next frame";
}

TEST(Routine, EachWaitKindResumesOnTheExpectedFrame)
{
    struct Case {
        const char* name;
        std::function<Routine(Recorder&)> make;
        std::function<void(TestDriver&)> setup;
        int frames;
        std::string expectedLast;
    };
    // Static, so the lambdas below can use them without a capture. They keep their value between
    // cases, which is why the setup functions reset them.
    static bool flag = false;
    static bool rendered = false;
    // At 20 ms a frame, 0.3 s is 15 frames and 0.1 s is 5. The render callback raises the flag in
    // frame 6, after that frame's routines have been checked, hence the resume in frame 7. A
    // scaled wait at time scale 0 never ends, so start@0 stays its last entry.
    std::vector<Case> cases {
        { "0.3 s with 20 ms frames", [](Recorder& r) { return SecondsRoutine(r, 0.3f); }, nullptr, 20, "resumed@15" },
        { "0 s still waits a frame", [](Recorder& r) { return SecondsRoutine(r, 0.0f); }, nullptr, 3, "resumed@1" },
        { "scaled wait frozen at time scale 0", [](Recorder& r) { return SecondsRoutine(r, 0.1f); },
            [](TestDriver& d) { d.world.GetTime().SetTimeScale(0.0f); }, 20, "start@0" },
        { "real seconds ignore time scale", [](Recorder& r) { return RealSecondsRoutine(r, 0.1f); },
            [](TestDriver& d) { d.world.GetTime().SetTimeScale(0.0f); }, 20, "resumed@5" },
        { "until holds", [](Recorder& r) { return UntilRoutine(r, flag); },
            [](TestDriver& d) {
                flag = false;
                d.OnRender([&d] { if (d.world.GetTime().frameCount() == 6) flag = true; });
            },
            10, "resumed@7" },
        { "end of frame after rendering", [](Recorder& r) { return EndOfFrameRoutine(r, rendered); },
            [](TestDriver& d) {
                rendered = false;
                d.OnRender([] { rendered = true; });
            },
            1, "resumed-after-render@1" },
    };
    for (auto& c : cases) {
        Fixture f;
        // The setup comes before the start, so a time scale of 0 already holds when the wait
        // begins.
        if (c.setup) {
            c.setup(f.driver);
        }
        f.recorder.StartRoutine(c.make(f.recorder));
        f.driver.Step(c.frames);
        EXPECT_EQ(f.recorder.log.back(), c.expectedLast) << c.name;
    }
}

TEST(Routine, AwaitingAChildResumesWhenTheChildEnds)
{
    Fixture f;
    f.recorder.StartRoutine(Parent(f.recorder));
    // Frame 1 ends the child and, within the same frame, its parent; the second frame adds
    // nothing.
    f.driver.Step(2);
    EXPECT_EQ(f.recorder.log, (std::vector<std::string> { "parent@0", "child@0", "child-end@1", "parent-end@1" }));

    Fixture g;
    g.recorder.StartRoutine(ParentOfInstant(g.recorder));
    EXPECT_EQ(g.recorder.log, (std::vector<std::string> { "instant@0", "parent-end@0" })) << "a child that ends at once does not suspend its parent";
}

TEST(Routine, AwaitingAHandleWaitsForThatRoutine)
{
    Fixture f;
    auto slow = f.recorder.StartRoutine(SecondsRoutine(f.recorder, 0.1f));
    // What the routine needs comes in as parameters: these are kept in the coroutine's frame,
    // while captures stay in the lambda object, which may be gone when a routine resumes.
    auto waiter = [](Recorder& r, RoutineHandle h) -> Routine {
        co_await h;
        r.Mark("waiter");
    };
    f.recorder.StartRoutine(waiter(f.recorder, slow));
    // Entry 0 is the start of the slow routine. Its end and the waiter's resume both fall in frame
    // 5, in that order.
    f.driver.Step(10);
    ASSERT_GE(f.recorder.log.size(), 3u);
    EXPECT_EQ(f.recorder.log[1], "resumed@5");
    EXPECT_EQ(f.recorder.log[2], "waiter@5");
}

TEST(Routine, StopsOnDisableDeactivateAndDestroy)
{
    struct Case {
        const char* name;
        std::function<void(Fixture&)> stop;
    };
    std::vector<Case> cases {
        { "component disabled", [](Fixture& f) { f.recorder.SetEnabled(false); } },
        { "object deactivated", [](Fixture& f) { f.object.SetActive(false); } },
        { "object destroyed", [](Fixture& f) { f.driver.world.Destroy(f.object); } },
        { "stopped by handle", [](Fixture& f) { f.recorder.StopAllRoutines(); } },
    };
    for (auto& c : cases) {
        Fixture f;
        auto h = f.recorder.StartRoutine(Forever(f.recorder));
        // Forever ticks once at its start and once in each of the two frames, so three entries
        // exist when the stop comes.
        f.driver.Step(2);
        c.stop(f);
        f.driver.Step(3);
        EXPECT_FALSE(h.IsRunning()) << c.name;
        EXPECT_EQ(f.driver.world.Routines().Count(), 0u) << c.name;
        // After a destruction the recorder no longer exists, so its log must not be read.
        if (std::string(c.name) != "object destroyed") {
            EXPECT_EQ(f.recorder.log.size(), 3u) << c.name << ": no tick after the stop";
        }
    }
}

TEST(Routine, IsRefusedOnAnInactiveObject)
{
    Fixture f;
    f.object.SetActive(false);
    auto h = f.recorder.StartRoutine(NextFrameRoutine(f.recorder));
    EXPECT_FALSE(h.IsRunning());
    EXPECT_TRUE(f.recorder.log.empty()) << "not even its first step runs";
    EXPECT_TRUE(f.driver.world.GetLog().Contains("Routine not started")) << "the refusal is logged";
}

TEST(Routine, StoppingItselfMidStepEndsAtItsNextWait)
{
    Fixture f;
    // Stopping does not cut a running step short: the routine still marks b, and its next wait is
    // where it ends.
    auto self = [](Recorder& r) -> Routine {
        r.Mark("a");
        r.StopAllRoutines();
        r.Mark("b");
        co_await NextFrame {};
        r.Mark("never");
    };
    f.recorder.StartRoutine(self(f.recorder));
    f.driver.Step(2);
    EXPECT_EQ(f.recorder.log, (std::vector<std::string> { "a@0", "b@0" }));
}

TEST(DelayedCalls, OneShotRepeatingAndCancel)
{
    Fixture f;
    int once = 0, repeated = 0;
    f.recorder.Invoke("Once", 0.1f, [&] { ++once; });
    f.recorder.InvokeRepeating("Tick", 0.1f, 0.2f, [&] { ++repeated; });
    EXPECT_TRUE(f.recorder.IsInvoking("Once"));
    // Four frames reach 0.08 s; the fifth reaches 0.1 s, where the one-shot call and the first
    // repeat are both due.
    f.driver.Step(4);
    EXPECT_EQ(once, 0) << "not before 0.1 s";
    f.driver.Step(1);
    EXPECT_EQ(once, 1) << "at 0.1 s";
    EXPECT_EQ(repeated, 1);
    EXPECT_FALSE(f.recorder.IsInvoking("Once")) << "a one-shot call is done";
    f.driver.Step(20); // to t = 0.5 s: calls at 0.3 s and 0.5 s
    EXPECT_EQ(repeated, 3);
    f.recorder.CancelInvoke("Tick");
    // Without the cancel, these 20 frames would reach 0.9 s and add calls at 0.7 s and 0.9 s.
    f.driver.Step(20);
    EXPECT_EQ(repeated, 3) << "cancelled";
    EXPECT_FALSE(f.recorder.IsInvoking());
}

TEST(Routine, UntilPredicatesMayOwnWhatTheyWatch)
{
    Fixture f;
    auto flag = std::make_shared<bool>(false);
    int passes = 0;
    auto waiter = [](Recorder& r, std::shared_ptr<bool> watched, int& count) -> Routine {
        for (int i = 0; i < 3; ++i) {
            // Each pass builds a new predicate with its own copy of the shared pointer. The flag
            // is lowered again after the wait, or the next pass would go through without the test
            // raising it.
            Until ready { [watched] { return *watched; } };
            co_await ready;
            ++count;
            *watched = false;
        }
        r.Mark("done");
    };
    f.recorder.StartRoutine(waiter(f.recorder, flag, passes));
    for (int i = 0; i < 3; ++i) {
        f.driver.Step(2);
        *flag = true;
        f.driver.Step(2);
    }
    EXPECT_EQ(passes, 3);
    EXPECT_EQ(f.recorder.log.back().substr(0, 4), "done");
    EXPECT_EQ(flag.use_count(), 1) << "the predicates' copies are gone with the routine";
}

TEST(Routine, ANamedUntilCanBeAwaitedAgain)
{
    Fixture f;
    int step = 0;
    auto twice = [](Recorder& r, int& s) -> Routine {
        Until passed { [&s] { return s > 0; } };
        co_await passed;
        r.Mark("first");
        s = 0;
        co_await NextFrame {};
        s = 1;
        co_await passed;
        r.Mark("second");
    };
    f.recorder.StartRoutine(twice(f.recorder, step));
    // With s at 1, the first wait passes in frame 1. Frame 2 sets s to 1 again and begins the
    // second wait, which is first checked in frame 3 although its predicate already holds.
    step = 1;
    f.driver.Step(5);
    EXPECT_EQ(f.recorder.log, (std::vector<std::string> { "first@1", "second@3" })) << "the second wait sees the same predicate";
}

namespace {
// The value given to co_return becomes the result of the parent's co_await; two frames give 20.
RoutineOf<int> CountFrames(Recorder& r, int frames)
{
    for (int i = 0; i < frames; ++i) {
        co_await NextFrame {};
    }
    r.Mark("counted");
    co_return frames * 10;
}

RoutineOf<std::string> Named() { co_return std::string("at once"); }
}

TEST(Routine, AChildGivesItsValueToItsParent)
{
    Fixture f;
    std::vector<std::string> got;
    auto parent = [](Recorder& r, std::vector<std::string>& out) -> Routine {
        int n = co_await CountFrames(r, 2);
        out.push_back(std::to_string(n));
        std::string s = co_await Named();
        out.push_back(s);
    };
    f.recorder.StartRoutine(parent(f.recorder, got));
    EXPECT_TRUE(got.empty());
    f.driver.Step(2);
    EXPECT_EQ(got, (std::vector<std::string> { "20", "at once" })) << "a later value and an immediate one both arrive";
    EXPECT_EQ(f.recorder.log, (std::vector<std::string> { "counted@2" }));
}

TEST(Routine, AwaitsSourcesWithoutPolling)
{
    Fixture f;
    Event<int> scored;
    Event<> ping;
    auto operation = std::make_shared<AsyncOperation>();
    std::vector<std::string> got;
    auto waiter = [](Recorder& r, Event<int>& e, Event<>& p, std::shared_ptr<AsyncOperation>& op, std::vector<std::string>& out) -> Routine {
        int value = co_await e;
        out.push_back("scored " + std::to_string(value));
        // A raise counts only while the routine waits here: the earlier ping, sent while it still
        // waited on the other event, is not remembered.
        co_await p;
        out.push_back("pinged");
        co_await op;
        out.push_back("loaded");
        co_await op;
        r.Mark("done-at-once");
    };
    f.recorder.StartRoutine(waiter(f.recorder, scored, ping, operation, got));
    f.driver.Step(3);
    EXPECT_TRUE(got.empty()) << "nothing raised yet";
    ping.Invoke();
    f.driver.Step();
    EXPECT_TRUE(got.empty()) << "a raise of another event does not wake it";
    scored.Invoke(7);
    EXPECT_TRUE(got.empty()) << "woken, it goes on at the routine pass";
    f.driver.Step();
    EXPECT_EQ(got, (std::vector<std::string> { "scored 7" }));
    ping.Invoke();
    f.driver.Step();
    // The flag is set before the event is raised, so the woken routine finds the operation done
    // when it awaits it a second time.
    operation->isDone = true;
    operation->completed.Invoke();
    f.driver.Step();
    EXPECT_EQ(got, (std::vector<std::string> { "scored 7", "pinged", "loaded" }));
    EXPECT_EQ(f.recorder.log, (std::vector<std::string> { "done-at-once@" + std::to_string(f.driver.world.GetTime().frameCount()) }))
        << "a request already done does not suspend";
    EXPECT_TRUE(scored.IsEmpty()) << "the routine's listener left after its raise";
}

TEST(Routine, AStoppedRoutineIsNotWokenBySourcesItWaitedOn)
{
    Fixture f;
    Event<> ping;
    int after = 0;
    auto waiter = [](Event<>& p, int& n) -> Routine {
        co_await p;
        ++n;
    };
    f.recorder.StartRoutine(waiter(ping, after));
    // The routine is suspended on the event when it is stopped, so the raise that follows must not
    // lead back into it.
    f.recorder.StopAllRoutines();
    ping.Invoke();
    f.driver.Step(2);
    EXPECT_EQ(after, 0);
}

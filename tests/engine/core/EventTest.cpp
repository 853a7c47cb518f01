/*
 * Pins down what a raise does when its listeners change under it, whether by removal, addition,
 * replacement or destruction, up to the loss of the event itself. Calls are tallied through
 * captured locals, and several tests raise again because the effect shows only on a later raise.
 */
#include "engine/core/Event.h"
#include "engine/testing/TestDriver.h"

#include <gtest/gtest.h>

using namespace engine;

TEST(Event, RaisingWithoutListenersDoesNothing)
{
    Event<int> e;
    e.Invoke(1);
    EXPECT_TRUE(e.IsEmpty());
}

TEST(Event, ListenerRemovingItselfMidRaise)
{
    Event<int> e;
    std::vector<std::string> calls;
    // Declared before Add so that the listener can capture it by reference; it is filled in by the
    // time a raise runs the lambda.
    Connection first;
    first = e.Add([&](int) {
        calls.push_back("first");
        e.Remove(first);
    });
    e.Add([&](int) { calls.push_back("second"); });
    e.Invoke(1);
    e.Invoke(2);
    EXPECT_EQ(calls, (std::vector<std::string> { "first", "second", "second" })) << "the remover runs once, the others every time";
}

TEST(Event, ListenerRemovedByAnotherMidRaiseIsNotCalled)
{
    Event<> e;
    int second = 0;
    Connection c2;
    // Added first so that it runs before the listener it disconnects; c2 is still unassigned here
    // but is read only during the raise.
    e.Add([&] { c2.Disconnect(); });
    c2 = e.Add([&] { ++second; });
    e.Invoke();
    EXPECT_EQ(second, 0);
}

TEST(Event, ListenerAddedMidRaiseWaitsForTheNextRaise)
{
    Event<> e;
    int late = 0;
    // Keeps the second raise from adding another late listener.
    bool added = false;
    e.Add([&] {
        if (!added) {
            added = true;
            e.Add([&] { ++late; });
        }
    });
    e.Invoke();
    EXPECT_EQ(late, 0) << "the raise walks a snapshot";
    e.Invoke();
    EXPECT_EQ(late, 1);
}

TEST(Event, DestroyedListenerIsSkippedAndDropped)
{
    TestDriver d;
    auto& o = d.world.CreateObject("Listener");
    Event<> e;
    int calls = 0;
    e.Add(&o, [&] { ++calls; });
    e.Invoke();
    d.world.Destroy(o);
    e.Invoke();
    EXPECT_EQ(calls, 2) << "until the end of the frame the listener still counts";
    d.Step();
    e.Invoke();
    EXPECT_EQ(calls, 2) << "after its destruction it is skipped";
    EXPECT_TRUE(e.IsEmpty()) << "and dropped";
}

TEST(Event, SetReplacesAndScopedConnectionLeaves)
{
    Event<int> e;
    int a = 0, b = 0;
    e.Add([&](int v) { a += v; });
    e.Set([&](int v) { b += v; });
    e.Invoke(3);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 3);
    {
        ScopedConnection scoped = e.Add([&](int v) { a += v; });
        // Brings a to 1; the connection then ends with the block, so the next raise leaves a
        // alone.
        e.Invoke(1);
    }
    e.Invoke(1);
    EXPECT_EQ(a, 1) << "a scoped listener leaves when it goes";
}

TEST(Event, AListenerMayDestroyTheProducerInARaiseThatMetAStaleListener)
{
    struct Producer {
        Event<> changed;
    };
    auto producer = std::make_unique<Producer>();
    Connection stale = producer->changed.Add([] { });
    stale.Disconnect(); // left in place until a raise meets it
    int calls = 0;
    producer->changed.Add([&] {
        ++calls;
        // Frees the event while its Invoke is still running, so the raise may not go back
        // afterwards to drop the stale entry.
        producer.reset();
    });
    producer->changed.Invoke(); // the sanitizer build reports any touch of the freed event
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(producer, nullptr);
}

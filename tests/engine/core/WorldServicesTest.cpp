#include "engine/core/World.h"
#include "engine/testing/TestDriver.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using engine::TestDriver;
using engine::World;

// What the services of one world saw while it went: who shut down or was
// released, in order, and whether the service each one depends on (the one
// registered just before it) was still alive at that moment.
struct Journal {
    std::vector<std::string> events;
    std::vector<bool> alive;
    bool dependencyGoneFirst { false };
};

// Service N depends on service N - 1, registered before it.
template<int N>
struct Chained {
    explicit Chained(Journal& j)
        : journal(j)
    {
        journal.alive[N] = true;
    }
    ~Chained()
    {
        if (N > 0 && !journal.alive[N - 1]) {
            journal.dependencyGoneFirst = true;
        }
        journal.events.push_back("release " + std::to_string(N));
        journal.alive[N] = false;
    }
    Journal& journal;
};

template<int... N>
void RegisterChain(World& world, Journal& journal, std::integer_sequence<int, N...>)
{
    journal.alive.assign(sizeof...(N), false);
    (world.SetService(std::make_shared<Chained<N>>(journal)), ...);
}

TEST(WorldServicesTest, ServicesAreReleasedInReverseRegistrationOrder)
{
    constexpr int Count = 8;
    Journal journal;
    {
        TestDriver d;
        RegisterChain(d.world, journal, std::make_integer_sequence<int, Count>());
    }
    std::vector<std::string> expected;
    for (int i = Count - 1; i >= 0; --i) {
        expected.push_back("release " + std::to_string(i));
    }
    EXPECT_EQ(journal.events, expected) << "the newest service goes first, the first one registered goes last";
    EXPECT_FALSE(journal.dependencyGoneFirst) << "no service outlives one registered before it";
}

// Shuts down through the service it was started with, which must still be
// registered and working at that point.
struct Recorder {
    std::vector<std::string> lines;
};
struct Uploader {
    explicit Uploader(World& w)
        : world(w)
    {
    }
    void Shutdown()
    {
        auto* recorder = world.GetService<Recorder>();
        ASSERT_NE(recorder, nullptr) << "a service registered earlier is still there at shutdown";
        recorder->lines.push_back("uploader flushed");
    }
    World& world;
};

TEST(WorldServicesTest, ShutdownMayUseAServiceRegisteredEarlier)
{
    auto recorder = std::make_shared<Recorder>();
    {
        TestDriver d;
        d.world.SetService(recorder);
        d.world.Service<Uploader>(d.world);
    }
    EXPECT_EQ(recorder->lines, std::vector<std::string> { "uploader flushed" }) << "the later service shut down through the earlier one";
}

// Replacing a service is a shutdown followed by a start: the new one counts
// as the newest.
struct First {
    explicit First(Journal& j)
        : journal(j)
    {
    }
    ~First() { journal.events.push_back("release first"); }
    Journal& journal;
};
struct Second {
    explicit Second(Journal& j, std::string n)
        : journal(j)
        , name(std::move(n))
    {
    }
    ~Second() { journal.events.push_back("release " + name); }
    Journal& journal;
    std::string name;
};

TEST(WorldServicesTest, AReplacedServiceGoesAtOnceAndItsSuccessorCountsAsNewest)
{
    Journal journal;
    {
        TestDriver d;
        d.world.SetService(std::make_shared<Second>(journal, "old second"));
        d.world.SetService(std::make_shared<First>(journal));
        d.world.SetService(std::make_shared<Second>(journal, "new second"));
        EXPECT_EQ(journal.events, std::vector<std::string> { "release old second" }) << "the replaced service is released when replaced";
        EXPECT_EQ(d.world.GetService<Second>()->name, "new second") << "the world serves the replacement";
    }
    EXPECT_EQ(journal.events, (std::vector<std::string> { "release old second", "release new second", "release first" }))
        << "the replacement shuts down before services registered before it";
}

// Frame-loop phases run through the registry in registration order.
struct Phases {
    std::vector<std::string> seen;
};
template<int N>
struct PhaseProbe {
    explicit PhaseProbe(Phases& p)
        : phases(p)
    {
    }
    void PollInput() { phases.seen.push_back("input " + std::to_string(N)); }
    void PhysicsStep(float) { phases.seen.push_back("physics " + std::to_string(N)); }
    void RenderFrame() { phases.seen.push_back("render " + std::to_string(N)); }
    Phases& phases;
};

TEST(WorldServicesTest, FramePhasesReachServicesInRegistrationOrder)
{
    Phases phases;
    TestDriver d(0.02f);
    d.world.Service<PhaseProbe<1>>(phases);
    d.world.Service<PhaseProbe<0>>(phases);
    d.Step();
    EXPECT_EQ(phases.seen, (std::vector<std::string> { "input 1", "input 0", "physics 1", "physics 0", "render 1", "render 0" }))
        << "one fixed step in a 0.02 s frame; each phase walks the services in the order they were registered";
}

}

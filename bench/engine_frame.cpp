// One frame of a world with 10,000 stepping components and 1,000 waiting
// routines, against a hand-written loop of virtual calls over the same
// components. Prints the ratio of the two.
#include "engine/core/Runtime.h"
#include "engine/core/World.h"

#include "RatioReporter.h"

#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

constexpr int ComponentCount = 10'000;
constexpr int RoutineCount = 1'000;

struct Spinner : engine::Component {
    float angle = 0.0f;
    void Update() override { angle += 0.5f; }
    // The hand-written baseline calls the same work through its own virtual.
    virtual void Step() { angle += 0.5f; }
};

engine::Routine LongWait()
{
    for (;;) {
        co_await engine::Seconds { 3600.0f };
    }
}

struct Scene {
    engine::World world;
    engine::Runtime runtime { world };
    std::vector<Spinner*> spinners;
    Scene()
    {
        world.GetLog().SetEchoToStderr(false);
        world.Scenes().Register(0, "Bench", [](engine::Scene&) {});
        world.Scenes().LoadScene(0);
        auto& root = world.CreateObject("Root");
        for (int i = 0; i < ComponentCount; ++i) {
            auto& o = root.CreateChild("S" + std::to_string(i));
            spinners.push_back(&o.AddComponent<Spinner>());
        }
        for (int i = 0; i < RoutineCount; ++i) {
            spinners[i]->StartRoutine(LongWait());
        }
        runtime.Step(1.0f / 60.0f); // starts run once
    }
};

Scene& Shared()
{
    static Scene scene;
    return scene;
}

void BM_WorldFrame(benchmark::State& state)
{
    auto& s = Shared();
    for (auto _ : state) {
        s.runtime.Step(1.0f / 60.0f);
    }
    benchmark::DoNotOptimize(s.spinners[0]->angle);
}

// Speculative devirtualisation would inline Step here and turn the baseline
// into a plain loop; the point is to compare against real virtual calls.
__attribute__((optimize("no-devirtualize-speculatively", "no-devirtualize")))
void BM_HandWrittenLoop(benchmark::State& state)
{
    auto& s = Shared();
    std::vector<Spinner*>& list = s.spinners;
    for (auto _ : state) {
        for (auto* c : list) {
            c->Step();
        }
        benchmark::ClobberMemory();
    }
}

BENCHMARK(BM_WorldFrame);
BENCHMARK(BM_HandWrittenLoop);

}

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (auto ratio = reporter.Ratio("BM_WorldFrame", "BM_HandWrittenLoop")) {
        std::printf("ratio world_frame/hand_loop: %.2f (10000 components, 1000 waiting routines)\n", *ratio);
    }
    benchmark::Shutdown();
    return 0;
}

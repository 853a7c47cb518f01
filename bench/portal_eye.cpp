// The portal's eye update, which runs for every camera that begins to draw
// and again before its own camera culls: an eye under a moving head on a
// turned and tilted wall. Reports the allocations per update, which should
// be none.
#include "Tracking/HalvexPortal/Scripts/Plugin/HalvexPortalPlugin.h"
#include "Tracking/HalvexPortal/Scripts/Plugin/HalvexPortalPrepareCamera.h"

#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<long> allocations { 0 };

}

// NOTE: kept out of line, so the compiler pairs them as the replaceable
// operators they are rather than as malloc and free seen through.
[[gnu::noinline]] void* operator new(std::size_t size)
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) {
        return p;
    }
    throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

void BM_PortalEyeUpdate(benchmark::State& state)
{
    engine::World world;
    world.GetLog().SetEchoToStderr(false);
    engine::Runtime runtime { world };
    auto& portal = world.CreateObject("Portal");
    auto& plugin = portal.AddComponent<Orvalis::HalvexPortalPlugin>();
    plugin.cyclopObjectRotationOffset = { 0.0f, 0.0f, 90.0f };
    auto& cyclop = portal.CreateChild("Cyclop");
    auto& eyeObject = cyclop.CreateChild("0-L");
    eyeObject.AddComponent<engine::Camera>();
    auto& eye = eyeObject.AddComponent<Orvalis::HalvexPortalPrepareCamera>();
    const engine::Quat turn = engine::Math::Euler(30.0f, 40.0f, 0.0f);
    const engine::Vec3 centre { 0.0f, 1.3f, 0.0f };
    eye.A = centre + turn * engine::Vec3(-0.85f, -0.5f, 0.0f);
    eye.B = centre + turn * engine::Vec3(0.85f, -0.5f, 0.0f);
    eye.C = centre + turn * engine::Vec3(-0.85f, 0.5f, 0.0f);
    eye.PortalOrigin = &portal;
    runtime.Step(1.0f / 60.0f); // the eye starts and finds its camera

    float t = 0.0f;
    long before = allocations.load();
    for (auto _ : state) {
        t += 0.01f;
        cyclop.GetTransform().SetLocalPosition(centre + turn * engine::Vec3(0.2f * std::sin(t), 0.1f * std::cos(t), -1.5f));
        eye.UpdateEyeMatrices();
        benchmark::DoNotOptimize(eyeObject.GetComponent<engine::Camera>()->ProjectionMatrix());
    }
    state.counters["allocations_per_update"]
        = benchmark::Counter(static_cast<double>(allocations.load() - before) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_PortalEyeUpdate);

}

BENCHMARK_MAIN();

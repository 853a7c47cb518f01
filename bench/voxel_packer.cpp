// The packer handles one item per frame, so the aim is that the worst item
// of a typical load fits in one frame at 60 fps (16.7 ms). Packs a typical
// luggage set into a flat 1.00 x 0.50 x 0.90 m boot and into the same boot
// with a 12 degree ramp floor, one item per frame through the frame loop,
// and prints the worst and mean frame against that aim.
#include "BootOrganizer/Luggage.h"
#include "BootOrganizer/Polygon.h"
#include "BootOrganizer/Polyhedron.h"
#include "BootOrganizer/Voxel/VoxelPacker.h"
#include "engine/core/Runtime.h"
#include "engine/core/World.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>

namespace {

using engine::Vec3;

constexpr double AimMs = 1000.0 / 60.0;

Packing::Polygon Quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d) { return Packing::Polygon(std::vector<Vec3> { a, b, c, d }); }

// Width 1.00 m, depth 0.90 m (50 x 45 cells, so no face diagonal meets a
// column centre), ceiling at 0.50 m above the low edge of the floor.
Packing::Polyhedron Boot(float rampDegrees)
{
    const float w = 1.0f, d = 0.9f, h = 0.5f;
    const float rise = d * std::tan(rampDegrees * engine::Math::Deg2Rad);
    auto faces = std::make_shared<Packing::PolygonList>(Packing::PolygonList {
        Quad({ 0, 0, 0 }, { w, 0, 0 }, { w, rise, d }, { 0, rise, d }),
        Quad({ 0, h, 0 }, { 0, h, d }, { w, h, d }, { w, h, 0 }),
        Quad({ 0, 0, 0 }, { 0, h, 0 }, { w, h, 0 }, { w, 0, 0 }),
        Quad({ 0, rise, d }, { w, rise, d }, { w, h, d }, { 0, h, d }),
        Quad({ 0, 0, 0 }, { 0, rise, d }, { 0, h, d }, { 0, h, 0 }),
        Quad({ w, 0, 0 }, { w, h, 0 }, { w, h, d }, { w, rise, d }),
    });
    return Packing::Polyhedron(faces);
}

Packing::LuggageList TypicalLoad()
{
    struct Piece {
        const char* name;
        Vec3 size;
        bool soft;
    };
    const Piece pieces[] = {
        { "large suitcase", { 0.70f, 0.45f, 0.28f }, false },
        { "large suitcase", { 0.70f, 0.45f, 0.28f }, false },
        { "cabin suitcase", { 0.55f, 0.38f, 0.22f }, false },
        { "backpack", { 0.30f, 0.45f, 0.20f }, true },
        { "sports bag", { 0.50f, 0.28f, 0.28f }, true },
        { "box", { 0.30f, 0.30f, 0.30f }, false },
        { "cool bag", { 0.35f, 0.30f, 0.25f }, false },
        { "umbrella", { 0.90f, 0.08f, 0.08f }, false },
    };
    Packing::LuggageList items;
    int id = 0;
    for (const Piece& s : pieces) {
        items.push_back(std::make_shared<Packing::Luggage>(Packing::BoundingBox(s.size.x, s.size.y, s.size.z), id++,
            s.name, s.soft ? Packing::Luggage::SOFT : Packing::Luggage::HARD, false, false, "", std::nullopt,
            std::nullopt));
    }
    return items;
}

struct Host : engine::Component { };

struct Frames {
    double worstMs { 0.0 };
    double meanMs { 0.0 };
    int placed { 0 };
    int total { 0 };
};

// One packing run, one item per frame, timing each frame of the loop.
Frames PackOverFrames(const Packing::Polyhedron& boot)
{
    engine::World world;
    world.GetLog().SetEchoToStderr(false);
    engine::Runtime runtime { world };
    world.Scenes().Register(0, "Bench", [](engine::Scene&) {});
    world.Scenes().LoadScene(0);
    runtime.Step(1.0f / 60.0f);
    auto& host = world.CreateObject("Packer").AddComponent<Host>();

    Packing::Voxel::VoxelPacker packer(Packing::Voxel::VoxelPacker::Settings::Default);
    auto packed = std::make_shared<Packing::PackedLuggageList>();
    auto notPacked = std::make_shared<Packing::LuggageList>();
    auto items = TypicalLoad();

    std::vector<double> ms;
    auto t0 = std::chrono::steady_clock::now();
    auto run = host.StartRoutine(packer.Pack(items, boot, packed, notPacked, {}));
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    while (run.IsRunning()) {
        t0 = std::chrono::steady_clock::now();
        runtime.Step(1.0f / 60.0f);
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    Frames f;
    f.worstMs = *std::max_element(ms.begin(), ms.end());
    for (double m : ms) {
        f.meanMs += m;
    }
    f.meanMs /= static_cast<double>(ms.size());
    f.placed = static_cast<int>(packed->size());
    f.total = static_cast<int>(items.size());
    return f;
}

std::map<std::string, Frames> results;

void Record(benchmark::State& state, const std::string& name, float rampDegrees)
{
    const auto boot = Boot(rampDegrees);
    Frames worst;
    for (auto _ : state) {
        Frames f = PackOverFrames(boot);
        worst.worstMs = std::max(worst.worstMs, f.worstMs);
        worst.meanMs = std::max(worst.meanMs, f.meanMs);
        worst.placed = f.placed;
        worst.total = f.total;
    }
    state.counters["worst_frame_ms"] = worst.worstMs;
    state.counters["mean_frame_ms"] = worst.meanMs;
    state.counters["placed"] = worst.placed;
    results[name] = worst;
}

void BM_PackFlatBoot(benchmark::State& state) { Record(state, "flat boot", 0.0f); }
void BM_PackRampBoot(benchmark::State& state) { Record(state, "12 degree ramp boot", 12.0f); }

BENCHMARK(BM_PackFlatBoot)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PackRampBoot)->Unit(benchmark::kMillisecond);

}

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    for (const auto& [name, f] : results) {
        std::printf("%s: %d/%d placed, worst frame %.2f ms, mean frame %.2f ms; aim %.1f ms per frame: %s\n",
            name.c_str(), f.placed, f.total, f.worstMs, f.meanMs, AimMs, f.worstMs <= AimMs ? "met" : "MISSED");
    }
    benchmark::Shutdown();
    return 0;
}

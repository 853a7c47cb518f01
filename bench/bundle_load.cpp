// Opening the largest sample car from a bundle in memory and instantiating
// it, against tinygltf's parse alone of the same .glb: what the bundle layer
// (unzip, checks, conversion, scene objects) costs on top of the parse.
#include "engine/assets/AssetBundle.h"
#include "engine/assets/GltfImporter.h"
#include "engine/assets/ModelAsset.h"
#include "engine/core/Runtime.h"
#include "engine/core/World.h"

#include <benchmark/benchmark.h>
#include <tiny_gltf.h> // glTF parse, the reference
#include "../tests/engine/assets/TestArchives.h" // the bundle archive, made as the bundle tests make theirs

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using namespace engine;

namespace {

fs::path LargestSampleModel()
{
    std::error_code ec;
    const fs::path exeDir = fs::read_symlink("/proc/self/exe", ec).parent_path();
    fs::path best;
    uintmax_t bestSize = 0;
    for (const fs::path& dir : { exeDir / "content/sample/models", exeDir / "../build-gen/content/sample/models", fs::path("content/sample/models") }) {
        for (const auto& e : fs::directory_iterator(dir, ec)) {
            if (e.path().extension() == ".glb" && e.file_size() > bestSize) {
                best = e.path();
                bestSize = e.file_size();
            }
        }
        if (!best.empty()) {
            break;
        }
    }
    return best;
}

std::vector<uint8_t> ReadAll(const fs::path& path)
{
    std::vector<uint8_t> bytes(fs::file_size(path));
    std::ifstream(path, std::ios::binary).read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

// A one-model bundle, deflated as the bundle packer writes models, or stored.
struct Fixture {
    fs::path glb;
    std::string name;
    std::vector<uint8_t> glbBytes;
    std::vector<uint8_t> bundleBytes;
    std::vector<uint8_t> storedBundleBytes;
    World world;
    Runtime runtime { world };
};

Fixture* g_fixture = nullptr;

template<typename Request>
void StepUntilDone(Fixture& f, const Request& request)
{
    while (!request->isDone) {
        f.runtime.Step(1.0f / 60.0f);
        std::this_thread::yield();
    }
}

// Open, load, instantiate, then tear down: one whole car load.
bool BundleLoad(Fixture& f, bool stored = false)
{
    auto open = AssetBundle::LoadFromMemoryAsync(stored ? f.storedBundleBytes : f.bundleBytes);
    StepUntilDone(f, open);
    if (!open->bundle) {
        return false;
    }
    auto load = open->bundle->LoadAssetAsync(f.name);
    StepUntilDone(f, load);
    bool ok = false;
    if (load->asset.model) {
        SceneObject& car = load->asset.model->Instantiate(nullptr);
        ok = car.ChildCount() > 0;
        f.world.Destroy(car);
        f.world.ProcessDestroyQueue();
    }
    open->bundle->Unload(true);
    return ok;
}

bool TinygltfParse(const Fixture& f)
{
    tinygltf::TinyGLTF loader;
    tinygltf::Model model;
    std::string err, warn;
    return loader.LoadBinaryFromMemory(&model, &err, &warn, f.glbBytes.data(), static_cast<unsigned int>(f.glbBytes.size()));
}

template<typename F>
double TimeOf(F&& f)
{
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void BM_BundleLoad(benchmark::State& state)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(BundleLoad(*g_fixture));
    }
}
BENCHMARK(BM_BundleLoad)->Unit(benchmark::kMillisecond);

void BM_BundleLoadStored(benchmark::State& state)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(BundleLoad(*g_fixture, true));
    }
}
BENCHMARK(BM_BundleLoadStored)->Unit(benchmark::kMillisecond);

void BM_TinygltfParse(benchmark::State& state)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(TinygltfParse(*g_fixture));
    }
}
BENCHMARK(BM_TinygltfParse)->Unit(benchmark::kMillisecond);

// The parts of a bundle load, to see where its time goes.
void BM_ImportOnly(benchmark::State& state)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(GltfImporter::Import(g_fixture->glbBytes, g_fixture->name).model);
    }
}
BENCHMARK(BM_ImportOnly)->Unit(benchmark::kMillisecond);

void BM_InstantiateOnly(benchmark::State& state)
{
    auto model = GltfImporter::Import(g_fixture->glbBytes, g_fixture->name).model;
    for (auto _ : state) {
        SceneObject& car = model->Instantiate(nullptr);
        g_fixture->world.Destroy(car);
        g_fixture->world.ProcessDestroyQueue();
    }
}
BENCHMARK(BM_InstantiateOnly)->Unit(benchmark::kMillisecond);

}

int main(int argc, char** argv)
{
    Fixture fixture;
    fixture.glb = LargestSampleModel();
    if (fixture.glb.empty()) {
        std::fprintf(stderr, "bundle_load: no sample models found (run the sample-content generator first)\n");
        return 1;
    }
    fixture.name = fixture.glb.stem().string();
    fixture.glbBytes = ReadAll(fixture.glb);
    fixture.bundleBytes = engine::testing::MakeZip({ { fixture.name + ".glb", fixture.glbBytes, false } });
    fixture.storedBundleBytes = engine::testing::MakeZip({ { fixture.name + ".glb", fixture.glbBytes, true } });
    fixture.world.MakeCurrent();
    fixture.world.GetLog().SetEchoToStderr(false);
    g_fixture = &fixture;
    std::printf("model %s: %zu bytes, bundle %zu bytes\n", fixture.glb.c_str(), fixture.glbBytes.size(), fixture.bundleBytes.size());

    // First runs, cold: each path once, in this order.
    bool ok = true;
    const double firstBundle = TimeOf([&] { ok = BundleLoad(fixture) && ok; });
    const double firstParse = TimeOf([&] { ok = TinygltfParse(fixture) && ok; });
    if (!ok) {
        std::fprintf(stderr, "bundle_load: the sample model did not load\n");
        return 1;
    }

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // Warm medians, interleaved so both see the same machine state.
    std::vector<double> bundle, stored, parse;
    for (int i = 0; i < 15; ++i) {
        bundle.push_back(TimeOf([&] { BundleLoad(fixture); }));
        stored.push_back(TimeOf([&] { BundleLoad(fixture, true); }));
        parse.push_back(TimeOf([&] { TinygltfParse(fixture); }));
    }
    std::printf("bundle_load first %.2f ms warm %.2f ms; tinygltf_parse first %.2f ms warm %.2f ms\n", firstBundle * 1e3, Median(bundle) * 1e3,
                firstParse * 1e3, Median(parse) * 1e3);
    std::printf("ratio bundle_load/tinygltf_parse: first %.2f warm %.2f\n", firstBundle / firstParse, Median(bundle) / Median(parse));
    // The same with the model stored rather than deflated in the archive:
    // what inflating costs on top.
    std::printf("ratio bundle_load_stored/tinygltf_parse: warm %.2f\n", Median(stored) / Median(parse));
    return 0;
}

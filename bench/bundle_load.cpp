// Opening the largest sample car from a bundle in memory and instantiating
// it, against tinygltf's parse alone of the same .glb: what the bundle layer
// (unzip, checks, conversion, scene objects) costs on top of the parse. The
// bundle is made by the bundle packer's own zip writer, which stores models
// uncompressed; unscrambling is measured on its own elsewhere.
#include "engine/assets/AssetBundle.h"
#include "engine/assets/GltfImporter.h"
#include "engine/assets/ModelAsset.h"
#include "engine/core/Runtime.h"
#include "engine/core/World.h"

#include <benchmark/benchmark.h>
#include <tiny_gltf.h> // glTF parse, the reference
#include "common/ZipWriter.h" // the bundle packer's archive writer

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

namespace fs = std::filesystem;
using namespace engine;

namespace {

fs::path LargestSampleModel()
{
    std::error_code ec;
    fs::path best;
    uintmax_t bestSize = 0;
    for (const auto& e : fs::directory_iterator(fs::path(VORDI_BINARY_DIR) / "content/sample/models", ec)) {
        if (e.path().extension() == ".glb" && e.file_size() > bestSize) {
            best = e.path();
            bestSize = e.file_size();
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

// A one-model bundle as the bundle packer writes it.
struct Fixture {
    fs::path glb;
    std::string name;
    std::vector<uint8_t> glbBytes;
    std::vector<uint8_t> bundleBytes;
    World world;
    Runtime runtime { world };
};

Fixture* g_fixture = nullptr;

// Steps frames until the request is done, sleeping between them until the
// worker posts its answer, as a main thread with nothing else to do would.
template<typename Request>
void StepUntilDone(Fixture& f, const Request& request)
{
    for (;;) {
        f.runtime.Step(1.0f / 60.0f);
        if (request->isDone) {
            return;
        }
        f.world.Queue().WaitForTask(std::chrono::milliseconds(100));
    }
}

// Open, load, instantiate, then tear down: one whole car load, asked as the
// car spawner asks it. The bytes are handed over by move, and the model is
// asked of the archive as it opens.
bool BundleLoad(Fixture& f, std::vector<uint8_t> bundleBytes)
{
    auto open = AssetBundle::LoadFromMemoryAsync(std::move(bundleBytes), f.name);
    auto load = open->LoadAssetAsync(f.name, AssetType::Model);
    StepUntilDone(f, open);
    if (!open->bundle) {
        return false;
    }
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

// The median time of `f` run many times in a row, after a few untimed runs:
// each path timed hot, not right after the other one. `setUp` runs untimed
// before each run.
template<typename S, typename F>
double HotMedian(S&& setUp, F&& f, int warmUp, int runs)
{
    for (int i = 0; i < warmUp; ++i) {
        setUp();
        f();
    }
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        setUp();
        times.push_back(TimeOf(f));
    }
    return Median(times);
}

void BM_BundleLoad(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<uint8_t> bytes = g_fixture->bundleBytes;
        state.ResumeTiming();
        benchmark::DoNotOptimize(BundleLoad(*g_fixture, std::move(bytes)));
    }
}
BENCHMARK(BM_BundleLoad)->Unit(benchmark::kMillisecond);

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
    tools::ZipWriter writer;
    writer.Add(fixture.name + ".glb", fixture.glbBytes);
    auto packed = writer.Finish();
    if (!packed) {
        std::fprintf(stderr, "bundle_load: the bundle packer's writer failed\n");
        return 1;
    }
    fixture.bundleBytes = std::move(*packed);
    fixture.world.MakeCurrent();
    fixture.world.GetLog().SetEchoToStderr(false);
    g_fixture = &fixture;
    std::printf("model %s: %zu bytes, bundle %zu bytes\n", fixture.glb.c_str(), fixture.glbBytes.size(), fixture.bundleBytes.size());

    // First runs, cold: each path once, in this order.
    bool ok = true;
    std::vector<uint8_t> bytes = fixture.bundleBytes;
    const double firstBundle = TimeOf([&] { ok = BundleLoad(fixture, std::move(bytes)) && ok; });
    const double firstParse = TimeOf([&] { ok = TinygltfParse(fixture) && ok; });
    if (!ok) {
        std::fprintf(stderr, "bundle_load: the sample model did not load\n");
        return 1;
    }

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // Hot loops, a few rounds each in turn; the best round's median of each, so
    // that a stall of the shared machine in one round does not count.
    double bundle = 1e9;
    double parse = 1e9;
    for (int round = 0; round < 5; ++round) {
        bundle = std::min(bundle, HotMedian([&] { bytes = fixture.bundleBytes; }, [&] { BundleLoad(fixture, std::move(bytes)); }, 3, 21));
        parse = std::min(parse, HotMedian([] {}, [&] { TinygltfParse(fixture); }, 3, 21));
    }
    std::printf("first runs: bundle_load %.2f ms, tinygltf_parse %.2f ms\n", firstBundle * 1e3, firstParse * 1e3);
    std::printf("hot: bundle_load %.2f ms, tinygltf_parse %.2f ms\n", bundle * 1e3, parse * 1e3);
    std::printf("ratio bundle_load/tinygltf_parse: %.2f\n", bundle / parse);
    return 0;
}

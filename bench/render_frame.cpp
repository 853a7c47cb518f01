// One 1280x720 frame of the studio around the largest sample car, drawn
// headless and read back, against the same frame with every material on the
// plain standard shader (no coat, no flakes) and without the image lighting.
// Both run in one world and one GL context; the ratio is printed last.
#include "engine/anim/Animator.h"
#include "engine/assets/GltfImporter.h"
#include "engine/assets/ModelAsset.h"
#include "engine/platform/GlContext.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Renderer.h"
#include "engine/render/StudioStage.h"
#include "engine/testing/TestDriver.h"

#include "RatioReporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The renderer and the stage options both take this size, so the studio is laid out for the same
// frame that is drawn.
constexpr int Width = 1280;
constexpr int Height = 720;

// Returns the biggest .glb directly in the sample folder, or an empty path when there is none. The
// strict comparison keeps the first of two equal files and passes over a file of zero bytes.
fs::path LargestSampleModel()
{
    fs::path best;
    std::uintmax_t bestSize = 0;
    std::error_code ec;
    // With the error code, a folder that can't be opened gives an empty range instead of an
    // exception, so the caller gets the empty path and can report it.
    for (const auto& e : fs::directory_iterator(fs::path(VORDI_BINARY_DIR) / "content/sample/models", ec)) {
        if (e.is_regular_file() && e.path().extension() == ".glb" && e.file_size() > bestSize) {
            best = e.path();
            bestSize = e.file_size();
        }
    }
    return best;
}

struct Studio {
    engine::TestDriver driver;
    engine::Renderer* renderer { nullptr };
    std::shared_ptr<engine::ModelAsset> model;
    // Each renderer with its own materials and with plain standard copies of them.
    struct Swap {
        // Not owned: the component belongs to the model's instance in the driver's world. Both
        // lists below keep its slot order, so either can be set on it whole.
        engine::MeshRenderer* renderer;
        std::vector<std::shared_ptr<engine::Material>> shaded, plain;
    };
    std::vector<Swap> swaps;

    Studio()
    {
        driver.world.GetLog().SetEchoToStderr(false);
        renderer = engine::InstallPlatformRenderer(driver.world, { .headless = true, .width = Width, .height = Height });
        const fs::path file = LargestSampleModel();
        if (!renderer || file.empty()) {
            std::fprintf(stderr, "render_frame: %s\n", renderer ? "no sample car models (build vordi-sample-cars first)" : "no headless GL renderer");
            return;
        }
        engine::Animator::Register(driver.world);
        model = engine::GltfImporter::ImportGlbFile(file);
        if (!model) {
            std::fprintf(stderr, "render_frame: %s does not import\n", file.c_str());
            return;
        }
        auto& root = model->Instantiate(nullptr);
        // The model's own lights are off in both looks, so neither frame pays for them.
        for (auto* lamp : root.GetComponentsInChildren<engine::Light>(true)) {
            lamp->SetEnabled(false);
        }
        for (auto* r : root.GetComponentsInChildren<engine::MeshRenderer>(true)) {
            Swap s { r, r->SharedMaterials(), {} };
            for (const auto& m : s.shaded) {
                // The copy is a new material, so changing its shader leaves the shaded one as it
                // was. An empty slot stays empty, which keeps later slots at their index.
                auto copy = m ? std::make_shared<engine::Material>(*m) : nullptr;
                if (copy) {
                    copy->SetShader("Standard");
                }
                s.plain.push_back(std::move(copy));
            }
            swaps.push_back(std::move(s));
        }
        const auto box = engine::StudioStage::ModelBounds(root, "Shadow").value_or(engine::Bounds { engine::Vec3(0.0f), engine::Vec3(0.5f) });
        engine::StudioStage::Options options;
        options.width = Width;
        options.height = Height;
        engine::StudioStage::Build(driver.world, box, options);
        std::printf("render_frame: %s\n", file.filename().c_str());
    }

    // The model is assigned only after the renderer was checked, so a model here means there is a
    // renderer too. Both early failures leave it null.
    bool Ready() const { return model != nullptr; }

    // Materials and image lighting keep the chosen look until the next call, so each benchmark has
    // to call this before it draws.
    void Use(bool shaded)
    {
        for (auto& s : swaps) {
            s.renderer->SetSharedMaterials(shaded ? s.shaded : s.plain);
        }
        engine::RenderSettings::Of(driver.world).imageLighting = shaded;
        // The first frame of each look compiles its shader variants and bakes.
        Frame();
    }

    void Frame()
    {
        driver.Step();
        auto image = renderer->CaptureScreen();
        benchmark::DoNotOptimize(image);
    }
};

// Built on the first call and kept for both benchmarks. A failed build is not tried again: both
// are then skipped.
Studio& Shared()
{
    static Studio studio;
    return studio;
}

void Run(benchmark::State& state, bool shaded)
{
    auto& s = Shared();
    if (!s.Ready()) {
        state.SkipWithError("no studio to draw");
        return;
    }
    // Stays outside the timed loop, so swapping the look and drawing its first frame don't count.
    s.Use(shaded);
    for (auto _ : state) {
        s.Frame();
    }
}

void BM_StudioFrame(benchmark::State& state) { Run(state, true); }
void BM_PlainStandardFrame(benchmark::State& state) { Run(state, false); }

BENCHMARK(BM_StudioFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainStandardFrame)->Unit(benchmark::kMillisecond);

}

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // These must match the names of the registered functions, with the studio frame on top: 12 ms
    // against 8 ms would print 1.50.
    if (auto ratio = reporter.Ratio("BM_StudioFrame", "BM_PlainStandardFrame")) {
        std::printf("ratio studio/plain standard frame: %.2f (1280x720, the largest sample car)\n", *ratio);
    }
    benchmark::Shutdown();
    return 0;
}

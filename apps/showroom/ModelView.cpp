/*
 * Draws one model file in a world of its own and saves the picture as a PNG. The renderer comes
 * first, then the import, then the stage built around the model's bounds, then a few fixed steps
 * and the capture. A failed renderer, import, capture or write logs a line and returns 1.
 */
#include "ModelView.h"

#include "engine/anim/Animator.h"
#include "engine/assets/GltfImporter.h"
#include "engine/assets/ModelAsset.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/World.h"
#include "engine/image/ImageCodec.h"
#include "engine/render/Light.h"
#include "engine/platform/GlContext.h"
#include "engine/render/Renderer.h"
#include "engine/render/StudioStage.h"


using namespace engine;

namespace {
// Steps run before the capture, about 0.08 s of game time at 1/60 s each.
constexpr int WarmUpFrames = 5;
}

int RunModelView(const std::filesystem::path& glb, const std::filesystem::path& screenshot, int width, int height)
{
    World world;
    World::Scope scope(world);
    Runtime runtime(world);

    RendererOptions options;
    options.headless = true;
    options.width = width;
    options.height = height;
    Renderer* renderer = InstallPlatformRenderer(world, options);
    if (!renderer) {
        Log::Error("[ModelView] no renderer");
        return 1;
    }
    // The model's animators pose its doors as the showroom does.
    Animator::Register(world);
    auto model = GltfImporter::ImportGlbFile(glb);
    if (!model) {
        Log::Error("[ModelView] cannot load " + glb.string());
        return 1;
    }
    SceneObject& root = model->Instantiate(nullptr);
    // A car's own lamps light it at night only (its car component switches
    // them); the studio shot is a day shot.
    for (auto* lamp : root.GetComponentsInChildren<Light>(true)) {
        lamp->SetEnabled(false);
    }
    // When ModelBounds gives nothing, a small fixed box stands in, so the stage still has
    // something to be built around.
    const Bounds box = StudioStage::ModelBounds(root, "Shadow").value_or(Bounds { Vec3(0.0f), Vec3(0.5f) });
    StudioStage::Options studio;
    studio.width = width;
    studio.height = height;
    StudioStage::Build(world, box, studio);

    for (int i = 0; i < WarmUpFrames; ++i) {
        runtime.Step(1.0f / 60.0f);
    }
    auto image = renderer->CaptureScreen();
    if (!image || image->IsEmpty()) {
        Log::Error("[ModelView] nothing was drawn");
        return 1;
    }
    // A bare name such as car.png has no parent path and needs no folder. The error_code overload
    // keeps a failure from throwing; a folder that could not be made shows up as a failed write
    // below.
    if (screenshot.has_parent_path()) {
        std::error_code ec;
        std::filesystem::create_directories(screenshot.parent_path(), ec);
    }
    if (!ImageCodec::WritePng(*image, screenshot)) {
        Log::Error("[ModelView] cannot write " + screenshot.string());
        return 1;
    }
    Log::Info("[ModelView] wrote " + screenshot.string());
    return 0;
}

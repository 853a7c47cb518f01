/*
 * Passes a world's drawing to one backend, chosen when the renderer is installed: GL, or the null
 * one defined here. UI lists and capture callbacks queue up between frames. RenderFrame sorts the
 * lists, has the backend draw them with the cameras, drops them, and then serves the captures from
 * the finished screen. The clamped size in the options, the backend's size and the world's
 * ScreenSize must agree, so Install and Resize set them together.
 */
#include "engine/render/Renderer.h"

#include "engine/core/DisplayOutputs.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/ScreenSize.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/RenderRegistry.h"
#include "engine/render/RendererBackend.h"

#include <algorithm>

namespace engine {

namespace {

// Four zero bytes per pixel. The factors are widened before multiplying, so a large picture does
// not overflow int.
Image Blank(int width, int height)
{
    Image img;
    img.width = width;
    img.height = height;
    img.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
    return img;
}

// Draws nothing; pictures come back blank (transparent) at the right size.
class NullBackend : public Renderer::Backend {
public:
    NullBackend(World& world, RendererOptions o)
        : world_(world)
        , width_(o.width)
        , height_(o.height)
    {
    }
    bool IsNull() const override { return true; }
    const std::string& Version() const override { return version_; }
    void Resize(int width, int height) override
    {
        // Kept only so that ReadScreen(0) returns a picture of the current size.
        width_ = width;
        height_ = height;
    }
    // The cameras are not drawn, but the notifications around them still
    // run, so components that follow them behave as with pixels.
    int Draw(World& world, const std::vector<UiDrawList>&) override
    {
        for (Camera* cam : Camera::AllCameras(world)) {
            if (!DrawsToConnectedTarget(world, *cam)) {
                continue;
            }
            RenderPipeline::BeginCamera(world, *cam);
            RenderPipeline::EndCamera(world, *cam);
        }
        return 0;
    }
    std::optional<Image> ReadScreen(int index) override
    {
        if (index == 0) {
            return Blank(width_, height_);
        }
        // Only display 0 has its size here; any other display is looked up, and one without a
        // rendering size gives no picture instead of an empty one.
        auto size = DisplayOutputs::Of(world_).RenderingSize(world_, index);
        if (!size) {
            return std::nullopt;
        }
        return Blank(static_cast<int>(size->x), static_cast<int>(size->y));
    }
    std::optional<Image> ReadTexture(const RenderTexture& t) override { return Blank(t.Width(), t.Height()); }
    void WarmUp(World&, const std::vector<MeshRenderer*>&) override { }
    Renderer::GpuCounts Counts() const override { return {}; }

private:
    World& world_;
    int width_;
    int height_;
    std::string version_ { "Null" };
};

}

Renderer::Renderer(World& world, RendererOptions options, std::unique_ptr<Backend> backend)
    : world_(world)
    , options_(options)
    , backend_(std::move(backend))
{
}

Renderer::~Renderer() = default;

Renderer* Renderer::Install(World& world, RendererOptions options, std::unique_ptr<RenderContext> context)
{
    // Sizes below 1 are raised before anything reads them, and a sample count of 0 becomes 1,
    // which means no multisampling. The shadow map size is left alone because its 0 has a meaning.
    options.width = std::max(1, options.width);
    options.height = std::max(1, options.height);
    options.msaaSamples = std::max(1, options.msaaSamples);
    std::unique_ptr<Backend> backend;
    if (options.nullRenderer) {
        backend = std::make_unique<NullBackend>(world, options);
    } else {
        // Only the headless case insists on a context argument: a windowed caller has already made
        // its own current and may pass null.
        if (options.headless && !context) {
            Log::Error("[Renderer] a headless renderer needs the platform's GL context: nothing will be drawn");
            return nullptr;
        }
        backend = CreateGlBackend(options, std::move(context));
        if (!backend) {
            Log::Error("[Renderer] no OpenGL 3.3 context: nothing will be drawn");
            return nullptr;
        }
    }
    // The constructor is private, so std::make_shared could not call it; the pointer is wrapped by
    // hand.
    auto renderer = std::shared_ptr<Renderer>(new Renderer(world, options, std::move(backend)));
    Renderer& r = world.SetService(renderer);
    ScreenSize::Of(world).size = { static_cast<float>(options.width), static_cast<float>(options.height) };
    Log::Info("[Renderer] " + r.DeviceVersion() + ", " + std::to_string(options.width) + "x" + std::to_string(options.height) + (options.headless ? " headless" : ""));
    return &r;
}

Renderer* Renderer::Of(World& world) { return world.GetService<Renderer>(); }

bool Renderer::IsNull() const { return backend_->IsNull(); }

const std::string& Renderer::DeviceVersion() const { return backend_->Version(); }

void Renderer::Resize(int width, int height)
{
    // The clamped values, not the arguments, go on to the backend and to ScreenSize, so all three
    // hold the same size.
    options_.width = std::max(1, width);
    options_.height = std::max(1, height);
    backend_->Resize(options_.width, options_.height);
    ScreenSize::Of(world_).size = { static_cast<float>(options_.width), static_cast<float>(options_.height) };
}

void Renderer::SubmitUi(UiDrawList list) { uiLists_.push_back(std::move(list)); }

void Renderer::RenderFrame()
{
    // Lower sortingOrder draws first, and hierarchyOrder settles ties: (1,0), (0,5), (0,2) become
    // (0,2), (0,5), (1,0). The sort is stable, so lists equal in both keep the order they were
    // submitted in.
    std::stable_sort(uiLists_.begin(), uiLists_.end(), [](const UiDrawList& a, const UiDrawList& b) {
        return a.sortingOrder != b.sortingOrder ? a.sortingOrder < b.sortingOrder : a.hierarchyOrder < b.hierarchyOrder;
    });
    lastDrawCalls_ = backend_->Draw(world_, uiLists_);
    // A canvas has to submit again for the next frame, or it disappears.
    uiLists_.clear();
    if (captures_.empty()) {
        return;
    }
    // A callback may ask for the next capture; that one waits for the next frame.
    auto pending = std::move(captures_);
    // Emptied before the callbacks run, so a request made inside one is added to a fresh queue and
    // not to the list being walked.
    captures_.clear();
    // One read-back serves all the waiting callbacks. If it fails they still run, with a blank
    // picture of the screen's size, so a caller is not left waiting.
    auto image = backend_->ReadScreen(0);
    Image picture = image ? std::move(*image) : Blank(options_.width, options_.height);
    for (auto& callback : pending) {
        callback(picture);
    }
}

void Renderer::WarmUp(MeshRenderer& part) { backend_->WarmUp(world_, { &part }); }

void Renderer::WarmUp(const SceneObject& model) { backend_->WarmUp(world_, model.GetComponentsInChildren<MeshRenderer>(true)); }

void Renderer::RequestScreenCapture(std::function<void(const Image&)> callback)
{
    // An empty std::function is dropped here, since calling it in RenderFrame would throw.
    if (callback) {
        captures_.push_back(std::move(callback));
    }
}

std::optional<Image> Renderer::CaptureScreen(int display) { return backend_->ReadScreen(display); }

bool DrawsToConnectedTarget(World& world, const Camera& camera)
{
    // A target texture takes precedence over the display number, and display 0 counts as connected
    // without being looked up.
    if (camera.targetTexture || camera.targetDisplay == 0) {
        return true;
    }
    return DisplayOutputs::Of(world).RenderingSize(world, camera.targetDisplay).has_value();
}

std::optional<Image> Renderer::ReadPixels(const RenderTexture& texture) { return backend_->ReadTexture(texture); }

Renderer::GpuCounts Renderer::Counts() const { return backend_->Counts(); }

}

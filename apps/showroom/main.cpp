// The player: the showroom in an SDL2 window, or headless for scripts and CI.
#include "AuthorRun.h"
#include "ModelView.h"
#include "PlayerOptions.h"
#include "ScriptRunner.h"
#include "Tools/UIScreenshotAutomation.h"

#include "AppManagement/SoundBankManager.h"
#include "Scenes/Scenes.h"
#include "engine/platform/CommandLine.h"
#include "engine/core/Paths.h"
#include "engine/core/Runtime.h"
#include "engine/core/World.h"
#include "engine/media/AudioSystem.h"
#include "engine/image/ImageCodec.h"
#include "engine/platform/GlContext.h"
#include "engine/render/Camera.h"
#include "engine/core/DisplayOutputs.h"
#include "engine/core/ScreenSize.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UiQuery.h"
#include "engine/platform/SdlAudioDevice.h"
#include "engine/platform/SdlWindow.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

// Paces frames on the wall clock at the target rate, with a fixed frame
// delta, so a run of N frames lasts about N/60 s and replays the same way.
class FramePacer {
public:
    // A rate of zero or less falls back to 60, which gives a period of 16,666,666 ns. The first
    // deadline is the moment of construction, so build the pacer right before the loop it paces.
    explicit FramePacer(int fps)
        : period_(std::chrono::nanoseconds(1'000'000'000 / (fps > 0 ? fps : 60)))
        , next_(std::chrono::steady_clock::now())
    {
    }
    // The nominal period in seconds, about 0.0167 at 60 fps, never the time a frame really took.
    float Delta() const { return std::chrono::duration<float>(period_).count(); }
    void Wait()
    {
        // The deadline moves on from the last deadline, not from now, so a frame that ran 5 ms
        // late is made up by a sleep 5 ms shorter.
        next_ += period_;
        auto now = std::chrono::steady_clock::now();
        // At 60 fps ten periods are about 167 ms: a smaller lag is worked off by frames that do
        // not sleep, a larger one is dropped.
        if (next_ > now) {
            std::this_thread::sleep_until(next_);
        } else if (now - next_ > period_ * 10) {
            next_ = now; // far behind (a long load): do not race to catch up
        }
    }

private:
    std::chrono::steady_clock::duration period_;
    std::chrono::steady_clock::time_point next_;
};

// The script's view of the UI and the screen.
ScriptRunner::Hooks PlayerHooks(engine::World& world)
{
    // The hooks hold the world by reference, so it must outlive the runner that keeps them.
    ScriptRunner::Hooks hooks;
    hooks.widgetCenter = [&world](const std::string& path) -> std::optional<engine::Vec2> {
        // A widget wins over a scene object that answers to the same path.
        if (auto* object = engine::ui::UiQuery::Find(world, path)) {
            return engine::ui::UiQuery::ScreenCenter(*object);
        }
        // Not a widget: an object drawn in the scene (a car's door, a marker),
        // tapped at the centre of what it draws, as the main camera sees it.
        auto* object = world.FindObject(path);
        // Each lookup passes an empty result on to the next, so the one check below covers a
        // missing object, renderer, bounds or camera.
        auto* renderer = object ? object->GetComponent<engine::MeshRenderer>() : nullptr;
        auto bounds = renderer ? renderer->WorldBounds() : std::nullopt;
        auto* camera = engine::Camera::Main(world);
        if (!bounds || !camera) {
            return std::nullopt;
        }
        const engine::Vec3 screen = camera->WorldToScreenPoint(bounds->center);
        // A depth of zero or less puts the point at or behind the camera, where its x and y mean
        // nothing for a tap.
        return screen.z > 0.0f ? std::optional<engine::Vec2> { engine::Vec2 { screen.x, screen.y } } : std::nullopt;
    };
    hooks.settledAt = [&world](engine::Vec2 screen) {
        // Without an event system nothing can be settling, so the point counts as settled.
        auto* events = engine::ui::EventSystem::Current(world);
        return !events || !events->IsSettlingAt(screen);
    };
    hooks.widgetText = [&world](const std::string& path) { return engine::ui::UiQuery::ReadText(world, path); };
    hooks.tapTargetProblem = [&world](const std::string& path) { return engine::ui::UiQuery::CheckTapTarget(world, path); };
    hooks.screenshot = [&world](const std::filesystem::path& file) {
        auto* renderer = engine::Renderer::Of(world);
        // No renderer, no picture and a failed write all come back as false.
        auto image = renderer ? renderer->CaptureScreen() : std::nullopt;
        return image && engine::ImageCodec::WritePng(*image, file);
    };
    hooks.screenshotDisplay = [&world](int display, const std::filesystem::path& file) {
        auto* renderer = engine::Renderer::Of(world);
        auto image = renderer ? renderer->CaptureScreen(display) : std::nullopt;
        return image && engine::ImageCodec::WritePng(*image, file);
    };
    // Offscreen displays come and go as a cable would, each the size of the main one.
    hooks.setDisplays = [&world](int count) {
        auto& outputs = engine::DisplayOutputs::Of(world);
        // Unplugs from the highest index down, so the displays that stay keep their numbers: going
        // from 3 to 1 removes 2, then 1. A refused unplug ends the loop instead of repeating it
        // forever.
        while (outputs.Count() > count && outputs.Unplug(outputs.Count() - 1)) { }
        const auto size = engine::ScreenSize::Of(world).size;
        while (outputs.Count() < count) {
            outputs.Plug(world, { static_cast<int>(size.x), static_cast<int>(size.y) });
        }
    };
    return hooks;
}

}

int main(int argc, char** argv)
{
    // Filled by the option parser and later by the script parser. Bad options or an unusable
    // script exit with 2, a window that cannot open or a failed script with 1.
    std::string error;
    auto options = PlayerOptions::Parse(argc, argv, error);
    if (!options) {
        std::fprintf(stderr, "vordi-showroom: %s\n%s", error.c_str(), PlayerOptions::Usage());
        return 2;
    }
    if (options->help) {
        std::fputs(PlayerOptions::Usage(), stdout);
        return 0;
    }
    // A model picture needs no world, so it is done and returned before one is made.
    if (!options->model.empty()) {
        if (options->screenshot.empty()) {
            std::fprintf(stderr, "vordi-showroom: --model needs --screenshot FILE.png\n");
            return 2;
        }
        return RunModelView(options->model, options->screenshot, options->width, options->height);
    }
    // The interface capture is the one author tool that runs inside the normal player loop below;
    // the others, and any author job, go to RunAuthorJob.
    const bool uiCapture = options->author == UiCaptureTool;
    if ((!options->author.empty() && !uiCapture) || !options->authorJob.empty()) {
        return RunAuthorJob(*options, argv[0]);
    }

    // Declared ahead of the runtime, the window and the script, so it is destroyed after them; the
    // script's hooks refer to it.
    engine::World world;
    world.MakeCurrent();
    world.SetDataFolder(options->dataDir.empty() ? engine::Paths::DefaultDataFolder() : options->dataDir);
    engine::Runtime runtime(world);
    engine::CommandLine::Of(world).arguments.assign(argv, argv + argc);

    // Stays null in a headless run; the code below tests it to tell the two modes apart.
    std::unique_ptr<engine::SdlWindow> window;
    if (!options->headless) {
        window = engine::SdlWindow::Open("Vordi Showroom", options->width, options->height);
        if (!window) {
            std::fprintf(stderr, "vordi-showroom: no window could be opened (run with --headless where there is no display)\n");
            return 1;
        }
        // Headless runs keep the silent device the world's audio starts with.
        engine::SdlAudioDevice::Install(world);
    }

    engine::RendererOptions renderOptions;
    renderOptions.headless = options->headless;
    renderOptions.msaaSamples = options->msaaSamples;
    // An open window gives its own size, which may differ from the one asked for.
    renderOptions.width = window ? window->Width() : options->width;
    renderOptions.height = window ? window->Height() : options->height;
    if (!engine::InstallPlatformRenderer(world, renderOptions)) {
        std::fprintf(stderr, "vordi-showroom: no OpenGL 3.3 renderer; running without pictures\n");
    }
    if (!window) {
        // Starts at 1 because the main screen counts as the first display: a value of 3 plugs in
        // two more.
        for (int i = 1; i < options->displays; ++i) {
            engine::DisplayOutputs::Of(world).Plug(world, { options->width, options->height });
        }
    }

    // Parsed before any scene is loaded, so a script with a mistake ends the run early.
    std::unique_ptr<ScriptRunner> script;
    if (!options->script.empty()) {
        std::ifstream in(options->script);
        if (!in) {
            std::fprintf(stderr, "vordi-showroom: cannot read the script %s\n", options->script.c_str());
            return 2;
        }
        std::stringstream text;
        text << in.rdbuf();
        auto commands = ParseScript(text.str(), error);
        if (!commands) {
            std::fprintf(stderr, "vordi-showroom: %s: %s\n", options->script.c_str(), error.c_str());
            return 2;
        }
        script = std::make_unique<ScriptRunner>(std::move(*commands), PlayerHooks(world), FramePacer(60).Delta());
    }

    // A headless run has nobody to look at a browser: its links are only logged.
    Scenes::ConfigurePlatform(world, { options->cameraPermission, options->deeplink, options->region, options->language, options->server,
                                         options->stallTimeoutSeconds, options->productName, !options->headless, options->shareResult,
                                         options->relayAddress, options->relayPort });
    Scenes::RegisterAll(world);
    BrickmoorArena::SoundBankManager::InitializePool();
    world.Scenes().LoadScene(0);

    // Built after the first scene has loaded, so the load does not count as lag. The rate is read
    // once here; a later change of the target does not reach the pacer.
    FramePacer pacer(world.GetTime().targetFrameRate);
    engine::Ref<UIScreenshotAutomation> capture;
    bool scriptEnded = false;
    bool captureStarted = false;
    // A negative count means no limit; zero steps no frame but still saves the preferences below.
    for (int frame = 0; options->frames < 0 || frame < options->frames; ++frame) {
        if (window && !window->PumpEvents(world)) {
            break;
        }
        // The interface capture outlives the script that gets it past the first-run screens.
        if (script && !scriptEnded && !script->BeforeFrame(world)) {
            // Remembers the end so that BeforeFrame is not called again while a capture goes on. A
            // failed script ends the run even then.
            scriptEnded = true;
            if (!uiCapture || script->Failed()) {
                break;
            }
        }
        // Nothing in this condition changes during the loop, so it applies on the first pass,
        // before any frame is stepped, or not at all.
        if (!window && !script && options->frames < 0 && !uiCapture) {
            break; // headless without a frame count or a script has nothing to wait for
        }
        // Starting is tried again each frame until it yields a capture; after that the loop ends
        // once the capture is gone or has finished one.
        if (uiCapture && !captureStarted) {
            capture = StartUiCapture(world);
            captureStarted = capture.Get() != nullptr;
        } else if (uiCapture && (!capture || capture->capturesDone > 0)) {
            break;
        }
        // Comes after BeforeFrame, so input the script has queued is there for this frame.
        runtime.Step(pacer.Delta());
        if (window) {
            window->Present();
        }
        if (world.quitRequested) {
            break;
        }
        pacer.Wait();
    }
    // Every break above leads here, so preferences are saved after a failed script too.
    world.GetPrefs().Save();
    // A script failure takes precedence over the exit code the world holds.
    if (script && script->Failed()) {
        std::fprintf(stderr, "vordi-showroom: %s\n", script->Error().c_str());
        return 1;
    }
    return world.exitCode;
}

/*
 * Runs a list of authoring steps one after another in a single headless world and turns the
 * outcome into an exit code. A job file and a lone tool name both become JSON text, so they share
 * one path: parse, choose the content folder, install the renderer, prepare the studio, then
 * start, step and end each tool. StartUiCapture stands apart from that path and attaches a capture
 * to a world the caller already has.
 */
#include "AuthorRun.h"

#include "AppManagement/AppUIManager.h"
#include "Scenes/Scenes.h"
#include "Tools/AuthorJob.h"
#include "Tools/AuthoringStudio.h"
#include "Tools/UIScreenshotAutomation.h"

#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/Runtime.h"
#include "engine/core/World.h"
#include "engine/platform/GlContext.h"
#include "engine/render/Renderer.h"

#include <fstream>
#include <sstream>

using namespace engine;

namespace {
// The longest one tool may run: ten minutes of frames at 60 a second.
constexpr int MaxToolFrames = 36000;
}

int RunAuthorJob(const PlayerOptions& options, const char* playerPath)
{
    std::string text;
    if (!options.authorJob.empty()) {
        std::ifstream in(options.authorJob, std::ios::binary);
        std::stringstream whole;
        whole << in.rdbuf();
        // An empty file sets failbit on `whole` but leaves `in` good, so it reaches Parse as empty
        // text; a file that did not open stops here.
        if (!in) {
            std::fprintf(stderr, "vordi-showroom: cannot read the job %s\n", options.authorJob.c_str());
            return 2;
        }
        text = whole.str();
    } else {
        text = "[{\"tool\":\"" + options.author + "\"}]";
    }
    std::string error;
    auto job = AuthorJob::Parse(text, error);
    if (!job) {
        std::fprintf(stderr, "vordi-showroom: %s: %s\n", options.authorJob.empty() ? "--author" : options.authorJob.c_str(), error.c_str());
        return 2;
    }
    std::filesystem::path content = options.content;
    if (content.empty()) {
        // --content wins, then the job's own content, then the sample beside the player:
        // bin/player gives bin/content/sample.
        content = job->content.empty() ? std::filesystem::path(playerPath).parent_path() / "content" / "sample" : std::filesystem::path(job->content);
    }

    World world;
    World::Scope scope(world);
    world.SetDataFolder(options.dataDir.empty() ? Paths::DefaultDataFolder() : options.dataDir);
    Runtime runtime(world);
    RendererOptions renderOptions;
    renderOptions.headless = true;
    renderOptions.width = options.width;
    renderOptions.height = options.height;
    if (!InstallPlatformRenderer(world, renderOptions)) {
        Log::Error("[AuthorRun] no renderer");
        return 1;
    }
    // The car models' components come from their node extras.
    Scenes::RegisterAll(world);
    if (!AuthoringStudio::Prepare(world, content)) {
        return 1;
    }
    for (const auto& step : job->steps) {
        Log::Info("[AuthorRun] " + step.tool);
        auto done = AuthoringStudio::Start(world, step, content);
        int frames = 0;
        // Fixed steps: the tools' waits are game time, so the run goes as fast as drawing allows.
        do {
            runtime.Step(1.0f / 60.0f);
        } while (!done() && ++frames < MaxToolFrames);
        // A tool that finishes on frame 36000 still passes: done() is asked before the count goes
        // up, so `frames` stays at 35999.
        if (frames >= MaxToolFrames) {
            Log::Error("[AuthorRun] " + step.tool + " did not finish");
            return 1;
        }
        AuthoringStudio::End(world, step);
        runtime.Step(1.0f / 60.0f);
    }
    return 0;
}

UIScreenshotAutomation* StartUiCapture(World& world)
{
    // The boot scenes give way to the showroom, which takes its objects with it.
    if (!AppUIManager::instance()) {
        return nullptr;
    }
    // Each call that gets here adds another object and capture, so a caller that polls must stop
    // at the first non-null result.
    auto& capture = world.CreateObject("__AuthorUIScreenshotAutomation").AddComponent<UIScreenshotAutomation>();
    capture.trigger = true;
    return &capture;
}

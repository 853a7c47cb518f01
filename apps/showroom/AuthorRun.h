#pragma once

#include "PlayerOptions.h"

#include <string_view>

namespace engine {
class World;
}
class UIScreenshotAutomation;

// The player's authoring run: the tools of --author or --author-job, one
// after another, headless in a studio over the sample content, each set up
// as its author would have set it and started by its flag or operation.
// Returns the process exit code: 0 when every tool finished, 1 when the
// content, the renderer or a tool failed, 2 for a bad job.
int RunAuthorJob(const PlayerOptions& options, const char* playerPath);

// The interface capture is the one tool that walks the running showroom
// rather than a studio: `--author UIScreenshotAutomation` plays the app as
// usual (with its --server and --script) and adds the capture, started by
// its trigger, once the showroom scene is up; the run ends when it is done.
inline constexpr std::string_view UiCaptureTool = "UIScreenshotAutomation";
// The capture, added to the showroom scene; none while that scene is not up.
UIScreenshotAutomation* StartUiCapture(engine::World& world);

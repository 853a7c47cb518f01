#pragma once

#include <filesystem>

// The player's model view: one .glb in a studio (camera framing the model
// from a three-quarter front view, key, fill and rim lights, a ground plane
// under the sky gradient), drawn headless for a few frames and written as a
// PNG. Returns the process exit code: 0 when the picture was written, 1
// when the model, the renderer or the file failed (with a "[ModelView] "
// line saying which). It runs its own world, so the player calls it in
// place of its usual run.
int RunModelView(const std::filesystem::path& glb, const std::filesystem::path& screenshot, int width, int height);

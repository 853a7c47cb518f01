#pragma once

#include "engine/render/RenderTexture.h"

#include <memory>
#include <optional>
#include <string>

namespace Orvalis {

// A channel the portal keeps: its part of its wall (fractions 0..1, in the
// order X, W, Y, H) and its display, plus the eye images the renderer draws
// into.
struct ChannelParams {
    std::optional<std::string> name;
    std::optional<std::string> screenName;
    float viewportX { 0.0f };
    float viewportW { 0.0f };
    float viewportY { 0.0f };
    float viewportH { 0.0f };
    int screen { 0 };
    // Filled by the renderer.
    std::shared_ptr<engine::RenderTexture> leftTexture;
    std::shared_ptr<engine::RenderTexture> rightTexture;
};

}

#pragma once

#include "contentgen/ContentSource.h"

#include "engine/image/Image.h"

#include <filesystem>
#include <optional>
#include <string>

namespace tools {

// Catalogue pictures of the sample cars: the car's .glb in a studio (sky
// gradient, floor, key, fill and rim lights), painted like the showroom
// paints it, seen three-quarter front and drawn by the engine's headless
// renderer. Each picture runs in a world of its own.
class CarPhotographer {
public:
    struct Shot {
        int width { 512 };
        int height { 288 };
        int msaaSamples { 4 };
        int frames { 3 };
    };

    // Nothing, with the reason in `error`, when the model does not load,
    // has no paint materials, or no GL context can be had.
    static std::optional<engine::Image> Photograph(const std::filesystem::path& glb, const ContentSource::Paint& primary,
                                                   const ContentSource::Paint& secondary, const Shot& shot, std::string& error);
};

}

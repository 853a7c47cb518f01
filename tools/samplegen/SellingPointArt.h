#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tools {

// The pictures and clips of the sample cars' selling points: one drawing per
// selling point, a lamp gliding over a sky-to-road gradient in the point's
// own hue. The picture is the drawing half-way; the clip's frames sweep it
// from start to end, with a bar that fills as the clip runs, so a viewer
// sees at a glance that the frames move.
class SellingPointArt {
public:
    // The selling points every sample car carries, in display order.
    static const std::vector<std::string>& Keys();
    // Where the clip of `key` lies under the content folder (and server).
    static std::string VideoPath(const std::string& key);
    // The texture name of the picture of `key` inside a car model.
    static std::string PictureName(const std::string& key);

    // RGBA rows, top row first, at `phase` in [0, 1].
    static std::vector<std::uint8_t> Draw(const std::string& key, int width, int height, float phase);
    static std::vector<std::uint8_t> PicturePng(const std::string& key, int width, int height);

    static constexpr int PictureWidth = 160;
    static constexpr int PictureHeight = 96;
    // Tiny clips: a few seconds of a small picture.
    static constexpr int ClipWidth = 160;
    static constexpr int ClipHeight = 96;
    static constexpr int ClipFps = 12;
    static constexpr int ClipFrames = 36;
};

}

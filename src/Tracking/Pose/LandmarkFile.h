#pragma once

#include "Tracking/Pose/PoseDetector.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Pose {

// A recording of detector results, one processed frame a line (JSON Lines):
//   {"t": 40, "poses": [[[x, y, z, presence], ... 33 landmarks]]}
// `t` is milliseconds from the start and never goes back; a presence may be
// null when the detector gave none, and "poses" is empty when nobody was seen.
struct LandmarkFile {
    std::vector<PoseLandmarkerResult> frames;

    // Nothing, with `error` naming the line, when any line is malformed.
    static std::optional<LandmarkFile> Parse(std::string_view text, std::string& error);
    // As Parse, logging "[LandmarkFile] ..." on failure.
    static std::optional<LandmarkFile> Load(const std::filesystem::path& file);
};

}

#pragma once

#include "engine/media/VideoClip.h"

#include <memory>
#include <vector>

// Video variants of one authored clip, one entry per language; an empty
// entry means the language plays the authored clip.
struct VideoClipsArray {
    std::vector<std::shared_ptr<const engine::VideoClip>> clips = std::vector<std::shared_ptr<const engine::VideoClip>>(25);
};

#pragma once

#include "engine/media/AudioClip.h"

#include <memory>
#include <vector>

// Sound variants of one authored clip, one entry per language; an empty
// entry means the language plays the authored clip.
struct AudioClipsArray {
    std::vector<std::shared_ptr<const engine::AudioClip>> clips = std::vector<std::shared_ptr<const engine::AudioClip>>(25);
};

#pragma once

namespace BrickmoorArena {

// Audio settings of one sound effect, as the authors tuned them.
struct SFXParameters {
    float volume { 1.0f };
    float pitch { 1.0f };
    // Pooled players play at `pitch` plus an even draw in [-pitchVariation, +pitchVariation].
    float pitchVariation { 0.0f };
    float panLevel { 0.0f };
    float spatialBlend { 0.0f };
    float minDistance { 1.0f };
    float maxDistance { 500.0f };
};

}

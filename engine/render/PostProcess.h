#pragma once

#include "engine/core/Component.h"

#include <memory>

namespace engine {

class Camera;

// The curve that maps a camera's linear light to the screen. Neutral keeps
// mid-tones exact and compresses only the peaks; Filmic is the classic
// S-shaped film curve, darker in the shadows and softer in the highlights.
enum class ToneMapper { Neutral, Filmic };

// A camera's look: exposure, tone curve and bloom. Profiles are shared
// values, so a day and a night profile can be swapped on a camera at once.
struct PostProcessProfile {
    // Multiplies the scene's exposure (RenderSettings::exposure).
    float exposure { 1.0f };
    ToneMapper toneMapper { ToneMapper::Neutral };
    // Glow added around the bright parts of the picture; 0 draws none.
    float bloomIntensity { 0.0f };
    // Displayed brightness (0..1) above which a pixel glows.
    float bloomThreshold { 0.8f };
    // Spread of the glow, in multiples of its base blur.
    float bloomRadius { 1.0f };
};

// Put on a camera's object, its profile shapes that camera's picture. With
// no volume, or a disabled one, or no profile, a camera draws as it always
// does: the scene's exposure and the neutral curve, no bloom.
class PostProcessVolume : public Component {
public:
    std::shared_ptr<const PostProcessProfile> profile;

    // The profile `camera` draws with, or null.
    static const PostProcessProfile* Of(const Camera& camera);
};

}

#pragma once

namespace engine {
class Animator;
}

namespace Utils {

class Animation {
public:
    // True while the length in seconds of the state playing on layer 0 is
    // greater than that state's normalised time.
    static bool AnimatorIsPlaying(const engine::Animator& animator);
};

}

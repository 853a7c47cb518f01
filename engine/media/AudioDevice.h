#pragma once

#include <memory>

namespace engine {

class AudioMixer;

// Where mixed sound goes. A real device pulls from its mixer on its own audio
// thread; the silent one pulls from the frame loop, so that headless runs and
// tests keep playback positions and "is playing" truthful and exact.
// A device must be closed (destroyed) before its mixer.
class AudioDevice {
public:
    virtual ~AudioDevice() = default;

    // True when nothing is heard and time moves only through Advance.
    virtual bool IsSilent() const = 0;
    // Called by the frame loop once per frame with the frame's unscaled delta.
    // A real device ignores it: its callback follows the sound card's clock.
    virtual void Advance(float deltaSeconds) = 0;
};

}

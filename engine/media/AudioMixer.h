#pragma once

#include "engine/core/Math.h"

#include <mutex>
#include <vector>

namespace engine {

class AudioVoice;

// Mixes every voice made on it into one interleaved stereo float stream at a
// fixed rate. The output device pulls from Mix: a real device on its audio
// thread, the silent device from the frame loop. State shared with that
// thread sits behind one lock, taken by Mix and by every voice call.
//
// Gain of a voice: volume × group volume × distance factor, where the
// distance factor is 1 up to minDistance, minDistance ÷ distance beyond it
// (logarithmic roll-off), held from maxDistance on, and blended with 1 by
// (1 − spatialBlend). The stereo pan is a balance that fades out as the
// voice becomes spatial.
class AudioMixer {
public:
    static constexpr int DefaultSampleRate = 48000;

    explicit AudioMixer(int sampleRate = DefaultSampleRate);
    ~AudioMixer();
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    int sampleRate() const { return sampleRate_; }

    // Listener.
    void SetListenerPosition(Vec3 position);
    Vec3 listenerPosition() const;

    // Writes `frames` stereo frames into `out` (2 × frames floats, overwritten)
    // and moves every playing voice on by as much.
    void Mix(float* out, int frames);

private:
    friend class AudioVoice;
    void MixVoice(AudioVoice& voice, float* out, int frames);

    const int sampleRate_;
    mutable std::mutex mutex_;
    std::vector<AudioVoice*> voices_;
    Vec3 listener_ { 0.0f, 0.0f, 0.0f };
};

}

#pragma once

#include "engine/core/Math.h"
#include "engine/media/AudioClip.h"
#include "engine/media/AudioMixerGroup.h"

#include <memory>
#include <mutex>

namespace engine {

class AudioMixer;

// One playing sound of an AudioMixer: a clip, how it plays, and where it is.
// Every call takes the mixer's lock, because the audio thread reads the same
// state while it mixes. A voice must not outlive its mixer's device; when
// the mixer itself goes first the voice keeps its settings but falls silent.
//
//   call          | isPlaying | time
//   --------------+-----------+----------------------------------
//   Play          | true      | from `time` (0 unless set), restarts when already playing
//   Pause         | false     | kept; UnPause resumes there
//   Stop          | false     | 0
//   end, no loop  | false     | 0
//   end, loop     | true      | wraps to 0
class AudioVoice {
public:
    explicit AudioVoice(AudioMixer& mixer);
    ~AudioVoice();
    AudioVoice(const AudioVoice&) = delete;
    AudioVoice& operator=(const AudioVoice&) = delete;

    // Source. A new clip stops the voice.
    void SetClip(std::shared_ptr<const AudioClip> clip);
    std::shared_ptr<const AudioClip> clip() const;

    // Playback. Without a clip, Play does nothing.
    void Play();
    void Stop();
    void Pause();
    void UnPause();
    bool isPlaying() const;
    // Playback position in seconds of the clip.
    float time() const;
    void SetTime(float seconds);

    // Settings; each is clamped to its range.
    void SetVolume(float volume); // 0..1
    float volume() const;
    void SetPitch(float pitch); // 0..3, a speed factor
    float pitch() const;
    void SetPanStereo(float pan); // -1 left .. 1 right
    float panStereo() const;
    void SetLoop(bool loop);
    bool loop() const;
    void SetSpatialBlend(float blend); // 0 plain stereo .. 1 fully attenuated by distance
    float spatialBlend() const;
    void SetMinDistance(float distance);
    float minDistance() const;
    void SetMaxDistance(float distance);
    float maxDistance() const;
    void SetPosition(Vec3 position);
    Vec3 position() const;
    void SetGroup(std::shared_ptr<AudioMixerGroup> group);
    std::shared_ptr<AudioMixerGroup> group() const;

private:
    friend class AudioMixer;
    std::unique_lock<std::mutex> Lock() const;

    AudioMixer* mixer_ { nullptr };

    // Source and playback, read and moved on by the mixer.
    std::shared_ptr<const AudioClip> clip_;
    std::shared_ptr<AudioMixerGroup> group_;
    double position_ { 0.0 }; // in frames of the clip
    bool playing_ { false };
    bool paused_ { false };

    // Settings.
    float volume_ { 1.0f };
    float pitch_ { 1.0f };
    float pan_ { 0.0f };
    bool loop_ { false };
    float spatialBlend_ { 0.0f };
    float minDistance_ { 1.0f };
    float maxDistance_ { 500.0f };
    Vec3 worldPosition_ { 0.0f, 0.0f, 0.0f };
};

}

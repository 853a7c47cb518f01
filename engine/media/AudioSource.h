#pragma once

#include "engine/core/Component.h"
#include "engine/media/AudioVoice.h"

#include <memory>

namespace engine {

// A sound player on a scene object: a voice of the world's mixer, placed at
// the object's position for spatial sound. Settings apply at once and keep
// the ranges of AudioVoice. It is silent and stopped when created; disabling
// it stops it.
class AudioSource : public Component {
public:
    AudioSource();
    ~AudioSource() override;

    // Source.
    void SetClip(std::shared_ptr<const AudioClip> clip) { Voice().SetClip(std::move(clip)); }
    std::shared_ptr<const AudioClip> clip() { return Voice().clip(); }
    void SetGroup(std::shared_ptr<AudioMixerGroup> group) { Voice().SetGroup(std::move(group)); }
    std::shared_ptr<AudioMixerGroup> group() { return Voice().group(); }

    // Playback.
    void Play();
    void Stop() { Voice().Stop(); }
    void Pause() { Voice().Pause(); }
    void UnPause() { Voice().UnPause(); }
    bool isPlaying() { return Voice().isPlaying(); }
    float time() { return Voice().time(); }
    void SetTime(float seconds) { Voice().SetTime(seconds); }

    // Settings.
    void SetVolume(float v) { Voice().SetVolume(v); }
    float volume() { return Voice().volume(); }
    void SetPitch(float v) { Voice().SetPitch(v); }
    float pitch() { return Voice().pitch(); }
    void SetPanStereo(float v) { Voice().SetPanStereo(v); }
    float panStereo() { return Voice().panStereo(); }
    void SetLoop(bool v) { Voice().SetLoop(v); }
    bool loop() { return Voice().loop(); }
    void SetSpatialBlend(float v) { Voice().SetSpatialBlend(v); }
    float spatialBlend() { return Voice().spatialBlend(); }
    void SetMinDistance(float v) { Voice().SetMinDistance(v); }
    float minDistance() { return Voice().minDistance(); }
    void SetMaxDistance(float v) { Voice().SetMaxDistance(v); }
    float maxDistance() { return Voice().maxDistance(); }

protected:
    void OnDisable() override;
    void LateUpdate() override;

private:
    // Made on first use, once the component knows its world.
    AudioVoice& Voice();

    std::unique_ptr<AudioVoice> voice_;
};

}

/*
 * Drives one mixer voice from a scene object, creating it on first use and refreshing its position
 * in each late step before the audio frame advances.
 */
#include "engine/media/AudioSource.h"

#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/media/AudioSystem.h"

namespace engine {

AudioSource::AudioSource() = default;
AudioSource::~AudioSource() = default;

AudioVoice& AudioSource::Voice()
{
    if (!voice_) {
        voice_ = std::make_unique<AudioVoice>(AudioSystem::Of(GetWorld()).Mixer());
    }
    return *voice_;
}

void AudioSource::Play()
{
    AudioVoice& voice = Voice();
    // Placed before the first mix, so a spatial sound does not start at the origin.
    voice.SetPosition(GetTransform().Position());
    voice.Play();
}

void AudioSource::OnDisable()
{
    // Tests voice_ directly, since Voice() would create a voice just to stop it.
    if (voice_) {
        voice_->Stop();
    }
}

void AudioSource::LateUpdate()
{
    if (voice_) {
        voice_->SetPosition(GetTransform().Position());
    }
    AudioSystem::Of(GetWorld()).AdvanceFrame(GetWorld().GetTime());
}

}

/*
 * Ties a mixer to its current device and moves that device on. Sources and listeners may all call
 * AdvanceFrame; the stored frame count lets the first call through and turns away repeats in the
 * same frame.
 */
#include "engine/media/AudioSystem.h"

#include "engine/core/World.h"
#include "engine/media/SilentAudioDevice.h"

namespace engine {

AudioSystem::AudioSystem(int sampleRate)
    : mixer_(sampleRate)
    , device_(std::make_unique<SilentAudioDevice>(mixer_))
{
}

AudioSystem::~AudioSystem() { device_.reset(); }

AudioSystem& AudioSystem::Of(World& world) { return world.Service<AudioSystem>(); }

void AudioSystem::SetDevice(std::unique_ptr<AudioDevice> device)
{
    device_.reset();
    device_ = std::move(device);
}

void AudioSystem::AdvanceFrame(const Time& time)
{
    if (time.frameCount() == advancedFrame_) {
        return;
    }
    advancedFrame_ = time.frameCount();
    device_->Advance(time.unscaledDeltaTime());
}

}

#include "engine/media/AudioSystem.h"

#include "engine/core/World.h"

namespace engine {

AudioSystem::AudioSystem(bool headless, int sampleRate)
    : mixer_(sampleRate)
    , device_(AudioDevice::Open(mixer_, headless))
{
}

AudioSystem::~AudioSystem() { device_.reset(); }

AudioSystem& AudioSystem::Of(World& world)
{
    if (auto* system = world.GetService<AudioSystem>()) {
        return *system;
    }
    return world.SetService(std::make_shared<AudioSystem>(true));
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

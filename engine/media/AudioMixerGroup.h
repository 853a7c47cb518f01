#pragma once

#include <atomic>
#include <string>

namespace engine {

// A named bus that voices are routed to; its volume scales all of them. The
// volume is read by the audio thread, hence atomic.
class AudioMixerGroup {
public:
    explicit AudioMixerGroup(std::string name, float volume = 1.0f)
        : name_(std::move(name))
        , volume_(volume < 0.0f ? 0.0f : volume)
    {
    }

    const std::string& name() const { return name_; }
    float volume() const { return volume_.load(std::memory_order_relaxed); }
    // Linear gain, 0 or more.
    void SetVolume(float volume) { volume_.store(volume < 0.0f ? 0.0f : volume, std::memory_order_relaxed); }

private:
    std::string name_;
    std::atomic<float> volume_ { 1.0f };
};

}

/*
 * Sums the playing voices into a stereo buffer. Mix clears the buffer, takes the lock once and
 * lets MixVoice add each voice, reading its clip at a fractional position that is stored back for
 * the next block. Voices add and remove themselves in voices_ under the same lock.
 */
#include "engine/media/AudioMixer.h"

#include "engine/media/AudioVoice.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine {

AudioMixer::AudioMixer(int sampleRate)
    : sampleRate_(sampleRate > 0 ? sampleRate : DefaultSampleRate)
{
}

AudioMixer::~AudioMixer()
{
    std::lock_guard lock(mutex_);
    // Voices that outlive the mixer lose their pointer to it, so they neither lock its mutex nor
    // erase themselves from its list later.
    for (AudioVoice* voice : voices_) {
        voice->mixer_ = nullptr;
    }
}

void AudioMixer::SetListenerPosition(Vec3 position)
{
    std::lock_guard lock(mutex_);
    listener_ = position;
}

Vec3 AudioMixer::listenerPosition() const
{
    std::lock_guard lock(mutex_);
    return listener_;
}

void AudioMixer::Mix(float* out, int frames)
{
    if (frames <= 0) {
        return;
    }
    std::memset(out, 0, sizeof(float) * 2 * static_cast<size_t>(frames));
    std::lock_guard lock(mutex_);
    for (AudioVoice* voice : voices_) {
        MixVoice(*voice, out, frames);
    }
}

// Runs with mutex_ held by Mix. It uses the voice's fields directly, because the voice's own
// methods would lock the same non-recursive mutex again.
void AudioMixer::MixVoice(AudioVoice& v, float* out, int frames)
{
    if (!v.playing_ || v.paused_ || !v.clip_) {
        return;
    }
    const AudioClip& clip = *v.clip_;
    const int64_t count = clip.frames();
    if (count == 0 || clip.sampleRate() <= 0) {
        v.playing_ = false;
        v.position_ = 0.0;
        return;
    }
    const std::vector<float>& s = clip.samples();

    // Distance factor, then balance gains for the part that stays 2D.
    float distanceGain = 1.0f;
    if (v.spatialBlend_ > 0.0f) {
        float distance = glm::length(v.worldPosition_ - listener_);
        // The small floor avoids dividing by zero when the minimum distance is 0, and raising the
        // farthest to at least the nearest keeps the clamp range valid.
        float nearest = std::max(v.minDistance_, 1e-4f);
        float farthest = std::max(v.maxDistance_, nearest);
        float clamped = std::clamp(distance, nearest, farthest);
        distanceGain = nearest / clamped;
    }
    const float blend = v.spatialBlend_;
    // With a distance gain of 0.25 and a blend of 0.5 the last factor is 0.625. A pan of 0.5 then
    // shrinks to 0.25, giving 0.75 on the left and 1 on the right, times gain.
    const float gain = v.volume_ * (v.group_ ? v.group_->volume() : 1.0f) * (1.0f + (distanceGain - 1.0f) * blend);
    const float pan = v.pan_ * (1.0f - blend);
    const float leftGain = gain * (pan > 0.0f ? 1.0f - pan : 1.0f);
    const float rightGain = gain * (pan < 0.0f ? 1.0f + pan : 1.0f);

    // Clip frames per output frame: a 24000 Hz clip in a 48000 Hz mixer at pitch 1 steps by 0.5.
    // Pitch 0 holds the position still.
    const double step = static_cast<double>(v.pitch_) * clip.sampleRate() / sampleRate_;
    const double end = static_cast<double>(count);
    double position = v.position_;
    for (int i = 0; i < frames; ++i) {
        int64_t i0 = std::min<int64_t>(static_cast<int64_t>(position), count - 1);
        int64_t i1 = i0 + 1 < count ? i0 + 1 : (v.loop_ ? 0 : count - 1);
        float frac = static_cast<float>(position - static_cast<double>(i0));
        float l0 = s[static_cast<size_t>(i0 * 2)];
        float r0 = s[static_cast<size_t>(i0 * 2 + 1)];
        float l = l0 + (s[static_cast<size_t>(i1 * 2)] - l0) * frac;
        float r = r0 + (s[static_cast<size_t>(i1 * 2 + 1)] - r0) * frac;
        out[i * 2] += l * leftGain;
        out[i * 2 + 1] += r * rightGain;
        position += step;
        if (position >= end) {
            if (v.loop_) {
                // Keeps the overshoot so loops stay in time: 11.5 in a 10-frame clip becomes 1.5.
                position = std::fmod(position, end);
            } else {
                v.playing_ = false;
                v.paused_ = false;
                position = 0.0;
                break;
            }
        }
    }
    v.position_ = position;
}

}

/*
 * Holds the playback state and settings that the mixer reads while mixing. A voice enters the
 * mixer's list when constructed and leaves it when destroyed; in between, its methods change
 * fields under the mixer's lock, and MixVoice moves the position on.
 */
#include "engine/media/AudioVoice.h"

#include "engine/media/AudioMixer.h"

#include <algorithm>
#include <cmath>

namespace engine {

AudioVoice::AudioVoice(AudioMixer& mixer)
    : mixer_(&mixer)
{
    std::lock_guard lock(mixer.mutex_);
    mixer.voices_.push_back(this);
}

AudioVoice::~AudioVoice()
{
    if (!mixer_) {
        return;
    }
    // Waits for a running Mix to finish; once erased, the voice can no longer be reached by the
    // mixer.
    std::lock_guard lock(mixer_->mutex_);
    std::erase(mixer_->voices_, this);
}

// After the mixer is gone this returns a lock that owns no mutex, so the methods still work on the
// voice's own fields.
std::unique_lock<std::mutex> AudioVoice::Lock() const
{
    return mixer_ ? std::unique_lock<std::mutex>(mixer_->mutex_) : std::unique_lock<std::mutex>();
}

void AudioVoice::SetClip(std::shared_ptr<const AudioClip> clip)
{
    auto lock = Lock();
    // Setting the same clip again, compared by pointer, leaves playback undisturbed.
    if (clip == clip_) {
        return;
    }
    clip_ = std::move(clip);
    playing_ = false;
    paused_ = false;
    position_ = 0.0;
}

std::shared_ptr<const AudioClip> AudioVoice::clip() const
{
    auto lock = Lock();
    return clip_;
}

void AudioVoice::Play()
{
    auto lock = Lock();
    if (!clip_ || clip_->frames() == 0) {
        return;
    }
    // A paused voice still has playing_ set, so Play restarts it from 0 as well; UnPause is the
    // way to resume. A stopped voice starts at the position SetTime left.
    if (playing_) {
        position_ = 0.0;
    }
    playing_ = true;
    paused_ = false;
}

void AudioVoice::Stop()
{
    auto lock = Lock();
    playing_ = false;
    paused_ = false;
    position_ = 0.0;
}

void AudioVoice::Pause()
{
    auto lock = Lock();
    // A stopped voice ignores Pause, so paused_ is never set here without playing_.
    if (playing_) {
        paused_ = true;
    }
}

void AudioVoice::UnPause()
{
    auto lock = Lock();
    paused_ = false;
}

bool AudioVoice::isPlaying() const
{
    auto lock = Lock();
    return playing_ && !paused_;
}

float AudioVoice::time() const
{
    auto lock = Lock();
    if (!clip_ || clip_->sampleRate() <= 0) {
        return 0.0f;
    }
    return static_cast<float>(position_ / clip_->sampleRate());
}

void AudioVoice::SetTime(float seconds)
{
    auto lock = Lock();
    if (!clip_ || !std::isfinite(seconds)) {
        position_ = 0.0;
        return;
    }
    double frames = static_cast<double>(clip_->frames());
    // Seeking past the end lands on it: 2.5 s at 48000 Hz is frame 120000, cut to 96000 in a
    // two-second clip. Playing or paused state is not touched.
    position_ = std::clamp(static_cast<double>(seconds) * clip_->sampleRate(), 0.0, frames);
}

namespace {
// Needed before the clamps, because std::clamp lets NaN through and it would spread into the mix.
float Finite(float v, float fallback) { return std::isfinite(v) ? v : fallback; }
}

void AudioVoice::SetVolume(float volume)
{
    auto lock = Lock();
    volume_ = std::clamp(Finite(volume, 0.0f), 0.0f, 1.0f);
}

float AudioVoice::volume() const
{
    auto lock = Lock();
    return volume_;
}

void AudioVoice::SetPitch(float pitch)
{
    auto lock = Lock();
    // A non-finite pitch falls back to normal speed, whereas a non-finite volume falls back to
    // silence.
    pitch_ = std::clamp(Finite(pitch, 1.0f), 0.0f, 3.0f);
}

float AudioVoice::pitch() const
{
    auto lock = Lock();
    return pitch_;
}

void AudioVoice::SetPanStereo(float pan)
{
    auto lock = Lock();
    pan_ = std::clamp(Finite(pan, 0.0f), -1.0f, 1.0f);
}

float AudioVoice::panStereo() const
{
    auto lock = Lock();
    return pan_;
}

void AudioVoice::SetLoop(bool loop)
{
    auto lock = Lock();
    loop_ = loop;
}

bool AudioVoice::loop() const
{
    auto lock = Lock();
    return loop_;
}

void AudioVoice::SetSpatialBlend(float blend)
{
    auto lock = Lock();
    spatialBlend_ = std::clamp(Finite(blend, 0.0f), 0.0f, 1.0f);
}

float AudioVoice::spatialBlend() const
{
    auto lock = Lock();
    return spatialBlend_;
}

void AudioVoice::SetMinDistance(float distance)
{
    auto lock = Lock();
    // Not compared with the maximum distance, so the two can be set in either order; the mixer
    // reconciles them.
    minDistance_ = std::max(Finite(distance, 1.0f), 0.0f);
}

float AudioVoice::minDistance() const
{
    auto lock = Lock();
    return minDistance_;
}

void AudioVoice::SetMaxDistance(float distance)
{
    auto lock = Lock();
    maxDistance_ = std::max(Finite(distance, 500.0f), 0.0f);
}

float AudioVoice::maxDistance() const
{
    auto lock = Lock();
    return maxDistance_;
}

void AudioVoice::SetPosition(Vec3 position)
{
    auto lock = Lock();
    worldPosition_ = position;
}

Vec3 AudioVoice::position() const
{
    auto lock = Lock();
    return worldPosition_;
}

void AudioVoice::SetGroup(std::shared_ptr<AudioMixerGroup> group)
{
    auto lock = Lock();
    group_ = std::move(group);
}

std::shared_ptr<AudioMixerGroup> AudioVoice::group() const
{
    auto lock = Lock();
    return group_;
}

}

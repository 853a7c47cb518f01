#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/image/Image.h"
#include "engine/media/VideoClip.h"

#include <cstdint>
#include <memory>
#include <string>

namespace engine {

// Plays one video clip or address against the frame loop's clock: the loop
// calls Advance with each frame's delta, the player shows the latest frame
// due at its clock time as RGBA8 for the texture upload (a new frame bumps
// frameSerial()). Time is counted in microsecond ticks, so fixed test deltas
// give exact, repeatable results.
//
// A worker thread decodes a few frames ahead into a bounded queue. A local
// file opens at once and the frame loop waits for a due frame, which keeps
// local playback frame-exact; a network address opens on the worker, the
// player counts as prepared once it is open, and a frame that is late is
// simply shown late. prepareCompleted and errorReceived are raised from
// Advance, never from inside Play or Prepare.
//
//   frame | state                 | isPlaying | time
//   ------+-----------------------+-----------+------------------------------
//   Play  | preparing / playing   | true      | 0, runs once prepared
//   end   | loopPointReached      | isLooping | wraps to 0, or stays at length
//   Pause | paused                | false     | kept
//   Stop  | stopped               | false     | 0
//
// On a scene object it advances itself in its frame step by the unscaled
// frame time, and stops when disabled; a player that belongs to no object
// (a test, a tool) is advanced by its owner.
//
// Listeners of the events may destroy the player: Advance touches nothing
// after a raise once the player is gone.
class VideoPlayer : public Component {
public:
    VideoPlayer();
    ~VideoPlayer() override;
    VideoPlayer(const VideoPlayer&) = delete;
    VideoPlayer& operator=(const VideoPlayer&) = delete;

    // Source. Setting a different one stops the player and releases the old one.
    void SetUrl(const std::string& address);
    void SetClip(std::shared_ptr<const VideoClip> clip);
    const std::string& url() const { return url_; }
    const std::shared_ptr<const VideoClip>& clip() const { return clip_; }
    bool isLooping { false };

    // Playback.
    void Prepare();
    void Play();
    void Pause();
    void Stop();
    // Called by the frame loop once per frame.
    void Advance(float deltaSeconds);

    // State.
    bool isPrepared() const { return prepared_; }
    bool isPlaying() const { return state_ == State::Playing; }
    bool isPaused() const { return state_ == State::Paused; }
    double time() const { return static_cast<double>(timeTicks_) / TicksPerSecond; }
    double length() const { return prepared_ ? info_.length : 0.0; }
    int64_t frameCount() const { return prepared_ ? info_.frameCount : 0; }
    double frameRate() const { return prepared_ ? info_.frameRate : 0.0; }
    int width() const { return prepared_ ? info_.width : 0; }
    int height() const { return prepared_ ? info_.height : 0; }
    const std::string& error() const { return error_; }

    // The picture to show now, and a counter that changes with every new one.
    const Image& CurrentFrame() const { return current_; }
    uint64_t frameSerial() const { return frameSerial_; }

    // Events.
    Event<VideoPlayer*> prepareCompleted;
    // Raised each time the end is reached, looping or not.
    Event<VideoPlayer*> loopPointReached;
    Event<VideoPlayer*, const std::string&> errorReceived;

protected:
    void Update() override;
    void OnDisable() override;

private:
    static constexpr int64_t TicksPerSecond = 1'000'000;
    enum class State { Stopped, Playing, Paused };
    struct Pipeline;
    // What the open clip told about itself, copied when it is ready.
    struct Info {
        double length { 0.0 };
        double frameRate { 0.0 };
        int64_t frameCount { 0 };
        int width { 0 };
        int height { 0 };
    };

    std::string SourceAddress() const;
    void StopPipeline();
    void Release();
    void Fail(const std::string& message);
    void PollOpening();
    bool RaisePending();
    void Rewind();
    void DecodeUpTo(int64_t ticks);
    int64_t EndTicks() const;

    // Source.
    std::string url_;
    std::shared_ptr<const VideoClip> clip_;

    // Decoding.
    std::unique_ptr<Pipeline> pipeline_;
    bool prepared_ { false };
    bool waitForFrames_ { false };
    Info info_;
    Image current_;
    uint64_t generation_ { 0 };
    int64_t lastFrameTicks_ { 0 };
    bool streamEnded_ { false };
    bool needsRewind_ { true };
    bool atStart_ { false };
    uint64_t frameSerial_ { 0 };

    // Playback.
    State state_ { State::Stopped };
    int64_t timeTicks_ { 0 };
    bool announcePrepared_ { false };
    bool announceError_ { false };
    std::string error_;
    std::shared_ptr<bool> alive_ { std::make_shared<bool>(true) };
};

}

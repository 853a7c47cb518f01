/*
 * Plays a clip by matching decoded frames to a clock that Advance moves. A worker thread decodes
 * into a short queue under the pipeline's mutex, and the frame loop takes out the frames that are
 * due and hands used image buffers back. A rewind raises a generation number, by which both sides
 * tell old frames from new. Failures and completed preparation are only flagged where they occur;
 * RaisePending turns them into events during Advance. A failure tears the pipeline down, so
 * prepared_ is tested again after each step that can fail.
 */
#include "engine/media/VideoPlayer.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/media/VideoDecoder.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <limits>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace engine {

namespace {

// Frames decoded ahead of the clock; enough to hide a slow frame, small
// enough that a 1080p clip holds about 25 MB.
constexpr size_t QueueFrames = 3;
// Upper limit of the pool of used buffers, which lets steady playback reuse pixel memory instead
// of allocating it for each frame.
constexpr size_t SpareImages = 4;

bool IsNetworkAddress(const std::string& address)
{
    auto lower = address.substr(0, 8);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0;
}

// Rounds because a float delta of 0.02 is slightly below 0.02: it gives 19,999.9996, which must
// count as 20,000 ticks and not 19,999.
int64_t ToTicks(double seconds) { return std::llround(seconds * 1'000'000.0); }

}

// The decode worker and what it shares with the frame loop. Everything above
// `decoder` is guarded by `mutex`; the decoder belongs to the worker once it
// runs. Each rewind starts a new generation, so frames the worker finishes
// for an older one are thrown away rather than shown.
struct VideoPlayer::Pipeline {
    struct Frame {
        Image image;
        int64_t ticks { 0 };
        uint64_t generation { 0 };
    };

    std::mutex mutex;
    std::condition_variable changed;
    // Written by the worker.
    bool opened { false };
    std::string error;
    Info info;
    std::deque<Frame> queue;
    bool ended { false };
    // Written by the frame loop.
    uint64_t generation { 0 };
    bool quit { false };
    // Used from both sides: the frame loop returns buffers and the worker takes them.
    std::vector<Image> spare;
    // Atomic because FFmpeg's interrupt callback reads it without holding the mutex.
    std::atomic<bool> cancel { false };

    std::unique_ptr<VideoDecoder> decoder;
    std::thread thread;

    static Info InfoOf(const VideoDecoder& d) { return Info { d.length(), d.frameRate(), d.frameCount(), d.width(), d.height() }; }

    // Body of the worker thread. The mutex is released around opening, seeking and decoding, so
    // the frame loop is not held up by slow input when it only wants to look at the queue.
    void Run(const std::string& address)
    {
        if (!decoder) {
            auto opening = std::make_unique<VideoDecoder>();
            bool ok = opening->Open(address, &cancel);
            std::lock_guard lock(mutex);
            // Set on failure too, so that PollOpening stops waiting and finds the error.
            opened = true;
            if (!ok) {
                error = opening->error();
                changed.notify_all();
                return;
            }
            info = InfoOf(*opening);
            decoder = std::move(opening);
            changed.notify_all();
        }
        uint64_t current = 0;
        std::unique_lock lock(mutex);
        while (true) {
            // Wakes to quit, to rewind, or to fill a free place in the queue. After the end or an
            // error it sleeps on, but a new generation still wakes it.
            changed.wait(lock, [&] { return quit || generation != current || (!ended && error.empty() && queue.size() < QueueFrames); });
            if (quit) {
                return;
            }
            if (generation != current) {
                current = generation;
                lock.unlock();
                bool ok = decoder->SeekToStart();
                std::string why = ok ? std::string() : decoder->error();
                lock.lock();
                // If another rewind came in during the seek, this result is out of date and the
                // loop seeks again.
                if (!ok && generation == current) {
                    error = "cannot rewind " + address + ": " + why;
                    changed.notify_all();
                }
                continue;
            }
            Image image;
            if (!spare.empty()) {
                image = std::move(spare.back());
                spare.pop_back();
            }
            lock.unlock();
            double seconds = 0.0;
            bool ok = decoder->DecodeNext(image, seconds);
            std::string why = ok ? std::string() : decoder->error();
            lock.lock();
            // A rewind arrived during the decode, so the result belongs to the old pass. Keeping
            // it could show a stale frame, or mark the new pass as ended.
            if (generation != current) {
                continue;
            }
            if (ok) {
                // Frames stamped before the start are moved to 0, so the first DecodeUpTo(0) finds
                // them due.
                queue.push_back(Frame { std::move(image), std::max<int64_t>(0, ToTicks(seconds)), current });
            } else if (why.empty()) {
                ended = true;
            } else {
                error = why;
            }
            changed.notify_all();
        }
    }

    // The caller holds the mutex. A buffer beyond the limit is left to its owner to free.
    void Recycle(Image&& image)
    {
        if (spare.size() < SpareImages) {
            spare.push_back(std::move(image));
        }
    }
};

VideoPlayer::VideoPlayer() = default;

// The worker must be joined before the pipeline goes, since destroying a joinable std::thread
// terminates the program.
VideoPlayer::~VideoPlayer() { Release(); }

std::string VideoPlayer::SourceAddress() const { return clip_ ? clip_->address : url_; }

void VideoPlayer::SetUrl(const std::string& address)
{
    if (!clip_ && address == url_) {
        return;
    }
    Release();
    clip_.reset();
    url_ = address;
}

void VideoPlayer::SetClip(std::shared_ptr<const VideoClip> clip)
{
    // Setting the same clip again keeps playback going. A null clip still has work to do when a
    // URL is set, because it clears that source.
    if (clip == clip_ && (clip || url_.empty())) {
        return;
    }
    Release();
    url_.clear();
    clip_ = std::move(clip);
}

// Blocks until the worker has left its current step. The picture in current_ is kept, so a failed
// player goes on showing its last frame.
void VideoPlayer::StopPipeline()
{
    if (pipeline_) {
        {
            std::lock_guard lock(pipeline_->mutex);
            // Set under the mutex so that the worker cannot test its wait condition just before
            // the change and then sleep through the notification.
            pipeline_->quit = true;
        }
        pipeline_->cancel.store(true);
        pipeline_->changed.notify_all();
        if (pipeline_->thread.joinable()) {
            pipeline_->thread.join();
        }
        pipeline_.reset();
    }
    prepared_ = false;
    announcePrepared_ = false;
    state_ = State::Stopped;
    needsRewind_ = true;
    streamEnded_ = false;
}

void VideoPlayer::Release()
{
    StopPipeline();
    timeTicks_ = 0;
    lastFrameTicks_ = 0;
    if (!current_.IsEmpty()) {
        current_ = {};
        // The new serial tells viewers that the picture has changed, here to an empty one.
        ++frameSerial_;
    }
}

// Must not be called with the pipeline's mutex held: StopPipeline locks it and joins the worker.
// PollOpening and DecodeUpTo therefore copy the message out and call this after unlocking.
void VideoPlayer::Fail(const std::string& message)
{
    error_ = message;
    Log::Error("[VideoPlayer] " + message);
    StopPipeline();
    announceError_ = true;
}

void VideoPlayer::Prepare()
{
    if (pipeline_) {
        return;
    }
    std::string address = SourceAddress();
    if (address.empty()) {
        Fail("no video source is set");
        return;
    }
    auto pipeline = std::make_unique<Pipeline>();
    const bool network = IsNetworkAddress(address);
    if (!network) {
        auto decoder = std::make_unique<VideoDecoder>();
        if (!decoder->Open(address)) {
            Fail(decoder->error());
            return;
        }
        // No lock is needed yet, because the worker starts only at the end of this method.
        pipeline->info = Pipeline::InfoOf(*decoder);
        pipeline->opened = true;
        pipeline->decoder = std::move(decoder);
        info_ = pipeline->info;
        prepared_ = true;
        announcePrepared_ = true;
        error_.clear();
    }
    // A local file is read fast enough to wait for; a network stream is not.
    waitForFrames_ = !network;
    generation_ = 0;
    // A freshly opened decoder already stands at the first frame, so the first Rewind needs no
    // seek.
    atStart_ = true;
    needsRewind_ = true;
    pipeline_ = std::move(pipeline);
    // The worker uses a plain pointer to the pipeline, which stays valid because StopPipeline
    // joins the thread before freeing it.
    pipeline_->thread = std::thread([p = pipeline_.get(), address] { p->Run(address); });
}

void VideoPlayer::PollOpening()
{
    if (!pipeline_ || prepared_) {
        return;
    }
    std::string failure;
    {
        std::lock_guard lock(pipeline_->mutex);
        if (!pipeline_->opened) {
            return;
        }
        if (!pipeline_->error.empty()) {
            failure = pipeline_->error;
        } else {
            info_ = pipeline_->info;
            prepared_ = true;
            announcePrepared_ = true;
            error_.clear();
        }
    }
    if (!failure.empty()) {
        Fail(failure);
    }
}

void VideoPlayer::Play()
{
    if (!pipeline_) {
        Prepare();
        if (!pipeline_) {
            return;
        }
    }
    if (state_ == State::Playing) {
        return;
    }
    // After a clip has run out the clock still shows its end, so it is set to 0 at once; the seek
    // itself waits for the next Advance. Resuming from a pause keeps the time.
    if (state_ == State::Stopped && needsRewind_) {
        timeTicks_ = 0;
    }
    state_ = State::Playing;
}

void VideoPlayer::Pause()
{
    if (state_ == State::Playing) {
        state_ = State::Paused;
    }
}

// The pipeline and the current picture stay, so a later Play only has to rewind.
void VideoPlayer::Stop()
{
    state_ = State::Stopped;
    timeTicks_ = 0;
    needsRewind_ = true;
}

// With no known length, the end is one frame period after the last frame: 9,960,000 at 25 frames
// per second gives 10,000,000. Until the stream has ended, the maximum value keeps the clock from
// reaching it.
int64_t VideoPlayer::EndTicks() const
{
    if (info_.length > 0.0) {
        return ToTicks(info_.length);
    }
    if (streamEnded_) {
        return lastFrameTicks_ + (info_.frameRate > 0.0 ? ToTicks(1.0 / info_.frameRate) : 0);
    }
    return std::numeric_limits<int64_t>::max();
}

void VideoPlayer::Rewind()
{
    needsRewind_ = false;
    timeTicks_ = 0;
    streamEnded_ = false;
    lastFrameTicks_ = 0;
    if (!atStart_) {
        Pipeline& p = *pipeline_;
        std::lock_guard lock(p.mutex);
        // Frames the worker is still decoding carry the old number and are discarded.
        generation_ = ++p.generation;
        for (auto& frame : p.queue) {
            p.Recycle(std::move(frame.image));
        }
        p.queue.clear();
        p.ended = false;
        p.changed.notify_all();
        atStart_ = true;
    }
    DecodeUpTo(0);
}

// Shows the newest frame due at the given time. With frames at 0, 40,000 and 80,000 and a time of
// 50,000, it passes through the first two and leaves the third queued.
void VideoPlayer::DecodeUpTo(int64_t ticks)
{
    if (!pipeline_ || !prepared_) {
        return;
    }
    Pipeline& p = *pipeline_;
    std::string failure;
    {
        std::unique_lock lock(p.mutex);
        while (true) {
            if (waitForFrames_) {
                p.changed.wait(lock, [&] { return !p.queue.empty() || p.ended || !p.error.empty(); });
            }
            while (!p.queue.empty() && p.queue.front().generation != generation_) {
                p.Recycle(std::move(p.queue.front().image));
                p.queue.pop_front();
            }
            if (p.queue.empty()) {
                // An error counts only once the queue is empty, so good frames decoded before it
                // are still shown.
                if (!p.error.empty()) {
                    failure = p.error;
                } else if (p.ended) {
                    streamEnded_ = true;
                }
                break;
            }
            Pipeline::Frame& next = p.queue.front();
            if (next.ticks > ticks) {
                break;
            }
            // Exchanges buffers instead of copying pixels; the previous picture's memory then goes
            // back to the pool.
            std::swap(current_, next.image);
            lastFrameTicks_ = next.ticks;
            p.Recycle(std::move(next.image));
            p.queue.pop_front();
            ++frameSerial_;
            atStart_ = false;
            p.changed.notify_all();
        }
    }
    if (!failure.empty()) {
        Fail(failure);
    }
}

// Returns false when a listener has destroyed the player, after which no member may be touched.
// Each flag is cleared before its event, so a listener that calls Advance does not receive it
// twice.
bool VideoPlayer::RaisePending()
{
    std::weak_ptr<bool> alive = alive_;
    if (announceError_) {
        announceError_ = false;
        std::string message = error_;
        errorReceived.Invoke(this, message);
        if (alive.expired()) {
            return false;
        }
    }
    if (announcePrepared_) {
        announcePrepared_ = false;
        prepareCompleted.Invoke(this);
        if (alive.expired()) {
            return false;
        }
    }
    return true;
}

void VideoPlayer::Update() { Advance(GetWorld().GetTime().unscaledDeltaTime()); }

void VideoPlayer::OnDisable() { Stop(); }

void VideoPlayer::Advance(float deltaSeconds)
{
    PollOpening();
    if (!RaisePending()) {
        return;
    }
    // Tested after the events because a listener may just have called Play, Pause or Stop.
    if (state_ != State::Playing || !prepared_) {
        return;
    }
    if (needsRewind_) {
        Rewind();
        if (!prepared_) {
            RaisePending();
            return;
        }
    }
    timeTicks_ += std::max<int64_t>(0, ToTicks(deltaSeconds));
    DecodeUpTo(timeTicks_);
    if (!prepared_) {
        RaisePending();
        return;
    }
    int64_t end = EndTicks();
    if (timeTicks_ < end) {
        return;
    }
    if (isLooping && end > 0) {
        // Time past the end carries into the next round: with a 10 s clip, 10.03 s continues at
        // 0.03 s. A step to 25 s continues at 5 s and raises the event once.
        int64_t carry = (timeTicks_ - end) % end;
        Rewind();
        if (!prepared_) {
            RaisePending();
            return;
        }
        timeTicks_ = carry;
        DecodeUpTo(timeTicks_);
    } else {
        timeTicks_ = end;
        // Set before the event, so a listener can call Play to start again.
        state_ = State::Stopped;
        needsRewind_ = true;
    }
    std::weak_ptr<bool> alive = alive_;
    loopPointReached.Invoke(this);
    if (!alive.expired()) {
        // Also reports a failure from the decoding just after the wrap, without waiting for the
        // next frame.
        RaisePending();
    }
}

}

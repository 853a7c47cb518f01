#pragma once

#include "engine/image/Image.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace engine {

// Decodes the video stream of one clip with FFmpeg into RGBA8 frames, in
// presentation order. It needs no display, so headless runs and tests decode
// real pixels. One decoder serves one thread at a time.
//
// Addresses: a plain file path, or a file://, http:// or https:// URL; any
// other scheme is refused. Network reads go through FFmpeg's own protocols
// with certificate checks on and bounded waits, so a dead server fails the
// open instead of hanging it.
class VideoDecoder {
public:
    VideoDecoder();
    ~VideoDecoder();
    VideoDecoder(const VideoDecoder&) = delete;
    VideoDecoder& operator=(const VideoDecoder&) = delete;

    // False on failure, with the reason in error(). Closes any open clip first.
    // Raising `cancel` from another thread makes a pending network wait give up.
    bool Open(const std::string& address, const std::atomic<bool>* cancel = nullptr);
    void Close();
    bool IsOpen() const;

    // The reason of the last failure; empty after a successful call.
    const std::string& error() const { return error_; }

    // Properties of the open clip (0 when closed or unknown).
    double length() const { return length_; }
    int width() const { return width_; }
    int height() const { return height_; }
    double frameRate() const { return frameRate_; }
    int64_t frameCount() const { return frameCount_; }

    // Decodes the next frame into `out` as RGBA8 and gives its presentation
    // time in seconds from the start of the clip. False at the end of the
    // stream (error() empty) or on a decode failure (error() set).
    bool DecodeNext(Image& out, double& presentationSeconds);
    // Back to the first frame, for a loop or a replay.
    bool SeekToStart();

private:
    struct State;
    bool Fail(std::string message);

    std::unique_ptr<State> state_;
    std::string address_;
    std::string error_;
    double length_ { 0.0 };
    int width_ { 0 };
    int height_ { 0 };
    double frameRate_ { 0.0 };
    int64_t frameCount_ { 0 };
};

}

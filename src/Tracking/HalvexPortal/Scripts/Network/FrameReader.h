#pragma once

#include "Tracking/HalvexPortal/Scripts/Network/NetworkData.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace Orvalis::Network {

// Cuts the control-centre byte stream into frames: the marker, the size of
// what follows, the data type, the body. It holds what has arrived so far and
// never more than one frame of the largest size, so a peer cannot make it
// grow; a body that stops arriving fails after `bodyTimeout` instead of
// holding the reader for ever. Time is given by the caller, so tests step it.
class FrameReader {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    static constexpr int32_t Marker = 35000000;
    static constexpr int MaxBufferSize = 1024000;
    static constexpr size_t HeadSize = 8;

    enum class Result {
        // Nothing complete yet.
        Pending,
        // `Frame` holds a whole frame.
        Frame,
        // The stream is broken; `Error` says why, and the link must close.
        Broken,
    };

    struct Frame {
        NetworkData::DataType type { NetworkData::DataType::Undefined };
        // The bytes after the data type.
        std::vector<uint8_t> body;
    };

    explicit FrameReader(std::chrono::milliseconds bodyTimeout = std::chrono::milliseconds(1000));

    // How many bytes the reader takes now without passing its bound.
    size_t Room() const;
    // Appends what arrived (at most `Room()` bytes are kept).
    void Append(std::span<const uint8_t> bytes, TimePoint now);

    // The next frame of what has arrived. Eight bytes that do not start with
    // the marker are dropped, and reading resumes after them.
    Result Next(Frame& frame, TimePoint now);

    // Drops leading eight-byte heads that do not start with the marker.
    void DropUnmarked(TimePoint now);

    // The data type of the frame under way once its first 12 bytes are in.
    std::optional<NetworkData::DataType> PendingType() const;
    // Bytes held and not yet given out.
    size_t Buffered() const { return buffer_.size() - start_; }
    const std::string& Error() const { return error_; }

    // A whole frame: marker, size, data type, body.
    static std::vector<uint8_t> BuildFrame(NetworkData::DataType type, std::span<const uint8_t> body);

private:
    Result Fail(std::string error);
    void Compact();

    std::chrono::milliseconds bodyTimeout_;
    std::vector<uint8_t> buffer_;
    size_t start_ { 0 };
    // When the head of the frame under way arrived; none while between frames.
    std::optional<TimePoint> headArrived_;
    std::string error_;
};

}

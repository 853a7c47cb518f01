/*
 * Collects stream bytes in one buffer and cuts frames from its front. Append adds bytes, Next
 * checks the head, then the type, then waits for the body, and start_ marks how much has been
 * given out. The first fault is final: the error text stays set and each later Next reports
 * Broken.
 */
#include "Tracking/HalvexPortal/Scripts/Network/FrameReader.h"

#include <algorithm>
#include <cstring>

namespace Orvalis::Network {

namespace {

// Copied because the address may not be aligned for an int. The bytes keep the machine's own
// order, as in WriteInt, so both ends must share it.
int32_t ReadInt(const uint8_t* at)
{
    int32_t value = 0;
    std::memcpy(&value, at, sizeof value);
    return value;
}

void WriteInt(std::vector<uint8_t>& out, int32_t value)
{
    uint8_t bytes[4];
    std::memcpy(bytes, &value, sizeof value);
    out.insert(out.end(), bytes, bytes + 4);
}

}

FrameReader::FrameReader(std::chrono::milliseconds bodyTimeout)
    : bodyTimeout_(bodyTimeout)
{
}

size_t FrameReader::Room() const
{
    size_t held = Buffered();
    return held >= static_cast<size_t>(MaxBufferSize) ? 0 : MaxBufferSize - held;
}

void FrameReader::Append(std::span<const uint8_t> bytes, TimePoint now)
{
    Compact();
    // Bytes beyond the room are lost, so the caller should ask Room before it reads.
    size_t kept = std::min(bytes.size(), Room());
    buffer_.insert(buffer_.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(kept));
    if (!headArrived_ && Buffered() >= HeadSize) {
        headArrived_ = now;
    }
}

std::optional<NetworkData::DataType> FrameReader::PendingType() const
{
    if (Buffered() < HeadSize + 4 || ReadInt(buffer_.data() + start_) != Marker) {
        return std::nullopt;
    }
    return static_cast<NetworkData::DataType>(ReadInt(buffer_.data() + start_ + HeadSize));
}

void FrameReader::DropUnmarked(TimePoint now)
{
    // Moves in steps of eight: 20 unmarked bytes lose 16, and the last 4 wait for more.
    while (Buffered() >= HeadSize && ReadInt(buffer_.data() + start_) != Marker) {
        start_ += HeadSize;
        headArrived_ = Buffered() >= HeadSize ? std::optional(now) : std::nullopt;
    }
}

FrameReader::Result FrameReader::Next(Frame& frame, TimePoint now)
{
    if (!error_.empty()) {
        return Result::Broken;
    }
    DropUnmarked(now);
    if (Buffered() < HeadSize) {
        return Result::Pending;
    }
    // Makes sure the time read in the stall test below is set.
    if (!headArrived_) {
        headArrived_ = now;
    }
    int32_t size = ReadInt(buffer_.data() + start_ + 4);
    // The size counts the four type bytes, hence the minimum; the maximum, 1023992, lets head and
    // frame just fill the buffer.
    if (size < 4 || size > MaxBufferSize - static_cast<int32_t>(HeadSize)) {
        return Fail("frame size " + std::to_string(size) + " out of bounds");
    }
    if (Buffered() >= 12) {
        int32_t type = ReadInt(buffer_.data() + start_ + HeadSize);
        if (type < 0 || type > static_cast<int32_t>(NetworkData::DataType::Greeting)) {
            return Fail("data type " + std::to_string(type) + " unknown");
        }
    }
    if (Buffered() < HeadSize + static_cast<size_t>(size)) {
        // Timed from the head, not from the last byte, so a slow trickle fails too. A body that is
        // complete is given out however late it came.
        if (now - *headArrived_ > bodyTimeout_) {
            return Fail("frame body stalled after " + std::to_string(Buffered() - HeadSize) + " of " + std::to_string(size) + " bytes");
        }
        return Result::Pending;
    }
    const uint8_t* head = buffer_.data() + start_;
    frame.type = static_cast<NetworkData::DataType>(ReadInt(head + HeadSize));
    // A size of 9 gives a body of 5 bytes and moves start_ on by 17.
    frame.body.assign(head + HeadSize + 4, head + HeadSize + size);
    start_ += HeadSize + static_cast<size_t>(size);
    headArrived_ = Buffered() >= HeadSize ? std::optional(now) : std::nullopt;
    return Result::Frame;
}

FrameReader::Result FrameReader::Fail(std::string error)
{
    error_ = std::move(error);
    buffer_.clear();
    start_ = 0;
    headArrived_.reset();
    return Result::Broken;
}

// Runs once per Append and not per frame, so several frames given out cost a single shift of the
// remaining bytes.
void FrameReader::Compact()
{
    if (start_ > 0) {
        buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(start_));
        start_ = 0;
    }
}

std::vector<uint8_t> FrameReader::BuildFrame(NetworkData::DataType type, std::span<const uint8_t> body)
{
    std::vector<uint8_t> frame;
    frame.reserve(HeadSize + 4 + body.size());
    WriteInt(frame, Marker);
    WriteInt(frame, static_cast<int32_t>(4 + body.size()));
    WriteInt(frame, static_cast<int32_t>(type));
    frame.insert(frame.end(), body.begin(), body.end());
    return frame;
}

}

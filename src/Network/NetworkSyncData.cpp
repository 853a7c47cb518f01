/*
 * Turns sync records into fixed-size byte blocks and back, and puts the message type in front of a
 * payload or takes it off. Each record's field order is given once, by a Fields overload: Encode
 * runs it with a RecordWriter, Decode with a RecordReader. A message is built by encoding the
 * record and passing the block to AddMessageType; on arrival GetMessageType tells which record to
 * expect, and the payload left by RemoveHeaderToMessage goes to the matching decoder. Nothing is
 * kept between calls, so the only order that matters is that of the fields.
 */
#include "Network/NetworkSyncData.h"

#include "engine/core/Log.h"

#include <unicode/utf8.h> // UTF-8 stepping with replacement of bad sequences

#include <algorithm>
#include <bit>
#include <cmath>
#include <concepts>
#include <limits>
#include <string_view>
#include <type_traits>

static_assert(std::numeric_limits<float>::is_iec559, "reals travel as IEEE 754 single precision");

namespace {

using Bytes = NetworkSyncData::Bytes;
using ByteView = NetworkSyncData::ByteView;

constexpr std::size_t MaxTextBytes = NetworkSyncData::TextSize - 1;
constexpr int MaxTextUtf16Units = static_cast<int>(MaxTextBytes);
constexpr UChar32 ReplacementCharacter = 0xFFFD;

// Shifting instead of copying memory fixes the byte order whatever the host: 513 is written as 01
// 02 00 00. The caller must provide four writable bytes.
void PutUInt32(std::uint8_t* at, std::uint32_t v)
{
    at[0] = static_cast<std::uint8_t>(v);
    at[1] = static_cast<std::uint8_t>(v >> 8);
    at[2] = static_cast<std::uint8_t>(v >> 16);
    at[3] = static_cast<std::uint8_t>(v >> 24);
}

std::uint32_t GetUInt32(const std::uint8_t* at)
{
    // Each byte is widened to unsigned before its shift; left as a promoted int, a top byte of
    // 0x80 or more would reach the sign bit.
    return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8
        | static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}

// The ICU macro does not check the code point, so callers pass only what U8_NEXT_OR_FFFD produced,
// or U+FFFD itself.
void AppendUtf8(std::string& out, UChar32 c)
{
    std::uint8_t buffer[U8_MAX_LENGTH];
    int length = 0;
    U8_APPEND_UNSAFE(buffer, length, c);
    out.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(length));
}

// The text as the peer expects it: up to its first NUL and at most 63 UTF-16
// code units (the peer's string unit), then at most 63 bytes of UTF-8 cut
// after a whole character. Bad UTF-8 in our own string becomes U+FFFD, as an
// unpaired surrogate does on the peer.
std::string WireText(std::string_view text)
{
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    // ICU steps through the text with 32-bit signed indexes, hence the clamp on the length.
    const auto length = static_cast<std::int32_t>(std::min<std::size_t>(text.size(), std::numeric_limits<std::int32_t>::max()));
    std::string out;
    int units = 0;
    std::int32_t i = 0;
    while (i < length && units < MaxTextUtf16Units) {
        UChar32 c = 0;
        // Moves i past the whole sequence, or past the bad bytes it replaces, so every pass
        // advances and the loop ends.
        U8_NEXT_OR_FFFD(bytes, i, length, c);
        if (c == 0) {
            break;
        }
        const int width = c > 0xFFFF ? 2 : 1;
        if (units + width > MaxTextUtf16Units) {
            // Only the high half of the pair fits; alone it is unpaired.
            c = ReplacementCharacter;
        }
        // Tests the whole character before appending any of it, so a sequence is never split.
        // After 61 ASCII bytes a two-byte character still fits (63); after 62 it would make 64,
        // and the text ends there.
        if (out.size() + static_cast<std::size_t>(U8_LENGTH(c)) > MaxTextBytes) {
            break;
        }
        AppendUtf8(out, c);
        units += width;
    }
    return out;
}

// Bounds-checked writer over a zero-filled block of one record's size. A
// write past the block marks the encoding failed instead of growing it.
class RecordWriter {
public:
    explicit RecordWriter(std::size_t size)
        : block_(size, 0)
    {
    }

    void Int(std::int32_t v)
    {
        if (auto* at = Claim(4)) {
            PutUInt32(at, static_cast<std::uint32_t>(v));
        }
    }
    void Flag(bool v) { Int(v ? 1 : 0); }
    // The bit pattern travels unchanged, so NaN and infinity reach the peer as they are; a
    // receiver that needs finite values has to test for them.
    void Real(float v)
    {
        if (auto* at = Claim(4)) {
            PutUInt32(at, std::bit_cast<std::uint32_t>(v));
        }
    }
    void Vector(const engine::Vec3& v)
    {
        Real(v.x);
        Real(v.y);
        Real(v.z);
    }
    void Rotation(const engine::Quat& q)
    {
        Real(q.x);
        Real(q.y);
        Real(q.z);
        Real(q.w);
    }
    void Text(const std::string& text)
    {
        if (auto* at = Claim(NetworkSyncData::TextSize)) {
            // The rest of the field, its terminating zero included, stays zero.
            const std::string wire = WireText(text);
            // WireText returns at most 63 bytes, so the copy stays inside the claimed 64 and
            // leaves at least one zero at the end.
            std::copy(wire.begin(), wire.end(), at);
        }
    }

    // Both tests are needed: failed_ catches a layout that wants more than the block, the position
    // one that stops short of its end.
    bool Complete() const { return !failed_ && at_ == block_.size(); }
    // Moves the block out, so this must be the last call on the writer.
    Bytes Take() { return std::move(block_); }

private:
    // Hands out the next n bytes and steps past them, or returns null. Failure is sticky:
    // otherwise a small field after a refused large one could still fit and land at the wrong
    // offset.
    std::uint8_t* Claim(std::size_t n)
    {
        // at_ never exceeds the block size, so the subtraction cannot wrap, whereas at_ + n could
        // for a huge n.
        if (failed_ || n > block_.size() - at_) {
            failed_ = true;
            return nullptr;
        }
        auto* at = block_.data() + at_;
        at_ += n;
        return at;
    }

    Bytes block_;
    std::size_t at_ { 0 };
    bool failed_ { false };
};

// Bounds-checked reader over a peer's bytes. A read past the end marks the
// decoding failed and yields zero.
class RecordReader {
public:
    explicit RecordReader(ByteView bytes)
        : bytes_(bytes)
    {
    }

    void Int(std::int32_t& v)
    {
        const auto* at = Claim(4);
        v = at ? static_cast<std::int32_t>(GetUInt32(at)) : 0;
    }
    void Flag(bool& v)
    {
        const auto* at = Claim(4);
        v = at && GetUInt32(at) != 0;
    }
    void Real(float& v)
    {
        const auto* at = Claim(4);
        v = at ? std::bit_cast<float>(GetUInt32(at)) : 0.0f;
    }
    void Vector(engine::Vec3& v)
    {
        Real(v.x);
        Real(v.y);
        Real(v.z);
    }
    void Rotation(engine::Quat& q)
    {
        Real(q.x);
        Real(q.y);
        Real(q.z);
        Real(q.w);
    }
    void Text(std::string& text)
    {
        text.clear();
        // Claims the full 64 bytes however short the text is, so the next field starts at its
        // fixed offset.
        const auto* at = Claim(NetworkSyncData::TextSize);
        if (!at) {
            return;
        }
        // Up to the first zero byte, or the whole field when the peer wrote none.
        const auto* end = std::find(at, at + NetworkSyncData::TextSize, std::uint8_t { 0 });
        const auto length = static_cast<std::int32_t>(end - at);
        std::int32_t i = 0;
        while (i < length) {
            UChar32 c = 0;
            // Each bad byte can become a three-byte U+FFFD, so the result may outgrow the field:
            // 64 bytes of 0xFF decode to 192 bytes of text.
            U8_NEXT_OR_FFFD(at, i, length, c);
            AppendUtf8(text, c);
        }
    }

    bool Failed() const { return failed_; }

private:
    // Same contract as the writer's Claim: null once anything has failed, so all later fields read
    // as zero too.
    const std::uint8_t* Claim(std::size_t n)
    {
        if (failed_ || n > bytes_.size() - at_) {
            failed_ = true;
            return nullptr;
        }
        const auto* at = bytes_.data() + at_;
        at_ += n;
        return at;
    }

    // A view, not a copy: the peer's buffer must outlive the reader.
    ByteView bytes_;
    std::size_t at_ { 0 };
    bool failed_ { false };
};

// Each record's layout is written once and serves both directions: the
// writer takes the fields as values, the reader fills them.
template<typename R, typename T>
concept Record = std::same_as<std::remove_const_t<R>, T>;

// The order of these calls is the wire order, here and in the overloads below; changing it breaks
// exchange with a peer still using the old order. Three poses of 12 + 16 bytes give the 84 of
// Size. The Record constraint ignores const, so one overload accepts the const record being
// encoded and the mutable one being decoded.
template<typename Io, Record<NetworkSyncData::HeadsetData> R>
void Fields(Io& io, R& d)
{
    io.Vector(d.position);
    io.Rotation(d.rotation);
    io.Vector(d.rightHandPosition);
    io.Rotation(d.rightHandRotation);
    io.Vector(d.leftHandPosition);
    io.Rotation(d.leftHandRotation);
}

template<typename Io, Record<NetworkSyncData::CarAXSData> R>
void Fields(Io& io, R& d)
{
    io.Int(d.id);
    io.Flag(d.activated);
}

template<typename Io, Record<NetworkSyncData::CarUSPData> R>
void Fields(Io& io, R& d)
{
    io.Int(d.id);
}

template<typename Io, Record<NetworkSyncData::CarData> R>
void Fields(Io& io, R& d)
{
    io.Text(d.carId);
}

// Both pose records share this 28-byte layout, 12 for the position and 16 for the rotation, so one
// template serves the two types.
template<typename Io, typename R>
    requires Record<R, NetworkSyncData::CarPosData> || Record<R, NetworkSyncData::RootPosData>
void Fields(Io& io, R& d)
{
    io.Vector(d.position);
    io.Rotation(d.rotation);
}

// Seven text fields of 64 bytes make 448; an empty id still takes its full 64.
template<typename Io, Record<NetworkSyncData::CarCustomizeData> R>
void Fields(Io& io, R& d)
{
    io.Text(d.versionID);
    io.Text(d.upholsteryID);
    io.Text(d.wheelsID);
    io.Text(d.packsIDs);
    io.Text(d.engineID);
    io.Text(d.colorMainId);
    io.Text(d.colorSecondaryId);
}

template<typename Io, Record<NetworkSyncData::CarAnimationData> R>
void Fields(Io& io, R& d)
{
    io.Text(d.trigger);
}

template<typename Io, Record<NetworkSyncData::CarTrunkDemoData> R>
void Fields(Io& io, R& d)
{
    io.Int(d.demoId);
}

template<typename Io, Record<NetworkSyncData::ActivateUSPData> R>
void Fields(Io& io, R& d)
{
    io.Flag(d.activate);
}

// 12 + 16 + 12 + 4 + 64 bytes make 108. The menu value passes as a plain integer and is not
// range-checked here.
template<typename Io, Record<NetworkSyncData::MenuData> R>
void Fields(Io& io, R& d)
{
    io.Vector(d.position);
    io.Rotation(d.rotation);
    io.Vector(d.scale);
    io.Int(d.currentMenu);
    io.Text(d.carId);
}

template<typename Io, Record<NetworkSyncData::DeviceData> R>
void Fields(Io& io, R& d)
{
    io.Int(d.battery);
}

template<typename Io, Record<NetworkSyncData::CustomizeUIData> R>
void Fields(Io& io, R& d)
{
    io.Int(d.currentMenu);
}

template<typename Io, Record<NetworkSyncData::AXSUIData> R>
void Fields(Io& io, R& d)
{
    io.Flag(d.interior);
}

template<typename Io, Record<NetworkSyncData::VersionMenuData> R>
void Fields(Io& io, R& d)
{
    io.Flag(d.open);
}

template<typename Io, Record<NetworkSyncData::ObjectData> R>
void Fields(Io& io, R& d)
{
    io.Vector(d.position);
    io.Rotation(d.rotation);
    io.Vector(d.scale);
    io.Flag(d.isActive);
    io.Text(d.name);
}

template<typename Io, Record<NetworkSyncData::LanguageData> R>
void Fields(Io& io, R& d)
{
    io.Int(d.languageId);
}

template<typename Io, Record<NetworkSyncData::PathData> R>
void Fields(Io& io, R& d)
{
    io.Int(d.action);
}

template<typename Io, Record<NetworkSyncData::AnimationData> R>
void Fields(Io& io, R& d)
{
    io.Text(d.objectName);
    io.Text(d.animationTrigger);
}

template<typename Io, Record<NetworkSyncData::VideoData> R>
void Fields(Io& io, R& d)
{
    io.Text(d.videoClipName);
    io.Flag(d.loop);
}

// A layout that does not fill its block exactly is a fault of ours; the peer
// still gets a block of the agreed size, all zero.
template<typename R>
Bytes Encode(const R& data, const char* name)
{
    // The block has its final size from the start, so a field added to Fields without raising Size
    // is caught by Complete below.
    RecordWriter writer(R::Size);
    Fields(writer, data);
    if (!writer.Complete()) {
        engine::Log::Error(std::string("[NetworkSyncData] ") + name + " layout does not fill its "
            + std::to_string(R::Size) + " bytes; sent as zeros");
        // The parentheses matter: they ask for Size zero bytes, while braces would make a vector
        // of two elements.
        return Bytes(R::Size, 0);
    }
    return writer.Take();
}

template<typename R>
bool Decode(ByteView bytes, R& data, const char* name)
{
    // Reset first, so no field of an earlier message survives a failed decode. The records'
    // default rotations are four zeros, not the identity.
    data = R {};
    if (bytes.size() < R::Size) {
        engine::Log::Warning(std::string("[NetworkSyncData] ") + name + " needs " + std::to_string(R::Size)
            + " bytes, got " + std::to_string(bytes.size()) + "; read as an empty record");
        return false;
    }
    // first() requires that many bytes to be present, which the length test above ensures. Cutting
    // the view to Size also keeps the reader out of trailing bytes.
    RecordReader reader(bytes.first(R::Size));
    Fields(reader, data);
    // Reached when the layout asks for more than Size; the fields already filled are cleared so
    // that the caller never sees half a record.
    if (reader.Failed()) {
        data = R {};
        return false;
    }
    return true;
}

// Shared guard of the two header readers; operation only names the caller in the log.
bool HasHeader(ByteView message, const char* operation)
{
    if (message.size() >= NetworkSyncData::HeaderSize) {
        return true;
    }
    engine::Log::Warning(std::string("[NetworkSyncData] ") + operation + ": message of "
        + std::to_string(message.size()) + " bytes is shorter than its 4-byte type");
    return false;
}

}

NetworkSyncData::Bytes NetworkSyncData::AddMessageType(MessageType type, ByteView message)
{
    // A header-only type gives just four bytes: RESETPOS with an empty message is 08 00 00 00.
    Bytes out(HeaderSize + message.size());
    PutUInt32(out.data(), static_cast<std::uint32_t>(static_cast<std::int32_t>(type)));
    std::copy(message.begin(), message.end(), out.begin() + HeaderSize);
    return out;
}

std::optional<std::int32_t> NetworkSyncData::GetMessageType(ByteView message)
{
    if (!HasHeader(message, "GetMessageType")) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(GetUInt32(message.data()));
}

std::optional<NetworkSyncData::Bytes> NetworkSyncData::RemoveHeaderToMessage(ByteView message)
{
    if (!HasHeader(message, "RemoveHeaderToMessage")) {
        return std::nullopt;
    }
    // A message of exactly four bytes gives an empty payload, which is distinct from the nullopt
    // of a message too short for its type.
    return Bytes(message.begin() + HeaderSize, message.end());
}

std::int32_t NetworkSyncData::BatteryPercent(float level)
{
    // NaN fails every comparison and would pass the two range tests, so isfinite is needed. The
    // range also keeps the product within -100 to 100, which the cast can hold.
    if (!std::isfinite(level) || level < -1.0f || level > 1.0f) {
        return -100;
    }
    // nearbyint follows the current rounding mode, by default to nearest with ties to even: 0.125
    // gives 12.5 and then 12, 0.375 gives 37.5 and then 38.
    return static_cast<std::int32_t>(std::nearbyint(level * 100.0f));
}

// One encoder and one decoder per record, each naming its record in the log.
#define VORDI_SYNC_RECORD(Type)                                                                        \
    NetworkSyncData::Bytes NetworkSyncData::getBytesFromData(const Type& data) { return Encode(data, #Type); } \
    bool NetworkSyncData::GetDataFromBytes(ByteView bytes, Type& data) { return Decode(bytes, data, #Type); }

// Each line defines the encoder and decoder the header declares for that record. A new record
// needs its declarations, a Fields overload and a line here.
VORDI_SYNC_RECORD(HeadsetData)
VORDI_SYNC_RECORD(CarAXSData)
VORDI_SYNC_RECORD(CarUSPData)
VORDI_SYNC_RECORD(CarData)
VORDI_SYNC_RECORD(CarPosData)
VORDI_SYNC_RECORD(RootPosData)
VORDI_SYNC_RECORD(CarCustomizeData)
VORDI_SYNC_RECORD(CarAnimationData)
VORDI_SYNC_RECORD(CarTrunkDemoData)
VORDI_SYNC_RECORD(ActivateUSPData)
VORDI_SYNC_RECORD(MenuData)
VORDI_SYNC_RECORD(DeviceData)
VORDI_SYNC_RECORD(CustomizeUIData)
VORDI_SYNC_RECORD(AXSUIData)
VORDI_SYNC_RECORD(VersionMenuData)
VORDI_SYNC_RECORD(ObjectData)
VORDI_SYNC_RECORD(LanguageData)
VORDI_SYNC_RECORD(PathData)
VORDI_SYNC_RECORD(AnimationData)
VORDI_SYNC_RECORD(VideoData)

#undef VORDI_SYNC_RECORD

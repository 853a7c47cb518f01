/*
 * Turns a clip address into RGBA frames with presentation times through FFmpeg. Open settles which
 * protocols are allowed, opens and probes the container, then sets up a decoder. It fills a local
 * State that becomes the decoder's own only when every step has passed, so a failed open leaves
 * the decoder closed. DecodeNext then feeds packets to the codec until a frame comes out, and
 * SeekToStart puts demuxer and codec back at the beginning. Blocking reads are limited by a
 * deadline that has to be armed before each of them.
 */
#include "engine/media/VideoDecoder.h"
#include "engine/core/StringUtil.h"

extern "C" {
#include <libavcodec/avcodec.h> // decoding
#include <libavformat/avformat.h> // demuxing and network protocols
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h> // conversion to RGBA
}

#include <chrono>
#include <cmath>
#include <filesystem>
#include <mutex>
#include <string_view>

namespace engine {

namespace {

// Bounds on what one open may cost: bytes read and media time analysed to
// find the streams, and how long any single network wait may last.
constexpr int64_t ProbeBytes = 5'000'000;
constexpr int64_t AnalyzeMicroseconds = 5'000'000;
constexpr auto IoDeadline = std::chrono::seconds(15);
// Largest width or height accepted; at 8192 by 8192 one RGBA frame already takes 268,435,456
// bytes.
constexpr int MaxDimension = 8192;
// Corrupt packets are skipped, but a stream made only of them is a failure.
constexpr int MaxConsecutiveBadPackets = 64;
// Container formats a showroom clip may come in; anything else (playlists,
// image sequences, concatenation scripts) could make FFmpeg open other files.
constexpr const char* FormatWhitelist = "mov,mp4,m4a,3gp,3g2,mj2,matroska,webm,avi,ogg,mpegts";
constexpr const char* CaFile = "/etc/ssl/certs/ca-certificates.crt";

std::string AvError(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

bool StartsWith(std::string_view s, std::string_view prefix) { return StringUtil::StartsWithNoCase(s, prefix); }

// What the interrupt callback looks at: the time when the current wait expires, and an optional
// flag raised by another thread.
struct Deadline {
    std::chrono::steady_clock::time_point until;
    const std::atomic<bool>* cancel { nullptr };
};

// FFmpeg calls this while it blocks on input, and a nonzero result aborts the operation with an
// error. The opaque pointer is the Deadline registered in Open.
int InterruptWhenLate(void* opaque)
{
    auto* deadline = static_cast<Deadline*>(opaque);
    if (deadline->cancel && deadline->cancel->load()) {
        return 1;
    }
    return std::chrono::steady_clock::now() > deadline->until ? 1 : 0;
}

}

// Owns the FFmpeg objects of one open clip, together with the position data that DecodeNext
// carries from one call to the next.
struct VideoDecoder::State {
    AVFormatContext* format { nullptr };
    AVCodecContext* codec { nullptr };
    SwsContext* scaler { nullptr };
    AVPacket* packet { nullptr };
    AVFrame* frame { nullptr };
    Deadline deadline;
    int streamIndex { -1 };
    AVRational timeBase { 0, 1 };
    int64_t startPts { 0 };
    bool demuxEnded { false };
    double lastSeconds { -1.0 };

    // Gives the next blocking call a fresh 15 seconds. An unarmed deadline lies at the clock's
    // epoch, so the callback would abort the call at once.
    void ArmDeadline() { deadline.until = std::chrono::steady_clock::now() + IoDeadline; }

    // Each of these calls accepts a null pointer, so a State that Open abandons halfway is
    // released correctly too.
    ~State()
    {
        sws_freeContext(scaler);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
    }
};

VideoDecoder::VideoDecoder() = default;
VideoDecoder::~VideoDecoder() = default;

bool VideoDecoder::IsOpen() const { return state_ != nullptr; }

void VideoDecoder::Close()
{
    state_.reset();
    length_ = 0.0;
    width_ = 0;
    height_ = 0;
    frameRate_ = 0.0;
    frameCount_ = 0;
}

// Returns false so that callers can store the reason and leave in one statement. It does not close
// an open clip.
bool VideoDecoder::Fail(std::string message)
{
    error_ = std::move(message);
    return false;
}

bool VideoDecoder::Open(const std::string& address, const std::atomic<bool>* cancel)
{
    // FFmpeg's own log lines would repeat, less clearly, what error() says.
    static std::once_flag quiet;
    std::call_once(quiet, [] { av_log_set_level(AV_LOG_FATAL); });

    Close();
    error_.clear();
    address_ = address;

    // Pass 1: decide the protocol. A bare path gets FFmpeg's "file:" prefix
    // so that a colon in a file name is never read as a protocol.
    std::string target;
    const char* protocols = nullptr;
    if (StartsWith(address, "http://") || StartsWith(address, "https://")) {
        target = address;
        // The whitelist also covers the protocols that https is layered on, so tls and tcp must be
        // listed with it. Leaving out "file" keeps a network source from leading to local files.
        protocols = "http,https,tls,tcp";
    } else if (StartsWith(address, "file://")) {
        std::string path = address.substr(7);
        // Drops the nine letters of the host but keeps the slash: "localhost/a.mp4" becomes
        // "/a.mp4". Another host name leaves a path without a leading slash, which the next check
        // refuses.
        if (StartsWith(path, "localhost/")) {
            path = path.substr(9);
        }
        if (path.empty() || path[0] != '/') {
            return Fail("unsupported file address (expected file:///absolute/path): " + address);
        }
        target = "file:" + path;
        protocols = "file";
    } else if (address.find("://") != std::string::npos) {
        return Fail("unsupported address scheme (only file, http and https): " + address);
    } else if (address.empty()) {
        return Fail("empty video address");
    } else {
        // The error_code overload reports a missing or unreadable path as false instead of
        // throwing.
        std::error_code ec;
        if (!std::filesystem::is_regular_file(address, ec)) {
            return Fail("no such video file: " + address);
        }
        target = "file:" + address;
        protocols = "file";
    }

    // Pass 2: open and probe the container, with bounded probing and waits.
    auto state = std::make_unique<State>();
    // The pointer is read during later packet reads as well, so the flag must outlive the open
    // clip and not just this call.
    state->deadline.cancel = cancel;
    // Allocated by hand so that the callback and the probing limits are in place before the first
    // byte is read.
    state->format = avformat_alloc_context();
    if (!state->format) {
        return Fail("out of memory opening " + address);
    }
    state->format->interrupt_callback.callback = InterruptWhenLate;
    // Points into the heap-allocated State, whose address stays the same when the unique_ptr is
    // moved into state_ at the end.
    state->format->interrupt_callback.opaque = &state->deadline;
    state->format->probesize = ProbeBytes;
    state->format->max_analyze_duration = AnalyzeMicroseconds;

    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", protocols, 0);
    av_dict_set(&options, "format_whitelist", FormatWhitelist, 0);
    av_dict_set(&options, "rw_timeout", "15000000", 0);
    // WARNING: FFmpeg's TLS layer does not verify certificates unless told to.
    av_dict_set(&options, "tls_verify", "1", 0);
    av_dict_set(&options, "ca_file", CaFile, 0);
    state->ArmDeadline();
    int result = avformat_open_input(&state->format, target.c_str(), nullptr, &options);
    // Options that the open did not consume remain in the dictionary, so it is freed on success
    // and on failure.
    av_dict_free(&options);
    if (result < 0) {
        // avformat_open_input frees the context on failure.
        state->format = nullptr;
        return Fail("cannot open video " + address + ": " + AvError(result));
    }
    // Probing the streams gets its own time limit instead of what the open left over.
    state->ArmDeadline();
    result = avformat_find_stream_info(state->format, nullptr);
    if (result < 0) {
        return Fail("cannot read the streams of " + address + ": " + AvError(result));
    }

    // Pass 3: find the video stream and its decoder.
    const AVCodec* decoder = nullptr;
    // Picks the stream and a matching decoder together; the two -1 values mean no preferred stream
    // and no related one.
    state->streamIndex = av_find_best_stream(state->format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (state->streamIndex < 0 || !decoder) {
        return Fail("no decodable video stream in " + address);
    }
    AVStream* stream = state->format->streams[state->streamIndex];
    state->codec = avcodec_alloc_context3(decoder);
    if (!state->codec || avcodec_parameters_to_context(state->codec, stream->codecpar) < 0) {
        return Fail("cannot set up the decoder for " + address);
    }
    state->codec->pkt_timebase = stream->time_base;
    result = avcodec_open2(state->codec, decoder, nullptr);
    if (result < 0) {
        return Fail("cannot open the " + std::string(decoder->name) + " decoder for " + address + ": " + AvError(result));
    }
    if (state->codec->width <= 0 || state->codec->height <= 0 || state->codec->width > MaxDimension
        || state->codec->height > MaxDimension) {
        return Fail("unsupported video size in " + address);
    }
    state->packet = av_packet_alloc();
    state->frame = av_frame_alloc();
    if (!state->packet || !state->frame) {
        return Fail("out of memory opening " + address);
    }

    state->timeBase = stream->time_base;
    // Clips need not start at timestamp zero. With a time base of 1/90000 and a start of 900, a
    // frame stamped 4500 is presented at (4500 - 900) / 90000 = 0.04 s.
    state->startPts = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
    width_ = state->codec->width;
    height_ = state->codec->height;
    AVRational rate = av_guess_frame_rate(state->format, stream, nullptr);
    frameRate_ = rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 0.0;
    // The stream's own duration, counted in its time base, is preferred; the container's, counted
    // in microseconds, may be that of a longer audio track.
    if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0) {
        length_ = static_cast<double>(stream->duration) * av_q2d(stream->time_base);
    } else if (state->format->duration != AV_NOPTS_VALUE && state->format->duration > 0) {
        length_ = static_cast<double>(state->format->duration) / AV_TIME_BASE;
    }
    if (stream->nb_frames > 0) {
        frameCount_ = stream->nb_frames;
    } else if (length_ > 0.0 && frameRate_ > 0.0) {
        // An estimate when the container stores no count: 10.01 s at 29.97 frames per second gives
        // 299.9997, rounded to 300.
        frameCount_ = std::llround(length_ * frameRate_);
    }
    state_ = std::move(state);
    return true;
}

bool VideoDecoder::DecodeNext(Image& out, double& presentationSeconds)
{
    if (!state_) {
        return Fail("no video is open");
    }
    State& s = *state_;
    int badPackets = 0;
    while (true) {
        // Frames are taken out before more data goes in. A packet is sent only after the codec has
        // answered EAGAIN, so it has room for that packet.
        int result = avcodec_receive_frame(s.codec, s.frame);
        if (result == AVERROR_EOF) {
            error_.clear();
            return false;
        }
        if (result == 0) {
            break;
        }
        if (result != AVERROR(EAGAIN)) {
            return Fail("cannot decode " + address_ + ": " + AvError(result));
        }
        if (s.demuxEnded) {
            // The flush packet was sent; nothing more will come.
            error_.clear();
            return false;
        }
        s.ArmDeadline();
        result = av_read_frame(s.format, s.packet);
        // A read error once the input is used up counts as the end of the clip, not as a failure.
        if (result == AVERROR_EOF || (result < 0 && s.format->pb && avio_feof(s.format->pb))) {
            s.demuxEnded = true;
            // A null packet starts draining: the codec now hands out the frames it held back for
            // reordering, then reports AVERROR_EOF.
            avcodec_send_packet(s.codec, nullptr);
            continue;
        }
        if (result < 0) {
            return Fail("cannot read " + address_ + ": " + AvError(result));
        }
        // Packets of other streams, such as audio, are dropped without touching the count of bad
        // packets.
        if (s.packet->stream_index != s.streamIndex) {
            av_packet_unref(s.packet);
            continue;
        }
        result = avcodec_send_packet(s.codec, s.packet);
        // The codec keeps its own reference to the data, so the packet can be reused right away.
        av_packet_unref(s.packet);
        if (result == AVERROR_INVALIDDATA) {
            // The 65th bad packet in a row fails the call; a packet that the codec accepts sets
            // the count back to zero.
            if (++badPackets > MaxConsecutiveBadPackets) {
                return Fail("too much corrupt data in " + address_);
            }
            continue;
        }
        if (result < 0) {
            return Fail("cannot decode " + address_ + ": " + AvError(result));
        }
        badPackets = 0;
    }

    AVFrame* f = s.frame;
    // Checked again for each frame because a stream can change its size after the open.
    if (f->width <= 0 || f->height <= 0 || f->width > MaxDimension || f->height > MaxDimension || f->format < 0) {
        av_frame_unref(f);
        return Fail("bad frame in " + address_);
    }
    // Returns the same scaler while size and pixel format stay the same, and replaces it when
    // either changes.
    s.scaler = sws_getCachedContext(s.scaler, f->width, f->height, static_cast<AVPixelFormat>(f->format), f->width,
        f->height, AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!s.scaler) {
        av_frame_unref(f);
        return Fail("cannot convert the frames of " + address_);
    }
    out.width = f->width;
    out.height = f->height;
    out.pixels.resize(static_cast<size_t>(f->width) * static_cast<size_t>(f->height) * 4);
    // RGBA is a single packed plane with no padding between rows, so one pointer and a stride of
    // four bytes per pixel describe it.
    uint8_t* planes[4] = { out.pixels.data(), nullptr, nullptr, nullptr };
    int strides[4] = { f->width * 4, 0, 0, 0 };
    sws_scale(s.scaler, f->data, f->linesize, 0, f->height, planes, strides);

    int64_t pts = f->best_effort_timestamp;
    if (pts != AV_NOPTS_VALUE) {
        presentationSeconds = static_cast<double>(pts - s.startPts) * av_q2d(s.timeBase);
    } else {
        // Without a timestamp the frame follows the previous one by one frame period, 0.04 s at 25
        // frames per second; the first frame gets 0.
        presentationSeconds = s.lastSeconds < 0.0 ? 0.0 : s.lastSeconds + (frameRate_ > 0.0 ? 1.0 / frameRate_ : 0.0);
    }
    s.lastSeconds = presentationSeconds;
    av_frame_unref(f);
    error_.clear();
    return true;
}

bool VideoDecoder::SeekToStart()
{
    if (!state_) {
        return Fail("no video is open");
    }
    State& s = *state_;
    s.ArmDeadline();
    // The backward flag lands on a key frame at or before the start, from which decoding can begin
    // cleanly.
    int result = av_seek_frame(s.format, s.streamIndex, s.startPts, AVSEEK_FLAG_BACKWARD);
    if (result < 0) {
        // A stream that cannot seek is read again from the start.
        std::string address = address_;
        // Open destroys the State that s refers to, so s must not be used after this call.
        return Open(address);
    }
    // Drops frames from before the seek and takes the codec out of its drained state; without it a
    // clip that had ended would yield no more frames.
    avcodec_flush_buffers(s.codec);
    s.demuxEnded = false;
    s.lastSeconds = -1.0;
    error_.clear();
    return true;
}

}

/*
 * Makes the media files that the tests load, and offers a temporary folder and a colour check for
 * decoded pictures. WAV files are put together byte by byte, while video and OGG files are encoded
 * with FFmpeg. An encoding run opens the muxer and encoder objects, sets and opens the codec,
 * writes the header, then alternates sending frames with draining packets, and finally flushes.
 * Each of those steps depends on the one before. The encoding functions return an empty string on
 * success and otherwise a short text naming the step that failed.
 */
#include "MediaTestFiles.h"

extern "C" {
#include <libavcodec/avcodec.h> // test clips are encoded with FFmpeg
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>

namespace media_test {

// Any two of these differ by at least 40 in some channel. As IsColour allows 12 either way, no
// pixel can match two of them.
const std::vector<Rgb> TenColours {
    { 255, 0, 0 }, { 0, 255, 0 }, { 0, 0, 255 }, { 255, 255, 0 }, { 0, 255, 255 },
    { 255, 0, 255 }, { 255, 255, 255 }, { 40, 40, 40 }, { 255, 128, 0 }, { 0, 128, 255 },
};

// Only the centre pixel is compared, as far as possible from the edges. The allowance of 12 per
// channel absorbs the losses of YUV conversion and encoding: a wanted 40 accepts 28 to 52. Alpha
// must be exactly 255.
testing::AssertionResult IsColour(const engine::Image& image, Rgb want)
{
    if (image.IsEmpty()) {
        return testing::AssertionFailure() << "no picture";
    }
    const uint8_t* p = image.PixelAt(image.width / 2, image.height / 2);
    for (int c = 0; c < 3; ++c) {
        if (std::abs(int(p[c]) - int(want[c])) > 12) {
            return testing::AssertionFailure() << "pixel " << int(p[0]) << "," << int(p[1]) << "," << int(p[2]) << " instead of "
                                               << int(want[0]) << "," << int(want[1]) << "," << int(want[2]);
        }
    }
    if (p[3] != 255) {
        return testing::AssertionFailure() << "alpha " << int(p[3]);
    }
    return testing::AssertionSuccess();
}

TempFolder::TempFolder()
{
    std::random_device rd;
    auto base = std::filesystem::temp_directory_path();
    // Draws new random numbers until the name is unused, so folders of tests running at the same
    // time stay apart.
    do {
        path_ = base / ("vordi-media-" + std::to_string(rd()));
    } while (std::filesystem::exists(path_));
    std::filesystem::create_directories(path_);
}

TempFolder::~TempFolder()
{
    // Taking an error code keeps remove_all from throwing out of the destructor; a folder that
    // cannot be removed is left behind.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

void WriteBytes(const std::filesystem::path& path, const std::string& bytes)
{
    // Binary mode keeps newline bytes from being translated on platforms that do so, which would
    // damage media data.
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

namespace {

// Owns what an encoding run allocates, whatever way it ends.
struct Encoding {
    AVFormatContext* format { nullptr };
    AVCodecContext* codec { nullptr };
    AVFrame* frame { nullptr };
    AVPacket* packet { nullptr };
    SwsContext* scaler { nullptr };
    // Belongs to the format context and is freed with it, so the destructor does not free it
    // separately.
    AVStream* stream { nullptr };
    // Runs after an early return too, when some pointers are still null; the FFmpeg free functions
    // used here accept that. The output file is closed before its format context is freed, because
    // pb is reached through it.
    ~Encoding()
    {
        sws_freeContext(scaler);
        av_packet_free(&packet);
        av_frame_free(&frame);
        avcodec_free_context(&codec);
        if (format) {
            if (format->pb) {
                avio_closep(&format->pb);
            }
            avformat_free_context(format);
        }
    }

    // Writes out the packets the encoder has ready. EAGAIN means it wants another frame first, and
    // EOF that a flush is complete; both are normal ends and give an empty string.
    std::string Drain()
    {
        while (true) {
            int r = avcodec_receive_packet(codec, packet);
            if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) {
                return {};
            }
            if (r < 0) {
                return "receive_packet failed";
            }
            // The MP4 muxer drops a last sample that has no duration.
            if (packet->duration == 0 && codec->codec_type == AVMEDIA_TYPE_VIDEO) {
                // One unit is one frame, as the video codec's time base is 1/fps. It has to be set
                // before the rescaling below, which converts the duration too.
                packet->duration = 1;
            }
            // The muxer may choose its own time base when the header is written. Timestamp 3 at
            // 1/25 becomes 1536 in a stream that counts in 1/12800.
            av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            // This call takes over the packet's data and leaves the packet blank, so the same one
            // can be used for the next round.
            if (av_interleaved_write_frame(format, packet) < 0) {
                return "write_frame failed";
            }
        }
    }

    // The muxer is chosen from the file name's extension. On success the codec context exists but
    // is not open: the caller still sets its parameters and calls avcodec_open2 before Start.
    std::string Open(const std::filesystem::path& path, const AVCodec* encoder)
    {
        if (!encoder) {
            return "no encoder";
        }
        if (avformat_alloc_output_context2(&format, nullptr, nullptr, path.c_str()) < 0 || !format) {
            return "no muxer for " + path.string();
        }
        stream = avformat_new_stream(format, nullptr);
        codec = avcodec_alloc_context3(encoder);
        frame = av_frame_alloc();
        packet = av_packet_alloc();
        if (!stream || !codec || !frame || !packet) {
            return "out of memory";
        }
        if (format->oformat->flags & AVFMT_GLOBALHEADER) {
            // Some containers keep the codec headers once for the whole file. The flag must be set
            // before the codec is opened, since that is when the encoder produces them.
            codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        }
        return {};
    }

    // Call this after avcodec_open2, because the parameters copied to the stream include the
    // headers made there. The stream's time base is only a request, which writing the header may
    // change.
    std::string Start()
    {
        if (avcodec_parameters_from_context(stream->codecpar, codec) < 0) {
            return "parameters_from_context failed";
        }
        stream->time_base = codec->time_base;
        if (avio_open(&format->pb, format->url, AVIO_FLAG_WRITE) < 0) {
            return "avio_open failed";
        }
        if (avformat_write_header(format, nullptr) < 0) {
            return "write_header failed";
        }
        return {};
    }

    std::string Finish()
    {
        // A null frame tells the encoder that no more input follows, so it gives up the packets it
        // was holding back. Those must be written before the trailer, which completes the file.
        if (avcodec_send_frame(codec, nullptr) < 0) {
            return "flush failed";
        }
        if (auto e = Drain(); !e.empty()) {
            return e;
        }
        if (av_write_trailer(format) < 0) {
            return "write_trailer failed";
        }
        return {};
    }
};

}

// Writes one frame for each colour, so colour i appears at i / fps seconds: at 10 fps the fourth
// one starts at 0.3 s.
std::string WriteSolidColourVideo(const std::filesystem::path& path, const std::vector<Rgb>& frameColours, int fps, int width,
    int height)
{
    Encoding e;
    if (auto err = e.Open(path, avcodec_find_encoder(AV_CODEC_ID_MPEG4)); !err.empty()) {
        return err;
    }
    e.codec->width = width;
    e.codec->height = height;
    e.codec->time_base = AVRational { 1, fps };
    e.codec->framerate = AVRational { fps, 1 };
    e.codec->pix_fmt = AV_PIX_FMT_YUV420P;
    // At most four frames lie between key frames, so a file of ten frames has several to seek to.
    // Without B-frames, packets leave the encoder in display order.
    e.codec->gop_size = 4;
    e.codec->max_b_frames = 0;
    // A fixed fine quantiser keeps solid colours close to what was written.
    e.codec->flags |= AV_CODEC_FLAG_QSCALE;
    // The quality is given in lambda units, so quantiser 2 has to be multiplied by FF_QP2LAMBDA.
    e.codec->global_quality = FF_QP2LAMBDA * 2;
    if (avcodec_open2(e.codec, e.codec->codec, nullptr) < 0) {
        return "cannot open the mpeg4 encoder";
    }
    if (auto err = e.Start(); !err.empty()) {
        return err;
    }
    e.frame->format = AV_PIX_FMT_YUV420P;
    e.frame->width = width;
    e.frame->height = height;
    if (av_frame_get_buffer(e.frame, 0) < 0) {
        return "frame buffer";
    }
    e.scaler = sws_getContext(width, height, AV_PIX_FMT_RGB24, width, height, AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr,
        nullptr);
    std::vector<uint8_t> rgb(static_cast<size_t>(width * height * 3));
    for (size_t i = 0; i < frameColours.size(); ++i) {
        for (size_t p = 0; p < rgb.size(); p += 3) {
            std::memcpy(&rgb[p], frameColours[i].data(), 3);
        }
        // The encoder may still hold a reference to the last picture's buffer. This gives the
        // frame a buffer of its own in that case, so that drawing does not change a picture
        // already sent.
        if (av_frame_make_writable(e.frame) < 0) {
            return "frame not writable";
        }
        const uint8_t* src[1] = { rgb.data() };
        int srcStride[1] = { width * 3 };
        sws_scale(e.scaler, src, srcStride, 0, height, e.frame->data, e.frame->linesize);
        e.frame->pts = static_cast<int64_t>(i);
        if (avcodec_send_frame(e.codec, e.frame) < 0) {
            return "send_frame failed";
        }
        if (auto err = e.Drain(); !err.empty()) {
            return err;
        }
    }
    return e.Finish();
}

// The frame count is per channel. The level should lie within -1 to 1, because the integer formats
// do not clamp it.
void WriteConstantWav(const std::filesystem::path& path, WavSamples kind, int channels, int rate, int frames, float level)
{
    const int bytesPerSample = kind == WavSamples::U8 ? 1 : kind == WavSamples::S16 ? 2 : 4;
    const uint32_t dataBytes = static_cast<uint32_t>(frames * channels * bytesPerSample);
    std::string out;
    // WAV numbers are stored low byte first, whatever the machine's own order: 44100 is written as
    // 44 AC 00 00 in hex.
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
        }
    };
    auto u16 = [&](uint16_t v) {
        out.push_back(static_cast<char>(v & 0xff));
        out.push_back(static_cast<char>(v >> 8));
    };
    out += "RIFF";
    // The size leaves out the first 8 bytes. The 36 are 4 for WAVE, 24 for the format chunk and 8
    // for the data chunk's header.
    u32(36 + dataBytes);
    out += "WAVEfmt ";
    u32(16);
    // Format tag 3 is floating point and 1 is integer PCM.
    u16(kind == WavSamples::F32 ? 3 : 1);
    u16(static_cast<uint16_t>(channels));
    u32(static_cast<uint32_t>(rate));
    u32(static_cast<uint32_t>(rate * channels * bytesPerSample));
    u16(static_cast<uint16_t>(channels * bytesPerSample));
    u16(static_cast<uint16_t>(bytesPerSample * 8));
    out += "data";
    u32(dataBytes);
    for (int i = 0; i < frames * channels; ++i) {
        if (kind == WavSamples::U8) {
            // 8-bit WAV samples are unsigned with silence at 128, so 0.5 gives 191.5, rounded to
            // 192. The wider integer format is signed, where 0.5 becomes 16384.
            out.push_back(static_cast<char>(static_cast<uint8_t>(std::lround(128.0f + level * 127.0f))));
        } else if (kind == WavSamples::S16) {
            u16(static_cast<uint16_t>(static_cast<int16_t>(std::lround(level * 32767.0f))));
        } else {
            uint32_t bits = 0;
            // Copies the float's bit pattern, not its value, so that u32 can write it in WAV byte
            // order.
            std::memcpy(&bits, &level, 4);
            u32(bits);
        }
    }
    WriteBytes(path, out);
}

// Encodes a 440 Hz sine with a peak of 0.5, the same in each channel. The frame count is per
// channel, so passing the rate gives one second.
std::string WriteToneOgg(const std::filesystem::path& path, int channels, int rate, int frames)
{
    Encoding e;
    if (auto err = e.Open(path, avcodec_find_encoder_by_name("libvorbis")); !err.empty()) {
        return err;
    }
    e.codec->sample_fmt = AV_SAMPLE_FMT_FLTP;
    e.codec->sample_rate = rate;
    av_channel_layout_default(&e.codec->ch_layout, channels);
    // With this time base a timestamp is simply the index of a sample frame.
    e.codec->time_base = AVRational { 1, rate };
    e.codec->bit_rate = 96000;
    if (avcodec_open2(e.codec, e.codec->codec, nullptr) < 0) {
        return "cannot open the vorbis encoder";
    }
    if (auto err = e.Start(); !err.empty()) {
        return err;
    }
    // A frame size of 0 means that the encoder takes any length, so 1024 is used. The last piece
    // may be shorter: 44100 frames make 43 pieces of 1024 and one of 68.
    const int chunk = e.codec->frame_size > 0 ? e.codec->frame_size : 1024;
    for (int at = 0; at < frames; at += chunk) {
        int n = std::min(chunk, frames - at);
        // Drops the previous buffer, which the encoder may still be using, and resets the frame's
        // fields. That is why format, rate, length and layout are set again each time.
        av_frame_unref(e.frame);
        e.frame->format = AV_SAMPLE_FMT_FLTP;
        e.frame->sample_rate = rate;
        e.frame->nb_samples = n;
        av_channel_layout_copy(&e.frame->ch_layout, &e.codec->ch_layout);
        if (av_frame_get_buffer(e.frame, 0) < 0) {
            return "frame buffer";
        }
        for (int c = 0; c < channels; ++c) {
            // The sample format is planar, so each channel has its own array instead of being
            // interleaved.
            auto* plane = reinterpret_cast<float*>(e.frame->data[c]);
            for (int i = 0; i < n; ++i) {
                // The phase comes from the position in the whole tone, at + i, so the wave runs on
                // without a jump between pieces.
                plane[i] = 0.5f * static_cast<float>(std::sin(2.0 * M_PI * 440.0 * (at + i) / rate));
            }
        }
        e.frame->pts = at;
        if (avcodec_send_frame(e.codec, e.frame) < 0) {
            return "send_frame failed";
        }
        if (auto err = e.Drain(); !err.empty()) {
            return err;
        }
    }
    return e.Finish();
}

}

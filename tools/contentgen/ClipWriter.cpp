/*
 * Encodes drawn RGBA pictures as MPEG-4 video in an MP4 file. Write hands a temporary path to
 * Encode, which sets up the encoder and muxer, converts each picture to YUV and passes it through
 * Encoder::Send. Encoder holds the FFmpeg objects, so an early return with an error text still
 * releases them. The order is fixed: codec opened, header written, frames sent, encoder drained,
 * trailer written, file closed, and only then the rename.
 */
#include "contentgen/ClipWriter.h"

extern "C" {
#include <libavcodec/avcodec.h> // the sample clips are encoded with FFmpeg
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <vector>

namespace tools {

namespace {

// Owns what one encoding allocates, whatever way it ends.
struct Encoder {
    AVFormatContext* format { nullptr };
    AVCodecContext* codec { nullptr };
    AVStream* stream { nullptr };
    AVFrame* frame { nullptr };
    AVPacket* packet { nullptr };
    SwsContext* scaler { nullptr };

    // The output must be closed before the format context that points to it is freed. This runs as
    // Encode returns, so the file is already closed when Write renames it.
    ~Encoder()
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

    // Sends one picture and writes whatever packets are ready; a null picture drains the encoder.
    // EAGAIN means it wants more input and AVERROR_EOF that it is drained, so both count as
    // success.
    std::string Send(AVFrame* picture)
    {
        if (avcodec_send_frame(codec, picture) < 0) {
            return "the encoder refused a frame";
        }
        while (true) {
            const int r = avcodec_receive_packet(codec, packet);
            if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) {
                return {};
            }
            if (r < 0) {
                return "the encoder failed";
            }
            // The MP4 muxer drops a last sample that has no duration.
            if (packet->duration == 0) {
                packet->duration = 1;
            }
            // The muxer may choose a finer time base than the codec's 1/fps. At 25 fps and a
            // stream base of 1/12800, pts 3 becomes 3 * 12800 / 25 = 1536. The duration above is
            // set first because it counts codec ticks.
            av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            // This call takes over the packet's data and leaves the packet blank, ready for the
            // next receive.
            if (av_interleaved_write_frame(format, packet) < 0) {
                return "cannot write a frame";
            }
        }
    }
};

std::string Encode(const std::filesystem::path& path, int width, int height, int fps, int frames, const ClipWriter::DrawFrame& draw)
{
    Encoder e;
    const AVCodec* mpeg4 = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    if (!mpeg4) {
        return "no MPEG-4 encoder";
    }
    // The format is named outright because the temporary path ends in ".tmp", which says nothing
    // about the container.
    if (avformat_alloc_output_context2(&e.format, nullptr, "mp4", path.c_str()) < 0 || !e.format) {
        return "no MP4 muxer";
    }
    e.stream = avformat_new_stream(e.format, nullptr);
    e.codec = avcodec_alloc_context3(mpeg4);
    e.frame = av_frame_alloc();
    e.packet = av_packet_alloc();
    if (!e.stream || !e.codec || !e.frame || !e.packet) {
        return "out of memory";
    }
    e.codec->width = width;
    e.codec->height = height;
    // One tick is one frame, so the frame index serves as pts: at 25 fps, frame 50 is shown at 2
    // seconds.
    e.codec->time_base = AVRational { 1, fps };
    e.codec->framerate = AVRational { fps, 1 };
    e.codec->pix_fmt = AV_PIX_FMT_YUV420P;
    e.codec->gop_size = fps;
    e.codec->max_b_frames = 0;
    // Asks for a constant quantiser of 4, given in lambda units, instead of a target bit rate.
    e.codec->flags |= AV_CODEC_FLAG_QSCALE;
    e.codec->global_quality = FF_QP2LAMBDA * 4;
    if (e.format->oformat->flags & AVFMT_GLOBALHEADER) {
        e.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    // The parameters are copied after opening, since the codec headers the muxer needs are
    // produced then.
    if (avcodec_open2(e.codec, mpeg4, nullptr) < 0 || avcodec_parameters_from_context(e.stream->codecpar, e.codec) < 0) {
        return "cannot open the MPEG-4 encoder";
    }
    e.stream->time_base = e.codec->time_base;
    if (avio_open(&e.format->pb, path.c_str(), AVIO_FLAG_WRITE) < 0 || avformat_write_header(e.format, nullptr) < 0) {
        return "cannot start " + path.string();
    }
    e.frame->format = AV_PIX_FMT_YUV420P;
    e.frame->width = width;
    e.frame->height = height;
    e.scaler = sws_getContext(width, height, AV_PIX_FMT_RGBA, width, height, AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (av_frame_get_buffer(e.frame, 0) < 0 || !e.scaler) {
        return "out of memory";
    }
    for (int i = 0; i < frames; ++i) {
        const std::vector<std::uint8_t> rgba = draw(i);
        // The size is checked before sws_scale reads height rows of width * 4 bytes; 320 x 180
        // needs 230400. The encoder may still hold the previous picture's buffer, so the frame
        // must be made writable before it is drawn over.
        if (rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4 || av_frame_make_writable(e.frame) < 0) {
            return "frame " + std::to_string(i) + " has the wrong size";
        }
        const uint8_t* rows[1] = { rgba.data() };
        const int stride[1] = { width * 4 };
        sws_scale(e.scaler, rows, stride, 0, height, e.frame->data, e.frame->linesize);
        e.frame->pts = i;
        if (auto error = e.Send(e.frame); !error.empty()) {
            return error;
        }
    }
    // Packets still held by the encoder have to be written before the trailer, which completes the
    // file's index.
    if (auto error = e.Send(nullptr); !error.empty()) {
        return error;
    }
    return av_write_trailer(e.format) < 0 ? "cannot finish " + path.string() : std::string {};
}

}

std::string ClipWriter::Write(const std::filesystem::path& path, int width, int height, int fps, int frames, const DrawFrame& draw)
{
    // The temporary file sits beside the target, so the rename stays within one directory.
    const std::filesystem::path temporary = path.string() + ".tmp";
    std::string error = Encode(temporary, width, height, fps, frames, draw);
    std::error_code ec;
    if (error.empty()) {
        std::filesystem::rename(temporary, path, ec);
        if (ec) {
            error = "cannot rename " + temporary.string() + ": " + ec.message();
        }
    }
    // Also reached when the rename fails; the message was built before ec is reused here.
    if (!error.empty()) {
        std::filesystem::remove(temporary, ec);
    }
    return error;
}

}

// A downloaded selling-point clip through the video decoder: the demuxer
// probes whatever arrives, and every frame it offers is decoded and
// converted. FFmpeg reads the clip by address, so each input is written to
// the target's scratch folder first.
#include "FuzzWorld.h"

#include "engine/media/VideoDecoder.h"

#include <fstream>

namespace {

// Enough frames to walk the decoder and the converter past the first
// picture, few enough that a long clip cannot stall a run.
constexpr int MaxFrames = 24;

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto path = fuzz::TempFolder() / "clip.mp4";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    engine::VideoDecoder decoder;
    if (decoder.Open(path.string())) {
        engine::Image frame;
        double at = 0.0;
        for (int i = 0; i < MaxFrames && decoder.DecodeNext(frame, at); ++i) {
        }
        (void)decoder.SeekToStart();
        (void)decoder.DecodeNext(frame, at);
    }
    return 0;
}

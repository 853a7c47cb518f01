/*
 * Turns WAV or OGG Vorbis bytes into an interleaved stereo float clip at the caller's rate.
 * LoadFile checks that the path is a regular file within the size limit, reads it whole and hands
 * the bytes to Decode, which picks a decoder by the leading bytes, checks the length and resamples
 * before it builds the clip. Vorbis data is pulled through callbacks over the bytes in memory, so
 * those must stay alive while decoding runs. Failures go through Fail, which logs them and fills
 * the optional error text; DecodeVorbis itself only hands back a reason.
 */
#include "engine/media/AudioClip.h"

#include "engine/core/Log.h"
#include "engine/media/WavDecoder.h"

#include <vorbis/vorbisfile.h> // OGG Vorbis decoding

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

namespace engine {

namespace {

// Guards against files and streams that would eat the memory: a clip is at
// most this long once decoded, and a file at most this big.
constexpr double MaxClipSeconds = 30.0 * 60.0;
constexpr uintmax_t MaxFileBytes = 512u * 1024u * 1024u;

bool Fail(std::string* error, const std::string& message)
{
    Log::Error("[AudioClip] " + message);
    if (error) {
        *error = message;
    }
    return false;
}

// Linear interpolation between neighbouring frames; enough for effects and
// music that are authored near the mixer's rate already.
std::vector<float> Resample(const std::vector<float>& stereo, int fromRate, int toRate)
{
    // Empty input must leave here, because the index clamps below would otherwise settle on frame
    // -1.
    if (fromRate == toRate || stereo.empty()) {
        return stereo;
    }
    const int64_t inFrames = static_cast<int64_t>(stereo.size() / 2);
    // The length scales with the rate ratio: 3 frames from 24000 to 48000 give 6. The floor of 1
    // keeps a tiny clip from rounding away, as 1 frame from 48000 to 8000 would (0.17).
    const int64_t outFrames = std::max<int64_t>(1, std::llround(static_cast<double>(inFrames) * toRate / fromRate));
    std::vector<float> out(static_cast<size_t>(outFrames) * 2);
    const double step = static_cast<double>(fromRate) / toRate;
    for (int64_t i = 0; i < outFrames; ++i) {
        double at = static_cast<double>(i) * step;
        int64_t i0 = std::min<int64_t>(static_cast<int64_t>(at), inFrames - 1);
        // The last input frame has no right neighbour, so its value is held. With 3 frames and a
        // step of 0.5, i = 5 reads at 2.5, where i0 and i1 are both 2.
        int64_t i1 = std::min<int64_t>(i0 + 1, inFrames - 1);
        float frac = static_cast<float>(at - static_cast<double>(i0));
        for (int c = 0; c < 2; ++c) {
            float a = stereo[static_cast<size_t>(i0 * 2 + c)];
            float b = stereo[static_cast<size_t>(i1 * 2 + c)];
            out[static_cast<size_t>(i * 2 + c)] = a + (b - a) * frac;
        }
    }
    return out;
}

struct MemoryReader {
    std::span<const uint8_t> bytes;
    size_t at { 0 };
};

// Follows fread: the result counts whole items, not bytes, and 0 at the end of the data tells
// vorbisfile that nothing is left.
size_t ReadMemory(void* into, size_t size, size_t count, void* source)
{
    auto* r = static_cast<MemoryReader*>(source);
    if (size == 0) {
        return 0;
    }
    size_t wanted = size * count;
    size_t left = r->bytes.size() - r->at;
    // Rounded down to whole items: with 10 bytes left and a size of 4, 8 bytes are copied and 2 is
    // returned.
    size_t n = std::min(wanted, left) / size * size;
    std::memcpy(into, r->bytes.data() + r->at, n);
    r->at += n;
    return n / size;
}

int SeekMemory(void* source, ogg_int64_t offset, int whence)
{
    auto* r = static_cast<MemoryReader*>(source);
    ogg_int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<ogg_int64_t>(r->at) : static_cast<ogg_int64_t>(r->bytes.size());
    ogg_int64_t to = base + offset;
    // The end itself is a valid target, since vorbisfile seeks there to learn the stream's length.
    // A refused seek leaves the position unchanged.
    if (to < 0 || to > static_cast<ogg_int64_t>(r->bytes.size())) {
        return -1;
    }
    r->at = static_cast<size_t>(to);
    return 0;
}

long TellMemory(void* source) { return static_cast<long>(static_cast<MemoryReader*>(source)->at); }

bool DecodeVorbis(std::span<const uint8_t> bytes, std::vector<float>& stereo, int& rate, std::string& error)
{
    MemoryReader reader { bytes, 0 };
    // The close callback is null because the bytes belong to the caller; ov_clear then has no
    // source to close.
    ov_callbacks callbacks { ReadMemory, SeekMemory, nullptr, TellMemory };
    OggVorbis_File file;
    if (ov_open_callbacks(&reader, &file, nullptr, 0, callbacks) != 0) {
        error = "not a readable OGG Vorbis stream";
        return false;
    }
    // Made only after a successful open, so every return below releases the decoder state.
    struct Closer {
        OggVorbis_File* f;
        ~Closer() { ov_clear(f); }
    } closer { &file };

    vorbis_info* info = ov_info(&file, -1);
    if (!info || info->rate <= 0 || info->channels < 1 || info->channels > 2) {
        error = "unsupported OGG Vorbis layout (mono or stereo only)";
        return false;
    }
    rate = static_cast<int>(info->rate);
    const int channels = info->channels;
    // At 48000 Hz this comes to 86,400,000 frames.
    const int64_t maxFrames = static_cast<int64_t>(MaxClipSeconds * rate);
    int section = 0;
    int firstSection = -1;
    while (true) {
        float** pcm = nullptr;
        long got = ov_read_float(&file, &pcm, 4096, &section);
        if (got == 0) {
            break;
        }
        // A hole is a gap in the data. Decoding carries on after it, and the missing part is not
        // filled with silence.
        if (got == OV_HOLE) {
            continue;
        }
        if (got < 0) {
            error = "corrupt OGG Vorbis data";
            return false;
        }
        // Chained streams can move to another section between reads. All samples land in one
        // buffer under one rate, so a section laid out differently from the first cannot be joined
        // on.
        if (firstSection < 0) {
            firstSection = section;
        } else if (section != firstSection) {
            vorbis_info* now = ov_info(&file, section);
            if (!now || now->rate != info->rate || now->channels != channels) {
                error = "OGG Vorbis stream changes its layout midway";
                return false;
            }
        }
        // Checked before appending, so the buffer never grows past the limit.
        if (static_cast<int64_t>(stereo.size() / 2) + got > maxFrames) {
            error = "OGG Vorbis stream is too long";
            return false;
        }
        for (long i = 0; i < got; ++i) {
            float l = pcm[0][i];
            // Mono goes to both sides; pcm[1] must not be read then, as there is only one channel.
            float r = channels == 2 ? pcm[1][i] : l;
            stereo.push_back(l);
            stereo.push_back(r);
        }
    }
    if (stereo.empty()) {
        error = "OGG Vorbis stream holds no sound";
        return false;
    }
    return true;
}

bool HasPrefix(std::span<const uint8_t> bytes, size_t at, const char* text)
{
    size_t n = std::strlen(text);
    // The length test comes first, so short input never reaches memcmp.
    return bytes.size() >= at + n && std::memcmp(bytes.data() + at, text, n) == 0;
}

}

AudioClip::AudioClip(std::string name, std::vector<float> stereoSamples, int sampleRate)
    : name_(std::move(name))
    , samples_(std::move(stereoSamples))
    , sampleRate_(sampleRate > 0 ? sampleRate : 0)
{
    // Samples are left/right pairs; a stray last one is dropped so that frames() covers the whole
    // vector.
    if (samples_.size() % 2 != 0) {
        samples_.pop_back();
    }
}

std::shared_ptr<AudioClip> AudioClip::LoadFile(const std::filesystem::path& path, int sampleRate, std::string* error)
{
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        Fail(error, "no such audio file: " + path.string());
        return nullptr;
    }
    uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec || size > MaxFileBytes) {
        Fail(error, "audio file is unreadable or too big: " + path.string());
        return nullptr;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    std::ifstream in(path, std::ios::binary);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
        Fail(error, "cannot read audio file: " + path.string());
        return nullptr;
    }
    std::string reason;
    // Decode has already logged its failure, so only the caller's text is extended with the path.
    // An empty file also ends up there, refused as an unknown format.
    auto clip = Decode(path.stem().string(), bytes, sampleRate, &reason);
    if (!clip && error) {
        *error = reason + " (" + path.string() + ")";
    }
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::Decode(std::string name, std::span<const uint8_t> bytes, int sampleRate, std::string* error)
{
    if (sampleRate <= 0) {
        Fail(error, "bad mixer sample rate for " + name);
        return nullptr;
    }
    std::vector<float> stereo;
    int rate = 0;
    std::string reason;
    bool ok = false;
    if (HasPrefix(bytes, 0, "RIFF") && HasPrefix(bytes, 8, "WAVE")) {
        ok = DecodeWav(bytes, stereo, rate, reason);
    } else if (HasPrefix(bytes, 0, "OggS")) {
        ok = DecodeVorbis(bytes, stereo, rate, reason);
    } else {
        reason = "unknown audio format (WAV or OGG Vorbis expected)";
    }
    // DecodeVorbis has already kept to this limit; here it is applied to WAV sound too, at the
    // source rate and before resampling.
    if (ok && static_cast<double>(stereo.size() / 2) > MaxClipSeconds * rate) {
        ok = false;
        reason = "sound is too long";
    }
    if (!ok) {
        Fail(error, "cannot load " + name + ": " + reason);
        return nullptr;
    }
    return std::make_shared<AudioClip>(std::move(name), Resample(stereo, rate, sampleRate), sampleRate);
}

}

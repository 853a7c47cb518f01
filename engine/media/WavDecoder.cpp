/*
 * Turns the bytes of a WAV file into interleaved stereo floats, keeping no state between calls.
 * SDL parses the file into a buffer of its own, then the samples are converted in a work vector to
 * two float channels at an unchanged rate and copied out. The samples and the rate are written
 * only once the checks have passed, so a failed call changes nothing but the error text.
 */
#include "engine/media/WavDecoder.h"

// WAV parsing and sample conversion only; SDL's audio devices stay with the
// platform, which opens the output.
#include <SDL.h>

#include <algorithm>
#include <cstring>

namespace engine {

namespace {
// Upper bound on a WAV's converted size, so that a lying header cannot make
// the conversion allocate without limit.
constexpr size_t MaxConvertedBytes = 1024u * 1024u * 1024u;
}

bool DecodeWav(std::span<const uint8_t> bytes, std::vector<float>& stereo, int& sampleRate, std::string& error)
{
    if (bytes.size() > static_cast<size_t>(INT32_MAX)) {
        error = "WAV file is too big";
        return false;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!rw) {
        error = std::string("cannot read WAV data: ") + SDL_GetError();
        return false;
    }
    SDL_AudioSpec spec {};
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    // freesrc = 1: SDL closes the reader whatever happens.
    if (!SDL_LoadWAV_RW(rw, 1, &spec, &buffer, &length)) {
        error = std::string("bad WAV file: ") + SDL_GetError();
        return false;
    }
    // Frees SDL's sample buffer on every return below, the failures included.
    struct WavBuffer {
        Uint8* data;
        ~WavBuffer() { SDL_FreeWAV(data); }
    } wav { buffer };
    if (spec.freq <= 0 || spec.channels == 0) {
        error = "WAV file has no usable format";
        return false;
    }

    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_F32SYS, 2, spec.freq) < 0) {
        error = std::string("unsupported WAV format: ") + SDL_GetError();
        return false;
    }
    size_t converted = static_cast<size_t>(length) * static_cast<size_t>(cvt.len_mult);
    if (converted > MaxConvertedBytes || length > static_cast<Uint32>(INT32_MAX)) {
        error = "WAV file is too big";
        return false;
    }
    // SDL converts in place, so the buffer needs room for the largest stage: with a len_mult of 4,
    // 1000 bytes of input need 4000.
    std::vector<uint8_t> work(std::max<size_t>(converted, length));
    std::memcpy(work.data(), buffer, length);
    cvt.len = static_cast<int>(length);
    cvt.buf = work.data();
    if (cvt.needed && SDL_ConvertAudio(&cvt) != 0) {
        error = std::string("cannot convert WAV samples: ") + SDL_GetError();
        return false;
    }
    size_t resultBytes = cvt.needed ? static_cast<size_t>(cvt.len_cvt) : length;
    // A stereo float frame takes 8 bytes: 4000 bytes give 500 frames, and an incomplete last frame
    // is dropped.
    size_t frames = resultBytes / (2 * sizeof(float));
    if (frames == 0) {
        error = "WAV file holds no sound";
        return false;
    }
    stereo.resize(frames * 2);
    std::memcpy(stereo.data(), work.data(), frames * 2 * sizeof(float));
    sampleRate = spec.freq;
    return true;
}

}

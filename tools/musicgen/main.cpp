// vordi-musicgen: composes the showroom's sample music and encodes each
// layer as OGG Vorbis, so the app ships real compressed pieces.
//
//   vordi-musicgen --out DIR --source FILE
//
// Every piece is two bars at 120 beats a minute (4 s), so a layer loops on
// the beat. Its main layers (pad, bass) always sound; its intensity layers
// (beat, arpeggio, lead) join one by one as the intensity rises. --out
// receives one file per layer, PIECE_LAYER.ogg, for listening; --source a
// C++ file holding the same bytes, compiled into the showroom.

#include "common/AtomicFile.h"

#include <vorbis/vorbisenc.h> // OGG Vorbis encoding

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <iomanip>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int Rate = 22050;
constexpr float Beat = 0.5f;
constexpr float Length = 8.0f * Beat;

int Fail(const std::string& message)
{
    std::fprintf(stderr, "[musicgen] %s\n", message.c_str());
    return 1;
}

float Hz(int midi) { return 440.0f * std::pow(2.0f, static_cast<float>(midi - 69) / 12.0f); }

// One note added into a mono buffer, with a short attack and an exponential
// decay so that notes never click at their ends.
void Note(std::vector<float>& out, float start, float duration, int midi, float level, float decay, bool square = false)
{
    const auto first = static_cast<std::size_t>(start * Rate);
    const auto count = static_cast<std::size_t>(duration * Rate);
    const float freq = Hz(midi);
    for (std::size_t i = 0; i < count && first + i < out.size(); ++i) {
        const float t = static_cast<float>(i) / Rate;
        const float attack = std::min(1.0f, t / 0.01f);
        const float release = std::min(1.0f, (duration - t) / 0.02f);
        const float phase = 2.0f * std::numbers::pi_v<float> * freq * t;
        float wave = std::sin(phase);
        if (square) {
            // A soft square: the first three odd harmonics.
            wave = wave + std::sin(3.0f * phase) / 3.0f + std::sin(5.0f * phase) / 5.0f;
        }
        out[first + i] += level * attack * release * std::exp(-decay * t) * wave;
    }
}

// A drum hit: a falling sine for the kick, seeded noise for the hats.
void Hit(std::vector<float>& out, float start, bool kick, float level, std::uint32_t& seed)
{
    const auto first = static_cast<std::size_t>(start * Rate);
    const float duration = kick ? 0.25f : 0.06f;
    const auto count = static_cast<std::size_t>(duration * Rate);
    float phase = 0.0f;
    for (std::size_t i = 0; i < count && first + i < out.size(); ++i) {
        const float t = static_cast<float>(i) / Rate;
        float wave;
        if (kick) {
            phase += 2.0f * std::numbers::pi_v<float> * (50.0f + 90.0f * std::exp(-30.0f * t)) / Rate;
            wave = std::sin(phase) * std::exp(-12.0f * t);
        } else {
            seed = seed * 1664525u + 1013904223u;
            wave = (static_cast<float>(seed >> 8) / 8388608.0f - 1.0f) * std::exp(-60.0f * t);
        }
        out[first + i] += level * wave;
    }
}

struct Layer {
    std::string name;
    bool intensity { false };
    float volume { 1.0f };
    std::vector<float> samples;
};

struct Piece {
    std::string name;
    std::vector<Layer> layers;
};

// A piece over two chords, one a bar: `root` is the first chord's root,
// `second` how far the second chord's root lies from it, and `third` the
// third of both (4 major, 3 minor).
Piece Compose(const std::string& name, int root, int second, int third, std::uint32_t seed)
{
    const std::size_t frames = static_cast<std::size_t>(Length * Rate);
    auto blank = [&] { return std::vector<float>(frames, 0.0f); };
    Layer pad { "Pad", false, 1.0f, blank() };
    Layer bass { "Bass", false, 0.8f, blank() };
    Layer beat { "Beat", true, 0.7f, blank() };
    Layer arp { "Arp", true, 0.6f, blank() };
    Layer lead { "Lead", true, 0.5f, blank() };
    const int roots[2] = { root, root + second };
    for (int bar = 0; bar < 2; ++bar) {
        const float at = static_cast<float>(bar) * 4.0f * Beat;
        const int r = roots[bar];
        for (int step : { 0, third, 7 }) {
            Note(pad.samples, at, 4.0f * Beat, r + step, 0.18f, 0.3f);
        }
        for (int b = 0; b < 4; ++b) {
            Note(bass.samples, at + static_cast<float>(b) * Beat, Beat, r - 12, 0.45f, 3.0f, true);
            Hit(beat.samples, at + static_cast<float>(b) * Beat, b % 2 == 0, 0.6f, seed);
            Hit(beat.samples, at + (static_cast<float>(b) + 0.5f) * Beat, false, 0.25f, seed);
        }
        const int pattern[8] = { 0, third, 7, 12, 7, third, 0, 7 };
        for (int s = 0; s < 8; ++s) {
            Note(arp.samples, at + static_cast<float>(s) * Beat / 2.0f, Beat / 2.0f, r + 12 + pattern[s], 0.2f, 6.0f);
        }
        Note(lead.samples, at, 1.5f * Beat, r + 24 + 7, 0.22f, 1.0f);
        Note(lead.samples, at + 1.5f * Beat, 2.5f * Beat, r + 24 + third, 0.22f, 0.8f);
    }
    return { name, { pad, bass, beat, arp, lead } };
}

// Mono samples to an OGG Vorbis stream at the lowest quality that still
// sounds clean: the layers are small, a few tens of kilobytes each.
bool Encode(const std::vector<float>& samples, std::vector<std::uint8_t>& out)
{
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, 1, Rate, 0.0f) != 0) {
        vorbis_info_clear(&info);
        return false;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_comment_add_tag(&comment, "ENCODER", "vordi-musicgen");
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    // A fixed serial keeps the build's output the same from run to run.
    ogg_stream_init(&stream, 0x566f7264);
    ogg_page page;
    ogg_packet packet;
    auto append = [&] {
        out.insert(out.end(), page.header, page.header + page.header_len);
        out.insert(out.end(), page.body, page.body + page.body_len);
    };
    ogg_packet header, headerComment, headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    while (ogg_stream_flush(&stream, &page) != 0) {
        append();
    }
    constexpr std::size_t Chunk = 4096;
    bool ending = false;
    for (std::size_t at = 0; !ending;) {
        const std::size_t n = std::min(Chunk, samples.size() - at);
        if (n == 0) {
            vorbis_analysis_wrote(&dsp, 0);
            ending = true;
        } else {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(n));
            std::copy(samples.begin() + static_cast<std::ptrdiff_t>(at), samples.begin() + static_cast<std::ptrdiff_t>(at + n), buffer[0]);
            vorbis_analysis_wrote(&dsp, static_cast<int>(n));
            at += n;
        }
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            while (vorbis_bitrate_flushpacket(&dsp, &packet) != 0) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0) {
                    append();
                }
            }
        }
    }
    while (ogg_stream_flush(&stream, &page) != 0) {
        append();
    }
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return !out.empty();
}

}

int main(int argc, char** argv)
{
    fs::path outDir, sourceOut;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string arg = argv[i];
        if (arg == "--out") {
            outDir = argv[i + 1];
        } else if (arg == "--source") {
            sourceOut = argv[i + 1];
        }
    }
    if (outDir.empty() || sourceOut.empty()) {
        std::fprintf(stderr, "usage: vordi-musicgen --out DIR --source FILE\n");
        return 2;
    }
    std::error_code ec;
    fs::create_directories(outDir, ec);
    fs::create_directories(sourceOut.parent_path(), ec);

    // Horizon: C major to A major; Dunes: D minor to B flat minor.
    const Piece pieces[] = { Compose("Horizon", 60, -3, 4, 17u), Compose("Dunes", 62, -4, 3, 29u) };
    std::ostringstream source;
    std::ostringstream table;
    table << std::fixed << std::setprecision(2);
    source << "// Generated by vordi-musicgen; do not edit.\n"
              "#include \"Vehicles/Music/SampleMusic.h\"\n\n"
              "namespace {\n";
    int index = 0;
    for (const auto& piece : pieces) {
        for (const auto& layer : piece.layers) {
            std::vector<std::uint8_t> ogg;
            if (!Encode(layer.samples, ogg)) {
                return Fail("cannot encode " + piece.name + " " + layer.name);
            }
            const fs::path file = outDir / (piece.name + "_" + layer.name + ".ogg");
            if (!tools::WriteFileAtomically(file, std::string(ogg.begin(), ogg.end()))) {
                return Fail("cannot write " + file.string());
            }
            source << "const unsigned char Layer" << index << "[] = {";
            for (std::size_t i = 0; i < ogg.size(); ++i) {
                source << (i % 16 == 0 ? "\n    " : " ") << static_cast<int>(ogg[i]) << ",";
            }
            source << "\n};\n";
            table << "    { \"" << piece.name << "\", \"" << layer.name << "\", " << (layer.intensity ? "true" : "false") << ", "
                  << layer.volume << "f, Layer" << index << ", sizeof Layer" << index << " },\n";
            ++index;
        }
    }
    source << "}\n\nconst SampleMusic::Layer SampleMusic::Layers[] = {\n"
           << table.str() << "};\nconst std::size_t SampleMusic::LayerCount = " << index << ";\n";
    if (!tools::WriteFileAtomically(sourceOut, source.str())) {
        return Fail("cannot write " + sourceOut.string());
    }
    return 0;
}

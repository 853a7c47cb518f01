/*
 * Checks that the engine note follows the engine, by driving a car, taking the world's audio mix
 * as samples and measuring its pitch. Listen pulls half a second from the mixer, Fundamental finds
 * how often the wave repeats, and the result is compared with the revs the sound component was
 * given. The car must be held near its speed before listening, because the pitch eases towards its
 * target. A second test checks the volume and pitch formulas alone, without audio.
 */
#include "DrivingFixture.h"

#include "Vehicles/Driving/EngineSound.h"

#include "engine/media/AudioSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Half a second of the world's mix, mono.
std::vector<float> Listen(engine::World& world)
{
    auto& mixer = engine::AudioSystem::Of(world).Mixer();
    // Half the sample rate is half a second: 24000 frames at 48 kHz. The stereo buffer needs twice
    // that, since left and right samples alternate.
    const int frames = mixer.sampleRate() / 2;
    std::vector<float> stereo(static_cast<std::size_t>(frames) * 2);
    mixer.Mix(stereo.data(), frames);
    std::vector<float> mono(static_cast<std::size_t>(frames));
    for (int i = 0; i < frames; ++i) {
        mono[static_cast<std::size_t>(i)] = 0.5f * (stereo[static_cast<std::size_t>(i) * 2] + stereo[static_cast<std::size_t>(i) * 2 + 1]);
    }
    return mono;
}

// The repetition rate of the sound: the lag of the strongest autocorrelation between 20 and 400 Hz.
float Fundamental(const std::vector<float>& s, int sampleRate)
{
    int best = 0;
    double bestScore = -1.0;
    // A short lag means a high note, so the search runs from 400 Hz down to 20 Hz. At 48 kHz these
    // are lags 120 to 2400, and a best lag of 480 would mean 100 Hz.
    for (int lag = sampleRate / 400; lag <= sampleRate / 20; ++lag) {
        double sum = 0.0, energy = 0.0;
        for (std::size_t i = 0; i + static_cast<std::size_t>(lag) < s.size(); ++i) {
            sum += static_cast<double>(s[i]) * s[i + static_cast<std::size_t>(lag)];
            energy += static_cast<double>(s[i]) * s[i];
        }
        // Longer lags leave fewer pairs to add up. Dividing by the energy of the same samples
        // keeps the scores comparable, with about 1 for a perfect repeat.
        const double score = energy > 0.0 ? sum / energy : 0.0;
        // The first lag within 2 % of the best is the period; its multiples score as high.
        if (score > bestScore * 1.02) {
            bestScore = score;
            best = lag;
        }
    }
    return best > 0 ? static_cast<float>(sampleRate) / static_cast<float>(best) : 0.0f;
}

// Writes a 16-bit mono WAV for listening, when VORDI_ENGINE_WAV_DIR names a folder.
void KeepForListening(const std::vector<float>& s, int sampleRate, const std::string& name)
{
    const char* dir = std::getenv("VORDI_ENGINE_WAV_DIR");
    if (!dir) {
        return;
    }
    std::ofstream out(std::string(dir) + "/" + name, std::ios::binary);
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    const auto bytes = static_cast<uint32_t>(s.size() * 2);
    out.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: the header is 44 bytes long, so 36 of them
    // count along with the samples.
    u32(36 + bytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(static_cast<uint32_t>(sampleRate));
    // Bytes per second, at two bytes a sample and one channel.
    u32(static_cast<uint32_t>(sampleRate) * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(bytes);
    for (float v : s) {
        // Clamped before scaling, because a mix louder than full scale would not fit into 16 bits
        // and would wrap round.
        u16(static_cast<uint16_t>(static_cast<int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f))));
    }
}

TEST(EngineSound, ThePitchRisesWithTheRevsAsTheCarSpeedsUp)
{
    DrivingCar c;
    auto& sound = c.root->CreateChild("EngineSound").AddComponent<EngineSound>();
    c.input->engineSound = &sound;
    const int rate = engine::AudioSystem::Of(c.d.world).Mixer().sampleRate();
    struct Heard {
        float mph, rpm, hertz;
    };
    std::vector<Heard> heard;
    for (float mph : { 6.0f, 15.0f }) {
        // The limit of 2000 steps is 40 seconds of driving; a car that never gets to the speed
        // leaves the loop instead of hanging the test.
        for (int i = 0; i < 2000 && c.car->CurrentSpeed() < mph; ++i) {
            c.MoveFor(0.02f, 0.0f, 1.0f, 0.0f);
        }
        ASSERT_EQ(c.car->CurrentGear(), 0) << "both speeds are in first gear, where the revs follow the speed";
        // Held at that speed a moment, for the eased pitch to settle.
        for (int i = 0; i < 40; ++i) {
            // Full throttle below the target speed and none above it keeps the car close to it for
            // 40 steps, 0.8 seconds.
            c.MoveFor(0.02f, 0.0f, c.car->CurrentSpeed() < mph ? 1.0f : 0.0f, 0.0f);
        }
        const auto samples = Listen(c.d.world);
        heard.push_back({ c.car->CurrentSpeed(), sound.engineCurrentRPM, Fundamental(samples, rate) });
        KeepForListening(samples, rate, "engine-" + std::to_string(static_cast<int>(mph)) + "mph.wav");
    }
    // An assertion, since the pitch comparisons below mean little unless the revs really differ.
    ASSERT_GT(heard[1].rpm, heard[0].rpm * 1.3f) << "the faster car revs higher";
    EXPECT_GT(heard[1].hertz, heard[0].hertz * 1.2f) << "the note rises with the revs: " << heard[0].hertz << " Hz, then " << heard[1].hertz << " Hz";
    // The tolerance is 12 % of the revs' ratio: if the revs double, the pitch ratio may lie
    // between 1.76 and 2.24.
    EXPECT_NEAR(heard[1].hertz / heard[0].hertz, heard[1].rpm / heard[0].rpm, 0.12f * heard[1].rpm / heard[0].rpm)
        << "the note's pitch is in proportion to the revs";
}

TEST(EngineSound, TheNoteIsLouderOnTheGas)
{
    // No car or world is needed, as the two targets are worked out here from the component's own
    // fields.
    EngineSound sound;
    const float idle = sound.TargetVolume();
    sound.gasPedalPressing = true;
    EXPECT_GT(sound.TargetVolume(), idle) << "pressing the gas makes the engine louder";
    sound.engineCurrentRPM = 2400.0f;
    EXPECT_FLOAT_EQ(sound.TargetPitch(), 1.0f) << "at 2400 rpm the note plays at its own pitch";
    // The revs stay at 2400, so the drop below 1.0 can come only from the shift.
    sound.isShifting = true;
    EXPECT_LT(sound.TargetPitch(), 1.0f) << "a gear change dips the note";
}

}

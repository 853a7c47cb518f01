/*
 * Checks that sound files load into interleaved stereo float samples at the mixer's rate, and that
 * unusable ones give no clip plus an error text. Each test writes its input into a fresh temporary
 * folder, runs it through AudioClip::LoadFile and inspects the result. The parameterised suites
 * share one test body, so a new format or broken file needs only a new table row.
 */
#include "engine/media/AudioClip.h"

#include "MediaTestFiles.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using media_test::WavSamples;
constexpr int MixerRate = 48000;

class AudioClipTest : public testing::Test {
protected:
    media_test::TempFolder folder;
};

struct WavCase {
    const char* name;
    WavSamples kind;
    int channels;
    int rate;
    float tolerance;
};

class AudioClipWavTest : public AudioClipTest, public testing::WithParamInterface<WavCase> { };

TEST_P(AudioClipWavTest, LoadsAsStereoAtTheMixerRate)
{
    const WavCase& c = GetParam();
    auto path = folder / "level.wav";
    // The rate is passed twice, the second time as the frame count, so the file lasts one second
    // whatever its rate: 8000 frames at 8000 Hz must become 48000.
    media_test::WriteConstantWav(path, c.kind, c.channels, c.rate, c.rate, 0.5f);
    std::string error;
    auto clip = engine::AudioClip::LoadFile(path, MixerRate, &error);
    ASSERT_TRUE(clip) << c.name << " loads: " << error;
    EXPECT_EQ(clip->name(), "level") << "a clip is named after its file";
    EXPECT_EQ(clip->sampleRate(), MixerRate) << "converted to the mixer's rate";
    EXPECT_EQ(clip->frames(), MixerRate) << c.name << ": one second of sound stays one second";
    EXPECT_FLOAT_EQ(clip->length(), 1.0f) << "length in seconds";
    const auto& s = clip->samples();
    ASSERT_EQ(s.size(), size_t(2 * MixerRate)) << "interleaved stereo";
    // With 96000 samples these indices are 0, 48000 and 95999. Even ones are left and odd ones
    // right, so both channels and both ends of the resampled clip are looked at.
    for (size_t i : { size_t(0), s.size() / 2, s.size() - 1 }) {
        EXPECT_NEAR(s[i], 0.5f, c.tolerance) << c.name << ": sample " << i << " keeps its level in both channels";
    }
}

// The tolerances follow the sample width: one 8-bit step is about 0.008 of full scale, one 16-bit
// step about 0.00003.
INSTANTIATE_TEST_SUITE_P(Formats, AudioClipWavTest,
    testing::Values(WavCase { "mono_s16_22050", WavSamples::S16, 1, 22050, 1e-3f },
        WavCase { "stereo_s16_48000", WavSamples::S16, 2, 48000, 1e-3f },
        WavCase { "stereo_f32_44100", WavSamples::F32, 2, 44100, 1e-6f },
        WavCase { "mono_u8_8000", WavSamples::U8, 1, 8000, 1e-2f }),
    [](const testing::TestParamInfo<WavCase>& info) { return std::string(info.param.name); });

TEST_F(AudioClipTest, LoadsOggVorbisMonoAndStereo)
{
    for (int channels : { 1, 2 }) {
        auto path = folder / ("tone" + std::to_string(channels) + ".ogg");
        ASSERT_EQ(media_test::WriteToneOgg(path, channels, 44100, 44100), "") << "the OGG file can be written";
        std::string error;
        auto clip = engine::AudioClip::LoadFile(path, MixerRate, &error);
        ASSERT_TRUE(clip) << channels << " channel OGG loads: " << error;
        EXPECT_NEAR(clip->length(), 1.0f, 1e-3f) << "one second of Vorbis lasts one second";
        float peak = 0.0f;
        for (float v : clip->samples()) {
            peak = std::max(peak, std::fabs(v));
        }
        EXPECT_NEAR(peak, 0.5f, 0.05f) << "the tone's level survives decoding";
        if (channels == 1) {
            // Samples 1000 and 1001 are the left and right halves of frame 500.
            EXPECT_EQ(clip->samples()[1000], clip->samples()[1001]) << "mono plays on both sides";
        }
    }
}

// The bytes are a std::string because they may contain zeros; the fragment need only occur
// somewhere in the error text.
struct BadFile {
    const char* name;
    std::string bytes;
    std::string fragment;
};

class AudioClipErrorTest : public AudioClipTest, public testing::WithParamInterface<BadFile> { };

TEST_P(AudioClipErrorTest, FailsCleanlyWithAMessage)
{
    auto path = folder / "bad.snd";
    media_test::WriteBytes(path, GetParam().bytes);
    std::string error;
    auto clip = engine::AudioClip::LoadFile(path, MixerRate, &error);
    EXPECT_FALSE(clip) << GetParam().name << " gives no clip";
    EXPECT_NE(error.find(GetParam().fragment), std::string::npos) << GetParam().name << " says why; got: " << error;
}

// The RIFF row passes its length of 12, since a plain literal would end at the first zero byte,
// after five. The Ogg row starts with a real signature, so it has to fail in the Vorbis reader,
// not as an unknown format.
INSTANTIATE_TEST_SUITE_P(Files, AudioClipErrorTest,
    testing::Values(BadFile { "text", "hello, this is no sound", "unknown audio format" },
        BadFile { "empty", "", "unknown audio format" },
        BadFile { "riff_without_chunks", std::string("RIFF\x04\x00\x00\x00WAVE", 12), "bad WAV file" },
        BadFile { "ogg_garbage", "OggS" + std::string(200, '\x11'), "not a readable OGG Vorbis stream" }),
    [](const testing::TestParamInfo<BadFile>& info) { return std::string(info.param.name); });

TEST_F(AudioClipTest, AMissingFileFailsWithAMessage)
{
    std::string error;
    EXPECT_FALSE(engine::AudioClip::LoadFile(folder / "none.wav", MixerRate, &error)) << "no clip from a missing file";
    EXPECT_NE(error.find("no such audio file"), std::string::npos) << "the error says why: " << error;
}

}

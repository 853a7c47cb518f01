/*
 * Checks voice playback and mixing without any sound output. Time is moved by stepping a silent
 * device in 20 ms frames, after which the tests read the voice's position and playing state.
 * Levels are checked by calling Mix directly on clips of constant value, so an expected sample is
 * simply the product of the gains involved. The last two tests build their own objects, as they
 * are about lifetime and the choice of device.
 */
#include "engine/media/AudioMixer.h"

#include "engine/media/AudioVoice.h"
#include "engine/media/AudioSystem.h"
#include "engine/media/SilentAudioDevice.h"
#include "engine/platform/SdlAudioDevice.h"
#include "engine/testing/TestDriver.h"

#include "MediaTestFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

constexpr int Rate = 48000;
constexpr float Frame = 0.02f;

// The length is given in seconds, and the factor 2 is for the interleaved channels: one second
// makes 96000 floats, or 48000 frames.
std::shared_ptr<engine::AudioClip> ConstantClip(float seconds, float level = 0.5f)
{
    return std::make_shared<engine::AudioClip>("constant", std::vector<float>(size_t(2 * seconds * Rate), level), Rate);
}

// A mixer stepped by the silent device, as the headless frame loop does.
class AudioMixerTest : public testing::Test {
protected:
    void Step(int frames)
    {
        for (int i = 0; i < frames; ++i) {
            device.Advance(Frame);
        }
    }
    // Mixes one block and gives its first left and right samples.
    std::pair<float, float> MixOnce()
    {
        // Filling with -1 shows whether Mix writes silence or leaves the buffer alone: a test that
        // expects 0 would otherwise pass on untouched memory.
        std::vector<float> out(2 * 64, -1.0f);
        mixer.Mix(out.data(), 64);
        return { out[0], out[1] };
    }

    // The mixer is declared first because the device and the voice are built on it. Members are
    // destroyed in reverse, so it also goes last.
    engine::AudioMixer mixer { Rate };
    engine::SilentAudioDevice device { mixer };
    engine::AudioVoice voice { mixer };
};

TEST_F(AudioMixerTest, PlaysForExactlyTheClipsLengthInFrameSteps)
{
    voice.SetClip(ConstantClip(1.0f));
    voice.Play();
    // Each step is 960 sample frames, so 49 steps reach 47040 of 48000 and the fiftieth reaches
    // the end exactly.
    for (int i = 1; i <= 49; ++i) {
        Step(1);
        ASSERT_TRUE(voice.isPlaying()) << "still playing after frame " << i;
    }
    EXPECT_NEAR(voice.time(), 0.98f, 1e-6f) << "the position follows the frame deltas";
    Step(1);
    EXPECT_FALSE(voice.isPlaying()) << "a one second clip stops after fifty 20 ms frames";
    EXPECT_EQ(voice.time(), 0.0f) << "an ended voice is back at the start";
}

TEST_F(AudioMixerTest, LoadedClipsPlayForTheirLength)
{
    media_test::TempFolder folder;
    media_test::WriteConstantWav(folder / "one.wav", media_test::WavSamples::S16, 1, 22050, 22050, 0.25f);
    ASSERT_EQ(media_test::WriteToneOgg(folder / "one.ogg", 2, 48000, 48000), "") << "the OGG file can be written";
    for (const char* name : { "one.wav", "one.ogg" }) {
        auto clip = engine::AudioClip::LoadFile(folder / name, Rate);
        ASSERT_TRUE(clip) << name << " loads";
        // A new voice for each file keeps the position and state of the first from affecting the
        // second.
        engine::AudioVoice v(mixer);
        v.SetClip(clip);
        v.Play();
        // Each 20 ms frame moves the mixer by 960 sample frames.
        int64_t framesPlaying = (clip->frames() + 959) / 960 - 1;
        // The division rounds up to the step that reaches the end, and one less must still be
        // playing. A clip of 48000 frames gives 50 - 1 = 49 steps, one of 48001 gives 50, so the
        // decoded length need not be a multiple of 960.
        Step(int(framesPlaying));
        EXPECT_TRUE(v.isPlaying()) << name << " plays up to its length";
        Step(1);
        EXPECT_FALSE(v.isPlaying()) << name << " stops at its length";
    }
}

TEST_F(AudioMixerTest, LoopingKeepsPlaying)
{
    voice.SetClip(ConstantClip(1.0f));
    voice.SetLoop(true);
    voice.Play();
    // 125 steps are 2.5 seconds: two full rounds of the clip and half of a third.
    Step(125);
    EXPECT_TRUE(voice.isPlaying()) << "a looping voice plays on past its length";
    EXPECT_NEAR(voice.time(), 0.5f, 1e-6f) << "its position wraps round";
}

TEST_F(AudioMixerTest, SilentVoicesStillCountAsPlaying)
{
    voice.SetClip(ConstantClip(1.0f));
    voice.SetVolume(0.0f);
    voice.Play();
    Step(10);
    EXPECT_TRUE(voice.isPlaying()) << "volume 0 still plays";
    EXPECT_EQ(MixOnce().first, 0.0f) << "but adds nothing";
}

TEST_F(AudioMixerTest, PauseHoldsThePositionAndStopRewinds)
{
    voice.SetClip(ConstantClip(1.0f));
    voice.Play();
    Step(10);
    voice.Pause();
    EXPECT_FALSE(voice.isPlaying()) << "a paused voice does not play";
    // These ten steps would move a playing voice to 0.4 s, so a reading of 0.2 s shows that the
    // pause held.
    Step(10);
    EXPECT_NEAR(voice.time(), 0.2f, 1e-6f) << "time holds while paused";
    voice.UnPause();
    Step(1);
    EXPECT_NEAR(voice.time(), 0.22f, 1e-6f) << "unpausing resumes there";
    voice.Stop();
    EXPECT_FALSE(voice.isPlaying()) << "stopped";
    EXPECT_EQ(voice.time(), 0.0f) << "stop rewinds";
}

TEST_F(AudioMixerTest, PitchChangesHowFastTheClipPlays)
{
    voice.SetClip(ConstantClip(1.0f));
    voice.SetPitch(2.0f);
    voice.Play();
    // At pitch 2 a step covers 0.04 s of the clip: 24 steps reach 0.96 s and the next one reaches
    // 1.0 s.
    Step(24);
    EXPECT_TRUE(voice.isPlaying()) << "at pitch 2 a second of sound lasts half a second";
    Step(1);
    EXPECT_FALSE(voice.isPlaying()) << "and ends after it";
}

TEST_F(AudioMixerTest, AVoiceWithoutAClipDoesNotPlay)
{
    voice.Play();
    EXPECT_FALSE(voice.isPlaying()) << "nothing to play";
}

TEST_F(AudioMixerTest, GroupVolumeScalesTheMixedSamples)
{
    auto group = std::make_shared<engine::AudioMixerGroup>("Music", 0.25f);
    voice.SetClip(ConstantClip(1.0f, 0.5f));
    voice.SetVolume(0.8f);
    voice.SetGroup(group);
    voice.Play();
    engine::AudioVoice other(mixer);
    other.SetClip(ConstantClip(1.0f, 0.5f));
    other.Play();
    std::vector<float> out(2 * 256);
    mixer.Mix(out.data(), 256);
    for (size_t i = 0; i < out.size(); ++i) {
        // The grouped voice gives 0.5 * 0.8 * 0.25 = 0.1 and the other 0.5, so the sum is 0.6 in
        // both channels.
        ASSERT_NEAR(out[i], 0.5f * 0.8f * 0.25f + 0.5f, 1e-6f) << "sample " << i << ": group voice scaled, other voice untouched";
    }
    // The group is changed while its voice plays, so the new volume has to be picked up by the
    // next mix.
    group->SetVolume(0.0f);
    EXPECT_NEAR(MixOnce().first, 0.5f, 1e-6f) << "a muted group silences only its voices";
}

struct SpatialCase {
    float blend;
    float distance;
    float gain;
};

class AudioMixerSpatialTest : public AudioMixerTest, public testing::WithParamInterface<SpatialCase> { };

// The expected gain is minDistance / distance, with the distance held between 1 and 50, then
// blended with 1. At distance 10 the full gain is 0.1, so blend 0.5 gives 0.5 * 1 + 0.5 * 0.1 =
// 0.55.
TEST_P(AudioMixerSpatialTest, DistanceAttenuatesBySpatialBlend)
{
    const SpatialCase& c = GetParam();
    voice.SetClip(ConstantClip(1.0f, 1.0f));
    voice.SetSpatialBlend(c.blend);
    voice.SetMinDistance(1.0f);
    voice.SetMaxDistance(50.0f);
    // The listener stands away from the origin, so a gain worked out from the voice's position
    // alone would come out wrong.
    mixer.SetListenerPosition({ 3.0f, 0.0f, 0.0f });
    voice.SetPosition({ 3.0f, 0.0f, c.distance });
    voice.Play();
    auto [left, right] = MixOnce();
    EXPECT_NEAR(left, c.gain, 1e-5f) << "blend " << c.blend << " at distance " << c.distance;
    EXPECT_NEAR(right, c.gain, 1e-5f) << "both sides alike";
}

INSTANTIATE_TEST_SUITE_P(Distances, AudioMixerSpatialTest,
    testing::Values(SpatialCase { 1.0f, 0.5f, 1.0f }, // inside minDistance: full volume
        SpatialCase { 1.0f, 2.0f, 0.5f }, SpatialCase { 1.0f, 10.0f, 0.1f },
        SpatialCase { 1.0f, 1000.0f, 0.02f }, // held from maxDistance on
        SpatialCase { 0.0f, 10.0f, 1.0f }, // plain stereo ignores distance
        SpatialCase { 0.5f, 10.0f, 0.55f }));

// Panning only turns down the far side and leaves the near side at full level: pan 0.5 gives left
// 1 - 0.5 and right 1.
TEST_F(AudioMixerTest, StereoPanIsABalance)
{
    voice.SetClip(ConstantClip(1.0f, 1.0f));
    voice.Play();
    voice.SetPanStereo(-1.0f);
    auto [l1, r1] = MixOnce();
    EXPECT_EQ(l1, 1.0f) << "full left keeps the left side";
    EXPECT_EQ(r1, 0.0f) << "full left silences the right side";
    voice.SetPanStereo(0.5f);
    auto [l2, r2] = MixOnce();
    EXPECT_NEAR(l2, 0.5f, 1e-6f) << "half right halves the left side";
    EXPECT_EQ(r2, 1.0f) << "half right keeps the right side";
}

TEST(AudioMixerLifetimeTest, AVoiceMayOutliveItsMixer)
{
    // The mixer is on the heap so that it can be destroyed while the voice is still playing. The
    // voice is then used, and destroyed at the end of the test, with no mixer behind it.
    auto mixer = std::make_unique<engine::AudioMixer>();
    engine::AudioVoice voice(*mixer);
    voice.SetClip(ConstantClip(1.0f));
    voice.Play();
    mixer.reset();
    voice.SetVolume(0.5f);
    EXPECT_EQ(voice.volume(), 0.5f) << "a detached voice keeps its settings";
}

TEST(AudioDeviceTest, HeadlessOrDummyDriverGivesTheSilentDevice)
{
    // SDL reads this variable when its audio starts, so it has to be set before Install is called.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    engine::TestDriver d;
    EXPECT_TRUE(engine::AudioSystem::Of(d.world).Device().IsSilent()) << "the world's audio starts with the silent device";
    EXPECT_FALSE(engine::SdlAudioDevice::Install(d.world)) << "SDL's dummy driver counts as no output";
    EXPECT_TRUE(engine::AudioSystem::Of(d.world).Device().IsSilent()) << "and the silent device stays";
}

}

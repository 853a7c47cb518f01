/*
 * Checks the audio source component inside a running world, where the driver's frame loop moves
 * time and not the test. The tests set up objects and sources, step whole frames, and then read
 * the source's state or mix a few samples from the world's own mixer. A world that was given no
 * output device keeps time with a silent one, which makes the frame counts exact.
 */
#include "engine/media/AudioSource.h"

#include "engine/core/Transform.h"
#include "engine/media/AudioListener.h"
#include "engine/media/AudioSystem.h"
#include "engine/testing/TestDriver.h"

#include <gtest/gtest.h>

namespace {

using namespace engine;

// The level is 1, so a mixed sample equals the gain that was applied to it.
std::shared_ptr<AudioClip> OneSecond(int rate)
{
    return std::make_shared<AudioClip>("one", std::vector<float>(size_t(2 * rate), 1.0f), rate);
}

// A world stepped in 20 ms frames, with a sound on one object.
class AudioSourceTest : public testing::Test {
protected:
    // The order matters, since each later member is initialised from the driver's world. The clip
    // rate is taken from the world's mixer, so one second is always 50 frames of 20 ms.
    TestDriver driver;
    SceneObject& object { driver.world.CreateObject("Speaker") };
    AudioSource& source { object.AddComponent<AudioSource>() };
    int rate { AudioSystem::Of(driver.world).Mixer().sampleRate() };
};

TEST_F(AudioSourceTest, AWorldWithoutAudioSetUpGetsASilentDevice)
{
    EXPECT_TRUE(AudioSystem::Of(driver.world).Device().IsSilent()) << "tests and headless runs keep time without output";
}

TEST_F(AudioSourceTest, PlaysForTheClipsLengthOfFrames)
{
    EXPECT_FALSE(source.isPlaying()) << "a new source is silent";
    source.SetClip(OneSecond(rate));
    source.Play();
    driver.Step(49);
    EXPECT_TRUE(source.isPlaying()) << "playing through 0.98 s of frames";
    EXPECT_NEAR(source.time(), 0.98f, 1e-6f) << "its time follows the frame loop";
    driver.Step(1);
    EXPECT_FALSE(source.isPlaying()) << "a one second clip stops after one second of frames";
}

TEST_F(AudioSourceTest, TwoSourcesShareOneClockPerFrame)
{
    auto& other = driver.world.CreateObject("Other").AddComponent<AudioSource>();
    source.SetClip(OneSecond(rate));
    other.SetClip(OneSecond(rate));
    source.Play();
    other.Play();
    // 25 frames are 0.5 s. If each source moved the device itself, two of them would reach 1.0 s
    // and end.
    driver.Step(25);
    EXPECT_NEAR(source.time(), 0.5f, 1e-6f) << "the device moves once a frame, not once per source";
    EXPECT_NEAR(other.time(), 0.5f, 1e-6f) << "both sources at the same time";
}

TEST_F(AudioSourceTest, DisablingStopsTheSound)
{
    source.SetClip(OneSecond(rate));
    // A looping clip does not end by itself, so only the disabling can stop it.
    source.SetLoop(true);
    source.Play();
    driver.Step(5);
    source.SetEnabled(false);
    EXPECT_FALSE(source.isPlaying()) << "a disabled source stops";
    EXPECT_EQ(source.time(), 0.0f) << "and rewinds";
}

TEST_F(AudioSourceTest, SpatialSoundFollowsTheObjectAndTheListener)
{
    auto& ears = driver.world.CreateObject("Ears");
    ears.AddComponent<AudioListener>();
    ears.GetTransform().SetPosition({ 0.0f, 0.0f, 0.0f });
    object.GetTransform().SetPosition({ 0.0f, 0.0f, 4.0f });
    source.SetClip(OneSecond(rate));
    source.SetSpatialBlend(1.0f);
    source.SetLoop(true);
    source.Play();
    // Positions are set first, then a frame runs, and only then is the mix read. The gain is
    // minDistance / distance with the source's default minDistance: 1 / 4 here, and 1 / 2 once the
    // listener has moved.
    driver.Step(1);
    std::vector<float> out(2 * 16);
    AudioMixer& mixer = AudioSystem::Of(driver.world).Mixer();
    mixer.Mix(out.data(), 16);
    EXPECT_NEAR(out[0], 0.25f, 1e-5f) << "4 m away with minDistance 1: a quarter of the level";
    ears.GetTransform().SetPosition({ 0.0f, 0.0f, 2.0f });
    driver.Step(1);
    mixer.Mix(out.data(), 16);
    EXPECT_NEAR(out[0], 0.5f, 1e-5f) << "the listener moved to 2 m: half the level";
}

TEST_F(AudioSourceTest, DestroyingTheObjectReleasesTheVoice)
{
    source.SetClip(OneSecond(rate));
    source.Play();
    driver.world.Destroy(object);
    // One frame runs after Destroy before the mix is checked. The object and source references are
    // not used again, as they refer to what was destroyed.
    driver.Step(1);
    // Starting from -1 shows that the mixer really wrote silence.
    std::vector<float> out(2 * 16, -1.0f);
    AudioSystem::Of(driver.world).Mixer().Mix(out.data(), 16);
    EXPECT_EQ(out[0], 0.0f) << "a destroyed source is no longer mixed";
}

}

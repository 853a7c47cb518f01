/*
 * Drives engine::VideoPlayer by hand through Advance with a fixed time step and checks its clock,
 * its current picture and its events. The tests share one generated clip of ten colours at 10 fps,
 * while the player and the count of ends are new for each test. With no real clock in most tests,
 * a number of steps stands for an exact playing time. Two tests use a loopback network address,
 * whose open runs in the background, and one puts the player on a scene object and lets the test
 * driver advance it.
 */
#include "engine/media/VideoPlayer.h"

#include "engine/testing/TestDriver.h"

#include "MediaTestFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using media_test::IsColour;
const std::vector<media_test::Rgb>& Colours = media_test::TenColours;
// One step in seconds. Five steps cover one clip frame of 0.1 s and fifty cover the whole clip of
// 1 s, and the step counts in the tests rest on these two ratios.
constexpr float Frame = 0.02f;

class VideoPlayerTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        folder = new media_test::TempFolder();
        ASSERT_EQ(media_test::WriteSolidColourVideo(Clip(), Colours, 10, 64, 48), "") << "the test clip can be written";
    }
    static void TearDownTestSuite()
    {
        delete folder;
        folder = nullptr;
    }
    static std::string Clip() { return (*folder / "colours.mp4").string(); }

    // GoogleTest builds a new fixture for each test, so the listener is added once to a new player
    // and the count starts at 0. Tests that need another source replace the address afterwards.
    void SetUp() override
    {
        player.SetUrl(Clip());
        player.loopPointReached.Add([this](engine::VideoPlayer*) { ++ends; });
    }
    void Step(int frames)
    {
        // Advances in single steps instead of one large delta, so an event or a frame change falls
        // on the same step as it would in a frame loop.
        for (int i = 0; i < frames; ++i) {
            player.Advance(Frame);
        }
    }

    static media_test::TempFolder* folder;
    engine::VideoPlayer player;
    int ends { 0 };
};

media_test::TempFolder* VideoPlayerTest::folder = nullptr;

TEST_F(VideoPlayerTest, PlaysOnceToTheEndAndRaisesTheEndOnce)
{
    player.Play();
    ASSERT_TRUE(player.isPrepared()) << "a local clip is ready at once: " << player.error();
    EXPECT_NEAR(player.length(), 1.0, 1e-3) << "clip length";
    // Read after Play and before the first step, so the count below covers the pictures that
    // arrive through Advance.
    uint64_t serial = player.frameSerial();
    int newFrames = 0;
    // 49 steps reach 0.98 s, one step short of the end. The serial is compared after each step, so
    // a step counts as one new picture at most; 10 in total means that no frame was skipped or
    // handed over twice.
    for (int i = 1; i <= 49; ++i) {
        Step(1);
        newFrames += player.frameSerial() != serial ? 1 : 0;
        serial = player.frameSerial();
        ASSERT_TRUE(player.isPlaying()) << "still playing at frame " << i;
    }
    EXPECT_NEAR(player.time(), 0.98, 1e-9) << "time follows the frame deltas exactly";
    EXPECT_EQ(ends, 0) << "no end before the clip's length";
    Step(1);
    newFrames += player.frameSerial() != serial ? 1 : 0;
    EXPECT_FALSE(player.isPlaying()) << "a clip that does not loop stops at its end";
    EXPECT_EQ(ends, 1) << "the end is raised once";
    EXPECT_NEAR(player.time(), 1.0, 1e-9) << "time stays at the length after the end";
    EXPECT_TRUE(IsColour(player.CurrentFrame(), Colours.back())) << "the last frame shows the last colour";
    EXPECT_EQ(newFrames, 10) << "each of the ten frames is handed over once";
    // Half a second more after the end, to show that the stopped player does not raise the event
    // again.
    Step(25);
    EXPECT_EQ(ends, 1) << "a stopped player raises no more ends";
}

TEST_F(VideoPlayerTest, ShowsTheFrameOfTheCurrentTime)
{
    player.Play();
    Step(1);
    EXPECT_TRUE(IsColour(player.CurrentFrame(), Colours[0])) << "at 0.02 s the first frame";
    // Together with the step above this makes 16 steps, or 0.32 s. Index 3 is shown from 0.3 s up
    // to 0.4 s.
    Step(15);
    EXPECT_TRUE(IsColour(player.CurrentFrame(), Colours[3])) << "at 0.32 s the fourth frame";
}

TEST_F(VideoPlayerTest, LoopingRestartsAtZeroAndRaisesTheEndEachTime)
{
    player.isLooping = true;
    player.Play();
    // 50 steps end exactly on the clip's length, where a looping player reads 0 and not 1.0 as in
    // the test without looping.
    Step(50);
    EXPECT_EQ(ends, 1) << "the end is raised when looping too";
    EXPECT_TRUE(player.isPlaying()) << "a looping clip keeps playing";
    EXPECT_NEAR(player.time(), 0.0, 1e-9) << "the loop restarts at 0";
    EXPECT_TRUE(IsColour(player.CurrentFrame(), Colours.front())) << "the first frame shows after the loop";
    // Five steps into the second pass the time is 0.1 s, exactly where index 1 begins. The 45
    // steps further down complete this pass, since 5 + 45 = 50.
    Step(5);
    EXPECT_TRUE(IsColour(player.CurrentFrame(), Colours[1])) << "the second pass decodes again";
    Step(45);
    EXPECT_EQ(ends, 2) << "once per pass";
}

TEST_F(VideoPlayerTest, PauseHoldsTimeAndPlayResumes)
{
    player.Play();
    Step(10);
    player.Pause();
    EXPECT_FALSE(player.isPlaying()) << "a paused player does not play";
    EXPECT_TRUE(player.isPaused()) << "it is paused";
    // If the clock ran during the pause, these 30 steps would add 0.6 s to the 0.2 s already
    // played.
    Step(30);
    EXPECT_NEAR(player.time(), 0.2, 1e-9) << "time does not move while paused";
    player.Play();
    Step(1);
    EXPECT_NEAR(player.time(), 0.22, 1e-9) << "play resumes where it paused";
}

TEST_F(VideoPlayerTest, StopResetsToTheStart)
{
    player.Play();
    // At 0.6 s the player is well past the first frame, so seeing the first colour later proves
    // that the picture went back along with the time.
    Step(30);
    player.Stop();
    EXPECT_FALSE(player.isPlaying()) << "stopped";
    EXPECT_NEAR(player.time(), 0.0, 1e-9) << "stop resets the time";
    player.Play();
    Step(1);
    EXPECT_NEAR(player.time(), 0.02, 1e-9) << "play after stop starts from 0";
    EXPECT_TRUE(IsColour(player.CurrentFrame(), Colours.front())) << "and shows the first frame again";
}

TEST_F(VideoPlayerTest, PlayAfterTheEndStartsOver)
{
    player.Play();
    Step(50);
    ASSERT_FALSE(player.isPlaying()) << "ended";
    player.Play();
    // Checked before any step, so it is Play itself that takes the time from 1.0 back to 0.
    EXPECT_NEAR(player.time(), 0.0, 1e-9) << "play after the end starts over";
    Step(50);
    EXPECT_EQ(ends, 2) << "and reaches the end again";
}

TEST_F(VideoPlayerTest, PrepareCompletedIsRaisedFromTheFrameLoop)
{
    int prepared = 0;
    // The listener is added before Prepare, so a call made inside Prepare would be counted and
    // fail the next check.
    player.prepareCompleted.Add([&](engine::VideoPlayer*) { ++prepared; });
    player.Prepare();
    EXPECT_EQ(prepared, 0) << "not raised inside Prepare";
    Step(1);
    EXPECT_EQ(prepared, 1) << "raised on the next frame";
    EXPECT_EQ(player.frameCount(), 10) << "frame count of the prepared clip";
    EXPECT_NEAR(player.frameRate(), 10.0, 1e-6) << "frame rate of the prepared clip";
    Step(1);
    EXPECT_EQ(prepared, 1) << "raised once";
    EXPECT_NEAR(player.time(), 0.0, 1e-9) << "preparing does not start the clock";
}

TEST_F(VideoPlayerTest, AClipSourceIsPlayedLikeAnAddress)
{
    // The clip holds the same file that SetUp gave as an address, so the empty url() shows that
    // the source was exchanged and not merely added to.
    auto clip = std::make_shared<engine::VideoClip>(engine::VideoClip { "Welcome", Clip() });
    player.SetClip(clip);
    EXPECT_EQ(player.url(), "") << "a clip replaces the address";
    player.Play();
    Step(50);
    EXPECT_EQ(ends, 1) << "the clip plays to its end";
}

TEST_F(VideoPlayerTest, AMissingSourceFailsWithAMessage)
{
    std::vector<std::string> errors;
    player.errorReceived.Add([&](engine::VideoPlayer*, const std::string& e) { errors.push_back(e); });
    // Replaces the address from SetUp. The message can be read through error() as soon as Play
    // returns, while the event waits for the next Advance.
    player.SetUrl((folder->Path() / "missing.mp4").string());
    player.Play();
    EXPECT_FALSE(player.isPlaying()) << "nothing plays";
    EXPECT_FALSE(player.isPrepared()) << "nothing is prepared";
    EXPECT_NE(player.error().find("no such video file"), std::string::npos) << "the error says why: " << player.error();
    // The second step would reveal an error that is raised again on each frame.
    Step(2);
    ASSERT_EQ(errors.size(), 1u) << "the error is raised once, from the frame loop";
    EXPECT_EQ(errors[0], player.error()) << "with the same message";
}

TEST_F(VideoPlayerTest, AListenerMayDestroyThePlayerAtTheEnd)
{
    auto owned = std::make_unique<engine::VideoPlayer>();
    owned->SetUrl(Clip());
    bool called = false;
    // The listener destroys the player that is calling it, so Advance may not touch its own
    // members once the event returns. The flag is set first because the reset can destroy this
    // closure, and with it the captured references.
    owned->loopPointReached.Add([&](engine::VideoPlayer*) {
        called = true;
        owned.reset();
    });
    owned->Play();
    // The test of the pointer ends the loop as soon as the listener has emptied it; without it the
    // next Advance would go through a null pointer.
    for (int i = 0; i < 50 && owned; ++i) {
        owned->Advance(Frame);
    }
    EXPECT_TRUE(called) << "the end was raised";
    EXPECT_FALSE(owned) << "the player was destroyed inside its own event without harm";
}

TEST_F(VideoPlayerTest, OnASceneObjectItAdvancesWithTheFrameLoop)
{
    // The player of the fixture stays idle here. The one under test belongs to the driver's world,
    // and 25 driver steps giving 0.5 s mean 0.02 s per step, the same as Frame.
    engine::TestDriver driver;
    auto& onObject = driver.world.CreateObject("Screen").AddComponent<engine::VideoPlayer>();
    onObject.SetUrl(Clip());
    int objectEnds = 0;
    onObject.loopPointReached.Add([&](engine::VideoPlayer*) { ++objectEnds; });
    onObject.Play();
    driver.Step(25);
    EXPECT_NEAR(onObject.time(), 0.5, 1e-9) << "the frame step moves the player by the frame time";
    onObject.SetEnabled(false);
    EXPECT_FALSE(onObject.isPlaying()) << "disabling stops it";
    onObject.SetEnabled(true);
    onObject.Play();
    driver.Step(50);
    EXPECT_EQ(objectEnds, 1) << "played again from the start to its end";
}

TEST_F(VideoPlayerTest, ANetworkAddressOpensWithoutHoldingUpPlay)
{
    std::vector<std::string> errors;
    player.errorReceived.Add([&](engine::VideoPlayer*, const std::string& e) { errors.push_back(e); });
    // Nothing listens on port 9 of the loopback: the worker's open fails.
    player.SetUrl("http://127.0.0.1:9/clip.mp4");
    player.Play();
    EXPECT_FALSE(player.isPrepared()) << "a network open is not done inside Play";
    // The worker fails in real time, so the loop sleeps between steps and leaves once the error
    // arrives. The bound of 2000 rounds of 5 ms allows about ten seconds before the test fails
    // instead of hanging.
    for (int i = 0; i < 2000 && errors.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        Step(1);
    }
    ASSERT_EQ(errors.size(), 1u) << "the failed open is reported through the frame loop";
    EXPECT_NE(errors[0].find("cannot open video"), std::string::npos) << "with the reason: " << errors[0];
    EXPECT_FALSE(player.isPlaying()) << "a failed open stops the player";
}

TEST_F(VideoPlayerTest, ChangingTheSourceWhileANetworkOpenRunsIsSafe)
{
    player.SetUrl("http://127.0.0.1:9/clip.mp4");
    player.Play();
    // No step comes between the two sources, so the first open may still be running when it is
    // replaced. The 50 steps then reach the end only if the local clip is ready at once and
    // nothing of the old open is applied to it.
    player.SetUrl(Clip());
    player.Play();
    Step(50);
    EXPECT_EQ(ends, 1) << "the new source plays; the abandoned open is cancelled and joined";
}

}

/*
 * Checks the info popup by calling its methods, or a hotspot's tap, and moving the test clock on:
 * first its fades, tap guard, page delegates, ring and sounds, then its video panel with real
 * clips written to disk. Fades, the ring and the end of a clip advance with the frames, so their
 * checks follow a step, while sounds and video commands are checked straight after the call. The
 * video fixture builds on the plain one and adds a second popup with a player to the same world,
 * and both popups share one launch button. The clip folder is shared by the whole video suite;
 * each test has its own world.
 */
#include "AppManagement/AppManager.h"
#include "UI/ClickablePopupInfo.h"
#include "UI/InfoPopupManager.h"

#include "engine/core/SceneObject.h"
#include "engine/media/AudioClip.h"
#include "engine/media/AudioSource.h"
#include "engine/media/VideoClip.h"
#include "engine/media/VideoPlayer.h"
#include "engine/testing/TestDriver.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"

#include "MediaTestFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

namespace {

// A world with one popup and nothing wired to it but the launch button, so each test adds just the
// delegates, sounds or labels it needs.
struct InfoPopupManagerTest : ::testing::Test {
    engine::TestDriver d;
    engine::SceneObject& object { d.world.CreateObject("Popup") };
    // The popup is never handed this group, yet its opacity has to follow the fade, so the group
    // must be on the popup's own object. It is added first and is there whenever the popup looks
    // for it.
    engine::ui::CanvasGroup& group { object.AddComponent<engine::ui::CanvasGroup>() };
    InfoPopupManager& popup { object.AddComponent<InfoPopupManager>() };
    engine::SceneObject& launchButton { d.world.CreateObject("LaunchVideo") };

    InfoPopupManagerTest()
    {
        d.world.GetLog().SetCapture(true);
        d.world.GetLog().SetEchoToStderr(false);
        popup.launchVideoButton = &launchButton;
        d.Step();
    }
    // Counts the captured lines that contain the fragment, each line once however often it occurs
    // there. The count runs over the whole test, not from the last call.
    int Logged(const std::string& fragment)
    {
        int n = 0;
        for (const auto& line : d.world.GetLog().CapturedLines()) {
            n += line.find(fragment) != std::string::npos;
        }
        return n;
    }
};

TEST_F(InfoPopupManagerTest, OpeningAndClosingEachFadeInAFifthOfASecond)
{
    int closed = 0;
    auto connection = popup.closeEvent.Add([&] { ++closed; });
    popup.OpenPopup(0.0f);
    EXPECT_TRUE(popup.isContentsVisible) << "the contents count as shown as soon as the popup opens";
    d.StepSeconds(0.1f);
    // The tolerance of 0.11 is 0.022 s of a 0.2 s fade, which leaves room for the frame in which
    // the fade begins.
    EXPECT_NEAR(popup.appearCoef, 0.5f, 0.11f) << "halfway through the fade-in after 0.1 s";
    // 0.1 s and 0.12 s make 0.22 s, just past the end of the fade. The exact comparison with 1
    // holds only if the value is clamped there.
    d.StepSeconds(0.12f);
    EXPECT_EQ(popup.appearCoef, 1.0f) << "fully shown after 0.2 s";
    EXPECT_EQ(group.alpha, 1.0f) << "the opacity group follows";
    EXPECT_TRUE(group.interactable && group.blocksRaycasts) << "a shown popup takes pointers";

    popup.OpenPopup(0.0f);
    // The capture also holds the line from the first opening, so a count of 1 means the second
    // call added none.
    EXPECT_EQ(Logged("Open popup"), 1) << "opening an open popup does nothing, not even a log line";

    // Closing works in two stages: pointers are refused while the popup fades, but its contents
    // stay and the close event waits until the fade has ended.
    popup.ClosePopup();
    d.StepSeconds(0.1f);
    EXPECT_TRUE(popup.isContentsVisible) << "still shown during the fade-out";
    EXPECT_FALSE(group.interactable) << "a half-faded popup takes no pointers";
    d.StepSeconds(0.12f);
    EXPECT_EQ(popup.appearCoef, 0.0f) << "gone after 0.2 s";
    EXPECT_FALSE(popup.isContentsVisible) << "hidden at the end of the fade-out";
    EXPECT_EQ(closed, 1) << "the close event is raised once, at the end of the fade";
}

TEST_F(InfoPopupManagerTest, ATapRightAfterACloseIsIgnored)
{
    // The popup was never opened, so this shows that the close call itself starts the short wait
    // for taps, whatever was on screen.
    popup.ClosePopup();
    popup.OnClick();
    d.Step();
    EXPECT_FALSE(popup.isContentsVisible) << "a tap within 0.1 s of a close is ignored, even on a hidden popup";
    // Together with the frame already stepped, this takes the clock past 0.1 s after the close.
    d.StepSeconds(0.1f);
    popup.OnClick();
    EXPECT_TRUE(popup.isContentsVisible) << "a later tap opens the hidden popup";
    EXPECT_TRUE(popup.mustOpen) << "and starts its fade-in at once";
}

TEST_F(InfoPopupManagerTest, HidingSkipsTheFadeAndTheCloseEvent)
{
    int closed = 0;
    auto connection = popup.closeEvent.Add([&] { ++closed; });
    popup.OpenPopup(0.0f);
    // Longer than the 0.2 s fade-in, so the popup is fully shown and a drop to 0 in one frame
    // can't be mistaken for a fade that had barely begun.
    d.StepSeconds(0.3f);
    popup.HidePopup();
    d.Step();
    EXPECT_EQ(popup.appearCoef, 0.0f) << "hidden at once";
    EXPECT_FALSE(popup.isContentsVisible) << "contents hidden at once";
    EXPECT_EQ(closed, 0) << "hiding raises no close event";
}

TEST_F(InfoPopupManagerTest, VideoAddressesLoseTheirEscapedBlanksAndOuterBlanks)
{
    struct Case {
        const char* given;
        const char* address;
        bool button;
    };
    // Escaped blanks are decoded before the ends are trimmed. So "%20 %20" becomes three blanks
    // and then nothing, which counts as no video, while the decoded blank inside "door one" stays.
    const Case cases[] = {
        { "  clips/door%20one.mp4 ", "clips/door one.mp4", true },
        { "%20 %20", "before", false },
        { "", "before", false },
    };
    for (const auto& c : cases) {
        // A known earlier address shows that an empty one leaves the field as it was and turns off
        // just the launch button.
        popup.videoAddress = "before";
        // Set to the opposite of what is expected, so the check passes only if SetVideo switches
        // the button itself.
        launchButton.SetActive(!c.button);
        popup.SetVideo(c.given);
        EXPECT_EQ(popup.videoAddress, c.address) << "address from \"" << c.given << "\"";
        EXPECT_EQ(launchButton.ActiveSelf(), c.button) << "launch button for \"" << c.given << "\"";
    }
}

TEST_F(InfoPopupManagerTest, WithoutDelegatesThePopupIsASinglePage)
{
    EXPECT_EQ(popup.GetPopupId(), -1) << "no id delegate reads as -1";
    EXPECT_EQ(popup.GetPopupQuantity(), 0) << "no count delegate reads as 0";
    // None of these three has a delegate to call yet, so they have to return without doing
    // anything.
    popup.NextPopup();
    popup.ChangePopup(2, true);
    popup.ToggleCurrentOption(true);

    // Neither page id used below is -2, so a call made with the id -1 would show up as a change.
    int asked = -2;
    popup.getIdAsked = [] { return -1; };
    popup.askActivateAddon = [&](int id, bool) { asked = id; };
    popup.ToggleCurrentOption(true);
    EXPECT_EQ(asked, -2) << "no option is switched while the page id is negative";
    popup.getIdAsked = [] { return 1; };
    popup.ToggleCurrentOption(true);
    EXPECT_EQ(asked, 1) << "the option of the current page is switched";
}

TEST_F(InfoPopupManagerTest, AVideoHotspotOpensThePopupOnItsClipAtMostOnceASecond)
{
    struct Case {
        const char* what;
        const char* video;
        float secondTapAt;
        bool reopened;
    };
    const Case cases[] = {
        { "a second tap within a second is ignored", "clips/boot.mp4", 0.5f, false },
        { "a second tap a second later opens again", "clips/boot.mp4", 1.1f, true },
    };
    for (const auto& c : cases) {
        // The one-second limit counts for each hotspot by itself: the second case's first tap
        // comes half a second after the first case's and still has to open the popup.
        auto& hotspot = d.world.CreateObject("VideoHotspot").AddComponent<ClickablePopupInfo>();
        hotspot.videoURL = c.video;
        auto& label = object.CreateChild("Title").AddComponent<engine::ui::Text>();
        label.SetText("old title");
        popup.title = &label;
        float start = d.world.GetTime().time();
        hotspot.OnClick();
        EXPECT_TRUE(popup.isContentsVisible) << c.what << ": the first tap opens the popup";
        EXPECT_EQ(popup.videoAddress, c.video) << c.what << ": on the hotspot's clip";
        EXPECT_EQ(label.text, "") << c.what << ": without a title";
        // Hiding rather than closing clears the contents at once, so the next check of
        // isContentsVisible shows what the second tap did and not the end of a fade.
        popup.HidePopup();
        // The wait is reckoned from the first tap, so the second one falls 0.5 s or 1.1 s after
        // it, on either side of the limit.
        d.StepSeconds(c.secondTapAt - (d.world.GetTime().time() - start));
        hotspot.OnClick();
        EXPECT_EQ(popup.isContentsVisible, c.reopened) << c.what;
        popup.HidePopup();
    }

    auto& silent = d.world.CreateObject("Silent").AddComponent<ClickablePopupInfo>();
    silent.OnClick();
    EXPECT_FALSE(popup.isContentsVisible) << "a hotspot without a video opens nothing";
}

TEST_F(InfoPopupManagerTest, TheRingPulsesWithTheContentRootsScale)
{
    auto& ring = d.world.CreateObject("Ring");
    // Switched off first, so that finding it active later shows the popup turned it on.
    ring.SetActive(false);
    popup.circleOutline = &ring;
    d.StepSeconds(0.3f);
    EXPECT_TRUE(ring.ActiveSelf()) << "the popup shows its ring";
    // Read after the step, so it is the time of the frame in which the ring was last scaled.
    float t = d.world.GetTime().time();
    EXPECT_NEAR(ring.GetTransform().LocalScale().x, 4.0f + 3.0f * std::abs(std::sin(4.0f * t)), 1e-3f)
        << "without a content root the ring follows 4 + 3|sin 4t|";

    // The app manager is made only now, so the first half of the test ran without a content root
    // and with a factor of 1.
    auto& app = d.world.CreateObject("AppManager").AddComponent<AppManager>();
    auto& root = d.world.CreateObject("Root");
    // Only the horizontal scale differs from 1. It multiplies the pulse and not the base of 4, so
    // the ring now ranges from 4 to 10 instead of 4 to 7.
    root.GetTransform().SetLocalScale(engine::Vec3 { 2.0f, 1.0f, 1.0f });
    app.root = &root;
    d.StepSeconds(0.1f);
    t = d.world.GetTime().time();
    EXPECT_NEAR(ring.GetTransform().LocalScale().x, 4.0f + 3.0f * std::abs(std::sin(4.0f * t)) * 2.0f, 1e-3f)
        << "the pulse follows the content root's horizontal scale";
}

TEST_F(InfoPopupManagerTest, ThePopupsSoundsFollowItsOpeningClosingAndHover)
{
    // 96,000 samples at 48,000 a second last two seconds, far longer than the waits below, so a
    // source that is no longer playing was stopped and didn't run out.
    auto clip = std::make_shared<engine::AudioClip>("Chime", std::vector<float>(2 * 48000, 0.1f), 48000);
    auto sound = [&](const char* name) -> engine::AudioSource& {
        auto& source = d.world.CreateObject(name).AddComponent<engine::AudioSource>();
        source.SetClip(clip);
        return source;
    };
    auto& open = sound("Open");
    auto& close = sound("Close");
    auto& hover = sound("Hover");
    auto& description = sound("Description");
    popup.openSound = &open;
    popup.closeSound = &close;
    popup.hoverSound = &hover;
    popup.descriptionSound = &description;

    popup.OpenPopup(0.0f);
    EXPECT_TRUE(open.isPlaying() && description.isPlaying()) << "opening plays the open sound and the description";
    EXPECT_FALSE(close.isPlaying()) << "opening plays no close sound";
    d.StepSeconds(0.3f);
    popup.ClosePopup();
    EXPECT_TRUE(close.isPlaying()) << "closing plays the close sound";
    EXPECT_FALSE(description.isPlaying()) << "closing stops the description";

    popup.SetHover(true);
    EXPECT_TRUE(hover.isPlaying()) << "a change of hover plays the hover sound";
    // Stopped by hand, because the sound from the first call would still be playing and would hide
    // whether the second call started it.
    hover.Stop();
    popup.SetHover(true);
    EXPECT_FALSE(hover.isPlaying()) << "hover kept plays nothing";
    EXPECT_TRUE(popup.isHover) << "the hover state is kept";
}

}

namespace {

using media_test::IsColour;
using media_test::Rgb;

// The popup as the car view builds it: a player on its object, the video
// panel and the four video buttons. Two clips: "a" of ten frames at 10 fps
// (one second), "b" of the same length.
struct InfoPopupVideoTest : InfoPopupManagerTest {
    // Runs once before the suite's first test, so the clips are encoded a single time. Clip b has
    // a's colours in reverse order. The writer returns an error text, and an empty one means
    // success.
    static void SetUpTestSuite()
    {
        folder = new media_test::TempFolder();
        const std::vector<Rgb> reversed(media_test::TenColours.rbegin(), media_test::TenColours.rend());
        ASSERT_EQ(media_test::WriteSolidColourVideo(Clip("a"), media_test::TenColours, 10, 32, 24), "") << "clip a can be written";
        ASSERT_EQ(media_test::WriteSolidColourVideo(Clip("b"), reversed, 10, 32, 24), "") << "clip b can be written";
    }
    static void TearDownTestSuite()
    {
        delete folder;
        folder = nullptr;
    }
    // Reads the shared folder, so it can be used only between the suite's setup and its teardown.
    static std::string Clip(const std::string& name) { return (*folder / (name + ".mp4")).string(); }

    // These objects are made after the base constructor has run and stepped its frame, so the
    // plain popup from the base is never wired to them.
    engine::SceneObject& panel { d.world.CreateObject("VideoPanel") };
    engine::SceneObject& pause { d.world.CreateObject("Pause") };
    engine::SceneObject& stop { d.world.CreateObject("Stop") };
    engine::SceneObject& play { d.world.CreateObject("Play") };
    engine::SceneObject& replay { d.world.CreateObject("Replay") };
    engine::SceneObject& fullscreen { d.world.CreateObject("FullScreen") };
    engine::SceneObject& maximize { d.world.CreateObject("Maximize") };
    engine::SceneObject& minimize { d.world.CreateObject("Minimize") };
    engine::SceneObject& pauseFS { d.world.CreateObject("PauseFS") };
    engine::SceneObject& playFS { d.world.CreateObject("PlayFS") };
    engine::SceneObject& replayFS { d.world.CreateObject("ReplayFS") };

    InfoPopupVideoTest()
    {
        // A popup made afresh, so its first frame sees the player and buttons.
        auto& fresh = d.world.CreateObject("VideoPopup");
        // Kept inactive while the player and the buttons are wired, so that the popup starts its
        // work with all of them in place once it is switched on below.
        fresh.SetActive(false);
        auto& p = fresh.AddComponent<InfoPopupManager>();
        auto& freshPlayer = fresh.AddComponent<engine::VideoPlayer>();
        p.launchVideoButton = &launchButton;
        p.videoPlayer = &freshPlayer;
        p.videoPanel = &panel;
        p.pauseVideoButton = &pause;
        p.stopVideoButton = &stop;
        p.playVideoButton = &play;
        p.replayVideoButton = &replay;
        p.fullscreenVideo = &fullscreen;
        p.maximizeButton = &maximize;
        p.minimizeButton = &minimize;
        p.pauseVideoButtonFS = &pauseFS;
        p.playVideoButtonFS = &playFS;
        p.replayVideoButtonFS = &replayFS;
        fresh.SetActive(true);
        // Pointers, because the new popup and player exist only within the constructor body, too
        // late to bind reference members.
        video = &p;
        videoPlayer = &freshPlayer;
        d.Step();
    }

    static media_test::TempFolder* folder;
    InfoPopupManager* video { nullptr };
    engine::VideoPlayer* videoPlayer { nullptr };
};

media_test::TempFolder* InfoPopupVideoTest::folder = nullptr;

// SetVideo just names the clip and offers the launch button; AskReplayVideo opens the panel and
// starts playing. The two waits add up to 1.1 s, just past the end of the one-second clip.
TEST_F(InfoPopupVideoTest, TheClipPlaysToItsEndThenItsPanelCloses)
{
    EXPECT_FALSE(pause.ActiveSelf() || stop.ActiveSelf() || play.ActiveSelf() || replay.ActiveSelf()) << "no video button shows before a video";
    video->SetVideo(Clip("a"));
    EXPECT_TRUE(launchButton.ActiveSelf()) << "a page with a clip offers to play it";
    video->AskReplayVideo();
    EXPECT_TRUE(panel.ActiveSelf()) << "the panel opens on the clip";
    EXPECT_TRUE(videoPlayer->isPlaying()) << "the clip plays: " << videoPlayer->error();

    // The serial is compared rather than the picture, so the check needs no knowledge of which
    // colour is due at half a second.
    const uint64_t firstSerial = videoPlayer->frameSerial();
    d.StepSeconds(0.5f);
    EXPECT_NE(videoPlayer->frameSerial(), firstSerial) << "the frames change while it plays";
    EXPECT_TRUE(panel.ActiveSelf()) << "the panel stays open half-way";
    d.StepSeconds(0.6f);
    // The player still holds the last picture after the panel has closed, which is what lets the
    // test see that the clip ran to its end.
    EXPECT_TRUE(IsColour(videoPlayer->CurrentFrame(), media_test::TenColours.back())) << "the last frame was reached";
    EXPECT_FALSE(panel.ActiveSelf()) << "the panel closes at the clip's end";
    EXPECT_FALSE(pause.ActiveSelf() || stop.ActiveSelf() || play.ActiveSelf()) << "its controls go with it";
    EXPECT_TRUE(launchButton.ActiveSelf()) << "the clip can be launched again";
}

TEST_F(InfoPopupVideoTest, ATouchShowsTheControlsForAboutTwoSecondsAndPausingOffersPlay)
{
    video->SetVideo(Clip("a"));
    video->AskReplayVideo();
    // The touch is held for a full frame before it is lifted, so the popup's update sees it.
    d.TouchDown(0, { 10.0f, 10.0f });
    d.Step();
    EXPECT_TRUE(pause.ActiveSelf() && stop.ActiveSelf()) << "a touch shows pause and stop";
    d.TouchUp(0, { 10.0f, 10.0f });
    d.Step();
    video->AskPauseVideo();
    EXPECT_TRUE(videoPlayer->isPaused()) << "pause pauses the player";
    EXPECT_TRUE(play.ActiveSelf()) << "a paused clip offers play";
    EXPECT_FALSE(pause.ActiveSelf()) << "and hides pause";
    // Three seconds outlast both the clip and the time the controls stay, so the panel is open
    // because the clip is paused and for no other reason.
    d.StepSeconds(3.0f);
    EXPECT_TRUE(panel.ActiveSelf()) << "a paused clip keeps its panel";
    video->AskPlayVideo();
    EXPECT_TRUE(videoPlayer->isPlaying()) << "play resumes";
    EXPECT_FALSE(play.ActiveSelf()) << "a playing clip hides play";

    d.TouchDown(0, { 10.0f, 10.0f });
    d.Step();
    d.TouchUp(0, { 10.0f, 10.0f });
    // Half a second is within the time the controls stay, and the clip, which has run for little
    // more than that, hasn't reached its end. So the panel is still open for the stop that
    // follows.
    d.StepSeconds(0.5f);
    EXPECT_TRUE(pause.ActiveSelf()) << "the controls stay a while after the touch";
    video->AskStopVideo();
    EXPECT_FALSE(panel.ActiveSelf()) << "stop closes the panel";
    EXPECT_FALSE(videoPlayer->isPlaying()) << "and stops the player";
}

TEST_F(InfoPopupVideoTest, OnlyThePageOnShowPlaysItsOwnClip)
{
    struct Case {
        const char* what;
        std::function<void()> change;
        bool keepsPlaying;
    };
    // The lambdas run when the loop calls them, not when the table is built. The last case swaps
    // the player's clip behind the popup's back: a replay must then start nothing, because the
    // clip is no longer the one the popup set.
    const Case cases[] = {
        { "a page with the same clip lets it play on", [&] { video->SetVideo(Clip("a")); }, true },
        { "a page with another clip stops the first", [&] { video->SetVideo(Clip("b")); }, false },
        { "a page without a clip stops it", [&] { video->SetVideo(""); }, false },
        { "another owner's clip is not played", [&] {
             videoPlayer->SetClip(std::make_shared<engine::VideoClip>());
             video->AskReplayVideo();
         }, false },
    };
    for (const auto& c : cases) {
        video->SetVideo(Clip("a"));
        video->AskReplayVideo();
        // With the frame stepped after the change, the clip has run for about a third of its
        // second, so a player that has stopped was stopped by the change.
        d.StepSeconds(0.3f);
        ASSERT_TRUE(videoPlayer->isPlaying()) << c.what << ": the first clip plays";
        c.change();
        d.Step();
        EXPECT_EQ(videoPlayer->isPlaying(), c.keepsPlaying) << c.what;
        EXPECT_EQ(panel.ActiveSelf(), c.keepsPlaying) << c.what << ": the panel follows";
        // Clears the page's clip and waits longer than a clip lasts, so that nothing from this
        // case plays on into the next.
        video->SetVideo("");
        d.StepSeconds(1.2f);
    }
}

TEST_F(InfoPopupVideoTest, AClipThatFailsClosesItsPanelWithALogLine)
{
    // The address is accepted without a look at the file, so the failure appears only once the
    // clip is asked to play and some frames have passed.
    video->SetVideo((*folder / "missing.mp4").string());
    video->AskReplayVideo();
    d.StepSeconds(0.2f);
    EXPECT_FALSE(videoPlayer->error().empty()) << "the player reports the missing file";
    EXPECT_FALSE(panel.ActiveSelf()) << "the panel of a failed clip closes";
    // At least one line, since the number of log lines for a failure is not part of what is
    // checked.
    EXPECT_GE(Logged("[InfoPopupManager] Video"), 1) << "the failure is logged";
}

TEST_F(InfoPopupVideoTest, ClosingThePopupStopsItsVideo)
{
    video->SetVideo(Clip("a"));
    video->OpenPopup(0.0f);
    video->AskReplayVideo();
    // Both waits are longer than a fade, but together they come to 0.6 s, less than the clip's
    // length. So it is the closing popup that stops the video, and not the end of the clip.
    d.StepSeconds(0.3f);
    video->ClosePopup();
    d.StepSeconds(0.3f);
    EXPECT_FALSE(videoPlayer->isPlaying()) << "the video stops with the popup";
    EXPECT_FALSE(panel.ActiveSelf()) << "its panel closes";
}

TEST_F(InfoPopupVideoTest, TheFullScreenViewOpensAndClosesAndGoesWithThePanel)
{
    EXPECT_FALSE(fullscreen.ActiveSelf() || pauseFS.ActiveSelf() || playFS.ActiveSelf() || replayFS.ActiveSelf())
        << "no full-screen view or button shows before a video";
    video->SetVideo(Clip("a"));
    video->AskReplayVideo();
    // The full-screen buttons follow the same touch as those of the panel, so one tap brings up
    // both sets.
    d.TouchDown(0, { 10.0f, 10.0f });
    d.Step();
    d.TouchUp(0, { 10.0f, 10.0f });
    EXPECT_TRUE(maximize.ActiveSelf() && minimize.ActiveSelf() && pauseFS.ActiveSelf()) << "a touch shows maximise, minimise and the full-screen pause";

    video->MaximizeVideo();
    EXPECT_TRUE(fullscreen.ActiveSelf()) << "maximise opens the full-screen view";
    // No frame is stepped between these calls: pausing, resuming and switching views have to
    // update the buttons of both views at once.
    video->AskPauseVideo();
    EXPECT_TRUE(playFS.ActiveSelf() && play.ActiveSelf()) << "a paused clip offers play in both views";
    EXPECT_FALSE(pauseFS.ActiveSelf()) << "and hides the full-screen pause";
    video->AskPlayVideo();
    EXPECT_FALSE(playFS.ActiveSelf()) << "a playing clip hides both play buttons";
    video->MinimizeVideo();
    EXPECT_FALSE(fullscreen.ActiveSelf()) << "minimise closes the full-screen view";

    video->MaximizeVideo();
    // Longer than the clip, which runs out while the full-screen view is open, so closing the
    // panel has to take that view along without a call to MinimizeVideo.
    d.StepSeconds(1.2f);
    EXPECT_FALSE(panel.ActiveSelf()) << "the panel closes at the clip's end";
    EXPECT_FALSE(fullscreen.ActiveSelf()) << "the full-screen view goes with it";
    EXPECT_FALSE(pauseFS.ActiveSelf() || playFS.ActiveSelf() || replayFS.ActiveSelf()) << "so do its buttons";
}

}

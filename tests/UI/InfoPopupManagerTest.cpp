#include "UI/ClickablePopupInfo.h"
#include "UI/InfoPopupManager.h"

#include "engine/core/SceneObject.h"
#include "engine/testing/TestDriver.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct InfoPopupManagerTest : ::testing::Test {
    engine::TestDriver d;
    engine::SceneObject& object { d.world.CreateObject("Popup") };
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
    EXPECT_NEAR(popup.appearCoef, 0.5f, 0.11f) << "halfway through the fade-in after 0.1 s";
    d.StepSeconds(0.12f);
    EXPECT_EQ(popup.appearCoef, 1.0f) << "fully shown after 0.2 s";
    EXPECT_EQ(group.alpha, 1.0f) << "the opacity group follows";
    EXPECT_TRUE(group.interactable && group.blocksRaycasts) << "a shown popup takes pointers";

    popup.OpenPopup(0.0f);
    EXPECT_EQ(Logged("Open popup"), 1) << "opening an open popup does nothing, not even a log line";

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
    popup.ClosePopup();
    popup.OnClick();
    d.Step();
    EXPECT_FALSE(popup.isContentsVisible) << "a tap within 0.1 s of a close is ignored, even on a hidden popup";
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
    const Case cases[] = {
        { "  clips/door%20one.mp4 ", "clips/door one.mp4", true },
        { "%20 %20", "before", false },
        { "", "before", false },
    };
    for (const auto& c : cases) {
        popup.videoAddress = "before";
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
    popup.NextPopup();
    popup.ChangePopup(2, true);
    popup.ToggleCurrentOption(true);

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
        popup.HidePopup();
        d.StepSeconds(c.secondTapAt - (d.world.GetTime().time() - start));
        hotspot.OnClick();
        EXPECT_EQ(popup.isContentsVisible, c.reopened) << c.what;
        popup.HidePopup();
    }

    auto& silent = d.world.CreateObject("Silent").AddComponent<ClickablePopupInfo>();
    silent.OnClick();
    EXPECT_FALSE(popup.isContentsVisible) << "a hotspot without a video opens nothing";
}

}

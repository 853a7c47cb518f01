/*
 * Checks two prompts that end by handing over to something else. The update prompt passes its link
 * to the link opener, then hides and quits the app; the welcome popup plays its video, then
 * records that it was seen and shows the catalogue. Platform services are replaced by scripted
 * ones in the test world, so results are read from those, from the log and from the preferences.
 */
#include "UI/ChooseCarUI.h"
#include "UI/UpdateUI.h"
#include "UI/WelcomePopup.h"

#include "AppManagement/AppManager.h"

#include "engine/media/VideoClip.h"
#include "engine/media/VideoPlayer.h"
#include "engine/platform/AppQuit.h"
#include "engine/platform/DeviceLocale.h"
#include "engine/platform/UrlOpener.h"
#include "engine/testing/TestDriver.h"
#include "engine/ui/RectTransform.h"

#include <gtest/gtest.h>

#include <memory>

using namespace engine;

// A web link to the store page opens; the store's own link is refused by the
// link opener. Either way the prompt goes and the old version quits.
TEST(UpdateUITest, TheUpdateOpensTheStorePageHidesThePromptAndQuits)
{
    struct Case {
        std::string link;
        bool opened;
    };
    // Both links go through the same steps in a world of their own, so neither the log nor the
    // quit count carries over.
    for (const Case& c : { Case { "https://store.example/apps/vordi", true }, Case { UpdateUI::AndroidStoreLink("com.example.cars"), false } }) {
        SCOPED_TRACE(c.link);
        TestDriver d;
        // Scripted services record the request, so no browser opens and the test process does not
        // end.
        auto opener = std::make_shared<ScriptedUrlOpener>();
        auto quit = std::make_shared<ScriptedAppQuit>();
        d.world.SetService<UrlOpener>(opener);
        d.world.SetService<AppQuit>(quit);
        d.world.GetLog().SetCapture(true);
        auto& prompt = d.world.CreateObject("Prompt").AddComponent<UpdateUI>();
        prompt.storeLink = c.link;
        d.Step();

        prompt.UpdateLink();
        EXPECT_EQ(opener->opened, c.opened ? std::vector<std::string> { c.link } : std::vector<std::string> {}) << "what the opener takes is opened";
        // Compares two booleans, so it also fails when a link that was opened is logged as
        // refused.
        EXPECT_EQ(d.world.GetLog().Contains("[UrlOpener] Refused to open"), !c.opened) << "a refused link is logged";
        EXPECT_FALSE(prompt.Owner().ActiveSelf()) << "the prompt is hidden";
        EXPECT_EQ(quit->quitCount, 1) << "the old version quits";
        EXPECT_TRUE(d.world.GetLog().Contains("[UpdateUI] Click on Update")) << "the click is logged";
    }
}

// The popup's video loops while it is shown; closing it stores that the
// welcome was seen and opens the catalogue with its cards rebuilt.
TEST(WelcomePopupTest, ShowLoopsTheVideoAndCloseStoresTheWelcomeAndRebuildsTheCatalogue)
{
    TestDriver d;
    // Registered before the AppManager is created, so the manager finds a scripted locale from its
    // first use.
    d.world.SetService<DeviceLocale>(std::make_shared<ScriptedDeviceLocale>());
    auto* app = &d.world.CreateObject("AppManager").AddComponent<AppManager>();
    auto& catalogueObject = d.world.CreateObject("Catalogue");
    auto& catalogue = catalogueObject.AddComponent<ChooseCarUI>();
    catalogue.mainUI = &d.world.CreateObject("CatalogueMain");
    int shows = 0;
    catalogue.onShow.Add([&] { ++shows; });

    auto& object = d.world.CreateObject("Welcome");
    // Stays inactive while the popup is wired, so that showing it is the work of Show() alone.
    object.SetActive(false);
    auto& popup = object.AddComponent<WelcomePopup>();
    auto& first = object.CreateChild("Panel1");
    auto& second = object.CreateChild("Panel2");
    // The panels start the wrong way round, first hidden and second visible, so the later check
    // proves that Show() sets both.
    first.SetActive(false);
    popup.panel1 = &first;
    popup.panel2 = &second;
    auto& player = d.world.CreateObject("Player").AddComponent<VideoPlayer>();
    popup.videoPlayer = &player;
    // The clip is shared, so the later comparison asks for this very clip and not for one with
    // equal contents.
    popup.video = std::make_shared<VideoClip>(VideoClip { "welcome", "" });
    popup.chooseCarUI = &catalogue;
    d.Step();

    popup.Show();
    EXPECT_TRUE(object.ActiveSelf()) << "the popup shows";
    EXPECT_TRUE(first.ActiveSelf() && !second.ActiveSelf()) << "on its first panel";
    EXPECT_EQ(player.clip(), popup.video) << "the player has the popup's clip";
    EXPECT_TRUE(player.isLooping) << "which loops";
    EXPECT_FALSE(app->isWelcomeDone) << "showing is not seeing";

    popup.Close();
    EXPECT_TRUE(app->isWelcomeDone) << "closing records the welcome";
    // Falls back to 0 when nothing is stored, so a 1 can only come from the saved value.
    EXPECT_EQ(d.world.GetPrefs().GetInt("WelcomeDone", 0), 1) << "and stores it for the next start";
    EXPECT_FALSE(player.isPlaying()) << "the video stops";
    EXPECT_EQ(shows, 1) << "the catalogue is shown";
    EXPECT_FALSE(object.ActiveSelf()) << "the popup is hidden";
}

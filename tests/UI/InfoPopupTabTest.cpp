/*
 * Builds one popup tab with a content object and two look objects, then switches it on and off.
 * Selecting must show the content and the selected look and start the click, while unselecting
 * must swap the looks and stay silent.
 */
#include "UI/InfoPopupTab.h"

#include "engine/core/SceneObject.h"
#include "engine/media/AudioClip.h"
#include "engine/media/AudioSource.h"
#include "engine/testing/TestDriver.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(InfoPopupTab, SelectingShowsItsContentAndLookAndClicksOnce)
{
    engine::TestDriver d;
    auto& object = d.world.CreateObject("Tab");
    // The references are set while the object is inactive, so that they are in place when it is
    // switched on below.
    object.SetActive(false);
    auto& tab = object.AddComponent<InfoPopupTab>();
    auto& content = d.world.CreateObject("Content");
    auto& selected = d.world.CreateObject("Selected");
    auto& unselected = d.world.CreateObject("Unselected");
    tab.content = &content;
    tab.selectedObj = &selected;
    tab.unSelectedObj = &unselected;
    tab.clickAudio = std::make_shared<engine::AudioClip>("click", std::vector<float>(4800 * 2, 0.1f), 48000);
    object.SetActive(true);
    d.Step();

    ASSERT_TRUE(tab.audioSrc) << "the tab brings its own click player";
    EXPECT_FALSE(tab.audioSrc->isPlaying()) << "the click does not play by itself";
    EXPECT_FALSE(content.ActiveSelf()) << "a new tab hides its content";

    struct Case {
        const char* what;
        bool selected;
    };
    for (const Case c : { Case { "selecting", true }, Case { "unselecting", false } }) {
        // No time passes between the rounds, so a click started by selecting could still be
        // playing when the unselecting round expects silence.
        tab.audioSrc->Stop();
        tab.SetSelected(c.selected);
        EXPECT_EQ(content.ActiveSelf(), c.selected) << c.what << ": the content follows";
        EXPECT_EQ(selected.ActiveSelf(), c.selected) << c.what << ": the selected look follows";
        EXPECT_EQ(unselected.ActiveSelf(), !c.selected) << c.what << ": the unselected look is the other one";
        EXPECT_EQ(tab.audioSrc->isPlaying(), c.selected) << c.what << ": only selecting clicks";
    }
}

}

/*
 * Checks a hand that clicks by dwelling in a hotspot. AddAction makes an action pending, AddTime
 * called once per frame keeps the dwell going, and the world step advances the clock; when the
 * dwell time is reached the action's callback runs and the confirmation image fills. RemoveAction
 * stands for leaving the hotspot. A click also starts a debounce in which AddAction is refused.
 */
#include "Interaction/HandInteraction.h"

#include "engine/testing/TestDriver.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"

#include <gtest/gtest.h>

namespace {

// A hand with its slider, its too-quick text and its confirmation image.
struct Hand {
    engine::TestDriver d;
    HandInteraction* hand { nullptr };
    engine::SceneObject* tooQuick { nullptr };
    engine::ui::Image* valid { nullptr };
    int clicks { 0 };

    Hand()
    {
        auto& object = d.world.CreateObject("Hand");
        hand = &object.AddComponent<HandInteraction>();
        hand->slider = &object.CreateChild("Slider").AddComponent<engine::ui::Slider>();
        tooQuick = &object.CreateChild("TooQuick");
        hand->tooQuickUI = tooQuick;
        valid = &object.CreateChild("Valid").AddComponent<engine::ui::Image>();
        hand->validUI = valid;
        d.Step();
    }
    HandAction Action(float seconds = 1.0f)
    {
        // The callback holds a pointer to this Hand, so the Hand must stay in place for as long as
        // the action can run.
        return { {}, seconds, [this] { ++clicks; } };
    }
    // Enters a hotspot and dwells in it for `seconds`, one frame at a time.
    void Dwell(float seconds)
    {
        hand->AddAction(Action());
        // Runs past `seconds` by one frame, because the summed float steps can fall just short of
        // the dwell time.
        for (float t = 0.0f; t < seconds + d.delta; t += d.delta) {
            hand->AddTime(0.0f);
            d.Step();
        }
    }
};

TEST(HandInteraction, DwellingForTheValidationTimeClicksAndFillsTheConfirmation)
{
    Hand h;
    h.hand->AddAction(h.Action(1.0f));
    // 25 frames of 0.02 s make 0.5 s, half of the 1 s dwell. The dwell advances although AddTime
    // is given 0.
    for (int i = 0; i < 25; ++i) {
        h.hand->AddTime(0.0f);
        h.d.Step();
    }
    EXPECT_NEAR(h.hand->slider->Value(), 0.5f, 1e-4f) << "half the dwell fills half the slider";
    EXPECT_TRUE(h.hand->slider->Owner().ActiveSelf()) << "a filling slider shows";
    EXPECT_EQ(h.clicks, 0) << "no click before the dwell time";
    // One frame more: fifty float steps of 0.02 s fall a hair short of 1 s.
    for (int i = 0; i < 26; ++i) {
        h.hand->AddTime(0.0f);
        h.d.Step();
    }
    EXPECT_EQ(h.clicks, 1) << "the dwell time reached clicks once";
    EXPECT_FALSE(h.hand->HasPendingAction()) << "and leaves nothing pending";
    EXPECT_FALSE(h.hand->slider->Owner().ActiveSelf()) << "the emptied slider hides";
    EXPECT_TRUE(h.valid->Owner().ActiveSelf()) << "the confirmation shows";
    // 5 frames are 0.1 s, at three units a second 0.3. The tolerance of 0.07 allows for one frame,
    // 0.06, either way.
    h.d.Step(5);
    EXPECT_NEAR(h.valid->fillAmount, 0.3f, 0.07f) << "it fills at three units a second";
    h.d.StepSeconds(1.0f);
    EXPECT_FALSE(h.valid->Owner().ActiveSelf()) << "full, it shows half a second and hides";
}

// The refusal has two stages: 0.3 s after a click it is silent, at 1 s it shows the too-quick
// text, and at 2 s a new dwell starts.
TEST(HandInteraction, ARepeatWithinTheDebounceIsRefused)
{
    struct Case {
        float after;
        bool starts;
        bool saysTooQuick;
    };
    for (const Case k : { Case { 0.3f, false, false }, Case { 1.0f, false, true }, Case { 2.0f, true, false } }) {
        Hand h;
        h.Dwell(1.0f);
        ASSERT_EQ(h.clicks, 1) << "the first dwell clicks";
        h.d.StepSeconds(k.after);
        h.hand->AddAction(h.Action());
        EXPECT_EQ(h.hand->HasPendingAction(), k.starts) << k.after << " s after a click: a new dwell starts or not";
        EXPECT_EQ(h.tooQuick->ActiveSelf(), k.saysTooQuick) << k.after << " s after a click: the too-quick text shows or not";
    }
}

TEST(HandInteraction, LeavingEmptiesTheSliderAndEnteringAgainStartsFromZero)
{
    Hand h;
    h.hand->AddAction(h.Action(1.0f));
    // 30 frames are 0.6 s. Two such stays add up to 1.2 s, which would click if leaving did not
    // throw the first one away.
    for (int i = 0; i < 30; ++i) {
        h.hand->AddTime(0.0f);
        h.d.Step();
    }
    h.hand->RemoveAction();
    EXPECT_EQ(h.hand->slider->Value(), 0.0f) << "leaving empties the slider";
    EXPECT_TRUE(h.hand->HasPendingAction()) << "and keeps the action pending";
    h.hand->AddAction(h.Action(1.0f));
    for (int i = 0; i < 30; ++i) {
        h.hand->AddTime(0.0f);
        h.d.Step();
    }
    EXPECT_EQ(h.clicks, 0) << "coming back starts a new dwell from 0: 0.6 s is not enough";
}

}

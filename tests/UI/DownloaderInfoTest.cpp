/*
 * Checks a progress bar that either shows a value set by its caller or sweeps endlessly with time.
 * Each test builds a small scene, calls the bar's methods, advances the fake clock and reads the
 * slider. A step is 20 ms, so 50 steps make one second.
 */
#include "UI/DownloaderInfo.h"

#include "engine/testing/TestDriver.h"
#include "engine/ui/Slider.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace engine;

struct BarScene {
    TestDriver d;
    ui::Slider* slider { nullptr };
    DownloaderInfo* bar { nullptr };

    // Without a slider both the scene's pointer and the bar's reference stay empty, which is the
    // case of the last test.
    explicit BarScene(bool inverted, bool withSlider = true)
    {
        auto& object = d.world.CreateObject("Bar");
        bar = &object.AddComponent<DownloaderInfo>();
        bar->isSliderInverted = inverted;
        if (withSlider) {
            slider = &object.CreateChild("Slider").AddComponent<ui::Slider>();
            bar->slider = slider;
        }
        d.Step();
    }
};

}

TEST(DownloaderInfoTest, SetValueShowsTheProgressOrItsComplement)
{
    struct Case {
        bool inverted;
        float value;
        float shown;
    };
    const std::vector<Case> cases { { false, 0.25f, 0.25f }, { true, 0.25f, 0.75f }, { true, 1.0f, 0.0f }, { false, 1.0f, 1.0f } };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.inverted ? "inverted " : "plain ") << c.value);
        BarScene s(c.inverted);
        // The sweep is started first, so SetValue has to end it as well as write the value.
        s.bar->InfiniteLoopDisplay();
        s.d.Step(10);
        s.bar->SetValue(c.value);
        EXPECT_FLOAT_EQ(s.slider->Value(), c.shown) << "the slider shows the value, or 1 - value when inverted";
        EXPECT_FALSE(s.bar->isInfiniteLoop) << "a value ends the endless sweep";
        // One second of a ten-second sweep would move the slider by 0.1, so a sweep still running
        // would be seen.
        s.d.Step(50);
        EXPECT_FLOAT_EQ(s.slider->Value(), c.shown) << "the value stays put once the sweep ended";
    }
}

TEST(DownloaderInfoTest, EndlessModeSweepsInTenSecondsAndStartsAgain)
{
    BarScene s(true);
    // Leaves the inverted slider at 0.6, so the zero below must come from starting the sweep.
    s.bar->SetValue(0.4f);
    s.bar->InfiniteLoopDisplay();
    EXPECT_TRUE(s.bar->isInfiniteLoop) << "endless mode is on";
    EXPECT_EQ(s.slider->Value(), 0.0f) << "the sweep starts empty, inverted bar or not";
    s.d.Step(250);
    EXPECT_NEAR(s.slider->Value(), 0.5f, 1e-3f) << "half-way after 5 s";
    float highest = s.slider->Value();
    bool wrapped = false;
    // About 250 steps remain until the sweep is full. The ten extra leave room for the frame on
    // which it starts again.
    for (int i = 0; i < 260; ++i) {
        s.d.Step();
        float v = s.slider->Value();
        if (v < highest) {
            wrapped = true;
            EXPECT_EQ(v, 0.0f) << "reaching full starts again from empty";
            break;
        }
        highest = v;
    }
    EXPECT_TRUE(wrapped) << "the sweep starts again after 10 s";
    EXPECT_GT(highest, 0.99f) << "the sweep reaches full before it starts again";
}

TEST(DownloaderInfoTest, WithoutASliderNothingHappens)
{
    BarScene s(false, false);
    s.bar->InfiniteLoopDisplay();
    EXPECT_FALSE(s.bar->isInfiniteLoop) << "no endless mode without a slider";
    // Nothing is checked after this: the test passes when neither the call nor the following
    // frames use the absent slider.
    s.bar->SetValue(0.5f);
    s.d.Step(5);
}

/*
 * Checks the outline pulse that draws attention to an object: its colour, its width over time,
 * restarting, and stopping. The Pulse fixture steps the world by exactly one outline step per
 * frame, which lets the tests name a width by frame number. Each test starts or stops the pulse
 * through OutlineEffect and reads the width from the object's Outline component.
 */
#include "AppManagement/Outliner.h"

#include "engine/render/Outline.h"
#include "engine/testing/TestDriver.h"

#include <gtest/gtest.h>

namespace {

// Frames of one outline step, so that each frame resumes the pulse once.
struct Pulse {
    engine::TestDriver d { Outliner::outlineStep };
    Outliner& outliner { d.world.CreateObject("Outliner").AddComponent<Outliner>() };
    engine::SceneObject& box { d.world.CreateObject("RoofBox") };

    Pulse()
    {
        // Log capture has to be on before the request, or the search for the logged message would
        // find nothing.
        d.world.GetLog().SetCapture(true);
        d.world.GetLog().SetEchoToStderr(false);
        d.Step();
    }
    float Width() const
    {
        const auto* outline = box.GetComponent<engine::Outline>();
        // -1 stands for no outline, which keeps it apart from an outline of width 0.
        return outline ? outline->width : -1.0f;
    }
};

TEST(Outliner, ThePulseSwellsFiveTimesInTwoAndAHalfSecondsThenVanishes)
{
    Pulse p;
    p.outliner.OutlineEffect(&p.box, true);
    const auto* outline = p.box.GetComponent<engine::Outline>();
    ASSERT_NE(outline, nullptr) << "the object gets an outline";
    EXPECT_FLOAT_EQ(outline->color.r, 0.925f) << "the outline is orange";
    EXPECT_FLOAT_EQ(outline->color.g, 0.396f);
    EXPECT_FLOAT_EQ(outline->color.b, 0.156f);

    // Width by step: a pulse every half second, peaking a quarter period in.
    struct Sample {
        int step;
        float width;
    };
    // One pulse takes 20 steps of 0.025 s, or 0.5 s. Step 90 is 4 x 20 + 10, the peak of the fifth
    // pulse. Steps must ascend, because the counter runs on from sample to sample.
    const Sample samples[] = { { 0, 0.0f }, { 5, 5.0f }, { 10, 10.0f }, { 20, 0.0f }, { 30, 10.0f }, { 90, 10.0f }, { 95, 5.0f } };
    int at = 0;
    int peaks = 0;
    bool wasRising = false;
    float last = p.Width();
    for (const Sample& s : samples) {
        for (; at < s.step; ++at) {
            p.d.Step();
            const float w = p.Width();
            // A peak counts on the first frame that falls after a rising one; a frame of equal
            // width counts nothing.
            peaks += wasRising && w < last;
            wasRising = w > last;
            last = w;
        }
        EXPECT_NEAR(p.Width(), s.width, 1e-3f) << "width after " << s.step << " steps of 0.025 s";
    }
    // Runs to 2.75 s, ten steps past the end at step 100, so a sixth pulse would show up in the
    // count.
    for (; at < 110; ++at) {
        p.d.Step();
        const float w = p.Width();
        peaks += wasRising && w < last;
        wasRising = w > last;
        last = w;
    }
    EXPECT_EQ(peaks, 5) << "five pulses in 2.5 s";
    EXPECT_EQ(p.Width(), 0.0f) << "the outline vanishes once the pulse ends";
}

TEST(Outliner, StartingAgainRestartsTheOnePulseAndStoppingKeepsTheWidth)
{
    Pulse p;
    p.outliner.OutlineEffect(&p.box, true);
    p.d.Step(10);
    ASSERT_NEAR(p.Width(), 10.0f, 1e-3f) << "at its first peak";
    p.outliner.OutlineEffect(&p.box, true);
    EXPECT_NEAR(p.Width(), 0.0f, 1e-3f) << "a restart begins again from width 0";
    p.d.Step(5);
    EXPECT_NEAR(p.Width(), 5.0f, 1e-3f) << "one pulse runs, not two fighting over the width";

    p.outliner.OutlineEffect(&p.box, false);
    // Had the pulse gone on, these five steps would have taken the width from 5 to 10.
    p.d.Step(5);
    EXPECT_NEAR(p.Width(), 5.0f, 1e-3f) << "a stopped pulse leaves the width it had";
}

TEST(Outliner, StoppingAnObjectNeverOutlinedOnlyLogs)
{
    Pulse p;
    p.outliner.OutlineEffect(&p.box, false);
    EXPECT_TRUE(p.d.world.GetLog().Contains("RoofBox start outline effect.")) << "the request is logged";
    EXPECT_FALSE(p.outliner.HasEntry(&p.box)) << "no pulse is recorded";
    EXPECT_EQ(p.box.GetComponent<engine::Outline>(), nullptr) << "no outline is added";
}

}

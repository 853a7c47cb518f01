/*
 * Drives a display window through its start status, fades and instant switches, and checks alpha,
 * activation, events and log lines. WindowScene builds the window with its canvas group, counts
 * both events and runs one frame before a test begins. The tests then call the window and step
 * frames by hand. A fade counts as finished only when the alpha equals its target and
 * displayRoutine is empty.
 */
#include "UI/ARDisplayWindow.h"

#include "engine/testing/TestDriver.h"
#include "engine/ui/CanvasGroup.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using namespace engine;

// A window "Bar" under an active root, with its group on its own object.
struct WindowScene {
    // Owns the world in which the object, group and window below live, so those pointers are valid
    // only as long as the driver is.
    TestDriver d;
    SceneObject* object { nullptr };
    ui::CanvasGroup* group { nullptr };
    ARDisplayWindow* window { nullptr };
    int shows { 0 };
    int hides { 0 };

    explicit WindowScene(ARDisplayWindow::StartDisplayStatus status = ARDisplayWindow::None, float startAlpha = 1.0f, bool linkGroup = false)
    {
        d.world.GetLog().SetCapture(true);
        object = &d.world.CreateObject("Root").CreateChild("Bar");
        // The object stays inactive while it is put together, so that the status, fade times and
        // group are in place when it is activated at the end.
        object->SetActive(false);
        group = &object->AddComponent<ui::CanvasGroup>();
        group->alpha = startAlpha;
        window = &object->AddComponent<ARDisplayWindow>();
        window->startDisplayStatus = status;
        window->fadeInTime = 0.2f;
        window->fadeOutTime = 0.2f;
        // Without the link the field stays unset and the window has to find the group on its own
        // object.
        if (linkGroup) {
            window->canvasGroup = group;
        }
        // Both listeners hold the address of this scene, so a scene must not be copied or moved
        // once it is built.
        window->onDisplayShow.Add([this] { ++shows; });
        window->onDisplayHide.Add([this] { ++hides; });
        object->SetActive(true);
        // A first frame, so that the frame time is that of a real frame.
        d.Step();
    }

    // Frames until the window's fade ends (the alpha reaches `target`), at most `limit`.
    int FramesUntil(float target, int limit = 60)
    {
        // The state is checked before each step, so a fade that is already over gives 0.
        for (int i = 0; i < limit; ++i) {
            // Both conditions are needed, because the alpha can match the target while the routine
            // is still set.
            if (group->alpha == target && !window->displayRoutine) {
                return i;
            }
            d.Step();
        }
        // A negative count marks a fade that did not end in time. Callers must check for it, since
        // a test of the upper bound alone would accept it.
        return -1;
    }
};

}

TEST(ARDisplayWindowTest, CreationAppliesTheStartStatus)
{
    struct Case {
        ARDisplayWindow::StartDisplayStatus status;
        bool linkGroup;
        float alpha;
        bool active;
    };
    // The scene starts at alpha 0.5, which is neither end of the range, so a status that leaves
    // the alpha alone can be told from one that sets it.
    const std::vector<Case> cases {
        { ARDisplayWindow::None, false, 0.5f, true },
        { ARDisplayWindow::Displayed, false, 1.0f, true },
        { ARDisplayWindow::Hidden, false, 0.0f, false },
        { ARDisplayWindow::Hidden, true, 0.0f, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "status " << c.status << (c.linkGroup ? ", group set in the scene" : ", group found"));
        WindowScene s(c.status, 0.5f, c.linkGroup);
        EXPECT_EQ(s.window->canvasGroup.Get(), s.group) << "the window uses the group on its own object";
        EXPECT_EQ(s.group->alpha, c.alpha) << "start alpha";
        EXPECT_EQ(s.object->ActiveSelf(), c.active) << "start activation";
    }
}

// A fade continues from the current alpha at fadeTime per full range; the
// events are raised at the call, never at the end of the fade.
TEST(ARDisplayWindowTest, FadesContinueFromTheCurrentAlpha)
{
    struct Case {
        const char* name;
        float startAlpha;
        float fadeTime;
        bool show;
        int minFrames, maxFrames; // to the end of the fade, after the call's own step
        bool active;
    };
    // The time scales with the distance left: the full range at 0.2 s takes 9 to 10 frames, and
    // from 0.5 half of that time remains, so 4 to 5. Each range leaves one frame of play for
    // rounding. A count of 0 means that the call itself finished the change.
    const std::vector<Case> cases {
        { "full fade-in", 0.0f, 0.2f, true, 9, 10, true },
        { "fade-in from half-way", 0.5f, 0.2f, true, 4, 5, true },
        { "fade-in of 0 s jumps", 0.0f, 0.0f, true, 0, 0, true },
        { "full fade-out", 1.0f, 0.2f, false, 9, 10, false },
        { "fade-out of 0 s jumps", 1.0f, 0.0f, false, 0, 0, false },
        { "hide an already hidden window", 0.0f, 0.2f, false, 0, 0, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WindowScene s(ARDisplayWindow::None, c.startAlpha);
        // Changed after the scene's first frame, so the 0 s cases pass only if the window reads
        // its fade time when it is called.
        s.window->fadeInTime = s.window->fadeOutTime = c.fadeTime;
        float target = c.show ? 1.0f : 0.0f;
        float previous = s.group->alpha;
        if (c.show) {
            s.window->Show();
        } else {
            s.window->Hide();
        }
        EXPECT_EQ(s.shows, c.show ? 1 : 0) << "onDisplayShow is raised by the call";
        EXPECT_EQ(s.hides, c.show ? 0 : 1) << "onDisplayHide is raised by the call";
        // A hide that needs no frames has already deactivated the window by now, so this holds
        // only for fades that take time.
        if (c.maxFrames > 0) {
            EXPECT_TRUE(s.object->ActiveSelf()) << "the window is active while it fades";
        }
        int frames = 0;
        // Steps one frame at a time so that each alpha can be compared with the one before. The
        // cap of 60 ends the loop if the fade hangs, and the check against maxFrames then fails.
        while (!(s.group->alpha == target && !s.window->displayRoutine) && frames < 60) {
            s.d.Step();
            ++frames;
            if (c.show) {
                EXPECT_GE(s.group->alpha, previous) << "a fade-in never falls";
            } else {
                EXPECT_LE(s.group->alpha, previous) << "a fade-out never rises";
            }
            previous = s.group->alpha;
        }
        EXPECT_GE(frames, c.minFrames) << "frames of fade";
        EXPECT_LE(frames, c.maxFrames) << "frames of fade";
        // Compared without tolerance, so the fade has to land on 0 or 1 itself and not merely
        // close to it.
        EXPECT_EQ(s.group->alpha, target) << "the fade ends on the exact end value";
        EXPECT_EQ(s.object->ActiveSelf(), c.active) << "a completed fade-out deactivates the window";
        EXPECT_EQ(s.shows + s.hides, 1) << "the end of a fade raises nothing";
    }
}

TEST(ARDisplayWindowTest, ShowDuringAFadeOutReplacesIt)
{
    WindowScene s(ARDisplayWindow::Displayed);
    s.window->Hide();
    // A full fade-out lasts 9 to 10 frames after the call, so four frames leave the alpha
    // somewhere near the middle.
    s.d.Step(4);
    float halfway = s.group->alpha;
    ASSERT_GT(halfway, 0.0f) << "the fade-out is under way";
    ASSERT_LT(halfway, 1.0f) << "the fade-out is under way";
    s.window->Show();
    int frames = s.FramesUntil(1.0f);
    EXPECT_GE(frames, 0) << "the fade-in completes";
    EXPECT_LE(frames, 6) << "only the remaining part is faded in";
    // Twenty frames outlast a full fade, so a fade-out that was still running would have
    // deactivated the window by the checks below.
    s.d.Step(20);
    EXPECT_TRUE(s.object->ActiveSelf()) << "the stopped fade-out never deactivates the window";
    EXPECT_EQ(s.group->alpha, 1.0f) << "the window stays shown";
}

TEST(ARDisplayWindowTest, InstantOperationsStopTheFadeAndLog)
{
    WindowScene s(ARDisplayWindow::Hidden);
    s.window->Show();
    s.d.Step(3);
    // Three frames into a 0.2 s fade-in, so there is a running fade to stop.
    s.window->HideInstantaneous();
    EXPECT_FALSE(s.object->ActiveSelf()) << "HideInstantaneous deactivates at once";
    EXPECT_EQ(s.group->alpha, 0.0f) << "HideInstantaneous clears the alpha";
    // The listeners were attached before the object was activated, so a count of 1 also shows that
    // starting as Hidden raises no event.
    EXPECT_EQ(s.hides, 1) << "HideInstantaneous raises onDisplayHide";

    s.window->ShowInstantaneous();
    EXPECT_TRUE(s.object->ActiveSelf()) << "ShowInstantaneous activates at once";
    EXPECT_EQ(s.group->alpha, 1.0f) << "ShowInstantaneous sets the alpha to 1";
    EXPECT_EQ(s.shows, 2) << "Show and ShowInstantaneous both raise onDisplayShow";
    s.d.Step(20);
    EXPECT_EQ(s.group->alpha, 1.0f) << "no stopped fade comes back";

    auto& log = s.d.world.GetLog();
    // The captured lines are not cleared on the way, so one pass at the end covers all the calls
    // above.
    for (const char* line : { "[AR Display Window] Bar 'Show' Method called", "[AR Display Window] Bar 'Hide Instantaneous' Method called",
             "[AR Display Window] Bar 'Show Instantaneous' Method called", "[AR Display Window] Bar canvas group alpha set to 1",
             "[AR Display Window] Bar is True" }) {
        EXPECT_TRUE(log.Contains(line)) << "logged: " << line;
    }
}

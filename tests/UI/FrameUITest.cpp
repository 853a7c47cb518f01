/*
 * Checks how a side panel fades in and out and what changes along with it. Show and Hide start a
 * fade that runs over the following frames, so the tests step the clock and take a sample after
 * each frame: the alpha, the hit flag and whether the content is active. The mask is followed
 * through the last trigger it received, and the texture overlay and the version bar through their
 * positions.
 */
#include "UI/CarOptimizationUI.h"
#include "UI/FrameUI.h"
#include "UI/ModificationMaskUI.h"
#include "UI/VersionMenu.h"
#include "UiTestScene.h"

#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using namespace engine;

// A side panel "Panel" with its content, its mask (an animator that names
// the last trigger), and the texture overlay and the version bar it moves
// aside.
struct PanelScene {
    // Declared before the mask's probe, so the probe is destroyed while the world it was attached
    // to still exists.
    TestDriver d;
    FrameUI* panel { nullptr };
    SceneObject* content { nullptr };
    ui::CanvasGroup* group { nullptr };
    std::unique_ptr<uitest::TriggerProbe> mask;
    ui::RectTransform* overlayRect { nullptr };
    ui::RectTransform* barRect { nullptr };

    PanelScene()
    {
        auto& overlayObject = d.world.CreateObject("CarOptimization");
        overlayRect = &overlayObject.AddComponent<ui::RectTransform>();
        auto& overlay = overlayObject.AddComponent<CarOptimizationUI>();
        auto& barObject = d.world.CreateObject("VersionMenu");
        barRect = &barObject.AddComponent<ui::RectTransform>();
        auto& bar = barObject.AddComponent<VersionMenu>();

        // The panel's references are set before it becomes active, as a
        // scene file would have them at creation.
        auto& object = d.world.CreateObject("Panel");
        object.SetActive(false);
        content = &object.CreateChild("Content");
        auto& maskObject = object.CreateChild("Mask");
        maskObject.AddComponent<ModificationMaskUI>();
        // The probe supplies the animator that the mask then triggers. The panel itself is not
        // given the mask: it has to find it among its children, which the first test checks.
        mask = std::make_unique<uitest::TriggerProbe>(maskObject);
        maskObject.GetComponent<ModificationMaskUI>()->animator = mask->animator;
        group = &object.AddComponent<ui::CanvasGroup>();
        panel = &object.AddComponent<FrameUI>();
        panel->mainUI = content;
        panel->mainCanvasGroup = group;
        panel->carOptimizationUI = &overlay;
        panel->versionMenu = &bar;
        object.SetActive(true);
        d.Step();
    }

    // What a user would notice of the panel at the end of one frame.
    struct Sample {
        float alpha;
        bool hits;
        bool contentActive;
    };
    Sample Now() const { return { group->alpha, group->blocksRaycasts, content->ActiveSelf() }; }

    // Samples after each step, so index 0 is the state after the first frame and not the state
    // before it.
    std::vector<Sample> Run(int frames)
    {
        std::vector<Sample> out;
        for (int i = 0; i < frames; ++i) {
            d.Step();
            out.push_back(Now());
        }
        return out;
    }

    // Brings the panel to its resting open state: 30 frames are 0.6 s, longer than the fade. The
    // mask's recorded trigger is then cleared, so a trigger read later must come from the test's
    // own call.
    void MakeShown()
    {
        panel->Show();
        Run(30);
        mask->Forget();
        d.Step();
    }
};

}

TEST(FrameUITest, CreationHidesThePanelAndFindsItsMask)
{
    PanelScene s;
    EXPECT_FALSE(s.content->ActiveSelf()) << "the content is inactive until the first Show";
    EXPECT_EQ(s.group->alpha, 0.0f) << "the panel starts transparent";
    EXPECT_FALSE(s.group->blocksRaycasts) << "a hidden panel takes no hits";
    EXPECT_TRUE(s.panel->modificationMaskUI) << "the mask is taken from the children";
}

// A third of a second is about 16.7 frames of 20 ms, so the fade should end on the 17th frame,
// index 16. The accepted range of 15 to 19 leaves room for a frame or so of difference at either
// end.
TEST(FrameUITest, FadeInTakesAThirdOfASecondAndHitsOnlyAtTheEnd)
{
    PanelScene s;
    s.panel->Show();
    EXPECT_TRUE(s.content->ActiveSelf()) << "Show activates the content at once";
    auto samples = s.Run(25);
    // Stays at -1 if the fade never ends, which then fails the lower bound below.
    int done = -1;
    float last = 0.0f;
    for (int i = 0; i < static_cast<int>(samples.size()); ++i) {
        auto& x = samples[i];
        EXPECT_GE(x.alpha, last) << "the alpha never falls during a fade-in, frame " << i;
        last = x.alpha;
        if (x.alpha < 1.0f) {
            EXPECT_FALSE(x.hits) << "no hits while fading in, frame " << i;
        } else if (done < 0) {
            // Only the first complete frame is recorded and checked for hits.
            done = i;
            EXPECT_TRUE(x.hits) << "hits switch on with the last alpha step";
        }
    }
    EXPECT_GE(done, 15) << "the fade is not a jump";
    EXPECT_LE(done, 19) << "the fade lasts about 1/3 s of 20 ms frames";
    EXPECT_EQ(s.mask->State(), "Opened") << "the mask opens at the end of the first frame";
    EXPECT_EQ(s.overlayRect->AnchoredPosition(), Vec2(0.0f, -180.0f)) << "the texture overlay moves down while a panel is open";
    EXPECT_EQ(s.barRect->AnchoredPosition(), Vec2(0.0f, -180.0f)) << "the version bar moves down while a panel is open";

    s.panel->Hide();
    samples = s.Run(25);
    done = -1;
    for (int i = 0; i < static_cast<int>(samples.size()); ++i) {
        auto& x = samples[i];
        if (x.alpha > 0.0f) {
            // Hits are not symmetrical: they come on only when the fade-in is complete, but stay
            // on through the whole fade-out.
            EXPECT_TRUE(x.hits) << "hits stay on while fading out, frame " << i;
            EXPECT_TRUE(x.contentActive) << "the content stays until the fade-out ends, frame " << i;
        } else if (done < 0) {
            done = i;
            EXPECT_FALSE(x.hits) << "hits switch off at the end of the fade-out";
            EXPECT_FALSE(x.contentActive) << "the content is deactivated at the end of the fade-out";
        }
    }
    EXPECT_GE(done, 15) << "the fade-out is not a jump";
    EXPECT_LE(done, 19) << "the fade-out lasts about 1/3 s";
    EXPECT_EQ(s.mask->State(), "Closed") << "Hide closes the mask";
    EXPECT_EQ(s.overlayRect->AnchoredPosition(), Vec2(0.0f, 0.0f)) << "the overlay goes back when the panel closes";
    EXPECT_EQ(s.barRect->AnchoredPosition(), Vec2(0.0f, 0.0f)) << "the version bar goes back when the panel closes";
}

// A fade is never stopped: a Show or Hide in the wrong state only triggers
// the mask, and a fade under way decides the end state.
TEST(FrameUITest, ShowAndHideInTheWrongStateLeaveTheRunningFadeToFinish)
{
    // The expected end state of the fade and the expected trigger of the mask are separate columns
    // because they can disagree: a Hide during a fade-in leaves the panel fully shown with its
    // mask closed, and a Show during a fade-out does the reverse.
    struct Case {
        const char* name;
        std::function<void(PanelScene&)> act;
        bool contentActive;
        float alpha;
        bool hits;
        const char* mask;
        bool steady; // nothing may move on any frame
    };
    const std::vector<Case> cases {
        { "Show on a shown panel", [](PanelScene& s) { s.MakeShown(); s.panel->Show(); }, true, 1.0f, true, "Opened", true },
        { "Hide on a hidden panel", [](PanelScene& s) { s.panel->Hide(); }, false, 0.0f, false, "Closed", true },
        { "Hide while fading in", [](PanelScene& s) { s.panel->Show(); s.Run(5); s.panel->Hide(); }, true, 1.0f, true, "Closed", false },
        { "Show while fading out", [](PanelScene& s) { s.MakeShown(); s.panel->Hide(); s.Run(5); s.panel->Show(); }, false, 0.0f, false, "Opened", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PanelScene s;
        c.act(s);
        if (c.steady) {
            // Each frame is checked and not only the last, because a fade started by mistake could
            // return to the same values before the end.
            for (auto& x : s.Run(30)) {
                EXPECT_EQ(x.alpha, c.alpha) << "the alpha does not move";
                EXPECT_EQ(x.hits, c.hits) << "the hit flag does not move";
                EXPECT_EQ(x.contentActive, c.contentActive) << "the content keeps its state";
            }
        } else {
            // Five frames of the fade have passed, so about 12 remain. Forty would also be enough
            // for a second, opposite fade, which would then show in the end state.
            s.Run(40);
        }
        auto end = s.Now();
        EXPECT_EQ(end.contentActive, c.contentActive) << "content state at the end";
        EXPECT_EQ(end.alpha, c.alpha) << "alpha at the end";
        EXPECT_EQ(end.hits, c.hits) << "hit flag at the end";
        EXPECT_EQ(s.mask->State(), c.mask) << "the mask takes the operation's trigger anyway";
        // An empty handle shows that the routine has ended, and not merely that the values have
        // come to rest.
        EXPECT_FALSE(s.panel->displayRoutine) << "no fade is left running";
    }
}

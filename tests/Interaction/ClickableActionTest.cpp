/*
 * Checks a tappable hotspot on a car whose door is an animator with two states. A tap goes through
 * OnClick, which may set a trigger on the car's body animator, raise an event and start a sound;
 * the following step lets the animator change state. Which of the two actions runs depends on the
 * animator state at that moment, matched against the lists of states to check. Time since creation
 * or the last accepted tap and the count of blockers decide whether a tap is accepted.
 */
#include "Interaction/ClickableAction.h"
#include "Vehicles/CarAnimated.h"

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/SceneObject.h"
#include "engine/media/AudioClip.h"
#include "engine/media/AudioSource.h"
#include "engine/testing/TestDriver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// A door that opens from "Closed" and closes from "Opened".
std::shared_ptr<engine::AnimatorController> DoorController()
{
    auto c = std::make_shared<engine::AnimatorController>();
    auto& layer = c->AddLayer("Door");
    // The door must start in this state: the rows whose tap is refused expect "Closed".
    layer.AddState("Closed");
    layer.AddState("Opened");
    c->AddParameter("Open", engine::AnimatorController::ParameterType::Trigger);
    c->AddParameter("Close", engine::AnimatorController::ParameterType::Trigger);
    layer.AddTransition("Closed", "Opened", "Open");
    layer.AddTransition("Opened", "Closed", "Close");
    return c;
}

// A car whose front door carries a hotspot: the first tap opens it, the
// next one closes it.
struct DoorHotspot {
    engine::TestDriver d;
    engine::SceneObject& root { d.world.CreateObject("Car") };
    CarAnimated& car { root.AddComponent<CarAnimated>() };
    engine::Animator& body { root.AddComponent<engine::Animator>() };
    ClickableAction& hotspot { root.CreateChild("DoorHotspot").AddComponent<ClickableAction>() };

    DoorHotspot()
    {
        d.world.GetLog().SetCapture(true);
        d.world.GetLog().SetEchoToStderr(false);
        body.SetController(DoorController());
        car.bodyAnimator = &body;
        hotspot.firstClickTrigger = "Open";
        // These names must match the controller's state names. The opening trigger fires only from
        // "Closed" and the closing one only from "Opened", which makes the taps alternate.
        hotspot.firstClickStatesToCheck = { "Closed" };
        hotspot.secondClickTrigger = "Close";
        hotspot.secondClickStatesToCheck = { "Opened" };
        d.Step();
    }

    // Taps at `at` seconds after creation and lets the animator take it.
    void TapAt(float at)
    {
        // Steps by the difference to the world clock, since the constructor and earlier taps have
        // already used up time. The times in one test must therefore rise.
        d.StepSeconds(at - d.world.GetTime().time());
        hotspot.OnClick();
        // The trigger is only taken up when the animator runs, so reading DoorState without this
        // step would give the old state.
        d.Step();
    }
    std::string DoorState() const { return body.GetCurrentAnimatorStateInfo(0).name; }
};

// Taps at 1.2 and 1.9 are 0.7 s apart and the second is refused; 1.2 and 2.4 are 1.2 s apart and
// both count. For "+--+" the blocker count goes 1, 0, 0, 1 and holds the door; if it could drop
// below 0 it would end at 0 and let the tap through.
TEST(ClickableActionTest, TapsAreDebouncedAndBlockersHoldTheDoor)
{
    struct Case {
        const char* what;
        // '+' adds a blocker, '-' gives one back, before the taps.
        std::string blockers;
        std::vector<float> taps;
        const char* door;
    };
    const Case cases[] = {
        { "a tap in the first second after creation is ignored", "", { 0.5f }, "Closed" },
        { "a tap after the first second opens the door", "", { 1.2f }, "Opened" },
        { "a second tap within a second is ignored", "", { 1.2f, 1.9f }, "Opened" },
        { "a second tap a second later closes the door", "", { 1.2f, 2.4f }, "Closed" },
        { "two blockers less one still hold the door", "++-", { 1.2f }, "Closed" },
        { "a blocker given back frees the door", "+-", { 1.2f }, "Opened" },
        { "a stray give-back does not cancel a later blocker", "+--+", { 1.2f }, "Closed" },
    };
    for (const auto& c : cases) {
        // A new world for each row, so creation time, last tap and blocker count start afresh.
        DoorHotspot h;
        for (char op : c.blockers) {
            op == '+' ? h.hotspot.AddOverride() : h.hotspot.RemoveOverride();
        }
        for (float at : c.taps) {
            h.TapAt(at);
        }
        EXPECT_EQ(h.DoorState(), c.door) << c.what;
    }
}

TEST(ClickableActionTest, ATapInNoListedStateLaunchesNothingButStillRaisesItsEvent)
{
    DoorHotspot h;
    // No state of the controller has this name, and the second list is empty, so neither action
    // can match.
    h.hotspot.firstClickStatesToCheck = { "Ajar" };
    h.hotspot.secondClickStatesToCheck = {};
    int raised = 0;
    auto connection = h.hotspot.onClickEvent.Add([&] { ++raised; });
    h.TapAt(1.2f);
    EXPECT_EQ(h.DoorState(), "Closed") << "no listed state matches, so no trigger fires";
    EXPECT_EQ(raised, 1) << "the accepted tap still raises the hotspot's event";
    EXPECT_FALSE(h.d.world.GetLog().Contains("trigger")) << "nothing is logged as launched";
}

TEST(ClickableActionTest, TheRingPulsesBetweenEightAndSixteen)
{
    DoorHotspot h;
    auto& ring = h.root.CreateChild("Ring");
    h.hotspot.circleOutline = &ring;
    h.d.StepSeconds(0.5f);
    // Read after stepping, so the expected sine uses the time of the last frame that set the
    // ring's scale.
    float t = h.d.world.GetTime().time();
    EXPECT_NEAR(ring.GetTransform().LocalScale().x, 12.0f + 4.0f * std::sin(4.0f * t), 1e-3f) << "the ring follows 12 + 4 sin 4t";
    ring.SetActive(false);
    auto held = ring.GetTransform().LocalScale();
    h.d.StepSeconds(0.2f);
    EXPECT_EQ(ring.GetTransform().LocalScale(), held) << "a hidden ring is left alone";
}

TEST(ClickableActionTest, EachActionPlaysItsOwnSoundAfterItsDelay)
{
    DoorHotspot h;
    auto& source = h.hotspot.Owner().AddComponent<engine::AudioSource>();
    // 96000 samples at 48000 a second last 2 s, long enough for the sound to be still running at
    // the checks after its delay.
    auto opening = std::make_shared<engine::AudioClip>("DoorOpen", std::vector<float>(2 * 48000, 0.1f), 48000);
    auto closing = std::make_shared<engine::AudioClip>("DoorClose", std::vector<float>(2 * 48000, 0.1f), 48000);
    h.hotspot.firstClip = opening;
    h.hotspot.firstClipDelay = 0.3f;
    h.hotspot.secondClip = closing;
    h.hotspot.secondClipDelay = 0.0f;
    h.hotspot.audioSrc = &source;

    h.TapAt(1.2f);
    EXPECT_FALSE(source.isPlaying()) << "the opening sound waits for its delay";
    h.d.StepSeconds(0.35f);
    EXPECT_TRUE(source.isPlaying()) << "the opening sound plays once its delay has passed";
    EXPECT_EQ(source.clip(), opening) << "the first action plays the first clip";

    // The door is open by now, so this tap matches the second action. It comes 1.4 s after the
    // first one, past the debounce.
    h.TapAt(2.6f);
    h.d.Step();
    EXPECT_EQ(source.clip(), closing) << "the second action plays the second clip";

    // The closing sound started near 2.6 s and would run until about 4.6 s. Without this stop it
    // would still be heard at the last check, near 4.5 s, and fail it.
    source.Stop();
    h.hotspot.AddOverride();
    h.TapAt(4.0f);
    h.d.StepSeconds(0.5f);
    EXPECT_FALSE(source.isPlaying()) << "a blocked tap plays no sound";
}

}

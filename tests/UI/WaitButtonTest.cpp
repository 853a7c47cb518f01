/*
 * Drives a WaitButton frame by frame in a test world and checks its ring, its flags and its end
 * event. Display starts a wait from a target or a fixed pose, the frames that follow empty the
 * ring through "_Angle", and the end goes out through `waitEnded`, where the fixture's listener
 * counts it in `ended`. Hide stops a wait without that event. While a wait counts as running a new
 * Display is ignored, so a button is used again after it has run out, been hidden for a frame or
 * been disabled.
 */
#include "UI/WaitButton.h"

#include "engine/core/SceneObject.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/testing/TestDriver.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using namespace engine;

// A button as the scenes build it: the ring under "Wait/tr/path", `ui` the
// "Wait" object, hidden until a wait starts; a target to follow. Frames of
// 0.02 s, one physics step each.
struct WaitButtonTest : ::testing::Test {
    // Declared first because members are built in order of declaration: `object`, `ring` and
    // `target` are made from this driver's world.
    TestDriver d;
    SceneObject& object { d.world.CreateObject("WaitButton") };
    SceneObject& ring { object.CreateChild("Wait") };
    SceneObject& target { d.world.CreateObject("Target") };
    WaitButton* button { nullptr };
    int ended { 0 };

    WaitButtonTest()
    {
        // The button takes the ring's material when it is created, so this path and its renderer
        // must exist before the component is added.
        auto& path = ring.CreateChild("tr").CreateChild("path");
        path.AddComponent<MeshRenderer>().SetSharedMaterial(std::make_shared<Material>("Unlit"));
        ring.SetActive(false);
        button = &object.AddComponent<WaitButton>();
        button->ui = &ring;
        button->waitTime = 1.0f;
        button->waitEnded.Add([this] { ++ended; });
        target.GetTransform().SetPosition({ 1.0f, 2.0f, 3.0f });
    }

    float Angle() const { return button->mat->GetFloat("_Angle"); }
};

}

TEST_F(WaitButtonTest, RingTakesItsOwnMaterial)
{
    ASSERT_NE(button->mat, nullptr) << "the ring's material is taken at creation";
    auto* renderer = object.Find(WaitButton::RingPath)->GetComponent<MeshRenderer>();
    EXPECT_EQ(button->mat, renderer->SharedMaterial()) << "it is the renderer's own copy, the one it draws with";
}

TEST_F(WaitButtonTest, RingEmptiesOverTheWaitThenAnnouncesItsEndOnce)
{
    struct Case {
        float waitTime;
        float timeScale;
    };
    // The last two rows tell real time from game time. On game time, scale 0 would never end the
    // wait, and scale 3 would end the 0.4 s wait after about 0.13 s, before the half-way check at
    // 0.2 s.
    const Case cases[] = { { 1.0f, 1.0f }, { 0.5f, 1.0f }, { 1.0f, 0.0f }, { 0.4f, 3.0f } };
    for (const auto& c : cases) {
        SCOPED_TRACE("wait " + std::to_string(c.waitTime) + " s, time scale " + std::to_string(c.timeScale));
        ended = 0;
        d.world.GetTime().SetTimeScale(c.timeScale);
        button->waitTime = c.waitTime;
        button->Display(target);
        EXPECT_TRUE(button->isRunning) << "the wait runs from Display on";
        EXPECT_TRUE(button->IsDisplayed()) << "the ring shows at once";
        EXPECT_EQ(Angle(), 361.0f) << "the ring starts full";

        d.StepSeconds(c.waitTime * 0.5f);
        // The tolerance is one frame of turning: 361 * 0.02 = 7.22 degrees for a 1 s wait, 18.05
        // for one of 0.4 s.
        EXPECT_NEAR(Angle(), 180.5f, 361.0f * d.delta / c.waitTime + 0.01f) << "half the wait empties half the ring";

        // Stops two frames short, at 0.96 s for a 1 s wait; the three steps further down then
        // reach 1.02 s, one frame past the end.
        d.StepSeconds(c.waitTime * 0.5f - 2.0f * d.delta);
        EXPECT_EQ(ended, 0) << "no end event before the wait time";
        EXPECT_TRUE(button->isRunning) << "still running just before the end";

        d.Step(3);
        EXPECT_EQ(ended, 1) << "the end event comes right after the wait time, in real time";
        EXPECT_EQ(Angle(), 0.0f) << "the ring is empty at the end";
        EXPECT_FALSE(button->isRunning) << "the wait is over";
        EXPECT_EQ(button->target.Get(), nullptr) << "and forgets its target";

        d.StepSeconds(1.0f);
        EXPECT_EQ(ended, 1) << "the end event comes once";
        // At scale 0 game time stands still, so the scale goes back to 1 before the step that is
        // to hide the ring.
        d.world.GetTime().SetTimeScale(1.0f);
        d.Step();
        EXPECT_FALSE(button->IsDisplayed()) << "the next physics step hides the ring";
    }
}

TEST_F(WaitButtonTest, HideCancelsWithoutTheEndAndABackToBackDisplayIsIgnored)
{
    struct Case {
        const char* name;
        bool displayRightAfterHide;
    };
    const Case cases[] = { { "hide only", false }, { "display right after hide", true } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ended = 0;
        button->Display(target);
        d.StepSeconds(0.5f);
        button->Hide();
        EXPECT_TRUE(button->isRunning) << "a hidden wait ends only at its next frame";
        if (c.displayRightAfterHide) {
            button->Display(target);
            EXPECT_EQ(button->target.Get(), nullptr) << "a Display while the stopped wait has not ended is ignored";
        }
        d.Step();
        EXPECT_FALSE(button->isRunning) << "the stopped wait ended with its frame";
        EXPECT_FALSE(button->IsDisplayed()) << "and the ring is hidden";
        // Two seconds outlast the 1 s wait, so a Display that was postponed instead of ignored
        // would show up here as an end event.
        d.StepSeconds(2.0f);
        EXPECT_EQ(ended, 0) << "a hidden wait never raises its end";
        EXPECT_FALSE(button->IsDisplayed()) << "and no new wait started";
    }

    button->Display(target);
    EXPECT_TRUE(button->isRunning) << "a Display after the stopped wait ended starts a new one";
    d.StepSeconds(1.1f);
    EXPECT_EQ(ended, 1) << "which runs to its end";
}

TEST_F(WaitButtonTest, DisplayDuringAWaitIsIgnored)
{
    auto& other = d.world.CreateObject("Other");
    button->Display(target);
    d.StepSeconds(0.6f);
    // A restart at 0.6 s would end at 1.6 s. The count is read at 1.1 s, so it can be 1 only if
    // the first start time still holds.
    button->Display(other);
    button->Display(Vec3 { 5.0f, 0.0f, 0.0f }, Math::Identity());
    EXPECT_EQ(button->target.Get(), &target) << "the first target is kept";
    EXPECT_EQ(button->positionTarget, Vec3 { 0.0f }) << "no fixed pose is taken";
    d.StepSeconds(0.5f);
    EXPECT_EQ(ended, 1) << "the wait ends on the first Display's time";
}

TEST_F(WaitButtonTest, RingSitsJustInFrontOfItsTargetOrPose)
{
    struct Case {
        const char* name;
        bool follow;
        Vec3 position;
        Quat rotation;
        Vec3 expected;
    };
    // Each expected point is the position minus 0.05 times the forward axis. Unturned, forward is
    // +z and 3 becomes 2.95; at 90 degrees it is +x and 1 becomes 0.95; at 180 degrees it is -z
    // and 2 becomes 2.05.
    const Case cases[] = {
        { "follows an unturned target", true, { 1.0f, 2.0f, 3.0f }, Math::Identity(), { 1.0f, 2.0f, 2.95f } },
        { "follows a target turned to +x", true, { 1.0f, 2.0f, 3.0f }, Math::Euler(0.0f, 90.0f, 0.0f), { 0.95f, 2.0f, 3.0f } },
        { "fixed pose facing -z", false, { 0.0f, 1.0f, 2.0f }, Math::Euler(0.0f, 180.0f, 0.0f), { 0.0f, 1.0f, 2.05f } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Ends the previous row's wait, which would make the next Display be ignored. The frame is
        // needed too, because Hide alone leaves isRunning set.
        button->Hide();
        d.Step();
        if (c.follow) {
            target.GetTransform().SetPositionAndRotation(c.position, c.rotation);
            button->Display(target);
        } else {
            button->Display(c.position, c.rotation);
        }
        d.Step();
        Vec3 p = object.GetTransform().Position();
        EXPECT_NEAR(glm::distance(p, c.expected), 0.0f, 1e-5f) << "the ring sits 0.05 m back along its own forward axis";
        EXPECT_LT(Math::Angle(object.GetTransform().Rotation(), c.rotation), 0.01f) << "and takes the pose's rotation";
        if (c.follow) {
            target.GetTransform().SetPosition(c.position + Vec3 { 0.0f, 1.0f, 0.0f });
            d.Step();
            EXPECT_NEAR(object.GetTransform().Position().y, c.expected.y + 1.0f, 1e-5f) << "the ring follows its target";
        }
    }
}

TEST_F(WaitButtonTest, ZeroPoseHidesTheRingButStillTimesTheWait)
{
    button->Display(Vec3 { 0.0f }, Math::Identity());
    EXPECT_TRUE(button->IsDisplayed()) << "the ring shows when the wait starts";
    d.Step();
    EXPECT_FALSE(button->IsDisplayed()) << "the next physics step hides it: the zero vector means no pose";
    EXPECT_TRUE(button->isRunning) << "the wait still runs";
    d.StepSeconds(1.1f);
    EXPECT_EQ(ended, 1) << "and raises its end";
}

TEST_F(WaitButtonTest, DisablingMidWaitLetsALaterDisplayRun)
{
    button->Display(target);
    d.StepSeconds(0.3f);
    // Disabling has to clear isRunning: left set, it would make the second Display look like one
    // during a wait.
    object.SetActive(false);
    d.Step();
    object.SetActive(true);
    EXPECT_FALSE(button->isRunning) << "a wait cut off by disabling no longer counts as running";
    button->Display(target);
    d.StepSeconds(1.1f);
    EXPECT_EQ(ended, 1) << "a new Display runs to its end";
}

TEST_F(WaitButtonTest, ListenerMayDestroyTheButton)
{
    // Once this listener has run, `button`, `object` and `ring` refer to things that are
    // destroyed, so the test asks the world by name instead of using them.
    button->waitEnded.Add([this] { d.world.Destroy(object); });
    button->Display(target);
    d.StepSeconds(1.1f);
    EXPECT_EQ(ended, 1) << "every listener heard the end";
    EXPECT_EQ(d.world.FindObject("WaitButton", true), nullptr) << "the button is gone";
    d.Step(2);
}

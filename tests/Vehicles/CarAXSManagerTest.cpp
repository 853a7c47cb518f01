// The accessory manager on a small hand-built car: roof bars, a roof box
// and a bike rack that both bars and box stand in the way of, a boot that
// opens from "Closed", and one hotspot.
#include "Vehicles/CarAXSManager.h"

#include "Interaction/ClickableAction.h"
#include "Vehicles/CarAnimated.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/SceneObject.h"
#include "engine/testing/TestDriver.h"

#include <gtest/gtest.h>

namespace {

// One "Boot" layer with a single way through it: the "OpenBoot" trigger leads from "Closed", where
// the layer starts, to "Open". Nothing leads back, so a boot once opened stays open for the rest
// of a test.
std::shared_ptr<engine::AnimatorController> BootController()
{
    auto c = std::make_shared<engine::AnimatorController>();
    auto& boot = c->AddLayer("Boot");
    boot.AddState("Closed");
    boot.AddState("Open");
    c->AddParameter("OpenBoot", engine::AnimatorController::ParameterType::Trigger);
    boot.AddTransition("Closed", "Open", "OpenBoot");
    return c;
}

// A plain struct and not a gtest fixture, so a test can build a new car and world for each pass of
// a loop, with no accessory, blocker or log line left from the pass before.
struct AxsCar {
    // The values are indexes into both `objs` and `manager.axsList`, so they must keep the order
    // in which the constructor adds the names.
    enum { Bars, Box, Rack };
    engine::TestDriver d;
    engine::SceneObject& root { d.world.CreateObject("Car") };
    CarAnimated& car { root.AddComponent<CarAnimated>() };
    engine::Animator& body { root.AddComponent<engine::Animator>() };
    engine::SceneObject& hotspotObject { root.CreateChild("Hotspot") };
    ClickableAction& hotspot { hotspotObject.AddComponent<ClickableAction>() };
    CarAXSManager& manager { root.CreateChild("Accessories").AddComponent<CarAXSManager>() };
    engine::SceneObject* objs[3] {};

    AxsCar()
    {
        d.world.GetLog().SetCapture(true);
        d.world.GetLog().SetEchoToStderr(false);
        body.SetController(BootController());
        car.bodyAnimator = &body;
        car.carId = "car";
        car.carAXSManager = &manager;
        for (const char* name : { "Bars", "Box", "Rack" }) {
            auto& o = manager.Owner().CreateChild(name);
            // The list's size before the push is the index the new entry will get: 0 for Bars, 1
            // for Box, 2 for Rack.
            objs[manager.axsList.size()] = &o;
            CarAXS axs;
            axs.name = name;
            axs.obj = &o;
            axs.activated = true;
            manager.axsList.push_back(axs);
        }
        // Set after the loop, when the objects it names exist. The order counts: the conflicts are
        // switched off one after another as listed here.
        manager.axsList[Rack].axsToDesactivateAtStart = { objs[Bars], objs[Box] };
        manager.axsList[Rack].actionToOverride = &hotspot;
        // The manager starts in this frame and hides the accessories, so a test begins with the
        // three of them off.
        d.Step();
    }

    bool On(int id) const { return objs[id]->ActiveSelf(); }
};

TEST(CarAXSManager, AccessoriesAreHiddenOnceTheManagerStarts)
{
    AxsCar c;
    for (int id : { AxsCar::Bars, AxsCar::Box, AxsCar::Rack }) {
        EXPECT_FALSE(c.On(id)) << "accessory " << id << " is hidden at start";
    }
}

TEST(CarAXSManager, ConflictingAccessoriesAreSwitchedOffInTurnBeforeTheNewOneShows)
{
    AxsCar c;
    c.manager.ActivateAxs(AxsCar::Bars, true);
    c.manager.ActivateAxs(AxsCar::Box, true);
    c.d.Step();
    ASSERT_TRUE(c.On(AxsCar::Bars) && c.On(AxsCar::Box)) << "bars and box are on before the rack";

    c.manager.ActivateAxs(AxsCar::Rack, true);
    EXPECT_FALSE(c.On(AxsCar::Bars)) << "the first conflicting accessory goes off at once";
    EXPECT_TRUE(c.On(AxsCar::Box)) << "the second one waits its turn";
    EXPECT_FALSE(c.On(AxsCar::Rack)) << "the rack waits for both";

    // With the bars off at 0 s, the box is due at 0.5 s and the rack at 1.0 s. The checks fall at
    // 0.3, 0.6 and 1.1 s, clear of those moments.
    c.d.StepSeconds(0.3f);
    EXPECT_TRUE(c.On(AxsCar::Box)) << "0.3 s on, the box is still on";
    c.d.StepSeconds(0.3f);
    EXPECT_FALSE(c.On(AxsCar::Box)) << "0.5 s after the bars, the box goes off";
    EXPECT_FALSE(c.On(AxsCar::Rack)) << "the rack waits 0.5 s after the box";
    c.d.StepSeconds(0.5f);
    EXPECT_TRUE(c.On(AxsCar::Rack)) << "the rack shows once both are off";
}

TEST(CarAXSManager, AnInactiveConflictAddsNoWait)
{
    AxsCar c;
    c.manager.ActivateAxs(AxsCar::Rack, true);
    EXPECT_TRUE(c.On(AxsCar::Rack)) << "with bars and box off, the rack shows at once";
}

TEST(CarAXSManager, AnimationStepsFireOnlyFromTheirStatesAndThenDelayTheAccessory)
{
    struct Case {
        const char* state;
        bool fires;
    };
    for (const Case& k : { Case { "Closed", true }, Case { "Elsewhere", false } }) {
        AxsCar c;
        // "Ajar" is no state of the controller, so the second name decides: with "Closed" the step
        // matches and fires, with "Elsewhere" neither name matches and the accessory shows without
        // a delay.
        c.manager.axsList[AxsCar::Bars].animations = { { "OpenBoot", { "Ajar", k.state }, 0 } };
        c.manager.ActivateAxs(AxsCar::Bars, true);
        c.d.Step();
        const bool opened = c.body.GetCurrentAnimatorStateInfo(0).IsName("Open");
        EXPECT_EQ(opened, k.fires) << "states " << k.state << ": the trigger fires only when the boot stands in a listed state";
        EXPECT_EQ(c.On(AxsCar::Bars), !k.fires) << "states " << k.state << ": a fired step delays the accessory, an unfired one does not";
        c.d.StepSeconds(0.5f);
        EXPECT_TRUE(c.On(AxsCar::Bars)) << "states " << k.state << ": the accessory shows 0.5 s later at most";
    }
}

TEST(CarAXSManager, EachSwitchAddsOrGivesBackOneBlockerAndNeverBelowZero)
{
    AxsCar c;
    c.manager.ActivateAxs(AxsCar::Rack, true);
    // The rack is already on, yet this call adds a second blocker: the count follows the calls and
    // not what is shown. After one switch-off the rack is hidden while one blocker remains.
    c.manager.ActivateAxs(AxsCar::Rack, true);
    EXPECT_EQ(c.hotspot.OverrideCount(), 2) << "two switch-ons hold two blockers";
    c.manager.ActivateAxs(AxsCar::Rack, false);
    EXPECT_EQ(c.hotspot.OverrideCount(), 1) << "one switch-off gives one back";
    EXPECT_FALSE(c.On(AxsCar::Rack)) << "and hides the rack";
    // The first of these two calls takes the count from 1 to 0; the second has nothing left to
    // give back.
    c.manager.ActivateAxs(AxsCar::Rack, false);
    c.manager.ActivateAxs(AxsCar::Rack, false);
    EXPECT_EQ(c.hotspot.OverrideCount(), 0) << "stray switch-offs never take the count below zero";
}

TEST(CarAXSManager, SwitchingOffAnAccessoryHidesTheOnesThatBroughtIt)
{
    AxsCar c;
    // The box stands on the bars: it brings them, and goes when they go.
    c.manager.axsList[AxsCar::Box].objsToActivate = { c.objs[AxsCar::Bars] };
    c.manager.ActivateAxs(AxsCar::Box, true);
    ASSERT_TRUE(c.On(AxsCar::Bars)) << "the box brings its bars";
    // The link is stored on the box and not on the bars, so a switch-off has to look for the
    // entries that list the object going off.
    c.manager.ActivateAxs(AxsCar::Bars, false);
    EXPECT_FALSE(c.On(AxsCar::Box)) << "the box goes with the bars it needs";
}

TEST(CarAXSManager, AnIndexOutsideTheListIsLoggedAndIgnored)
{
    // 3 is the first index past the end, since the last valid one in a list of three is 2.
    for (int id : { -1, 3, 1000 }) {
        AxsCar c;
        // Goes through the car, which hands the call to the manager set as its carAXSManager.
        c.car.ActivateAxs(id, true);
        c.d.Step();
        EXPECT_TRUE(c.d.world.GetLog().Contains("accessory " + std::to_string(id) + " is outside the list of 3; ignored"))
            << "index " << id << " is refused with a log line";
        for (int a : { AxsCar::Bars, AxsCar::Box, AxsCar::Rack }) {
            EXPECT_FALSE(c.On(a)) << "index " << id << " switches no accessory";
        }
    }
    AxsCar c;
    c.car.ActivateAxs(AxsCar::Box, true);
    EXPECT_TRUE(c.On(AxsCar::Box)) << "an index in the list switches its accessory through the car";
}

TEST(CarAXSManager, OfferTestOfACarWithoutConfigurator)
{
    struct Case {
        bool isInterior;
        bool activated;
        bool asked;
        bool offered;
    };
    const Case cases[] = {
        { true, false, true, true }, // interior counts whatever its flag
        { false, true, false, true },
        { false, false, false, false }, // exterior only when activated
        { true, true, false, false },   // an interior one is no exterior
    };
    for (const Case& k : cases) {
        AxsCar c;
        // One entry is left, so the answer depends on this row's flags alone.
        c.manager.axsList.resize(1);
        c.manager.axsList[0].isInterior = k.isInterior;
        c.manager.axsList[0].activated = k.activated;
        EXPECT_EQ(c.manager.IsActivatedAccessories(k.asked), k.offered)
            << "interior " << k.isInterior << " activated " << k.activated << " asked for interior " << k.asked;
        c.manager.isDisabled = true;
        EXPECT_FALSE(c.manager.IsActivatedAccessories(k.asked)) << "a disabled manager offers nothing";
    }
}

}

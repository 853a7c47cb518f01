/*
 * Runs tutorial popups through simulated frames and checks when they show, hide and hand over to
 * the next one. The fixture wires a controller, gestures, planes and a sleeping manager; a test
 * fills the manager's popup lists, wakes it, launches a sequence, then changes gesture flags or
 * the floor and steps time. Validators on the popup objects turn those changes into hides, and a
 * finished hide moves the sequence on. Results are read from the objects' active state, the two
 * end counters and the app's single prompt slot, popupDisplayed, which both sequences share.
 */
#include "../AppManagement/AppManagerFixture.h"
#include "../Interaction/SimulatedFloor.h"

#include "AppManagement/AppUIManager.h"
#include "Interaction/InteractionController.h"
#include "UI/TutoManager.h"
#include "UI/TutoPopup.h"
#include "UI/TutoValidators.h"
#include "UI/ViewMoveValidator.h"
#include "Vehicles/CarAnimated.h"

#include "engine/ar/ARPlaneManager.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/CanvasGroup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The controller with its gestures and their plane manager, and a tutorial
// manager whose sequences each test fills before the manager wakes.
struct TutoManagerTest : AppManagerFixture {
    // Takes the driver of the base fixture, which is constructed before the members of this
    // struct.
    SimulatedFloor session { d };
    AppUIManager* ui { nullptr };
    InteractionController* gestures { nullptr };
    engine::ARPlaneManager* planes { nullptr };
    engine::SceneObject* loading { nullptr };
    engine::SceneObject* managerObject { nullptr };
    TutoManager* manager { nullptr };
    // Raised by the listeners added in the constructor, so a test can tell one end event from none
    // or from a repeated one.
    int carControlEnds { 0 };
    int arEnds { 0 };

    TutoManagerTest()
    {
        d.world.GetLog().SetCapture(true);
        d.world.GetLog().SetEchoToStderr(false);
        planes = &d.world.CreateObject("Planes").AddComponent<engine::ARPlaneManager>();
        gestures = &d.world.CreateObject("Gestures").AddComponent<InteractionController>();
        gestures->arPlaneManager = planes;
        auto& host = d.world.CreateObject("Showroom");
        // Inactive while its component is added, so that interactionController is set before the
        // component wakes.
        host.SetActive(false);
        ui = &host.AddComponent<AppUIManager>();
        ui->interactionController = gestures;
        host.SetActive(true);
        loading = &d.world.CreateObject("LoadingAR");
        // Hidden by default, so the AR sequence is held back by this panel only in a test that
        // shows it.
        loading->SetActive(false);
        managerObject = &d.world.CreateObject("Tutorials");
        // The manager sleeps until Wake(), which leaves room to fill the popup lists it handles on
        // waking.
        managerObject->SetActive(false);
        manager = &managerObject->AddComponent<TutoManager>();
        manager->loadingARUI = loading;
        manager->OnEndCarControlTuto.Add([this] { ++carControlEnds; });
        manager->OnEndARTuto.Add([this] { ++arEnds; });
    }

    // A popup fading in and out over `fade` seconds, with `Validator` on its object when not void.
    template<typename Validator = void>
    TutoPopup& Popup(const std::string& name, float delay, float fade = 0.2f)
    {
        // The object starts active. A popup in one of the manager's lists is put away by Wake();
        // one outside the lists stays active until a test hides it.
        auto& object = d.world.CreateObject(name);
        auto& group = object.AddComponent<engine::ui::CanvasGroup>();
        group.alpha = 0.0f;
        auto& popup = object.AddComponent<TutoPopup>();
        popup.delay = delay;
        popup.canvasGroup = &group;
        popup.fadeInTime = fade;
        popup.fadeOutTime = fade;
        // Without the compile-time branch the default void would instantiate AddComponent<void>.
        if constexpr (!std::is_void_v<Validator>) {
            object.AddComponent<Validator>();
        }
        return popup;
    }

    // Must follow the filling of the popup lists, because waking is what puts their popups away.
    void Wake()
    {
        managerObject->SetActive(true);
        d.Step();
    }

    // Looks at the object and not at its opacity, so a popup that is still fading out counts as
    // shown.
    static bool Shown(TutoPopup& popup) { return popup.Owner().ActiveSelf(); }

    void AddFloor() { session.FindFloor(*planes); }
};

TEST_F(TutoManagerTest, CarControlPopupWaitsForAllThreeGesturesThenEndsTheSequenceOnce)
{
    // A delay of 0 gives no self-hide: the popup is still up after two simulated seconds, so only
    // the validator can end it.
    auto& popup = Popup<ViewMoveValidator>("CarControl", 0.0f, 0.5f);
    manager->carControlTutoPopups = { &popup };
    Wake();
    EXPECT_FALSE(Shown(popup)) << "the manager puts every popup away when it wakes";

    manager->LaunchCarControlTutoPopups();
    d.StepSeconds(1.0f);
    EXPECT_TRUE(Shown(popup)) << "the launch shows the first popup";
    EXPECT_EQ(app->popupDisplayed, TutoManager::CarControlPopupName) << "the running sequence holds the prompt slot";
    EXPECT_FLOAT_EQ(popup.canvasGroup->alpha, 1.0f) << "the popup fades in fully";

    // Two of the three flags are set and a whole second passes, so a validator content with any
    // two would be caught.
    gestures->isCarMoved = true;
    gestures->isRotationUsed = true;
    d.StepSeconds(1.0f);
    EXPECT_TRUE(Shown(popup)) << "moved and turned is not enough: the car must be scaled too";

    gestures->isScaleUsed = true;
    // A single frame is enough for the validator to react, while the 0.5 s fade-out has only
    // begun; that is why the popup is checked as hiding here and as gone a second later.
    d.Step();
    EXPECT_TRUE(popup.IsHiding()) << "all three gestures hide the popup";
    d.StepSeconds(1.0f);
    EXPECT_FALSE(Shown(popup)) << "the popup is gone once its fade-out is over";
    EXPECT_EQ(carControlEnds, 1) << "a goal that stays reached through the fade-out ends the sequence once";
    EXPECT_TRUE(app->popupDisplayed.empty()) << "the end of the sequence frees the prompt slot";
}

TEST_F(TutoManagerTest, ValidatedPopupAdvancesTheSequenceOneStepDuringItsFadeOut)
{
    auto& first = Popup<ViewMoveValidator>("First", 0.0f, 0.5f);
    auto& second = Popup("Second", 0.0f);
    auto& third = Popup("Third", 0.0f);
    manager->carControlTutoPopups = { &first, &second, &third };
    Wake();
    manager->LaunchCarControlTutoPopups();
    // The flags stay true for the whole fade-out. If the goal were counted again on each frame,
    // the index would run past 1 and the third popup would show.
    gestures->isCarMoved = gestures->isRotationUsed = gestures->isScaleUsed = true;
    d.StepSeconds(1.0f);
    EXPECT_EQ(manager->currentCarControlTutoIndex, 1) << "one validation moves one popup on";
    EXPECT_TRUE(Shown(second)) << "the second popup follows";
    EXPECT_FALSE(Shown(third)) << "the third waits for the second";
    EXPECT_EQ(carControlEnds, 0) << "the sequence is not over";
}

TEST_F(TutoManagerTest, ARSequenceWaitsForTheLoadingPanelThenFollowsFloorAndPlacement)
{
    auto& floor = Popup<ARPlanesDetectedValidator>("Floor", 0.0f);
    auto& place = Popup<ARCarPlacedValidator>("Place", 0.0f);
    manager->arTutoPopups = { &floor, &place };
    Wake();
    loading->SetActive(true);
    manager->LaunchARTutoPopups();
    EXPECT_EQ(app->popupDisplayed, TutoManager::ARPopupName) << "the AR sequence holds the prompt slot from its launch";
    // Five seconds is far beyond the half second the sequence waits anyway, so only the loading
    // panel can still be holding it.
    d.StepSeconds(5.0f);
    EXPECT_FALSE(Shown(floor)) << "no AR popup while the AR loading panel shows";

    loading->SetActive(false);
    d.Step(2);
    ASSERT_TRUE(Shown(floor)) << "the first AR popup shows once the loading panel is gone";
    d.StepSeconds(1.0f);
    EXPECT_TRUE(Shown(floor)) << "the floor popup stays until a plane is tracked";

    AddFloor();
    // Half a second covers the 0.2 s fade-out of the floor popup and the change to the next one.
    d.StepSeconds(0.5f);
    EXPECT_FALSE(Shown(floor)) << "a tracked plane hides the floor popup";
    EXPECT_TRUE(Shown(place)) << "the placement popup follows";

    // The placement validator follows this flag, so the test clears it directly instead of
    // simulating a tap on the floor.
    gestures->isFirstRaycast = false;
    d.StepSeconds(0.5f);
    EXPECT_FALSE(Shown(place)) << "placing the car hides the placement popup";
    EXPECT_EQ(arEnds, 1) << "the last popup's hide ends the AR sequence";
    EXPECT_TRUE(app->popupDisplayed.empty()) << "and frees the prompt slot";
}

TEST_F(TutoManagerTest, ARSequenceNeverStartsBeforeHalfASecond)
{
    auto& floor = Popup("Floor", 0.0f);
    manager->arTutoPopups = { &floor };
    Wake();
    manager->LaunchARTutoPopups();
    // The loading panel is hidden, so time alone holds the start: 0.4 s is short of the half
    // second, and 0.4 + 0.2 = 0.6 s is past it.
    d.StepSeconds(0.4f);
    EXPECT_FALSE(Shown(floor)) << "the AR sequence waits half a second after its launch";
    d.StepSeconds(0.2f);
    EXPECT_TRUE(Shown(floor)) << "and then shows its first popup";
}

TEST_F(TutoManagerTest, EmptySequencesShowNothingAndLeaveThePromptSlotFree)
{
    Wake();
    manager->LaunchCarControlTutoPopups();
    manager->LaunchARTutoPopups();
    d.StepSeconds(1.0f);
    EXPECT_TRUE(app->popupDisplayed.empty()) << "an empty sequence marks no popup as shown, so other prompts are not held back";
    // The counters only grow, so a sum of zero means that neither event was raised.
    EXPECT_EQ(carControlEnds + arEnds, 0) << "an empty sequence raises no end event";
}

TEST_F(TutoManagerTest, PopupHidesItselfAfterItsDelayUnlessHiddenBefore)
{
    // This popup is in no list and the manager stays asleep, so the timing seen here is the
    // popup's own.
    auto& timed = Popup("Timed", 10.0f);
    int hides = 0;
    // Despite its name, the event is also raised when the delay hides the popup without any click.
    timed.clickEvent.Add([&hides] { ++hides; });
    timed.Show();
    d.StepSeconds(9.9f);
    EXPECT_TRUE(Shown(timed)) << "the popup stays for its delay";
    // Brings the time to 10.4 s, past the 10 s delay and the 0.2 s fade-out.
    d.StepSeconds(0.5f);
    EXPECT_EQ(hides, 1) << "the delay runs out and hides the popup";

    timed.Show();
    d.StepSeconds(4.0f);
    timed.Hide();
    // 4 + 8 = 12 s after the second showing, so a timer left over from it would have raised a
    // third hide by now.
    d.StepSeconds(8.0f);
    EXPECT_EQ(hides, 2) << "a hide before the delay cancels the self-hide";
}

TEST_F(TutoManagerTest, PopupWithoutGroupShowsAndHidesAtOnceAndNeverActivatesItsObject)
{
    auto& object = d.world.CreateObject("Bare");
    // Added by hand because Popup() would give it an opacity group.
    auto& popup = object.AddComponent<TutoPopup>();
    popup.delay = 0.0f;
    auto& extra = d.world.CreateObject("Extra");
    extra.SetActive(false);
    popup.objectToActivate = &extra;
    popup.Show();
    d.Step();
    EXPECT_TRUE(object.ActiveSelf()) << "shown at once";
    popup.Hide();
    EXPECT_FALSE(object.ActiveSelf()) << "hidden at once";
    EXPECT_FALSE(extra.ActiveSelf()) << "without an opacity group the fade never ends, so its object never shows";
}

TEST_F(TutoManagerTest, CloseAllPopupsPutsBothSequencesAwayWithTheirPendingStarts)
{
    // The 3 s delay leaves a self-hide pending when the popups are closed.
    auto& car = Popup("Car", 3.0f);
    auto& ar = Popup("AR", 0.0f);
    manager->carControlTutoPopups = { &car };
    manager->arTutoPopups = { &ar };
    Wake();
    manager->LaunchCarControlTutoPopups();
    d.Step();
    // No frame runs between this launch and the close, so the AR sequence is still waiting for its
    // start.
    manager->LaunchARTutoPopups();
    manager->CloseAllPopups();
    EXPECT_FALSE(Shown(car)) << "the car-control popup is put away";
    EXPECT_TRUE(app->popupDisplayed.empty()) << "the prompt slot is free";
    // Outlasts both leftovers, the 3 s self-hide and the half-second AR start.
    d.StepSeconds(5.0f);
    EXPECT_FALSE(Shown(ar)) << "a pending AR start does not show its popup after a close";
    EXPECT_EQ(carControlEnds, 0) << "a closed popup's pending self-hide does not advance its sequence";
}

TEST_F(TutoManagerTest, ControllerLaunchesTheCarControlTutorialOnTheFirstDisplayOnlyAndClosesItForDriving)
{
    auto& popup = Popup("Car", 0.0f);
    manager->carControlTutoPopups = { &popup };
    Wake();
    ui->tutoManager = manager;
    // Set beforehand, so that the later check proves the launch cleared them.
    gestures->isCarMoved = gestures->isRotationUsed = gestures->isScaleUsed = true;
    ui->EnableVisualization();
    d.Step();
    EXPECT_TRUE(Shown(popup)) << "the first display launches the car-control tutorial";
    EXPECT_FALSE(gestures->isCarMoved || gestures->isRotationUsed || gestures->isScaleUsed) << "after the usage flags were cleared";

    // The popup has neither delay nor validator, so nothing but this mode change can put it away.
    ui->ChangeMode(AppUIManager::CarDriving, false);
    EXPECT_FALSE(Shown(popup)) << "the driving demo closes the tutorials";

    ui->EnableVisualization();
    d.Step();
    EXPECT_FALSE(Shown(popup)) << "a later display does not launch it again";
}

TEST_F(TutoManagerTest, DriverViewExitHintShowsOncePerInstallationInTheStudio)
{
    auto& hint = Popup<DriverViewExitHintValidator>("Hint", 0.0f);
    // The hint is in none of the manager's lists, so no wake hides it and the test does it by
    // hand.
    hint.Owner().SetActive(false);
    ui->driverViewExitHint = &hint;
    auto& carObject = d.world.CreateObject("Car");
    auto& car = carObject.AddComponent<CarAnimated>();
    car.driverView = &carObject.CreateChild("DriverSeat");
    ui->currentCar = &car;
    ui->DriverView(nullptr);
    d.Step();
    EXPECT_EQ(Prefs().GetInt(AppUIManager::DriverViewExitHintPref), 1) << "the hint is stored as shown";
    EXPECT_TRUE(Shown(hint)) << "the driver view shows the hint";
    // Changes the state directly instead of using an exit button, since the hint's validator
    // watches this flag.
    ui->isDriverView = false;
    d.StepSeconds(0.5f);
    EXPECT_FALSE(Shown(hint)) << "leaving the driver view hides it";

    // The preference stored by the first visit is now 1, and that keeps the hint away.
    ui->DriverView(nullptr);
    d.Step();
    EXPECT_FALSE(Shown(hint)) << "it never shows twice";
}

}

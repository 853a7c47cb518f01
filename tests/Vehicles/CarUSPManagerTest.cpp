/*
 * Checks how a car's selling points are paged, shown in the popup and opened, on a three-point car
 * built by SellingPointCar. Requests enter through the manager or through the popup, which passes
 * them on to the manager; the results are read back from the current index, the shown title and
 * the world's log. The fixture's manager, popup and driver are shared by the steps of a test, so
 * each step starts from what the previous one left. Delayed effects appear only once the driver
 * has stepped far enough.
 */
#include "SellingPointCar.h"

#include "AppManagement/AppManager.h"

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/render/Camera.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Selling points "A", "B" and "C", "B" not offered by the version.
struct CarUSPManagerTest : ::testing::Test, SellingPointCar {
    CarUSPManager& usps { manager };

    CarUSPManagerTest()
        : SellingPointCar({ "A", "-B", "C" })
    {
    }
};

TEST_F(CarUSPManagerTest, PagesWrapAndSkipWhatTheVersionDoesNotOffer)
{
    // One paging request: the index it starts from, the call, and the index expected to be current
    // afterwards.
    struct Case {
        const char* what;
        int from;
        void (*move)(CarUSPManager&);
        int current;
    };
    // Indices run over the whole list 0 to 2, offered or not. Next and previous skip the unoffered
    // index 1, while SetPopup and SetPopupId can land on it. SetPopup wraps, so -1 becomes -1 + 3
    // = 2 and 4 becomes 4 - 3 = 1; SetPopupId clamps, so 7 becomes 2 and -3 becomes 0.
    const Case cases[] = {
        { "next from the first skips the unoffered second", 0, [](CarUSPManager& m) { m.NextPopup(); }, 2 },
        { "next from the last wraps to the first", 2, [](CarUSPManager& m) { m.NextPopup(); }, 0 },
        { "previous from the first wraps to the last", 0, [](CarUSPManager& m) { m.PreviousPopup(); }, 2 },
        { "set -1 shows the last", 0, [](CarUSPManager& m) { m.SetPopup(-1, false); }, 2 },
        { "set n + 1 shows the second", 0, [](CarUSPManager& m) { m.SetPopup(4, false); }, 1 },
        { "set id 7 is clamped to the last", 0, [](CarUSPManager& m) { m.SetPopupId(7, false); }, 2 },
        { "set id -3 is clamped to the first", 2, [](CarUSPManager& m) { m.SetPopupId(-3, false); }, 0 },
    };
    const char* names[] = { "A", "B", "C" };
    for (const auto& c : cases) {
        // Puts the manager on the case's starting page, so the cases do not depend on their order.
        usps.SetPopupId(c.from, false);
        c.move(usps);
        EXPECT_EQ(usps.currentUSP, c.current) << c.what;
        EXPECT_EQ(Shown(), names[c.current]) << c.what << ": the popup shows it";
    }
    EXPECT_EQ(usps.GetPopupQuantity(), 2) << "only offered selling points count as pages";
}

TEST_F(CarUSPManagerTest, APageToggleStandsForEachOfferedSellingPointAndShowsIt)
{
    auto& row = d.world.CreateObject("Pages");
    popup.pageToggleGroup = &row.AddComponent<engine::ui::ToggleGroup>();
    // Called to make a toggle under the given parent; the returned object must carry a Toggle,
    // because the checks below read that component from each child.
    popup.pageToggleTemplate = [](engine::SceneObject& parent) -> engine::SceneObject& {
        auto& dot = parent.CreateChild("Dot");
        dot.AddComponent<engine::ui::Toggle>();
        return dot;
    };
    auto toggles = [&] {
        std::vector<engine::ui::Toggle*> live;
        for (size_t i = 0; i < row.ChildCount(); ++i) {
            // A toggle that was replaced stays among the row's children until the frame's
            // destruction is carried out, so children already marked for it are left out.
            if (!row.Child(i)->IsDestroyRequested()) {
                live.push_back(row.Child(i)->GetComponent<engine::ui::Toggle>());
            }
        }
        return live;
    };
    usps.SetPopupId(0, false);
    d.Step();
    auto shown = toggles();
    ASSERT_EQ(shown.size(), 2u) << "one toggle for each of the two offered selling points";
    EXPECT_TRUE(shown[0]->IsOn() && !shown[1]->IsOn()) << "the toggle of the page on show is on";

    // Toggle 1 stands for selling point 2, not 1, because the unoffered "B" has no toggle.
    shown[1]->SetIsOn(true);
    EXPECT_EQ(Shown(), "C") << "switching a toggle on shows its selling point";
    d.Step();
    EXPECT_EQ(toggles().size(), 2u) << "refilling replaces the toggles rather than adding to them";
    // Counts the row's children without the filter, so this also shows that the marked ones have
    // really left.
    EXPECT_EQ(row.ChildCount(), 2u) << "the replaced toggles are gone after the frame";
}

TEST_F(CarUSPManagerTest, ASingleSellingPointDoesNotPageAndAnEmptyListIgnoresRequests)
{
    usps.usps = { Usp("A") };
    usps.SetPopupId(0, false);
    // A marker text that no selling point has: if a later call filled the popup, the title would
    // no longer read this.
    title.SetText("untouched");
    usps.NextPopup();
    usps.PreviousPopup();
    EXPECT_EQ(Shown(), "untouched") << "next and previous do nothing with one selling point";

    // With no entries there is no index to wrap or clamp to, so both setters have to return before
    // they touch the list.
    usps.usps.clear();
    usps.SetPopup(3, false);
    usps.SetPopupId(3, false);
    EXPECT_EQ(Shown(), "untouched") << "an empty list fills nothing";
}

TEST_F(CarUSPManagerTest, ThePopupReachesTheCarThroughItsDelegates)
{
    std::vector<int> changes;
    auto connection = usps.uspChangeDelegate.Add([&](int id) { changes.push_back(id); });
    usps.SetPopupId(0, false);
    EXPECT_EQ(popup.GetPopupQuantity(), 2) << "the page count comes from the car";
    EXPECT_EQ(popup.GetPopupId(), 0) << "the page id comes from the car";

    popup.NextPopup();
    EXPECT_EQ(Shown(), "C") << "the popup's next goes to the car's next offered point";
    popup.PreviousPopup();
    EXPECT_EQ(Shown(), "A") << "and back";
    popup.ChangePopup(1, false);
    EXPECT_EQ(popup.GetPopupId(), 1) << "a page asked for by number is shown";
    // The order follows the calls: SetPopupId gives 0, next skips to 2, previous skips back to 0,
    // and the page asked for by number gives 1 although it is not offered.
    EXPECT_EQ(changes, (std::vector<int> { 0, 2, 0, 1 })) << "each filling announces its selling point";
}

TEST_F(CarUSPManagerTest, ASwipeConfirmsThePreviewedPage)
{
    usps.SetPopupId(0, false);
    popup.NextPopup();
    popup.ConfirmPopupChange();
    EXPECT_EQ(usps.currentUSP, 2) << "the previewed page becomes the current one";
    EXPECT_EQ(Shown(), "C") << "and stays shown";
}

TEST_F(CarUSPManagerTest, OpeningWaitsForTheCameraThenFillsAndOpensThePopup)
{
    usps.ActivateUSP(2, true);
    EXPECT_EQ(usps.currentUSP, 2) << "the opened point is current at once";
    // The steps lie on both sides of the 1.5 s delay: 1.4 s is too early, and 1.4 + 0.2 = 1.6 s is
    // past it.
    d.StepSeconds(1.4f);
    EXPECT_NE(Shown(), "C") << "the popup waits while the camera flies";
    EXPECT_FALSE(popup.isContentsVisible) << "and stays closed";
    d.StepSeconds(0.2f);
    EXPECT_EQ(Shown(), "C") << "filled after 1.5 s";
    EXPECT_TRUE(popup.isContentsVisible) << "and opened";
}

TEST_F(CarUSPManagerTest, OpeningRequestsThatCannotBeServedChangeNothingShown)
{
    usps.ActivateUSP(2, false);
    // Two seconds is longer than the 1.5 s opening delay, so a popup still closed now was not
    // merely waiting.
    d.StepSeconds(2.0f);
    EXPECT_EQ(usps.currentUSP, 2) << "an opening with activate false only sets the current point";
    EXPECT_FALSE(popup.isContentsVisible) << "and opens nothing";

    // The valid indices are 0 to 2, so 3 is the first one past the end. Here -1 is refused,
    // whereas SetPopup wraps it to the last point.
    usps.ActivateUSP(3, true);
    usps.ActivateUSP(-1, true);
    d.StepSeconds(2.0f);
    EXPECT_EQ(usps.currentUSP, 2) << "an index from outside the list is ignored";
    EXPECT_TRUE(d.world.GetLog().Contains("[CarUSPManager] Ignored selling point 3")) << "and logged";
}

TEST_F(CarUSPManagerTest, VersionsSwapTheListByTheirCanonicalId)
{
    // The key is the canonical form: the label "Spört  Line" reaches it in lower case, with a
    // plain o and a single space. A list stored under the label as displayed would not be found by
    // this lookup.
    usps.uspByVersions["sport line"] = { Usp("S1"), Usp("S2") };
    usps.SetVersion("Base");
    EXPECT_EQ(usps.usps.size(), 3u) << "a version without its own list keeps the current one";
    usps.SetVersion("Spört  Line");
    ASSERT_EQ(usps.usps.size(), 2u) << "the version's label is looked up by its canonical id";
    EXPECT_EQ(usps.usps[0].name, "S1") << "the version's own selling points";
}

TEST_F(CarUSPManagerTest, OfferedSellingPointsDecideWhetherTheCarHasAny)
{
    EXPECT_TRUE(usps.IsActivatedUSP()) << "two offered points";
    usps.isDisabled = true;
    EXPECT_FALSE(usps.IsActivatedUSP()) << "a disabled car offers none";
    usps.isDisabled = false;
    usps.usps = { Usp("-A") };
    EXPECT_FALSE(usps.IsActivatedUSP()) << "no offered point";
    usps.usps.clear();
    EXPECT_FALSE(usps.IsActivatedUSP()) << "no point at all";
}

TEST_F(CarUSPManagerTest, AnimationStepsFireOnlyFromTheirListedStates)
{
    // A two-state roof: the "OpenRoof" trigger leads from "Closed" to "Open", so the current
    // state's name tells whether a step fired.
    auto controller = std::make_shared<engine::AnimatorController>();
    auto& layer = controller->AddLayer("Roof");
    layer.AddState("Closed");
    layer.AddState("Open");
    controller->AddParameter("OpenRoof", engine::AnimatorController::ParameterType::Trigger);
    layer.AddTransition("Closed", "Open", "OpenRoof");
    auto& body = root.AddComponent<engine::Animator>();
    body.SetController(controller);
    car.bodyAnimator = &body;

    // An empty list of states means no state at all, not any state, so the trigger stays unset and
    // the roof stays closed.
    usps.usps[0].animations = { { "OpenRoof", {}, 0 } };
    usps.SetPopupId(0, false);
    d.Step();
    EXPECT_EQ(body.GetCurrentAnimatorStateInfo(0).name, "Closed") << "a step without states never fires";

    // The animator is in "Closed", the second entry, so a match anywhere in the list is enough.
    usps.usps[0].animations = { { "OpenRoof", { "Open", "Closed" }, 0 } };
    usps.SetPopupId(0, false);
    d.Step();
    EXPECT_EQ(body.GetCurrentAnimatorStateInfo(0).name, "Open") << "a step fires from a listed state";
    EXPECT_TRUE(d.world.GetLog().Contains("Launch Animation : OpenRoof")) << "and says so";
}

TEST_F(CarUSPManagerTest, InTheHeadsetRoleThePopupFloatsWhereItsSellingPointSaysOrBeforeTheUser)
{
    auto& app = d.world.CreateObject("AppManager").AddComponent<AppManager>();
    auto& eye = d.world.CreateObject("UserCam");
    eye.GetTransform().SetPosition({ 0.0f, 1.6f, 0.0f });
    app.userCam = &eye;
    auto& cameraObject = d.world.CreateObject("Main");
    cameraObject.SetTag("MainCamera");
    cameraObject.AddComponent<engine::Camera>();
    cameraObject.GetTransform().SetPosition({ 0.0f, 1.2f, -1.0f });
    auto& anchor = d.world.CreateObject("PopupHere");
    anchor.GetTransform().SetPosition({ 1.0f, 1.0f, 2.0f });
    // Only index 2 gets a place of its own; index 0 has none and takes the fallback in front of
    // the user.
    usps.usps[2].popupPosition = &anchor;
    usps.popup = &popup;
    d.Step();
    auto& placed = popupObject.GetTransform();

    usps.PlacePopupInHeadset(0);
    EXPECT_NEAR(glm::distance(placed.Position(), engine::Vec3(0.0f, 1.6f, CarUSPManager::PopupDistance)), 0.0f, 1e-4f)
        << "without a place of its own the popup floats 0.6 m in front of the user's camera";
    // The popup is at (0, 1.6, 0.6) and the main camera at (0, 1.2, -1), so the straight direction
    // is (0, -0.4, -1.6), about (0, -0.24, -0.97) at unit length. Dropping the height difference
    // first gives (0, 0, -1); without that, this check and the next would both fail.
    EXPECT_NEAR(placed.Forward().y, 0.0f, 1e-4f) << "it stands upright, turned to the camera's level";
    EXPECT_LT(placed.Forward().z, -0.99f) << "it turns towards the main camera";

    usps.PlacePopupInHeadset(2);
    EXPECT_NEAR(glm::distance(placed.Position(), anchor.GetTransform().Position()), 0.0f, 1e-4f)
        << "a selling point with a popup place puts the popup there";
}

}

/*
 * Checks that an object is active exactly while the app mode is one of those listed on its
 * ActivateOnlyOnMode component. ModeScene registers a bare controller as the AppUIManager
 * instance, and Watcher adds an object with a mode list. A test steps one frame to let the
 * component start, then raises onAppModeChanged by hand and reads the object's state.
 */
#include "UI/ActivateOnlyOnMode.h"

#include "engine/testing/TestDriver.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

using namespace engine;
using Mode = AppUIManager::AppARMode;

// A showroom controller that is only the instance and its mode event: its
// object stays inactive, so none of its own steps run.
struct ModeScene {
    TestDriver d;
    AppUIManager* controller { nullptr };

    explicit ModeScene(bool withController = true)
    {
        d.world.GetLog().SetCapture(true);
        if (withController) {
            auto& object = d.world.CreateObject("AppUIManager");
            object.SetActive(false);
            controller = &object.AddComponent<AppUIManager>();
            // The instance slot is filled by hand, because the inactive controller does not run
            // the steps of its own start.
            d.world.SingletonSlot<AppUIManager>() = Ref<Component>(controller);
        }
    }

    // The list is set after the component has been added, so a test must step a frame before it
    // looks at the object.
    ActivateOnlyOnMode& Watcher(std::vector<Mode> modes)
    {
        auto& w = d.world.CreateObject("ARButton").AddComponent<ActivateOnlyOnMode>();
        w.modes = std::move(modes);
        return w;
    }
};

}

TEST(ActivateOnlyOnModeTest, FollowsTheModeGivenByTheEvent)
{
    struct Case {
        const char* name;
        std::vector<Mode> modes;
        Mode current;
        // Left empty, no event is raised and only the state taken from the stored mode is checked.
        std::optional<Mode> raised;
        bool active;
    };
    const std::vector<Case> cases {
        { "current mode listed", { AppUIManager::CarDisplayAR }, AppUIManager::CarDisplayAR, std::nullopt, true },
        { "current mode not listed", { AppUIManager::CarDisplayAR }, AppUIManager::CarDisplay3D, std::nullopt, false },
        { "empty list", {}, AppUIManager::CarDisplay3D, std::nullopt, false },
        // The controller raises the event before it stores the new mode.
        { "raised mode listed, stored mode not yet", { AppUIManager::CarDisplayAR, AppUIManager::CarDriving }, AppUIManager::CarDisplay3D,
            AppUIManager::CarDriving, true },
        { "raised mode not listed, stored mode listed", { AppUIManager::CarDisplay3D }, AppUIManager::CarDisplay3D, AppUIManager::ScanObject,
            false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ModeScene s;
        s.controller->mode = c.current;
        auto& w = s.Watcher(c.modes);
        s.d.Step();
        if (c.raised) {
            // The stored mode stays at c.current, so the result shows which of the two the
            // component follows. With 3D stored and CarDriving raised, CarDriving is in the list
            // and the object must be active; going by the stored mode would leave it hidden.
            s.controller->onAppModeChanged(*c.raised);
        }
        EXPECT_EQ(w.Owner().ActiveSelf(), c.active) << "active exactly in the listed modes";
    }
}

TEST(ActivateOnlyOnModeTest, AnInactiveObjectComesBackWithItsMode)
{
    ModeScene s;
    auto& w = s.Watcher({ AppUIManager::CarDisplayAR });
    s.d.Step();
    // The scene sets no mode here, so this relies on the controller's initial mode not being
    // CarDisplayAR.
    ASSERT_FALSE(w.Owner().ActiveSelf()) << "hidden in the 3D studio";
    s.controller->onAppModeChanged(AppUIManager::CarDisplayAR);
    // No frame is stepped between the event and the check, so the listener has to switch the
    // object within the call.
    EXPECT_TRUE(w.Owner().ActiveSelf()) << "the listener stays while its object is inactive";
    s.controller->onAppModeChanged(AppUIManager::CarDisplay3D);
    EXPECT_FALSE(w.Owner().ActiveSelf()) << "and hides it again";
}

TEST(ActivateOnlyOnModeTest, WithoutAControllerLogsAndLeavesTheObject)
{
    ModeScene s(false);
    auto& w = s.Watcher({ AppUIManager::CarDisplayAR });
    // The instance slot was left unfilled, so the component finds no controller when it starts.
    s.d.Step();
    EXPECT_TRUE(s.d.world.GetLog().Contains("ActivateOnlyOnMode: No AppUIManager instance found in the scene.")) << "the missing controller is logged";
    EXPECT_TRUE(w.Owner().ActiveSelf()) << "the object keeps the scene's state";
}

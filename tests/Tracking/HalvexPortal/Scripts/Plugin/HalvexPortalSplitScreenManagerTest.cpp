/*
 * Runs three split-screen managers and the third-person manager on complete portal rigs, driving
 * them with key presses, globals or a flag and stepping the world in between. SplitScreenTest owns
 * four started rigs, and its helpers gather one value per rig in rig order, so an entire layout is
 * compared in one line. ThirdPersonTest has one rig with tracking, plus objects whose visibility
 * the manager must switch and later restore. The order of steps matters throughout: showing
 * portals is immediate, while strips are cut after a delay.
 */
#include "Tracking/HalvexPortal/Scripts/Plugin/HalvexPortalSplitScreenManager.h"
#include "Tracking/HalvexPortal/Scripts/Plugin/HalvexPortalThirdPersonViewManager.h"

#include "PortalRig.h"

#include "Tracking/HalvexPortal/Scripts/Config/HalvexPortalVariables.h"
#include "Tracking/HalvexPortal/Scripts/Config/BrickmoorVariables.h"
#include "Tracking/HalvexPortal/Scripts/Network/HalvexPortalNetwork.h"
#include "Tracking/HalvexPortal/Scripts/Plugin/HalvexPortalPrepareCamera.h"

#include "engine/core/Transform.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/testing/TestDriver.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using namespace engine;
using Orvalis::BrickmoorVariables;
using Orvalis::HalvexPortalPlugin;
using TrackingRef = Orvalis::HalvexPortalUpdatePlayerFromTracking::TrackingRef;
using BrickmoorType = BrickmoorVariables::BrickmoorType;

// Four portal rigs on a 1.7 m screen, their renderers set up and started.
struct SplitScreenTest : ::testing::Test {
    TestDriver d;
    // Holding the rigs by pointer keeps each at a fixed address while the vector grows. They are
    // declared after the driver, so they are destroyed before the world they were built in.
    std::vector<std::unique_ptr<PortalTesting::PortalRig>> rigs;

    SplitScreenTest()
    {
        for (int i = 0; i < 4; ++i) {
            rigs.push_back(std::make_unique<PortalTesting::PortalRig>(d.world, "Portal" + std::to_string(i)));
            rigs.back()->Init();
        }
        d.Step();
    }

    // The order is the order of creation, and the managers give it meaning: a portal's index
    // decides its pair, its strip and its tracking system.
    std::vector<Ref<SceneObject>> Portals() const
    {
        std::vector<Ref<SceneObject>> out;
        for (const auto& rig : rigs) {
            out.emplace_back(&rig->root);
        }
        return out;
    }

    std::vector<bool> Active() const
    {
        std::vector<bool> out;
        for (const auto& rig : rigs) {
            out.push_back(rig->root.ActiveSelf());
        }
        return out;
    }

    // The strip's left edge of each portal's first eye (-0.85 or 0 when split, -0.85 when not).
    std::vector<float> StripLeft() const
    {
        std::vector<float> out;
        for (const auto& rig : rigs) {
            // The first eye stands for the whole rig. It has to exist, since front() on an empty
            // list is undefined, so this is for use after Init.
            out.push_back(rig->plugin->renderComponents.front()->A.x);
        }
        return out;
    }

    std::vector<TrackingRef> Modes() const
    {
        std::vector<TrackingRef> out;
        for (const auto& rig : rigs) {
            out.push_back(rig->playerUpdate.trackingMode);
        }
        return out;
    }
};

constexpr TrackingRef Left = TrackingRef::SplitScreenLeftPlayer;
constexpr TrackingRef Right = TrackingRef::SplitScreenRightPlayer;
constexpr TrackingRef Single = TrackingRef::SinglePlayer;

}

// The pairs are portals 0 and 1, and 2 and 3. Splitting happens in two stages, with all portals
// shown in the step after the key and the strips cut 0.1 s later, and the test looks at both.
// Unsplitting has no such wait: a single step after the second press brings back modes, corners
// and visibility.
TEST_F(SplitScreenTest, TwoPlayerManagerSplitsEveryPairOnTheKeyAndUnsplitsOnTheNext)
{
    auto& manager = d.world.CreateObject("Split").AddComponent<Orvalis::HalvexPortalSplitScreenManager>();
    manager.portals = Portals();
    manager.key = Key::P;
    d.Step();
    EXPECT_EQ(Active(), (std::vector<bool> { true, false, true, false })) << "unsplit, the first of each pair shows";

    d.PressKey(Key::P);
    d.Step();
    EXPECT_EQ(Active(), (std::vector<bool> { true, true, true, true })) << "the key brings every portal";
    EXPECT_EQ(StripLeft(), (std::vector<float> { -0.85f, -0.85f, -0.85f, -0.85f })) << "the strips wait 0.1 s";
    d.StepSeconds(0.1f);
    // Half of the 1.7 m screen is 0.85 m, so strip 0 starts at -0.85 and strip 1 at -0.85 + 0.85 =
    // 0.
    EXPECT_EQ(StripLeft(), (std::vector<float> { -0.85f, 0.0f, -0.85f, 0.0f })) << "portals 0 and 2 take strip 0, 1 and 3 strip 1";
    EXPECT_EQ(Modes(), (std::vector<TrackingRef> { Left, Right, Left, Right })) << "each follows the player on its half";
    EXPECT_TRUE(manager.IsSplitScreenActivated()) << "split";

    d.PressKey(Key::P);
    d.Step();
    EXPECT_EQ(Modes(), (std::vector<TrackingRef> { Single, Single, Single, Single })) << "back to one player each";
    EXPECT_EQ(StripLeft(), (std::vector<float> { -0.85f, -0.85f, -0.85f, -0.85f })) << "the whole screens are back";
    EXPECT_EQ(Active(), (std::vector<bool> { true, false, true, false })) << "only the first of each pair shows again";
    for (const auto& rig : rigs) {
        EXPECT_FALSE(rig->plugin->IsRunningSplitScreenMode()) << rig->root.Name() << " is no longer split";
    }
}

// The installation type decides which portals share a screen. With all splitted, 0 and 1 share
// system 0 while 2 and 3 share system 1. With two systems, 0 and 2 share system 0 while 1 and 3
// share system 1, so with four players it is portals 2 and 3 that move to strip 1. System numbers
// are expected for hidden portals too.
TEST_F(SplitScreenTest, FourPlayerManagerLaysThePlayersOutByInstallation)
{
    struct Case {
        const char* name;
        BrickmoorType type;
        int players;
        std::vector<bool> active;
        std::vector<int> systems;
        std::vector<float> strips; // after the delay
        bool split;
    };
    const Case cases[] = {
        { "all splitted, four players", BrickmoorType::Brickmoor2AllSplitted, 4, { true, true, true, true }, { 0, 0, 1, 1 }, { -0.85f, 0.0f, -0.85f, 0.0f }, true },
        { "one screen, one player", BrickmoorType::OneScreen, 1, { true, false, false, false }, { 0, 0, 1, 1 }, { -0.85f, -0.85f, -0.85f, -0.85f }, false },
        { "two systems, two players", BrickmoorType::Brickmoor2, 2, { true, true, false, false }, { 0, 1, 0, 1 }, { -0.85f, -0.85f, -0.85f, -0.85f }, false },
        { "two systems, four players", BrickmoorType::Brickmoor2, 4, { true, true, true, true }, { 0, 1, 0, 1 }, { -0.85f, -0.85f, 0.0f, 0.0f }, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto& globals = BrickmoorVariables::Of(d.world);
        // Type and player count are in place before the manager is created, so its first step
        // already sees the layout of this case.
        globals.type = c.type;
        globals.nbPlayers = c.players;
        auto& object = d.world.CreateObject("Split4p");
        auto& manager = object.AddComponent<Orvalis::HalvexPortalSplitScreenManager4p>();
        manager.portals = Portals();
        d.Step();
        // Strips are cut after a delay, so the extra 0.1 s is needed before they are read; in
        // unsplit cases it shows that no late split arrives.
        d.StepSeconds(0.1f);
        EXPECT_EQ(Active(), c.active) << "the portals that show";
        std::vector<int> systems;
        for (const auto& rig : rigs) {
            systems.push_back(rig->playerUpdate.systemID);
            EXPECT_EQ(rig->config.SystemID, rig->playerUpdate.systemID) << "the set-up follows the same system";
        }
        EXPECT_EQ(systems, c.systems) << "the tracking system of each portal";
        EXPECT_EQ(StripLeft(), c.strips) << "the strip of each portal";
        EXPECT_EQ(manager.IsSplitScreenActivated(), c.split) << "split only when the installation asks";
        if (!c.split) {
            EXPECT_EQ(rigs[0]->playerUpdate.trackingMode, Single) << "an unsplit portal follows the one player";
        } else {
            EXPECT_FLOAT_EQ(manager.GetScreenWidthInMeters(), 1.7f) << "the screen's width is measured";
            EXPECT_FLOAT_EQ(Orvalis::HalvexPortalSplitScreenManager4p::SharedOf(d.world).latestScreenHeightInMeters, 1.0f) << "and shared";
        }
        // All cases share the same four rigs, so each one cleans up: the split is undone, the
        // manager destroyed so that it does not act beside the next, and portals it had hidden are
        // shown again. The final step lets this settle before the next case.
        manager.DesactivateSplitScreen();
        EXPECT_EQ(rigs[0]->playerUpdate.trackingMode, Single) << "unsplitting gives the one player back";
        d.world.Destroy(object);
        for (const auto& rig : rigs) {
            rig->root.SetActive(true);
        }
        d.Step();
    }
}

namespace {

// A portal with the tracking hub, so the cyclop follows the head, and a
// third-person manager behind the player.
struct ThirdPersonTest : ::testing::Test {
    TestDriver d;
    PortalTesting::PortalRig rig { d.world };
    Orvalis::HalvexPortalThirdPersonViewManager* manager { nullptr };
    MeshRenderer* shownBody { nullptr };
    MeshRenderer* hiddenHalo { nullptr };
    SceneObject* thirdPersonProps { nullptr };
    SceneObject& warning { d.world.CreateObject("Warning") };

    // The network component and the warning object are wired up before Init, and the shared
    // variables are marked as initialised by hand. The body starts hidden, the halo visible and
    // the props inactive, each the opposite of its third-person state, so a switch that does not
    // happen is noticed. The head is placed away from the manager, so a cyclop following one
    // cannot be mistaken for following the other.
    ThirdPersonTest()
    {
        rig.root.AddComponent<Orvalis::HalvexPortalNetwork>();
        rig.playerUpdate.warningObject = &warning;
        warning.SetParent(&rig.head, false);
        rig.Init();
        Orvalis::HalvexPortalVariables::Of(d.world).isInitDone = true;
        shownBody = &AddRenderer("Body", false);
        hiddenHalo = &AddRenderer("Halo", true);
        thirdPersonProps = &d.world.CreateObject("Props");
        thirdPersonProps->SetActive(false);
        auto& object = d.world.CreateObject("ThirdPerson");
        object.GetTransform().SetPositionAndRotation({ 0.0f, 2.0f, -3.0f }, Math::Euler(20.0f, 0.0f, 0.0f));
        manager = &object.AddComponent<Orvalis::HalvexPortalThirdPersonViewManager>();
        manager->meshToEnable = { shownBody };
        manager->meshToDisable = { hiddenHalo };
        manager->objectToEnable = { thirdPersonProps };
        rig.head.GetTransform().SetPosition({ 0.4f, 1.6f, -1.0f });
        d.Step(3);
    }

    MeshRenderer& AddRenderer(const char* name, bool enabled)
    {
        auto& o = d.world.CreateObject(name);
        o.AddComponent<MeshFilter>().mesh = std::make_shared<Mesh>(Mesh::Cube(0.1f));
        auto& r = o.AddComponent<MeshRenderer>();
        r.SetEnabled(enabled);
        return r;
    }

    SceneObject& Cyclop() const { return *rig.plugin->GetCyclopObject(); }
};

}

TEST_F(ThirdPersonTest, ThirdPersonOnThenOffRestoresEverything)
{
    ASSERT_NEAR(glm::distance(Cyclop().GetTransform().Position(), rig.head.GetTransform().Position()), 0.0f, 1e-5f) << "first the cyclop follows the head";
    // The eye's place is remembered before the manager changes it, because the end of the test
    // expects exactly this value back.
    const Vec3 leftEye = rig.plugin->GetCyclopLeftEyeObject()->GetTransform().LocalPosition();

    manager->isEnabled = true;
    d.Step();
    EXPECT_TRUE(rig.plugin->dontUpdateCyclop) << "the cyclop is frozen";
    EXPECT_TRUE(shownBody->IsEnabled()) << "the body shows in third person";
    EXPECT_FALSE(hiddenHalo->IsEnabled()) << "the halo hides in third person";
    EXPECT_TRUE(thirdPersonProps->ActiveSelf()) << "the props show in third person";
    EXPECT_EQ(warning.Parent(), &Cyclop()) << "the warning rides with the cyclop";
    // Behind the player, shifted by the head's local x (extrapolation 1).
    const Vec3 expected = Vec3(0.0f, 2.0f, -3.0f) + rig.head.GetTransform().LocalPosition().x * rig.playerUpdate.GetTransform().Right();
    // With an extrapolation of 1 the shift is the head's own local x, taken along the player's
    // right axis. The manager's height and depth are kept.
    EXPECT_NEAR(glm::distance(Cyclop().GetTransform().Position(), expected), 0.0f, 1e-5f) << "the cyclop is at the manager, shifted with the head";
    EXPECT_NEAR(rig.plugin->GetCyclopLeftEyeObject()->GetTransform().LocalPosition().x, 0.0325f, 1e-6f) << "the third-person eye separation";
    EXPECT_FLOAT_EQ(rig.plugin->GetCyclopLeftEyeObject()->GetComponent<Camera>()->fieldOfView, 60.0f) << "the third-person lens";

    // The shift has to cope with a factor of 0, where a division by the extrapolation would give
    // no finite position. The expected result is no shift at all, with the cyclop exactly at (0,
    // 2, -3).
    rig.playerUpdate.movementExtrapolation = 0.0f;
    d.Step();
    EXPECT_NEAR(glm::distance(Cyclop().GetTransform().Position(), Vec3(0.0f, 2.0f, -3.0f)), 0.0f, 1e-5f)
        << "an extrapolation of 0 leaves the cyclop at the manager rather than at infinity";

    manager->isEnabled = false;
    // Two steps run before the checks, unlike the single step on the way in. The last check needs
    // the cyclop to have returned to the head as well as the flag to be cleared.
    d.Step(2);
    EXPECT_FALSE(rig.plugin->dontUpdateCyclop) << "the cyclop is free again";
    EXPECT_FALSE(shownBody->IsEnabled()) << "the body is hidden again";
    EXPECT_TRUE(hiddenHalo->IsEnabled()) << "the halo is back";
    EXPECT_FALSE(thirdPersonProps->ActiveSelf()) << "the props are gone again";
    EXPECT_EQ(warning.Parent(), &rig.head) << "the warning is back on the head";
    EXPECT_EQ(rig.plugin->GetCyclopLeftEyeObject()->GetTransform().LocalPosition(), leftEye) << "the eye is back where it was";
    EXPECT_NEAR(glm::distance(Cyclop().GetTransform().Position(), rig.head.GetTransform().Position()), 0.0f, 1e-5f) << "the cyclop follows the head again";
}

// This manager works on two portal objects named directly rather than on a list of pairs, and the
// test follows it through one split and one unsplit with the same key. Rigs 2 and 3 take no part.
TEST_F(SplitScreenTest, TwoPlayerObjectsShowTogetherOnlyWhileSplitAndUnsplitTheirPlugins)
{
    auto& manager = d.world.CreateObject("Split").AddComponent<Orvalis::SplitScreenManager>();
    manager.PortalPlayer1 = &rigs[0]->root;
    manager.PortalPlayer2 = &rigs[1]->root;
    manager.key = Key::P;
    d.Step();
    EXPECT_FALSE(rigs[1]->root.ActiveSelf()) << "unsplit, the second player's portal is hidden";

    d.PressKey(Key::P);
    d.Step();
    EXPECT_TRUE(manager.isSplitScreen) << "the key splits";
    EXPECT_TRUE(rigs[1]->root.ActiveSelf()) << "both players' portals show";

    // The first plugin is put into split mode by hand, so the later check that it has left that
    // mode depends on the manager passing the unsplit on.
    rigs[0]->plugin->SetSplitScreenMode(0, 2);
    d.PressKey(Key::P);
    d.Step();
    EXPECT_FALSE(manager.isSplitScreen) << "the key unsplits";
    EXPECT_FALSE(rigs[0]->plugin->IsRunningSplitScreenMode()) << "the first player's plugin hears it";
    EXPECT_FALSE(rigs[1]->root.ActiveSelf()) << "the second player's portal is hidden again";
}

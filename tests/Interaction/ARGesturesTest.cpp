/*
 * Simulated touches go through the test driver to an InteractionController in AR mode, and the
 * tests read the effect from the content root's transform, the controller's flags, the scale badge
 * and click counters. The fixture wires the whole scene in its constructor, with box colliders
 * standing in for floor, doors and luggage, told apart by layer. Its helpers turn screen points
 * into floor points, so expected positions are derived from the same camera that the gestures use.
 * Each gesture needs frames stepped after it before its result is read. Table-driven tests share
 * one scene across their rows, so each row resets the state it reads and lifts its fingers at the
 * end.
 */
#include "../AppManagement/AppManagerFixture.h"

#include "AppManagement/Analytics.h"
#include "AppManagement/AppUIManager.h"
#include "BootOrganizer/TrunkAccesoryGO.h"
#include "BootOrganizer/TrunkData.h"
#include "Interaction/DisplayScale.h"
#include "Interaction/InteractionController.h"
#include "UI/ClickableItem.h"
#include "UI/InfoTrunkAccessoryUI.h"
#include "Vehicles/CarAnimated.h"

#include "engine/core/SceneObject.h"
#include "engine/core/ScreenSize.h"
#include "engine/physics/PrimitiveColliders.h"
#include "engine/render/Camera.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

using engine::Vec2;
using engine::Vec3;

// These are layer indices, not masks: SetLayer takes them as they stand, while the controller's
// mask fields take 1u shifted by them, so layer 8 becomes bit 8.
constexpr int PlaneLayer = 8;
constexpr int DoorLayer = 9;

void ExpectNear(Vec3 a, Vec3 b, const std::string& what, float tolerance = 1e-3f)
{
    // The distance is compared as a whole, not per axis, and must stay strictly below the
    // tolerance, 0.001 by default.
    EXPECT_LT(glm::length(a - b), tolerance) << what << ": (" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y
                                             << ", " << b.z << ")";
}

// A hotspot that counts its clicks.
struct CountingItem : ClickableItem {
    // Tests that reuse one item over several rows set this back to zero themselves.
    int clicks { 0 };
    void OnClick() override { ++clicks; }
};

// The showroom in AR on a portrait phone: the AR camera (the main camera)
// looks straight down from 2 m over a square of floor 1 m wide on the plane
// layer, centred under the screen centre, a little off the origin. The car stands under a content
// root at scale 0.5, shown, with the gestures in AR mode and the scale badge.
struct ARGesturesTest : AppManagerFixture {
    AppUIManager* ui { nullptr };
    InteractionController* gestures { nullptr };
    engine::Camera* camera { nullptr };
    engine::SceneObject* root { nullptr };
    CarAnimated* car { nullptr };
    DisplayScale* badge { nullptr };

    static constexpr float CameraHeight = 2.0f;
    // The floor point under the camera at the start, and so the centre of the floor box, which
    // spans x from -0.2 to 0.8 and z from -0.3 to 0.7. Positions that tests expect to hit must
    // stay inside that square.
    static constexpr Vec3 Over { 0.3f, 0.0f, 0.2f };

    ARGesturesTest()
    {
        d.world.GetLog().SetCapture(true);
        d.world.GetLog().SetEchoToStderr(false);
        engine::ScreenSize::Of(d.world).size = { 1080.0f, 1920.0f };
        d.world.CreateObject("Analytics").AddComponent<Analytics>();

        root = &d.world.CreateObject("Root");
        root->GetTransform().SetLocalScale(Vec3 { 0.5f });
        auto& carObject = root->CreateChild("Car");
        car = &carObject.AddComponent<CarAnimated>();

        auto& eye = d.world.CreateObject("ARCamera");
        eye.SetTag("MainCamera");
        camera = &eye.AddComponent<engine::Camera>();
        // Rays through the screen start at the near plane: a phone held low over the floor needs a close one.
        camera->nearClipPlane = 0.01f;
        // Off the origin: a drag anchor at the origin would read as none.
        LookDownFrom(CameraHeight, Over);

        auto& badgeObject = d.world.CreateObject("Badge");
        // The group has to be on the badge's own object, because the fixture never assigns the
        // badge's canvasGroup field.
        badgeObject.AddComponent<engine::ui::CanvasGroup>();
        badge = &badgeObject.AddComponent<DisplayScale>();
        badge->scaleTextUi = &d.world.CreateObject("BadgeText").AddComponent<engine::ui::Text>();

        gestures = &d.world.CreateObject("Gestures").AddComponent<InteractionController>();
        gestures->interactionMode = InteractionController::AR;
        gestures->arCamera = camera;
        gestures->planeLayerMask = 1u << PlaneLayer;
        gestures->carDoorsLayer = 1u << DoorLayer;

        auto& host = d.world.CreateObject("Showroom");
        // The host stays inactive while its references are set, so that whatever the AppUIManager
        // does on waking finds them filled in.
        host.SetActive(false);
        ui = &host.AddComponent<AppUIManager>();
        ui->rootSceneObject = root;
        ui->interactionController = gestures;
        ui->displayScale = badge;
        host.SetActive(true);
        // Mode and car are set after the host is active, so these values hold whatever waking did
        // to them.
        ui->mode = AppUIManager::CarDisplayAR;
        ui->currentCar = car;
        app->currentCar = car;

        // GroundPoint needs the screen size and the camera pose set above. The box is 0.02 thick
        // with its top at height 0, and the step afterwards gives the new scene a frame before the
        // first touch.
        Box("Floor", GroundPoint(Centre()), { 1.0f, 0.02f, 1.0f }, PlaneLayer);
        d.Step();
    }

    void LookDownFrom(float height, Vec3 over = Vec3 { 0.0f })
    {
        // The view direction is straight down, so world up cannot serve as the camera's up vector;
        // +z takes its place and is what points up the screen.
        camera->GetTransform().SetPositionAndRotation(over + Vec3 { 0.0f, height, 0.0f }, engine::Math::LookRotation({ 0.0f, -1.0f, 0.0f }, { 0.0f, 0.0f, 1.0f }));
    }

    // A box on `layer` whose top is level with `top`.y, centred under it.
    engine::SceneObject& Box(const std::string& name, Vec3 top, Vec3 size, int layer)
    {
        auto& box = d.world.CreateObject(name);
        box.SetLayer(layer);
        // The transform holds the box's centre, so the centre goes half the height below the
        // wanted top: the floor, 0.02 thick with its top at 0, is centred at -0.01.
        box.GetTransform().SetPosition(top - Vec3 { 0.0f, size.y * 0.5f, 0.0f });
        box.AddComponent<engine::BoxCollider>().SetSize(size);
        return box;
    }

    // Where the ray through a screen point meets the level `height`.
    Vec3 GroundPoint(Vec2 screen, float height = 0.0f) const
    {
        const engine::Ray ray = camera->ScreenPointToRay(screen);
        // Solves origin.y + t * direction.y = height for t. From 2 m up with the near plane at
        // 0.01, the centre ray starts at 1.99 and points down with -1, giving t = 1.99 for the
        // floor. The ray must not be level, or the division has no finite result.
        return ray.GetPoint((height - ray.origin.y) / ray.direction.y);
    }

    Vec2 Centre() { return engine::ScreenSize::Of(d.world).size * 0.5f; }

    // A door's collider over the floor under the screen centre, whose reference names a counting item.
    engine::SceneObject& Door()
    {
        // The cube is 0.2 high with its top at 0.5, so it fills the heights 0.3 to 0.5 and a ray
        // from the camera meets it before the floor. Item and reference sit on the same object, so
        // destroying the door removes both.
        auto& door = Box("Door", GroundPoint(Centre(), 0.5f), Vec3 { 0.2f }, DoorLayer);
        auto& item = door.AddComponent<CountingItem>();
        door.AddComponent<InfoPopupReference>().referenceItem = &item;
        return door;
    }

    // Two fingers 200 pixels apart about `from`, then `to`, spread from
    // `apartFrom` to `apartTo`, in four frames of movement; they stay down.
    void TwoFingers(Vec2 from, Vec2 to, float apartFrom = 200.0f, float apartTo = 200.0f)
    {
        // Both fingers come down in the same frame and get a frame of their own before moving, so
        // the gesture has a starting position and spread.
        d.TouchDown(0, from - Vec2 { apartFrom * 0.5f, 0.0f });
        d.TouchDown(1, from + Vec2 { apartFrom * 0.5f, 0.0f });
        d.Step();
        for (int i = 1; i <= 4; ++i) {
            // The fraction ends at exactly 1, so the last frame lands on the target. Spreading
            // from 200 to 300 passes through 225, 250, 275 and 300.
            const float f = static_cast<float>(i) / 4.0f;
            const Vec2 mid = from + (to - from) * f;
            const float apart = apartFrom + (apartTo - apartFrom) * f;
            d.TouchMove(0, mid - Vec2 { apart * 0.5f, 0.0f });
            d.TouchMove(1, mid + Vec2 { apart * 0.5f, 0.0f });
            d.Step();
        }
    }

    void LiftAll(int fingers)
    {
        // Callers may name fingers that are already up or never came down, as the click test does
        // after its one-finger rows.
        for (int f = 0; f < fingers; ++f) {
            d.TouchUp(f, Centre());
        }
        d.Step();
    }

    // The angle reads from 0 up to 360, so a turn to -15 degrees is expected as 345.
    float RootYaw() { return root->GetTransform().LocalEulerAngles().y; }
    Vec3 RootPosition() { return root->GetTransform().Position(); }
    // Only x is read here; the pinch test checks separately that the three axes agree.
    float RootScale() { return root->GetTransform().LocalScale().x; }
};

// Placement.

TEST_F(ARGesturesTest, TheFirstTapPlacesTheCarScaledToItsDistanceWithinTheClamp)
{
    struct Case {
        float distance;
        float scale;
    };
    // 0.2536 d - 0.0607, held within 0.03 (below 0.3576 m) and 1 (beyond 4.1826 m).
    const Case cases[] = {
        { 0.05f, 0.03f },
        { 0.3576f, 0.03f },
        { 0.4f, 0.2536f * 0.4f - 0.0607f },
        { 2.0f, 0.4465f },
        { 4.0f, 0.9537f },
        { 4.18f, 0.2536f * 4.18f - 0.0607f },
        { 6.0f, 1.0f },
    };
    // The camera looks straight down, so its height is the distance. At 2 m the line gives 0.5072
    // - 0.0607 = 0.4465; at 0.05 m it would be negative and the lower limit holds; at 6 m it would
    // be 1.4609 and the upper limit holds.
    for (const auto& c : cases) {
        SCOPED_TRACE("distance " + std::to_string(c.distance));
        const Vec3 over { 0.2f, 0.0f, -0.1f };
        LookDownFrom(c.distance, over);
        // Without this only the first row would count as a first tap. The car is hidden as well,
        // since a tap while it shows begins a turn instead of placing it.
        gestures->ResetARPosition();
        car->Owner().SetActive(false);
        d.Tap(Centre());
        d.Step();
        // The tolerance is tighter than the 0.0025 that measuring from the near plane, 0.01 in
        // front of the camera, would take off the scale, so the distance has to run from the
        // camera itself.
        EXPECT_NEAR(RootScale(), c.scale, 1e-4f) << "the placement scale for the distance";
        ExpectNear(RootPosition(), over, "the car stands where the tap met the floor");
        EXPECT_TRUE(car->Owner().ActiveSelf()) << "the placed car shows";
        EXPECT_FALSE(gestures->isFirstRaycast) << "the car counts as placed";
    }
    EXPECT_NEAR(InteractionController::IdealScale(4.0f), 0.954f, 5e-4f) << "at 4 m the scale is 0.954";
    EXPECT_TRUE(Logged("[InteractionController] Applied scale : ")) << "the scale is logged";
    // One event per row, seven in all: an event missed or sent twice breaks the equality.
    const auto placed = std::count_if(analytics->events.begin(), analytics->events.end(), [](auto& e) { return e.name == "CarPlacedOnPlane"; });
    EXPECT_EQ(placed, static_cast<long>(std::size(cases))) << "each first placement is reported";
}

TEST_F(ARGesturesTest, ATapOffEveryPlaneOrOnAShownCarPlacesNothing)
{
    car->Owner().SetActive(false);
    // The root starts well away from the floor square, so a placement made by mistake would show
    // in its position.
    root->GetTransform().SetPosition({ 3.0f, 0.0f, 3.0f });
    // Far down the screen the ray meets the level beyond the square of floor.
    d.Tap({ 540.0f, 1900.0f });
    d.Step();
    EXPECT_FALSE(car->Owner().ActiveSelf()) << "no plane under the tap: the car stays hidden";
    EXPECT_TRUE(gestures->isFirstRaycast);
    EXPECT_FLOAT_EQ(RootScale(), 0.5f);

    // Placement is still armed at this point, as checked above, so the shown car alone is what
    // keeps the next tap from placing it.
    car->Owner().SetActive(true);
    d.Tap(Centre());
    d.Step();
    ExpectNear(RootPosition(), { 3.0f, 0.0f, 3.0f }, "a tap while the car shows starts a turn and moves nothing");
    EXPECT_FLOAT_EQ(RootScale(), 0.5f);
}

TEST_F(ARGesturesTest, AModeChangeReArmsThePlacement)
{
    // This imitates a placed car with a drag under way. The anchor must differ from zero, because
    // the zero vector means that there is none.
    gestures->isFirstRaycast = false;
    gestures->initRaycast = { 1.0f, 0.0f, 1.0f };
    ui->ChangeMode(AppUIManager::CarDisplay3D, false);
    EXPECT_TRUE(gestures->isFirstRaycast) << "the next tap on a plane places the car again";
    EXPECT_EQ(gestures->initRaycast, Vec3 { 0.0f }) << "no drag anchor is kept";
}

// One finger.

TEST_F(ARGesturesTest, OneFingerTurnsTheCarUnlessItStartedOnADoor)
{
    struct Case {
        const char* name;
        bool onDoor;
        float yaw;
    };
    // 270 pixels of a 1080-pixel screen are a quarter of 180 degrees, taken off the start.
    const Case cases[] = { { "off the car's hotspots", false, 345.0f }, { "on a door", true, 30.0f } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine::SceneObject* door = c.onDoor ? &Door() : nullptr;
        // A new door needs a frame before the touch, so that the ray can find its collider.
        d.Step();
        // Starting from 30 degrees shows that the drag adds to the present yaw: 30 - 45 = -15,
        // read as 345. On a door the yaw has to stay at 30.
        root->GetTransform().SetLocalRotation(engine::Math::AngleAxis(30.0f, engine::Math::Up));
        gestures->isRotationUsed = false;
        d.TouchDown(0, Centre());
        d.Step();
        d.TouchMove(0, Centre() + Vec2 { 135.0f, 0.0f });
        d.Step();
        d.TouchMove(0, Centre() + Vec2 { 270.0f, 0.0f });
        d.Step();
        d.TouchUp(0, Centre() + Vec2 { 270.0f, 0.0f });
        d.Step();
        EXPECT_NEAR(RootYaw(), c.yaw, 1e-2f) << "the root's yaw after the drag";
        EXPECT_EQ(gestures->isRotationUsed, !c.onDoor) << "the turn is reported";
        if (door) {
            d.world.Destroy(*door);
            d.Step();
        }
    }
}

// Two fingers.

TEST_F(ARGesturesTest, PinchScalesWithinItsLimitsAndTheBadgeShowsThePercentage)
{
    struct Case {
        float apartFrom;
        float apartTo;
        float scale;
        const char* badge;
    };
    // The scale expected is 0.5 times the ratio of the finger distances: 300 / 200 gives 0.75, 600
    // / 200 gives 1.5 and is held at 1, and 20 / 400 gives 0.025 and is held at 0.03.
    const Case cases[] = {
        { 200.0f, 300.0f, 0.75f, "75%" },
        { 200.0f, 600.0f, 1.0f, "100%" },
        { 400.0f, 20.0f, 0.03f, "3%" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.badge);
        // The previous row's result would otherwise be the starting scale of this one.
        root->GetTransform().SetLocalScale(Vec3 { 0.5f });
        gestures->isScaleUsed = false;
        TwoFingers(Centre(), Centre(), c.apartFrom, c.apartTo);
        EXPECT_NEAR(RootScale(), c.scale, 1e-5f) << "the scale follows the fingers within 0.03..1";
        EXPECT_EQ(root->GetTransform().LocalScale(), Vec3 { RootScale() }) << "the scale stays uniform";
        EXPECT_EQ(badge->scaleTextUi->text, c.badge) << "the badge shows the scale rounded up, in percent";
        EXPECT_TRUE(gestures->isScaleUsed);
        // Fingers left down would carry this pinch on into the next row.
        LiftAll(2);
    }
}

TEST_F(ARGesturesTest, TheBadgeStaysWhileThePinchGoesOnAndFadesAfterIt)
{
    auto* group = badge->canvasGroup.Get();
    ASSERT_NE(group, nullptr) << "the badge takes its own group";
    EXPECT_FLOAT_EQ(group->alpha, 0.0f) << "hidden at first";
    // Calling SetScale every frame stands for a pinch in progress. Twenty frames bring the alpha
    // to 0.4, which is 0.02 a frame, so the fade-in is still far from complete when the calls
    // stop.
    for (int i = 0; i < 20; ++i) {
        badge->SetScale(42);
        d.Step();
    }
    EXPECT_EQ(badge->scaleTextUi->text, "42%");
    const float shown = group->alpha;
    EXPECT_NEAR(shown, 0.4f, 1e-4f) << "it fades in by the frame time while kept up";
    // No SetScale call comes from here on. The alpha still rises over five frames, so the badge
    // holds for a short while after the last call before it fades.
    d.Step(5);
    EXPECT_GT(group->alpha, shown) << "a few frames after the last change it is still coming in";
    d.StepSeconds(1.0f);
    EXPECT_FLOAT_EQ(group->alpha, 0.0f) << "then it fades out";
}

TEST_F(ARGesturesTest, TwoFingersDragTheCarAlongTheFloorAndReAnchorOnAnotherPlane)
{
    struct Case {
        const char* name;
        float stepHeight; // top of a box to the right of the centre; 0: none
        bool startOffPlane;
        bool reAnchors;
    };
    const Case cases[] = {
        { "along the floor", 0.0f, false, false },
        { "onto a step of 2 cm", 0.02f, false, false },
        { "onto a table of 50 cm", 0.5f, false, true },
        { "begun off every plane", 0.0f, true, false },
    };
    // The fingers stay 200 pixels apart about this point, so it is their midpoint, not either
    // finger, that the expected positions follow.
    const Vec2 right = Centre() + Vec2 { 350.0f, 0.0f };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine::SceneObject* step = nullptr;
        if (c.stepHeight > 0.0f) {
            // The box top is centred where the ray through the end point meets the raised level,
            // not below it on the floor, so the fingers' midpoint ends over its middle.
            step = &Box("Step", GroundPoint(right, c.stepHeight), { 0.25f, 0.02f, 0.25f }, PlaneLayer);
            d.Step();
        }
        const Vec3 start { 0.2f, 0.0f, 0.1f };
        root->GetTransform().SetPosition(start);
        gestures->isCarMoved = false;
        const Vec2 from = c.startOffPlane ? Vec2 { 540.0f, 1900.0f } : Centre();
        // In the row begun off the planes the drag ends at the screen centre, over the floor:
        // reaching a plane later must not start the move.
        TwoFingers(from, c.startOffPlane ? Centre() : right);

        const Vec3 anchor = GroundPoint(from);
        // A raised plane is met sooner along the same ray, so it gives a shorter sideways
        // distance: from 2 m up, a top at 0.02 yields 1.98 / 2 = 0.99 of the distance on the
        // floor.
        const Vec3 under = GroundPoint(right, c.stepHeight);
        if (c.startOffPlane) {
            ExpectNear(RootPosition(), start, "without a plane under the fingers at the start the car never moves");
            EXPECT_FALSE(gestures->isCarMoved);
        } else if (c.reAnchors) {
            ExpectNear(RootPosition(), under, "the car's origin goes to the point under the fingers on the other plane");
            EXPECT_TRUE(gestures->isCarMoved);
        } else {
            // The height difference is left out on purpose of the check: on the 2 cm step the
            // point under the fingers is at 0.02, yet the car stays at height 0. The car also
            // keeps its own offset from the fingers, which the re-anchoring row gives up.
            ExpectNear(RootPosition(), start + Vec3 { under.x - anchor.x, 0.0f, under.z - anchor.z },
                "the car follows the fingers and keeps its height");
            EXPECT_TRUE(gestures->isCarMoved);
        }
        EXPECT_FLOAT_EQ(RootScale(), 0.5f) << "fingers kept apart do not scale";
        LiftAll(2);
        if (step) {
            d.world.Destroy(*step);
            d.Step();
        }
    }
}

// The simple click.

TEST_F(ARGesturesTest, AFingerKeptStillForAMomentOnADoorClicksIt)
{
    struct Case {
        const char* name;
        Vec2 moveBy;          // where the finger is 0.2 s after it came down
        bool secondFinger;    // a second finger joins during the wait
        bool lifted;          // lifted at once
        int clicks;
    };
    // The movement allowed is a distance: (3, 4) is 5 pixels long and still clicks, while (6, 0)
    // is 6 long and does not. The tap's click is delayed as well, although its finger is already
    // up.
    const Case cases[] = {
        { "a tap", { 0.0f, 0.0f }, false, true, 1 },
        { "held still", { 0.0f, 0.0f }, false, false, 1 },
        { "held, moved by 5 pixels", { 3.0f, 4.0f }, false, false, 1 },
        { "held, moved by 6 pixels", { 6.0f, 0.0f }, false, false, 0 },
        { "a second finger joins", { 0.0f, 0.0f }, true, false, 0 },
    };
    auto& item = *Door().GetComponent<CountingItem>();
    d.Step();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        item.clicks = 0;
        d.TouchDown(0, Centre());
        d.Step();
        if (c.lifted) {
            d.TouchUp(0, Centre());
        }
        d.StepSeconds(0.2f);
        if (!c.lifted) {
            d.TouchMove(0, Centre() + c.moveBy);
        }
        if (c.secondFinger) {
            d.TouchDown(1, Centre() + Vec2 { 300.0f, 0.0f });
        }
        // The first frame, 0.2 s and 0.06 s together stay under the 0.3 s wait; the 0.1 s that
        // follows goes past it.
        d.StepSeconds(0.06f);
        EXPECT_EQ(item.clicks, 0) << "nothing before 0.3 s";
        d.StepSeconds(0.1f);
        EXPECT_EQ(item.clicks, c.clicks) << "clicked after 0.3 s";
        LiftAll(2);
        // This outlasts the 0.3 s wait, so a click still pending from this row arrives before the
        // next one resets the counter.
        d.StepSeconds(0.5f);
    }
}

}

TEST_F(ARGesturesTest, ATapOnLuggageInTheBootShowsItsRecordsNameAndSize)
{
    // The record is saved through the app after the TrunkData object exists, and the panel starts
    // hidden so that its becoming active is proof of the tap.
    d.world.CreateObject("TrunkData").AddComponent<TrunkData>();
    TrunkUserObject crate;
    crate.name = "Crate";
    crate.dimensions = { 0.5f, 0.4f, 0.3f };
    app->SaveTrunkUserObjects({ crate });
    auto& panel = d.world.CreateObject("Info");
    auto& info = panel.AddComponent<InfoTrunkAccessoryUI>();
    info.nameUI = &panel.CreateChild("Name").AddComponent<engine::ui::Text>();
    info.dimXUI = &panel.CreateChild("X").AddComponent<engine::ui::Text>();
    panel.SetActive(false);
    ui->trunkAccInfoUI = &info;
    // The fixture leaves this mask alone, so luggage can be tapped in this test only after it is
    // set here.
    gestures->trunkAccessoryLayer = 1u << TrunkAccesoryGO::TapLayer;
    // The luggage sits inside the boot's hotspot, which still takes the tap.
    auto& door = *Door().GetComponent<CountingItem>();
    // The luggage fills the heights 0.35 to 0.45, inside the door's 0.3 to 0.5. A ray from above
    // meets the door first, so the luggage has to be found by its own layer rather than as the
    // nearest hit.
    Box("CRATE", GroundPoint(Centre(), 0.45f), Vec3 { 0.1f }, TrunkAccesoryGO::TapLayer);
    d.Step();

    d.Tap(Centre() + Vec2 { 400.0f, 0.0f });
    // Waiting 0.4 s outlasts the 0.3 s click delay, so both the info and the hotspot's click are
    // settled before the checks.
    d.StepSeconds(0.4f);
    EXPECT_FALSE(panel.ActiveSelf()) << "a tap beside the luggage shows no info";

    d.Tap(Centre());
    d.StepSeconds(0.4f);
    EXPECT_TRUE(panel.ActiveSelf()) << "a tap on the luggage shows its info";
    EXPECT_EQ(info.nameUI->text, "Crate") << "the record named like the object in another case names it";
    EXPECT_EQ(info.dimXUI->text, "50") << "its width in whole centimetres";
    // The count covers both taps: the first one, 400 pixels to the side, missed the door too.
    EXPECT_EQ(door.clicks, 1) << "the hotspot around the luggage is clicked as before";
}

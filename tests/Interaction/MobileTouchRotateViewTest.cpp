/*
 * Simulates one-finger drags and checks the yaw and pitch that the view derives from them. Drag
 * sends the press, the moves and the release through the test driver, and the view adds the
 * distance between the press and the latest move to the angles held when the drag began. Angles
 * therefore carry over from one drag to the next, and the order of the cases matters. Positions
 * over a widget do not turn the object.
 */
#include "Interaction/MobileTouchRotateView.h"

#include "engine/core/SceneObject.h"
#include "engine/testing/TestDriver.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/core/ScreenSize.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace engine;

// A 1000 x 800 screen: a full-width drag is half a turn of yaw, a
// full-height drag a quarter turn of pitch.
struct MobileTouchRotateViewTest : ::testing::Test {
    TestDriver d;
    SceneObject& object { d.world.CreateObject("Turntable") };
    MobileTouchRotateView* view { &object.AddComponent<MobileTouchRotateView>() };

    MobileTouchRotateViewTest() { ScreenSize::Of(d.world).size = { 1000.0f, 800.0f }; }

    // Steps the world after the press, after each move and after the release, so that the view
    // meets them in separate frames. With no moves the finger is lifted where it was pressed.
    void Drag(Vec2 from, std::vector<Vec2> moves)
    {
        d.TouchDown(0, from);
        d.Step();
        for (Vec2 m : moves) {
            d.TouchMove(0, m);
            d.Step();
        }
        d.TouchUp(0, moves.empty() ? from : moves.back());
        d.Step();
    }

    // Measures how far the object's local rotation is from the expected one. Pitch comes first
    // here, while the case table lists yaw first.
    float TurnFrom(float pitch, float yaw) const
    {
        return Math::Angle(object.GetTransform().LocalRotation(), Math::Euler(pitch, yaw, 0.0f));
    }
};

}

TEST_F(MobileTouchRotateViewTest, DragsTurnFromTheAnglesAtTheirStart)
{
    struct Case {
        const char* name;
        Vec2 from;
        std::vector<Vec2> moves;
        float xAngle; // yaw, after the drag
        float yAngle; // pitch
    };
    // Each drag starts from the angles the previous one left.
    const std::vector<Case> cases = {
        { "a quarter width to the right", { 500, 400 }, { { 600, 400 }, { 750, 400 } }, -45.0f, 0.0f },
        { "half the height up", { 100, 100 }, { { 100, 500 } }, -45.0f, 45.0f },
        { "back and to the left: only the last move counts", { 800, 600 }, { { 200, 600 }, { 700, 400 } }, -27.0f, 22.5f },
        { "a press without moving turns nothing", { 300, 300 }, {}, -27.0f, 22.5f },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Drag(c.from, c.moves);
        EXPECT_NEAR(view->xAngle, c.xAngle, 1e-4f) << "yaw from the horizontal drag";
        EXPECT_NEAR(view->yAngle, c.yAngle, 1e-4f) << "pitch from the vertical drag";
        // A press alone leaves the second point as the previous drag set it, so it is compared
        // only after a move.
        if (!c.moves.empty()) {
            EXPECT_LT(TurnFrom(c.yAngle, c.xAngle), 0.01f) << "the object turns to (pitch, yaw, 0)";
            EXPECT_EQ(view->SecondPoint, Vec3(c.moves.back(), 0.0f)) << "the last touch position is kept with z 0";
        }
        EXPECT_EQ(view->FirstPoint, Vec3(c.from, 0.0f)) << "the press position is kept with z 0";
    }
}

TEST_F(MobileTouchRotateViewTest, TouchesOverTheInterfaceAreLeftToIt)
{
    auto& canvas = d.world.CreateObject("Canvas").AddComponent<ui::Canvas>();
    d.world.CreateObject("EventSystem").AddComponent<ui::EventSystem>();
    auto& panel = ui::RectTransform::Create(canvas.Owner(), "Panel");
    panel.SetAnchors({ 0, 0 }, { 0, 0 });
    panel.SetPivot({ 0, 0 });
    panel.SetSizeDelta({ 200, 200 });
    panel.SetAnchoredPosition({ 0, 0 });
    panel.Owner().AddComponent<ui::Image>();
    d.Step();

    Drag({ 50, 50 }, { { 150, 150 } });
    EXPECT_EQ(view->xAngle, 0.0f) << "a drag over a widget does not turn the object";
    EXPECT_EQ(view->yAngle, 0.0f) << "on either axis";

    // The first move gives -180 * 100 / 1000 = -18 degrees of yaw. The second ends inside the 200
    // x 200 panel; had it counted, yaw would be +72.
    Drag({ 500, 400 }, { { 600, 400 }, { 100, 100 } });
    EXPECT_NEAR(view->xAngle, -18.0f, 1e-4f) << "moves that end over a widget are skipped, the earlier ones count";
}

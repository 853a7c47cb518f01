/*
 * Checks how a rectangle is worked out from anchors, pivot, anchored position and size delta, and
 * how it reacts when its parent, its Transform or the screen changes. Most tests set a child
 * against a parent of known place and size and compare the child's screen rectangle. Frames are
 * stepped where layout, drawing or events must run; several checks read right after a setter,
 * without a step, and so require the value to be current at once.
 */
#include "UiFixture.h"

#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"

using namespace uitest;
using RectTransformTest = UiFixture;

namespace {

struct AnchorCase {
    const char* what;
    Vec2 parentSize;
    // Size is the anchor span times the parent size, plus sizeDelta. The pivot point lies at the
    // pivot's fraction of the anchor span, moved by anchoredPosition, and the rect reaches pivot *
    // size to its left and below it.
    Vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
    Rect expected; // in the parent's frame, bottom-left origin
};

class AnchorTable : public UiFixture, public ::testing::WithParamInterface<AnchorCase> { };

}

TEST_P(AnchorTable, RectFollowsAnchorsAndPivot)
{
    const auto& c = GetParam();
    auto& parent = Box(Root(), "Parent", { 100.0f, 50.0f }, c.parentSize);
    // Widget takes the pivot last, after position and size, unlike the field order in AnchorCase.
    auto& child = Widget(parent.Owner(), "Child", c.anchorMin, c.anchorMax, c.anchoredPosition, c.sizeDelta, c.pivot);
    d.Step();
    Rect r = ScreenRect(child);
    // Table values are relative to the parent, whose lower-left corner is at (100, 50) on screen.
    Rect expected { c.expected.x + 100.0f, c.expected.y + 50.0f, c.expected.width, c.expected.height };
    EXPECT_TRUE(Near(r, expected)) << c.what << ": got " << r << ", want " << expected;
}

// Horizontal stretch worked through: width 300 - 20 = 280, height 80; the pivot point is at x 150
// and y 600 - 10 = 590, so left is 150 - 140 = 10 and bottom is 590 - 80 = 510. Off-centre pivot:
// the anchor at (200, 100) less 0.25 * 100 and 0.75 * 40 gives (175, 70).
INSTANTIATE_TEST_SUITE_P(Layout, AnchorTable,
    ::testing::Values(
        AnchorCase { "centre pin, centre pivot", { 400, 200 }, { .5f, .5f }, { .5f, .5f }, { .5f, .5f }, { 0, 0 }, { 100, 50 }, { 150, 75, 100, 50 } },
        AnchorCase { "centre pin in a wider parent", { 800, 200 }, { .5f, .5f }, { .5f, .5f }, { .5f, .5f }, { 0, 0 }, { 100, 50 }, { 350, 75, 100, 50 } },
        AnchorCase { "top-left pin, top-left pivot, moved in", { 400, 200 }, { 0, 1 }, { 0, 1 }, { 0, 1 }, { 10, -20 }, { 100, 50 }, { 10, 130, 100, 50 } },
        AnchorCase { "bottom-right pin, pivot bottom-right", { 400, 200 }, { 1, 0 }, { 1, 0 }, { 1, 0 }, { -5, 5 }, { 60, 30 }, { 335, 5, 60, 30 } },
        AnchorCase { "pivot off-centre moves the rect, not the anchor", { 400, 200 }, { .5f, .5f }, { .5f, .5f }, { .25f, .75f }, { 0, 0 }, { 100, 40 }, { 175, 70, 100, 40 } },
        AnchorCase { "full stretch with zero delta", { 400, 200 }, { 0, 0 }, { 1, 1 }, { .5f, .5f }, { 0, 0 }, { 0, 0 }, { 0, 0, 400, 200 } },
        AnchorCase { "full stretch, negative delta insets", { 400, 200 }, { 0, 0 }, { 1, 1 }, { .5f, .5f }, { 0, 0 }, { -40, -20 }, { 20, 10, 360, 180 } },
        AnchorCase { "horizontal stretch at the top", { 300, 600 }, { 0, 1 }, { 1, 1 }, { .5f, 1 }, { 0, -10 }, { -20, 80 }, { 10, 510, 280, 80 } },
        AnchorCase { "partial anchors span a share of the parent", { 400, 200 }, { .25f, .5f }, { .75f, .5f }, { .5f, .5f }, { 0, 0 }, { 0, 20 }, { 100, 90, 200, 20 } }));

TEST_F(RectTransformTest, OffsetsMoveOneEdgeAndKeepTheOther)
{
    auto& parent = Box(Root(), "Parent", { 0, 0 }, { 400, 200 });
    auto& child = RectTransform::Create(parent.Owner(), "Child");
    child.StretchToParent({ 10, 20, 30, 40 });
    d.Step();
    EXPECT_TRUE(Near(ScreenRect(child), { 10, 20, 360, 140 })) << "insets left 10, bottom 20, right 30, top 40: " << ScreenRect(child);
    EXPECT_EQ(child.OffsetMin(), Vec2(10, 20)) << "offsetMin reads the lower-left inset";
    // Measured from the parent's upper-right corner, so an inset reads as negative.
    EXPECT_EQ(child.OffsetMax(), Vec2(-30, -40)) << "offsetMax reads the upper-right inset";
    // The right edge stays at 370 and the top at 160, so the size grows from 360 by 140 to 370 by
    // 160, with no step before the check.
    child.SetOffsetMin({ 0, 0 });
    EXPECT_TRUE(Near(ScreenRect(child), { 0, 0, 370, 160 })) << "moving offsetMin keeps the upper-right edge: " << ScreenRect(child);
    child.SetOffsetMax({ 0, 0 });
    EXPECT_TRUE(Near(ScreenRect(child), { 0, 0, 400, 200 })) << "moving offsetMax keeps the lower-left edge: " << ScreenRect(child);
}

TEST_F(RectTransformTest, StretchedChildFollowsItsParentsResize)
{
    auto& parent = Box(Root(), "Parent", { 0, 0 }, { 400, 200 });
    auto& child = RectTransform::Create(parent.Owner(), "Child");
    child.StretchToParent({ 10, 10, 10, 10 });
    d.Step();
    parent.SetSizeDelta({ 600, 300 });
    d.Step();
    EXPECT_TRUE(Near(ScreenRect(child), { 10, 10, 580, 280 })) << "the child keeps its insets: " << ScreenRect(child);
}

// A widget with a picture is placed again every time it draws: a move made
// through its Transform must survive that, as a change of its anchored position.
TEST_F(RectTransformTest, AMoveThroughTheTransformStaysAndShowsInTheAnchoredPosition)
{
    auto& parent = Box(Root(), "Parent", { 0, 0 }, { 400, 200 });
    // No pivot is passed, and the expected boxes put it at the centre: the anchor (200, 200) moved
    // by (15, -60) is (215, 140), less half of 40 by 20 gives (195, 130).
    auto& child = Widget(parent.Owner(), "Child", { 0.5f, 1.0f }, { 0.5f, 1.0f }, { 0, 0 }, { 40, 20 });
    child.Owner().AddComponent<Image>();
    d.Step();
    // This position corresponds to an anchored position of (0, 0), so adding (15, -60) to it must
    // read back as exactly that.
    const Vec3 local = child.Owner().GetTransform().LocalPosition();
    child.Owner().GetTransform().SetLocalPosition({ local.x + 15.0f, local.y - 60.0f, local.z });
    EXPECT_EQ(child.AnchoredPosition(), Vec2(15, -60)) << "the anchored position reads the move at once";
    // Two frames, so the widget is drawn, and placed, again after the move.
    d.Step(2);
    EXPECT_TRUE(Near(ScreenRect(child), { 195, 130, 40, 20 })) << "the widget stays where the Transform put it: " << ScreenRect(child);
    child.SetAnchoredPosition({ 0, -10 });
    d.Step();
    EXPECT_TRUE(Near(ScreenRect(child), { 180, 180, 40, 20 })) << "a later anchored position replaces the move: " << ScreenRect(child);
    parent.SetSizeDelta({ 600, 300 });
    d.Step();
    EXPECT_TRUE(Near(ScreenRect(child), { 280, 280, 40, 20 })) << "a resized parent carries the widget with its anchor: " << ScreenRect(child);
}

TEST_F(RectTransformTest, RotationAndNegativeScaleComeFromTheTransform)
{
    auto& w = Widget(Root(), "W", { 0, 0 }, { 0, 0 }, { 200, 100 }, { 100, 40 }, { 0.5f, 0.5f });
    // Turning about the centre pivot at (200, 100) leaves 20 on either side and 50 above and
    // below.
    w.Owner().GetTransform().SetLocalEulerAngles({ 0, 0, 90 });
    d.Step();
    EXPECT_TRUE(Near(ScreenRect(w), { 180, 50, 40, 100 })) << "a quarter turn swaps the box's sides: " << ScreenRect(w);
    w.Owner().GetTransform().SetLocalEulerAngles({ 0, 0, 0 });
    w.Owner().GetTransform().SetLocalScale({ -1, 1, 1 });
    // Corner 0 lies 50 left of the pivot; a scale of -1 puts it 50 right, at 250. The screen
    // rectangle must still come out with a positive width.
    auto corners = w.GetWorldCorners();
    EXPECT_NEAR(corners[0].x, 250.0f, 0.01f) << "mirrored: the local left edge lands on the right";
    EXPECT_TRUE(Near(ScreenRect(w), { 150, 80, 100, 40 })) << "the mirrored box covers the same place: " << ScreenRect(w);
}

TEST_F(RectTransformTest, SizeChangedFiresOncePerActualChange)
{
    auto& parent = Box(Root(), "Parent", { 0, 0 }, { 400, 200 });
    auto& child = RectTransform::Create(parent.Owner(), "Child");
    child.StretchToParent();
    int parentCalls = 0, childCalls = 0;
    Vec2 seen { 0.0f };
    // Both listeners are in place before the first step, so a call for the child's initial size
    // would show in the zero check.
    parent.sizeChanged.Add([&](RectTransform&) { ++parentCalls; });
    child.sizeChanged.Add([&](RectTransform& rt) {
        ++childCalls;
        seen = rt.Size();
    });
    d.Step(3);
    EXPECT_EQ(childCalls, 0) << "the first size a rect shows is not a change";
    parent.SetSizeDelta({ 500, 200 });
    d.Step(3);
    EXPECT_EQ(parentCalls, 1) << "one resize, one event, however many passes run";
    EXPECT_EQ(childCalls, 1) << "a stretched child changes with its parent";
    EXPECT_EQ(seen, Vec2(500, 200)) << "the listener sees the final size";
    parent.SetAnchoredPosition({ 50, 50 });
    d.Step(2);
    EXPECT_EQ(parentCalls, 1) << "moving is not resizing";
}

TEST_F(RectTransformTest, CanvasCoversTheScreenAndScalesWithIt)
{
    auto& scaler = Root().AddComponent<CanvasScaler>();
    scaler.referenceResolution = { 500, 400 };
    // 0 follows the width alone: 1000 / 500 = 2, and the canvas is then 1000 / 2 by 800 / 2 in its
    // own units.
    scaler.matchWidthOrHeight = 0.0f;
    auto& full = RectTransform::Create(Root(), "Full");
    full.StretchToParent();
    d.Step();
    EXPECT_FLOAT_EQ(canvas->ScaleFactor(), 2.0f) << "a screen twice the reference width scales by 2";
    EXPECT_EQ(canvas->GetRectTransform().Size(), Vec2(500, 400)) << "the canvas is reference-sized in its own units";
    EXPECT_TRUE(Near(ScreenRect(full), { 0, 0, 1000, 800 })) << "and still covers the whole screen: " << ScreenRect(full);
    EXPECT_EQ(scaler.referenceResolution, Vec2(500, 400)) << "the reference size stays readable";

    // The two ratios now differ, 1000 / 500 = 2 for width against 4 for height, so the match value
    // changes the result.
    ScreenSize::Of(d.world).size = { 1000, 1600 };
    scaler.matchWidthOrHeight = 1.0f;
    d.Step();
    EXPECT_FLOAT_EQ(canvas->ScaleFactor(), 4.0f) << "matching height: 1600 / 400";
    // Averaging the logarithms gives 2 to the power of 1.5, about 2.83, where a plain average
    // would give 3.
    scaler.matchWidthOrHeight = 0.5f;
    d.Step();
    EXPECT_NEAR(canvas->ScaleFactor(), 2.8284271f, 1e-4f) << "half way between width 2 and height 4 in log space";
}

/*
 * Drives ScrollRect and ScrollSnap with simulated pointer drags and checks where the content ends
 * up. Two helpers build the widget tree under the fixture's canvas; each test then drags through
 * UiQuery::DragAt, which gets Stepper() so that frames of the fixture's driver can run during the
 * gesture. Movement that goes on after the release, such as springing, coasting or snapping, needs
 * further StepSeconds calls before it is checked. Screen points count from the bottom-left of the
 * 1000 x 800 screen, so a growing content y means the content moves up.
 */
#include "UiFixture.h"

#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/ScrollSnap.h"

using namespace uitest;

namespace {

struct ScrollTest : UiFixture {
    // A view of `viewSize` at `at` whose content is `contentSize`, pinned at the view's top-left.
    ScrollRect& MakeScroll(SceneObject& parent, const std::string& name, Vec2 at, Vec2 viewSize, Vec2 contentSize, bool horizontal, bool vertical)
    {
        // The view gets an Image so that drags over its empty area have a graphic to hit, and a
        // mask to clip content larger than itself. Anchors and pivot of the content are both the
        // top-left corner, so an anchored position of (0, 0) is the top end, and scrolling down
        // makes y positive.
        auto& view = Box(parent, name, at, viewSize);
        view.Owner().AddComponent<Image>();
        view.Owner().AddComponent<RectMask2D>();
        auto& content = Widget(view.Owner(), "Content", { 0, 1 }, { 0, 1 }, { 0, 0 }, contentSize, { 0, 1 });
        auto& sr = view.Owner().AddComponent<ScrollRect>();
        sr.content = &content;
        sr.horizontal = horizontal;
        sr.vertical = vertical;
        return sr;
    }

    // Cards of 600 units with a spacing of 50 give a step of 650 between neighbouring centres, and
    // the view's centre is at (500, 400) on the screen. The expected card positions in the tests
    // follow from these numbers.
    ScrollSnap& MakeSnap(int panels, bool endless)
    {
        auto& view = Box(Root(), "Cars", { 0, 200 }, { 1000, 400 });
        view.Owner().AddComponent<Image>();
        auto& content = RectTransform::Create(view.Owner(), "Content");
        content.StretchToParent();
        for (int i = 0; i < panels; ++i) {
            // Each card is created at the same centred position; spreading them out is left to the
            // snap component.
            auto& p = Widget(content.Owner(), "Card" + std::to_string(i), { 0.5f, 0.5f }, { 0.5f, 0.5f }, { 0, 0 }, { 600, 300 });
            p.Owner().AddComponent<Image>();
        }
        auto& snap = view.Owner().AddComponent<ScrollSnap>();
        snap.content = &content;
        snap.spacing = 50.0f;
        snap.endless = endless;
        // Refresh comes last because it has to see the finished set of cards as well as the
        // spacing and endless settings.
        snap.Refresh();
        return snap;
    }
};

}

TEST_F(ScrollTest, DragScrollsAndElasticEndSpringsBack)
{
    auto& sr = MakeScroll(Root(), "View", { 0, 0 }, { 400, 400 }, { 400, 1200 }, false, true);
    // Without inertia the content stops where the drag leaves it, so the distance can be compared
    // with the pointer's path. The view shows 400 of 1200 units, which leaves a range of 800; 300
    // of it is used by the first drag.
    sr.inertia = false;
    d.Step();
    EXPECT_NEAR(sr.VerticalNormalizedPosition(), 1.0f, 1e-4f) << "content pinned at the top starts at the top end";
    UiQuery::DragAt(d.world, { 200, 100 }, { 200, 400 }, 3, Stepper());
    EXPECT_NEAR(sr.content->AnchoredPosition().y, 300.0f, 0.5f) << "dragging up 300 px moves the content 300 px, threshold included";
    EXPECT_LT(sr.VerticalNormalizedPosition(), 1.0f) << "and the view moved towards the bottom end";

    // Pull past the top end: the content stretches, then springs back.
    sr.content->SetAnchoredPosition({ 0, 0 });
    // The content was just put back at the top end, so the whole 200 px pull downwards goes past
    // the end. Following the finger fully would give y = -200, which the -190 bound below rules
    // out.
    UiQuery::DragAt(d.world, { 200, 300 }, { 200, 100 }, 2, Stepper());
    float stretched = sr.content->AnchoredPosition().y;
    EXPECT_LT(stretched, 0.0f) << "past the end the content follows";
    EXPECT_GT(stretched, -190.0f) << "but less than the finger (rubber band)";
    d.StepSeconds(2.0f);
    EXPECT_NEAR(sr.content->AnchoredPosition().y, 0.0f, 0.5f) << "released, it springs back to the end";
}

TEST_F(ScrollTest, InertiaCoastsAfterAFlick)
{
    // The long content leaves a range of 3600 units, so after the 300 px flick there is plenty of
    // room to coast without meeting the end.
    auto& sr = MakeScroll(Root(), "View", { 0, 0 }, { 400, 400 }, { 400, 4000 }, false, true);
    UiQuery::DragAt(d.world, { 200, 50 }, { 200, 350 }, 3, Stepper());
    float released = sr.content->AnchoredPosition().y;
    EXPECT_GT(sr.velocity.y, 0.0f) << "a flick leaves an upward velocity";
    d.StepSeconds(0.5f);
    EXPECT_GT(sr.content->AnchoredPosition().y, released + 50.0f) << "the content keeps moving after the release";
    d.StepSeconds(5.0f);
    // The exact comparison needs the velocity to be cut to zero at some point; a decay that only
    // approaches zero would fail here.
    EXPECT_EQ(sr.velocity.y, 0.0f) << "and comes to rest";
}

TEST_F(ScrollTest, NestedHorizontalViewHandsVerticalDragsToTheOuterView)
{
    auto& outer = MakeScroll(Root(), "Outer", { 0, 0 }, { 800, 600 }, { 800, 2000 }, false, true);
    outer.inertia = false;
    // The outer content's top is at y = 600 and it is 2000 tall, so its bottom lies at -1400.
    // Placing the inner view 1500 above that puts its lower edge at 100 and its centre at 250.
    auto& inner = MakeScroll(outer.content->Owner(), "Inner", { 0, 1500 }, { 800, 300 }, { 3000, 300 }, true, false);
    inner.inertia = false;
    d.Step();
    Vec2 outerStart = outer.content->AnchoredPosition();
    Vec2 innerStart = inner.content->AnchoredPosition();
    // The inner view covers y 100..400 of the screen.
    ASSERT_EQ(UiQuery::ScreenCenter(inner.Owner())->y, 250.0f) << "the inner view sits where the drags start";

    UiQuery::DragAt(d.world, { 400, 150 }, { 420, 350 }, 4, Stepper());
    EXPECT_GT(outer.content->AnchoredPosition().y, outerStart.y + 150.0f) << "a mostly vertical drag scrolls the outer view";
    EXPECT_EQ(inner.content->AnchoredPosition(), innerStart) << "and leaves the inner one alone";

    outerStart = outer.content->AnchoredPosition();
    // The first drag carried the inner view up with the outer content by more than 150 px, so its
    // old centre at y = 250 is now below its lower edge. The second drag must start from the
    // centre as it is now.
    float innerY = UiQuery::ScreenCenter(inner.Owner())->y;
    UiQuery::DragAt(d.world, { 600, innerY }, { 300, innerY + 20 }, 4, Stepper());
    EXPECT_LT(inner.content->AnchoredPosition().x, innerStart.x - 250.0f) << "a mostly horizontal drag scrolls the inner view";
    EXPECT_NEAR(outer.content->AnchoredPosition().y, outerStart.y, 0.5f) << "and not the outer one";
}

TEST_F(ScrollTest, SwipeCentresTheNextPanelAndReportsBothIndices)
{
    auto& snap = MakeSnap(4, false);
    std::vector<std::pair<int, int>> centred;
    // The listener is added before the first step, so a report raised for the initial card would
    // also be recorded and break the exact list comparison below.
    snap.panelCentered.Add([&](int now, int before) { centred.emplace_back(now, before); });
    d.Step();
    EXPECT_EQ(UiQuery::ScreenCenter(*UiQuery::Find(d.world, "Canvas/Cars/Content/Card0"))->x, 500.0f) << "the first card starts centred";

    // 80 px is only about 0.12 of the 650 px step, so picking the nearest card would return to
    // card 0. Moving on to card 1 depends on the swipe rule.
    UiQuery::DragAt(d.world, { 700, 400 }, { 620, 400 }, 2, Stepper());
    d.StepSeconds(1.0f);
    EXPECT_EQ(snap.CurrentPanel(), 1) << "a short swipe to the left moves one card on";
    EXPECT_EQ(centred, (std::vector<std::pair<int, int>> { { 1, 0 } })) << "centred 1, previously 0";
    EXPECT_NEAR(UiQuery::ScreenCenter(*UiQuery::Find(d.world, "Canvas/Cars/Content/Card1"))->x, 500.0f, 0.5f) << "card 1 sits centred";

    UiQuery::DragAt(d.world, { 500, 400 }, { 520, 400 }, 2, Stepper());
    d.StepSeconds(1.0f);
    EXPECT_EQ(snap.CurrentPanel(), 1) << "a drag below the swipe distance settles back";
    EXPECT_EQ(centred.size(), 1u) << "settling back on the same card raises nothing";

    UiQuery::DragAt(d.world, { 900, 400 }, { 100, 400 }, 6, Stepper());
    d.StepSeconds(1.0f);
    EXPECT_EQ(snap.CurrentPanel(), 2) << "a long drag of 800 px (1.2 cards) lands on the nearest card";
    EXPECT_EQ(centred.back(), std::make_pair(2, 1)) << "centred 2, previously 1";

    // The drag starts from the last card and is 200 px long, enough for a swipe to the left, so
    // only the end of the row keeps the index at 3.
    snap.GoToPanel(3, true);
    UiQuery::DragAt(d.world, { 700, 400 }, { 500, 400 }, 2, Stepper());
    d.StepSeconds(1.0f);
    EXPECT_EQ(snap.CurrentPanel(), 3) << "without endless mode there is nothing past the last card";
}

TEST_F(ScrollTest, EndlessModeWrapsPastTheEnds)
{
    auto& snap = MakeSnap(3, true);
    std::vector<std::pair<int, int>> centred;
    snap.panelCentered.Add([&](int now, int before) { centred.emplace_back(now, before); });
    d.Step();
    UiQuery::DragAt(d.world, { 300, 400 }, { 400, 400 }, 2, Stepper());
    d.StepSeconds(1.0f);
    EXPECT_EQ(snap.CurrentPanel(), 2) << "swiping right from the first card wraps to the last";
    EXPECT_EQ(centred, (std::vector<std::pair<int, int>> { { 2, 0 } })) << "centred 2, previously 0";
    auto* last = UiQuery::Find(d.world, "Canvas/Cars/Content/Card2");
    auto* first = UiQuery::Find(d.world, "Canvas/Cars/Content/Card0");
    EXPECT_NEAR(UiQuery::ScreenCenter(*last)->x, 500.0f, 0.5f) << "the last card is centred";
    // In plain order card 0 would sit two steps left of card 2, at 500 - 1300 = -800. Endless mode
    // has to place it one step to the right instead, at 500 + 650 = 1150.
    EXPECT_NEAR(UiQuery::ScreenCenter(*first)->x, 1150.0f, 0.5f) << "and the first follows it on the right, one step away";

    // The wrap is now crossed in the other direction: the first swipe goes from 2 to 0, the second
    // from 0 to 1, which is why the last report has 0 as the previous card.
    for (int i = 0; i < 2; ++i) {
        UiQuery::DragAt(d.world, { 600, 400 }, { 500, 400 }, 2, Stepper());
        d.StepSeconds(1.0f);
    }
    EXPECT_EQ(snap.CurrentPanel(), 1) << "two swipes left: 2 -> 0 -> 1";
    EXPECT_EQ(centred.back(), std::make_pair(1, 0)) << "the last report names 1 and 0";
}

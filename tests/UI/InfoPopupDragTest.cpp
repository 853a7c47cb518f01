/*
 * Drives the swipe that turns a popup's pages by handing pointer events straight to the drag
 * component, while delegates on the popup write down in order what it asks for. A drag is one
 * begin, some moves and one end. Begin makes a copy of the page, moves past the threshold preview
 * a neighbouring page, and the end either confirms and drops the copy or lets it ease back over
 * the following frames. The easing needs the world to be stepped after the release; the rest is
 * checked straight after the events.
 */
#include "UI/InfoPopupDrag.h"
#include "UI/InfoPopupManager.h"

#include "engine/core/SceneObject.h"
#include "engine/core/ScreenSize.h"
#include "engine/testing/TestDriver.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/Text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using engine::Vec2;

// A popup on a 1000 px wide screen whose content sits at (500, 400); the
// owner is a stand-in that records what the swipe asks for.
struct InfoPopupDragTest : ::testing::Test {
    engine::TestDriver d;
    engine::SceneObject& popupObject { d.world.CreateObject("Popup") };
    InfoPopupManager& popup { popupObject.AddComponent<InfoPopupManager>() };
    engine::ui::Text& title { popupObject.CreateChild("Title").AddComponent<engine::ui::Text>() };
    engine::SceneObject& contentObject { popupObject.CreateChild("Content") };
    engine::ui::CanvasGroup& content { contentObject.AddComponent<engine::ui::CanvasGroup>() };
    InfoPopupDrag& drag { contentObject.AddComponent<InfoPopupDrag>() };
    engine::SceneObject& arrow { d.world.CreateObject("Arrow") };

    // The delegates read these when they are called, so a test can change them after the setup, as
    // the single-page test does with pages.
    int pages { 3 };
    int page { 1 };
    std::vector<std::string> asked;

    InfoPopupDragTest()
    {
        engine::ScreenSize::Of(d.world).size = { 1000.0f, 800.0f };
        contentObject.GetTransform().SetPosition({ 500.0f, 400.0f, 0.0f });
        popup.title = &title;
        title.SetText("Page 1");
        popup.getIdAsked = [this] { return page; };
        popup.popupQuantityAsked = [this] { return pages; };
        popup.nextPopupAsked = [this] { asked.push_back("next"); };
        popup.previousPopupAsked = [this] { asked.push_back("previous"); };
        popup.confirmPopupChangeAsked = [this] { asked.push_back("confirm"); };
        // The record keeps both arguments in one string: page 1 with setPosition true becomes
        // "change 1 moving", and with false "change 1 still".
        popup.changedPopupAsked = [this](int p, bool setPosition) {
            asked.push_back("change " + std::to_string(p) + (setPosition ? " moving" : " still"));
        };
        drag.infoPopupManager = &popup;
        drag.mainContentCanvasGroup = &content;
        drag.arrowObject = &arrow;
        // A fifth of the 1000 px screen, so a swipe has to cover 200 px from where it began to
        // count as a page change.
        drag.dragPercentToChangePage = 0.2f;
        // The copy has its own title text, separate from the popup's, so a test can see that the
        // drag carried the page's text over.
        drag.popupTemplate = [](engine::SceneObject& parent) -> engine::SceneObject& {
            auto& copy = parent.CreateChild("Copy");
            auto& parts = copy.AddComponent<InfoPopupDraggableChild>();
            parts.title = &copy.CreateChild("CopyTitle").AddComponent<engine::ui::Text>();
            return copy;
        };
        d.Step();
    }

    // The default height is that of the content, which makes the swipes purely horizontal.
    static engine::ui::PointerEventData At(float x, float y = 400.0f)
    {
        engine::ui::PointerEventData data;
        data.position = Vec2 { x, y };
        return data;
    }
    // Plays a whole drag, with the first position used for the begin and again for the first move.
    // The list must hold at least one position, since its front and back are read.
    void Swipe(std::vector<float> xs)
    {
        auto start = At(xs.front());
        drag.OnBeginDrag(start);
        for (float x : xs) {
            auto move = At(x);
            drag.OnDrag(move);
        }
        auto end = At(xs.back());
        drag.OnEndDrag(end);
    }
};

TEST_F(InfoPopupDragTest, ASwipePastTheThresholdPreviewsThenConfirmsTheNextPage)
{
    // Written out instead of using Swipe, because the copy and the arrow have to be checked while
    // the drag is still going on.
    auto start = At(400.0f);
    drag.OnBeginDrag(start);
    ASSERT_TRUE(drag.popupDraggableInstance) << "a drag makes a copy of the page";
    EXPECT_EQ(drag.popupDraggableInstance->GetComponent<InfoPopupDraggableChild>()->title->text, "Page 1") << "the copy shows the page";
    EXPECT_TRUE(arrow.ActiveSelf()) << "the hint arrow shows on a popup of several pages";
    for (float x : { 500.0f, 600.0f, 700.0f }) {
        auto move = At(x);
        drag.OnDrag(move);
    }
    // 500 is 0.1 of the width from the start and 600 lies on the 0.2 threshold itself, so the
    // preview is checked after 700, which is clearly beyond it.
    EXPECT_EQ(asked, (std::vector<std::string> { "next" })) << "0.3 of the width to the right previews the next page once";
    auto end = At(700.0f);
    drag.OnEndDrag(end);
    EXPECT_EQ(asked.back(), "confirm") << "released past the threshold confirms the page";
    EXPECT_FALSE(drag.popupDraggableInstance) << "and the copy goes at once";
    EXPECT_FALSE(arrow.ActiveSelf()) << "the arrow goes at the drag's end";
}

TEST_F(InfoPopupDragTest, AShortSwipeEasesBackAndRestoresTheStartPage)
{
    // The finger ends 100 px from its start, 0.1 of the width and half the threshold, so the
    // release sends the copy back.
    Swipe({ 400.0f, 450.0f, 500.0f });
    ASSERT_TRUE(drag.popupDraggableInstance) << "a short swipe keeps the copy while it returns";
    float startX = drag.popupDraggableInstance->GetTransform().Position().x;
    float targetX = contentObject.GetTransform().Position().x;
    d.Step();
    // The share of the way covered in one frame, which makes the check independent of where the
    // copy was released. It needs the copy to start away from the content, or the division is by
    // zero.
    float moved = (drag.popupDraggableInstance->GetTransform().Position().x - startX) / (targetX - startX);
    // Here t is three times the elapsed seconds, so it reaches 1 after a third of a second. With a
    // frame of 1/60 s, t would be 0.05 and the first frame would cover 1 - 2^-0.5, about 0.29 of
    // the way.
    float expected = 1.0f - std::pow(2.0f, -10.0f * 3.0f * d.delta);
    EXPECT_NEAR(moved, expected, 1e-3f) << "one frame covers 1 - 2^(-10t) of the way, fast at first";
    EXPECT_TRUE(asked.empty()) << "nothing is asked while the copy returns";

    d.StepSeconds(0.4f);
    EXPECT_FALSE(drag.popupDraggableInstance) << "the copy is gone after about a third of a second";
    EXPECT_EQ(asked, (std::vector<std::string> { "change 1 moving" })) << "the start page is shown again, with the camera";
    EXPECT_EQ(content.alpha, 1.0f) << "the content is opaque again";
}

TEST_F(InfoPopupDragTest, OnASinglePageTheCopyStandsInForThePopup)
{
    pages = 1;
    auto start = At(400.0f);
    drag.OnBeginDrag(start);
    EXPECT_EQ(content.alpha, 0.0f) << "the popup's content is transparent under the copy";
    EXPECT_FALSE(arrow.ActiveSelf()) << "no arrow on a single page";
    // 400 px is twice the threshold, so the missing confirm comes from the page count and not from
    // a swipe that was too short.
    auto far = At(800.0f);
    drag.OnDrag(far);
    drag.OnEndDrag(far);
    EXPECT_EQ(std::count(asked.begin(), asked.end(), "confirm"), 0) << "a single page is never confirmed";
    d.StepSeconds(0.4f);
    EXPECT_EQ(content.alpha, 1.0f) << "the content is opaque again once the copy is back";
    EXPECT_FALSE(drag.popupDraggableInstance) << "and the copy is gone";
}

TEST_F(InfoPopupDragTest, EachCrossingAsksOnceForItsSide)
{
    struct Case {
        std::vector<float> xs;
        std::vector<std::string> asked;
    };
    // With 200 px needed from the start at 400, 650 is on the next side and 150 on the previous
    // side. Staying on a side asks nothing more, going from one side to the other asks again, and
    // coming back to 400 asks nothing.
    const Case cases[] = {
        { { 400.0f, 650.0f, 700.0f, 650.0f }, { "next" } },
        { { 400.0f, 650.0f, 150.0f, 650.0f }, { "next", "previous", "next" } },
        { { 400.0f, 150.0f, 100.0f, 400.0f }, { "previous" } },
    };
    for (const auto& c : cases) {
        // The release of the case before leaves its own request in the record.
        asked.clear();
        auto start = At(c.xs.front());
        drag.OnBeginDrag(start);
        for (float x : c.xs) {
            auto move = At(x);
            drag.OnDrag(move);
        }
        std::string path;
        for (float x : c.xs) {
            path += std::to_string(static_cast<int>(x)) + " ";
        }
        // Compared before the release, which would add a confirm or a page change to the previews.
        EXPECT_EQ(asked, c.asked) << "previews along " << path;
        auto end = At(c.xs.back());
        drag.OnEndDrag(end);
        // The third case ends at its starting point, so its copy eases back. Half a second
        // outlasts that return.
        d.StepSeconds(0.5f);
    }
}

TEST_F(InfoPopupDragTest, TheCopyTiltsTwentyFiveDegreesAtEitherEdge)
{
    // The content lies at x = 500, the middle of the screen and the point where the drag begins,
    // so the copy's x is expected to equal the finger's.
    drag.dragRef = &contentObject;
    auto start = At(500.0f);
    drag.OnBeginDrag(start);
    struct Case {
        float x;
        float degrees;
    };
    for (auto c : { Case { 0.0f, 25.0f }, Case { 500.0f, 0.0f }, Case { 1000.0f, -25.0f } }) {
        auto move = At(c.x);
        drag.OnDrag(move);
        // Turns the right axis by the copy's rotation and measures it about the forward axis,
        // which gives the signed tilt in the screen plane: positive at the left edge, negative at
        // the right.
        float angle = engine::Math::SignedAngle(engine::Math::Right, drag.popupDraggableInstance->GetTransform().Rotation() * engine::Math::Right,
            engine::Math::Forward);
        EXPECT_NEAR(angle, c.degrees, 0.01f) << "tilt at x = " << c.x;
        EXPECT_NEAR(drag.popupDraggableInstance->GetTransform().Position().x, c.x, 0.01f) << "the copy follows the finger";
    }
}

}

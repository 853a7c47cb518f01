/*
 * Tests the helpers that scripts use to find, read, tap, click and dump widgets by a path of
 * object names starting at a canvas root. The first group shares one small menu built on the
 * fixture's canvas. The other two tests build worlds of their own: one checks which world is
 * current while a handler runs, the other compares the reason given for a widget that a finger
 * could not reach. Tap needs a step function because it goes through the event system over frames,
 * while Click acts directly.
 */
#include "UiFixture.h"

#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

#include <functional>

using namespace uitest;

namespace {

struct UiQueryTest : UiFixture {
    // Builds a 200-unit strip along the top of the screen, covering y 600 to 800, with an active
    // button and an inactive box inside. The button's box at (20, 20) in the strip is therefore at
    // (20, 620) on the screen, with its centre at (170, 660). The dump test spells out this tree
    // exactly, so a change here has to be repeated there.
    Button& MakeMenu()
    {
        auto& menu = Widget(Root(), "Menu", { 0, 1 }, { 1, 1 }, { 0, 0 }, { 0, 200 }, { 0.5f, 1 });
        menu.Owner().AddComponent<ui::Image>();
        auto& b = Box(menu.Owner(), "Download", { 20, 20 }, { 300, 80 });
        b.Owner().AddComponent<ui::Image>();
        auto& button = b.Owner().AddComponent<Button>();
        auto& label = RectTransform::Create(b.Owner(), "Label");
        label.StretchToParent();
        auto& t = label.Owner().AddComponent<Text>();
        t.text = "Download";
        // The label covers the whole button, so it must let raycasts through for the button to be
        // what a tap hits.
        t.raycastTarget = false;
        auto& hidden = Box(menu.Owner(), "Hidden", { 400, 20 }, { 100, 80 });
        hidden.Owner().AddComponent<ui::Image>();
        hidden.Owner().SetActive(false);
        return button;
    }
};

}

TEST_F(UiQueryTest, FindsByPathAndInactiveOnlyWhenAsked)
{
    MakeMenu();
    EXPECT_EQ(UiQuery::Find(d.world, "Canvas"), &Root()) << "the canvas root itself";
    ASSERT_NE(UiQuery::Find(d.world, "Canvas/Menu/Download"), nullptr) << "a nested widget by its path";
    EXPECT_EQ(UiQuery::Find(d.world, "Canvas/Menu/Hidden"), nullptr) << "an inactive widget is not found by default";
    EXPECT_NE(UiQuery::Find(d.world, "Canvas/Menu/Hidden", true), nullptr) << "but is when asked";
    EXPECT_EQ(UiQuery::Find(d.world, "Canvas/Nope"), nullptr) << "a wrong path finds nothing";
    EXPECT_EQ(UiQuery::Find(d.world, "Other/Menu"), nullptr) << "the first name must be a canvas root";
    // The path names the button, which has no Text of its own, so the text has to come from the
    // label below it.
    EXPECT_EQ(UiQuery::ReadText(d.world, "Canvas/Menu/Download"), "Download") << "the text of a widget's label";
    EXPECT_FALSE(UiQuery::Tap(d.world, "Canvas/Menu/Hidden", Stepper())) << "an inactive widget cannot be tapped";
}

TEST_F(UiQueryTest, TapGoesThroughHitTestingWhileClickDoesNot)
{
    auto& button = MakeMenu();
    int clicks = 0;
    button.onClick.Add([&] { ++clicks; });
    ASSERT_TRUE(UiQuery::Tap(d.world, "Canvas/Menu/Download", Stepper()));
    EXPECT_EQ(clicks, 1) << "a tap at the widget's centre clicks it";

    // A cover over the button takes real taps; a direct click still arrives.
    auto& cover = Box(Root(), "Cover", { 0, 0 }, { 1000, 800 });
    // The cover is created after the menu under the same parent, so it lies in front and its image
    // catches the raycast.
    cover.Owner().AddComponent<ui::Image>();
    // Tap still returns true here although the button gets nothing: the result tells that the
    // widget was found and tapped at, not that its handler ran. A script that cares has to check
    // the effect, or ask CheckTapTarget first.
    ASSERT_TRUE(UiQuery::Tap(d.world, "Canvas/Menu/Download", Stepper()));
    EXPECT_EQ(clicks, 1) << "a covered button does not get the tap";
    // The label has no Button, so the click must look for one among its parents. No step function
    // is passed, and the cover plays no part.
    EXPECT_TRUE(UiQuery::Click(d.world, "Canvas/Menu/Download/Label")) << "a direct click finds the label's button";
    EXPECT_EQ(clicks, 2) << "and runs its click list";
}

TEST_F(UiQueryTest, DumpIsStableText)
{
    MakeMenu();
    auto& group = Root().AddComponent<CanvasGroup>();
    group.alpha = 0.5f;
    d.Step();
    // Rects are in screen pixels from the bottom-left, not local positions. Components are listed
    // in the order they were added, without the RectTransform, and alpha stands only on the line
    // of the object that carries the group, not on its children. The hidden box keeps its line,
    // marked inactive.
    const std::string expected = "Canvas [Canvas,CanvasGroup] (0,0 1000x800) alpha=0.5\n"
                                 "  Menu [Image] (0,600 1000x200)\n"
                                 "    Download [Image,Button] (20,620 300x80)\n"
                                 "      Label [Text] (20,620 300x80) \"Download\"\n"
                                 "    Hidden [Image] inactive (400,620 100x80)\n";
    EXPECT_EQ(UiQuery::Dump(d.world), expected) << "names, types, activity, screen rects and texts, depth-indented";
    EXPECT_EQ(UiQuery::Dump(d.world, false).find("Hidden"), std::string::npos) << "inactive objects can be left out";
}

// A tablet world is current while a script drives a headset world: what
// the headset's handlers see as current must be the headset, and the
// tablet must be current again afterwards.
TEST(UiQueryWorlds, EntryPointsRunInTheWidgetsWorld)
{
    struct Entry {
        const char* what;
        std::function<bool(TestDriver&)> call;
    };
    const Entry entries[] = {
        { "Click", [](TestDriver& d) { return UiQuery::Click(d.world, "Canvas/Button"); } },
        { "Tap", [](TestDriver& d) { return UiQuery::Tap(d.world, "Canvas/Button", [&] { d.Step(); }); } },
    };
    // Both drivers are created afresh for each entry point, so a world left current by one call
    // cannot hide a failure in the next.
    for (const auto& e : entries) {
        TestDriver tablet;
        TestDriver headset;
        ScreenSize::Of(headset.world).size = { 1000.0f, 800.0f };
        auto& canvas = headset.world.CreateObject("Canvas").AddComponent<Canvas>();
        headset.world.CreateObject("EventSystem").AddComponent<EventSystem>();
        auto& rt = UiFixture::Box(canvas.Owner(), "Button", { 100, 100 }, { 200, 100 });
        rt.Owner().AddComponent<ui::Image>();
        // Starting from null, a handler that never runs fails the comparison below instead of
        // passing unnoticed.
        World* seen = nullptr;
        rt.Owner().AddComponent<Button>().onClick.Add([&] { seen = World::Current(); });
        // This comes after the headset's scene is built, so the tablet's world is surely the
        // current one when the call starts. Tap also steps the headset's driver on the way, and
        // the tablet must be current again after that as well.
        tablet.world.MakeCurrent();

        ASSERT_TRUE(e.call(headset)) << e.what << ": the headset's button is found";
        EXPECT_EQ(seen, &headset.world) << e.what << ": the click handler runs with the headset's world current";
        EXPECT_EQ(World::Current(), &tablet.world) << e.what << ": the tablet's world is current again afterwards";
    }
}

// A script checks the widgets it taps as a finger would meet them: one that
// leaves the screen, shrinks to a speck, fades out or hides under another
// widget must fail with the reason, while labels and decorations that let the
// tap through must not.
TEST(UiQueryTapTarget, AWidgetPassesOnlyWhereAFingerWouldReachIt)
{
    // One row of the table: the change is applied to a freshly built menu, then the widget at the
    // path is checked. The problem text is compared whole, so rewording a message in
    // CheckTapTarget means editing the rows too.
    struct Case {
        const char* what;
        const char* path;
        std::function<void(SceneObject& canvas, RectTransform& button)> change;
        std::string problem; // empty when the widget passes
    };
    // The numbers follow from the button's screen rect, (20,620 300x80). Its centre is (170,660),
    // which the cover from y 500 to 800 includes. Moved to x = 900 it would end at 1200, beyond
    // the 1000-pixel screen. At 40x12 its height alone is under the 24-pixel limit. The group
    // cases put the CanvasGroup on the parent menu, so they also check that a group's settings
    // reach the widgets inside it.
    const std::vector<Case> cases = {
        { "a button alone on the screen", "Canvas/Menu/Download", [](SceneObject&, RectTransform&) {}, "" },
        { "its label, which lets the tap through to the button", "Canvas/Menu/Download/Label", [](SceneObject&, RectTransform&) {}, "" },
        { "a decoration over it that takes no taps", "Canvas/Menu/Download",
            [](SceneObject& canvas, RectTransform&) {
                UiFixture::Box(canvas, "Glow", { 0, 0 }, { 1000, 800 }).Owner().AddComponent<ui::Image>().raycastTarget = false;
            },
            "" },
        { "a panel drawn over it", "Canvas/Menu/Download",
            [](SceneObject& canvas, RectTransform&) { UiFixture::Box(canvas, "Cover", { 0, 500 }, { 1000, 300 }).Owner().AddComponent<ui::Image>(); },
            "a tap at its centre (170,660) reaches Canvas/Cover instead" },
        { "pushed past the right edge", "Canvas/Menu/Download", [](SceneObject&, RectTransform& b) { b.SetAnchoredPosition({ 900, 20 }); },
            "its rect (900,620 300x80) leaves the 1000x800 screen" },
        { "shrunk to a speck", "Canvas/Menu/Download", [](SceneObject&, RectTransform& b) { b.SetSizeDelta({ 40, 12 }); },
            "its rect (20,620 40x12) is smaller than 24 pixels a side" },
        { "faded by its group", "Canvas/Menu/Download", [](SceneObject&, RectTransform& b) { b.Owner().Parent()->AddComponent<CanvasGroup>().alpha = 0.2f; },
            "its groups fade it to alpha 0.2" },
        { "in a group that lets taps through", "Canvas/Menu/Download",
            [](SceneObject&, RectTransform& b) { b.Owner().Parent()->AddComponent<CanvasGroup>().blocksRaycasts = false; },
            "a tap at its centre (170,660) reaches nothing" },
        { "switched off", "Canvas/Menu/Download", [](SceneObject&, RectTransform& b) { b.Owner().SetActive(false); }, "no visible widget" },
    };
    // A new world for each case keeps one row's change, such as a cover or a disabled button, from
    // affecting the next.
    for (const auto& c : cases) {
        TestDriver d;
        ScreenSize::Of(d.world).size = { 1000.0f, 800.0f };
        auto& canvas = d.world.CreateObject("Canvas").AddComponent<Canvas>();
        d.world.CreateObject("EventSystem").AddComponent<EventSystem>();
        auto& menu = UiFixture::Widget(canvas.Owner(), "Menu", { 0, 1 }, { 1, 1 }, { 0, 0 }, { 0, 200 }, { 0.5f, 1 });
        menu.Owner().AddComponent<ui::Image>();
        auto& button = UiFixture::Box(menu.Owner(), "Download", { 20, 20 }, { 300, 80 });
        button.Owner().AddComponent<ui::Image>();
        button.Owner().AddComponent<Button>();
        auto& label = RectTransform::Create(button.Owner(), "Label");
        label.StretchToParent();
        label.Owner().AddComponent<Text>().raycastTarget = false;
        // The change comes after the whole tree exists, so a cover added to the canvas lands in
        // front of the menu, and before the step, so the check sees the frame laid out with it.
        c.change(canvas.Owner(), button);
        d.Step();
        EXPECT_EQ(UiQuery::CheckTapTarget(d.world, c.path), c.problem) << c.what;
    }
}

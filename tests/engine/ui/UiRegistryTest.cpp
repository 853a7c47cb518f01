/*
 * Checks which graphics a point hits, and the order in which root canvases draw, while canvases
 * are disabled, moved, destroyed or added at run time. The table cases share one scene: it is
 * built and stepped, changed, stepped again, and then read back as two joined name lists. Hits run
 * top-most first and roots run in drawing order, so the two lists go in opposite directions. The
 * remaining tests cover a change in the middle of a frame, a canvas made by a click handler, two
 * worlds at once, and the pixels drawn.
 */
#include "UiFixture.h"

#include "engine/platform/GlContext.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiRegistry.h"

#include <functional>
#include <string>
#include <vector>

using namespace uitest;

namespace {

// A full-screen image named `name` under `parent`.
ui::Image& Cover(SceneObject& parent, const std::string& name, Color color = White)
{
    // The box spans 1000 by 800 from the origin, so the point { 500, 400 } used by the tests lies
    // in its middle. With covers of one size, only the drawing order decides which is hit first.
    auto& rt = UiFixture::Box(parent, name, { 0, 0 }, { 1000, 800 });
    auto& img = rt.Owner().AddComponent<ui::Image>();
    img.color = color;
    return img;
}

// Makes the canvas on a new object straight in the world, not under another canvas. Canvases of
// equal order then rank by hierarchy, which here follows the order of these calls.
Canvas& RootCanvas(World& world, const std::string& name, int sortingOrder = 0)
{
    auto& c = world.CreateObject(name).AddComponent<Canvas>();
    c.sortingOrder = sortingOrder;
    return c;
}

// Joins the names in the order given, so one string comparison checks both which objects were hit
// and their order; no hits give "".
std::string Names(const std::vector<EventSystem::RaycastResult>& hits)
{
    std::string out;
    for (auto& h : hits) {
        // The parentheses are needed: + binds tighter than ?:, so without them the empty branch
        // would be chosen each time and no name would ever be added.
        out += (out.empty() ? "" : ",") + h.object->Name();
    }
    return out;
}

std::string Names(const std::vector<Canvas*>& canvases)
{
    std::string out;
    for (auto* c : canvases) {
        out += (out.empty() ? "" : ",") + c->Owner().Name();
    }
    return out;
}

// Runs a callback in its frame step, then steps no more.
struct Once : Component {
    std::function<void()> run;
    void Update() override
    {
        if (run) {
            // The callback is moved to a local and the member cleared before the call, so it
            // cannot run a second time and stays alive while running, whatever it does to this
            // object. The explicit nullptr is needed because a moved-from std::function has an
            // unspecified value.
            auto r = std::move(run);
            run = nullptr;
            r();
        }
    }
};

// Three root canvases on top of the fixture's "Canvas" (whose cover is
// "Base"): "Low" at order -1, then "A" and "B" at order 0, each with one
// full-screen cover, and inside "A" a nested canvas "Nested" whose own
// order (9) does not count: it draws as part of "A".
struct Stack {
    // The world's objects own these components. The pointers are for use by a case's change; after
    // a canvas is destroyed and the frame has ended, its pointer must not be followed.
    Canvas* low;
    Canvas* a;
    Canvas* b;
    Canvas* nested;
};

// change runs between two frames of the built scene. hits and roots are comma-joined names without
// spaces, compared exactly.
struct RegistryCase {
    const char* what;
    std::function<void(Stack&, UiFixture&)> change;
    const char* hits;
    const char* roots;
};

// Joins the fixture with WithParamInterface rather than TestWithParam, since the latter would
// bring in a second testing::Test base beside the fixture's own.
class RegistryTable : public UiFixture, public ::testing::WithParamInterface<RegistryCase> {
public:
    // The order of creation is the hierarchy order that the expected strings rely on, so moving a
    // line here changes them. Low is made before A and B but sorts below Canvas by its order of
    // -1.
    Stack Build()
    {
        Cover(Root(), "Base");
        Stack s;
        s.low = &RootCanvas(d.world, "Low", -1);
        Cover(s.low->Owner(), "LowCover");
        s.a = &RootCanvas(d.world, "A");
        Cover(s.a->Owner(), "ACover");
        auto& nestedRt = Box(s.a->Owner(), "Nested", { 0, 0 }, { 1000, 800 });
        s.nested = &nestedRt.Owner().AddComponent<Canvas>();
        // If this 9 counted while Nested is inside A, NestedCover would come first in the hits
        // instead of between AFront and ACover.
        s.nested->sortingOrder = 9;
        Cover(nestedRt.Owner(), "NestedCover");
        // Added after Nested, so it is a later sibling and lies over NestedCover. With ACover
        // before and AFront after, the hits show the exact place of Nested within A.
        Cover(s.a->Owner(), "AFront");
        s.b = &RootCanvas(d.world, "B");
        Cover(s.b->Owner(), "BCover");
        return s;
    }
};

}

TEST_P(RegistryTable, HitOrderFollowsSortingOrderThenHierarchy)
{
    const auto& c = GetParam();
    Stack s = Build();
    // Runs a frame on the scene as built, so the change meets canvases already in use and not ones
    // still being set up.
    d.Step();
    c.change(s, *this);
    // Changes are judged after a full frame; the destroyed canvas in particular leaves only when
    // the frame ends.
    d.Step();
    EXPECT_EQ(Names(events->RaycastAll({ 500, 400 })), c.hits) << c.what << ": every graphic under the point, top-most first";
    EXPECT_EQ(Names(Canvas::RootCanvases(d.world)), c.roots) << c.what << ": root canvases in drawing order";
}

// Reading the roots backwards gives the order of the hits. For "Low,Canvas,A,B" that is BCover,
// then A's content from front to back (AFront, NestedCover, ACover), then Base, then LowCover.
INSTANTIATE_TEST_SUITE_P(Registry, RegistryTable,
    ::testing::Values(
        RegistryCase { "as built", [](Stack&, UiFixture&) {}, "BCover,AFront,NestedCover,ACover,Base,LowCover", "Low,Canvas,A,B" },
        RegistryCase { "a disabled canvas takes no hits", [](Stack& s, UiFixture&) { s.b->SetEnabled(false); },
            "AFront,NestedCover,ACover,Base,LowCover", "Low,Canvas,A" },
        RegistryCase { "a canvas on a deactivated object takes no hits", [](Stack& s, UiFixture&) { s.a->Owner().SetActive(false); },
            "BCover,Base,LowCover", "Low,Canvas,B" },
        RegistryCase { "a re-enabled canvas keeps its place in the hierarchy",
            [](Stack& s, UiFixture& f) {
                // The step in between lets a whole frame pass with A off. A then comes back after
                // B was already there, yet must still rank below it.
                s.a->SetEnabled(false);
                f.d.Step();
                s.a->SetEnabled(true);
            },
            "BCover,AFront,NestedCover,ACover,Base,LowCover", "Low,Canvas,A,B" },
        RegistryCase { "a re-activated canvas keeps its place in the hierarchy",
            [](Stack& s, UiFixture& f) {
                s.low->Owner().SetActive(false);
                f.d.Step();
                s.low->Owner().SetActive(true);
            },
            "BCover,AFront,NestedCover,ACover,Base,LowCover", "Low,Canvas,A,B" },
        RegistryCase { "a destroyed canvas is gone after the frame", [](Stack& s, UiFixture& f) { f.d.world.Destroy(s.b->Owner()); },
            "AFront,NestedCover,ACover,Base,LowCover", "Low,Canvas,A" },
        RegistryCase { "disabling the root leaves the nested canvas a root of its own, at its own order",
            [](Stack& s, UiFixture&) { s.a->SetEnabled(false); }, "NestedCover,BCover,Base,LowCover", "Low,Canvas,B,Nested" },
        RegistryCase { "a disabled nested canvas still draws with its root", [](Stack& s, UiFixture&) { s.nested->SetEnabled(false); },
            "BCover,AFront,NestedCover,ACover,Base,LowCover", "Low,Canvas,A,B" },
        RegistryCase { "a nested canvas moved out becomes a root at its own order",
            [](Stack& s, UiFixture&) { s.nested->Owner().SetParent(nullptr); }, "NestedCover,BCover,AFront,ACover,Base,LowCover",
            "Low,Canvas,A,B,Nested" },
        RegistryCase { "a root canvas moved into another draws as part of it",
            [](Stack& s, UiFixture&) { s.b->Owner().SetParent(&s.low->Owner()); }, "AFront,NestedCover,ACover,Base,BCover,LowCover",
            "Low,Canvas,A" },
        RegistryCase { "moving a canvas earlier among its siblings moves it down",
            [](Stack& s, UiFixture&) { s.b->Owner().SetSiblingIndex(0); }, "AFront,NestedCover,ACover,Base,BCover,LowCover",
            "Low,B,Canvas,A" },
        RegistryCase { "a widget moved to another canvas is hit in its new place",
            [](Stack& s, UiFixture&) { s.a->Owner().Find("AFront")->SetParent(&s.b->Owner()); },
            "AFront,BCover,NestedCover,ACover,Base,LowCover", "Low,Canvas,A,B" },
        RegistryCase { "a widget under a plain object is cut off from its canvas",
            [](Stack& s, UiFixture&) {
                // BCover remains a descendant of B but drops out of the hits, while B stays in the
                // list of roots: a canvas counts as a root even with no graphic to hit.
                auto& plain = s.b->Owner().CreateChild("Plain");
                s.b->Owner().Find("BCover")->SetParent(&plain);
            },
            "AFront,NestedCover,ACover,Base,LowCover", "Low,Canvas,A,B" },
        RegistryCase { "a graphic that is no raycast target is skipped",
            [](Stack& s, UiFixture&) { s.b->Owner().Find("BCover")->GetComponent<ui::Image>()->raycastTarget = false; },
            "AFront,NestedCover,ACover,Base,LowCover", "Low,Canvas,A,B" }));

TEST_F(UiFixture, CanvasDestroyedMidFrameCountsUntilTheFrameEnds)
{
    Cover(Root(), "Base");
    auto& overlay = RootCanvas(d.world, "Overlay");
    Cover(overlay.Owner(), "OverlayCover");
    d.Step();
    std::string during;
    // The callback runs inside the next step, so its ray is cast after Destroy but before the
    // frame ends. Its captured references stay valid because that step happens within this test's
    // scope.
    d.world.CreateObject("Killer").AddComponent<Once>().run = [&] {
        d.world.Destroy(overlay.Owner());
        during = Names(events->RaycastAll({ 500, 400 }));
    };
    // Runs the callback and then ends the frame, which removes Overlay; the overlay reference must
    // not be used after this line.
    d.Step();
    EXPECT_EQ(during, "OverlayCover,Base") << "until the frame ends, a destroyed canvas still takes hits";
    EXPECT_EQ(Names(events->RaycastAll({ 500, 400 })), "Base") << "afterwards it is gone from hit testing";
    EXPECT_EQ(Names(Canvas::RootCanvases(d.world)), "Canvas") << "and from the root canvases";
}

TEST_F(UiFixture, CanvasAddedByAClickHandlerTakesTheNextTap)
{
    auto& open = Box(Root(), "Open", { 0, 0 }, { 1000, 800 });
    open.Owner().AddComponent<ui::Image>();
    auto& button = open.Owner().AddComponent<Button>();
    int opened = 0;
    button.onClick.Add([&] {
        ++opened;
        // Popup keeps the default order 0, so it is not raised by its order: it lies over the
        // button because it comes later in the hierarchy.
        auto& popup = RootCanvas(d.world, "Popup");
        Cover(popup.Owner(), "PopupCover");
    });
    d.Tap({ 500, 400 });
    d.Step();
    // Stops the test here on failure, since without the popup the checks below would prove
    // nothing.
    ASSERT_EQ(opened, 1) << "the first tap reaches the button";
    EXPECT_EQ(events->Raycast({ 500, 400 })->Name(), "PopupCover") << "the canvas made in the handler is on top";
    d.Tap({ 500, 400 });
    d.Step();
    EXPECT_EQ(opened, 1) << "the new canvas takes the second tap, so the button under it gets none";
}

// Both worlds live in one process with the same canvas name and screen size, but only the headset
// gets a graphic. A hit in the tablet could therefore come only from state shared between worlds.
TEST(UiRegistry, EachWorldHitsOnlyItsOwnWidgets)
{
    TestDriver tablet, headset;
    for (TestDriver* d : { &tablet, &headset }) {
        ScreenSize::Of(d->world).size = { 1000.0f, 800.0f };
        RootCanvas(d->world, "Canvas");
        d->world.CreateObject("EventSystem").AddComponent<EventSystem>();
    }
    Cover(*UiQuery::Find(headset.world, "Canvas"), "HeadsetCover");
    tablet.Step();
    headset.Step();
    EXPECT_EQ(EventSystem::Current(tablet.world)->Raycast({ 500, 400 }), nullptr) << "the tablet does not see the headset's widgets";
    ASSERT_NE(EventSystem::Current(headset.world)->Raycast({ 500, 400 }), nullptr) << "the headset does";
    EXPECT_EQ(UiRegistry::Of(tablet.world).Graphics().size(), 0u) << "the tablet's registry holds none of them";
}

// Two root canvases of equal order cover the screen, red then blue: blue,
// later in the hierarchy, is drawn on top and hit first. Re-enabling red
// moves its late step to the end of the frame; that must not change
// which one is on top.
TEST(UiRegistry, ReEnabledCanvasDrawsInItsHierarchyPlace)
{
    TestDriver d;
    // A target of 40 by 30 with one sample is enough, because a single pixel in its middle is
    // read.
    Renderer* renderer = InstallPlatformRenderer(d.world, { .headless = true, .width = 40, .height = 30, .msaaSamples = 1 });
    if (!renderer) {
        GTEST_SKIP() << "no headless GL context on this machine";
    }
    auto& red = RootCanvas(d.world, "Red");
    RectTransform::Create(red.Owner(), "RedCover").StretchToParent();
    red.Owner().Find("RedCover")->AddComponent<ui::Image>().color = { 1, 0, 0, 1 };
    auto& blue = RootCanvas(d.world, "Blue");
    RectTransform::Create(blue.Owner(), "BlueCover").StretchToParent();
    blue.Owner().Find("BlueCover")->AddComponent<ui::Image>().color = { 0, 0, 1, 1 };
    auto& events = d.world.CreateObject("EventSystem").AddComponent<EventSystem>();

    // Names the colour in the middle of the screen. The limit of 200 out of 255 leaves room for
    // small differences in rendering, and a failed capture gives "none", which fails the
    // comparison with a readable value.
    auto topColour = [&] {
        auto shot = renderer->CaptureScreen();
        if (!shot) {
            return std::string("none");
        }
        const uint8_t* p = shot->PixelAt(20, 15);
        return std::string(p[0] > 200 ? "red" : p[2] > 200 ? "blue" : "other");
    };
    d.Step();
    ASSERT_EQ(topColour(), "blue") << "the later canvas is drawn on top";
    // Red must be off for a full frame, so that switching it on again really changes the order of
    // the late steps.
    red.SetEnabled(false);
    d.Step();
    red.SetEnabled(true);
    d.Step();
    EXPECT_EQ(topColour(), "blue") << "a re-enabled canvas draws in its hierarchy place, not last";
    // The ray goes through the same point as the sampled pixel, so drawing and hit testing are
    // compared at one place.
    EXPECT_EQ(events.Raycast({ 20, 15 })->Name(), "BlueCover") << "and what is drawn on top is what is hit";
}

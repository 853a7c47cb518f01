/*
 * Checks how pointer, mouse and key input finds its way to widgets. Tests build graphics under the
 * fixture's Root or on a canvas of their own, step the world so they can be hit, then either ask
 * events->Raycast directly or send taps and drags through UiQuery, which advances frames with
 * Stepper(). Results are read from click counters or from a Recorder's log of events in order. The
 * later tests cover presses on widgets that have just appeared or woken up, where the time and
 * state at the press decide the outcome.
 */
#include "UiFixture.h"

#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventInterfaces.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/Text.h"

#include <algorithm>
#include <functional>
#include <memory>

using namespace uitest;

namespace {

// Notes every pointer event it receives as "tag:Event".
struct Recorder : Component,
                  IPointerDownHandler,
                  IPointerUpHandler,
                  IPointerClickHandler,
                  IBeginDragHandler,
                  IDragHandler,
                  IEndDragHandler {
    // Not owned, and Note uses it without a null check: set it before the first event reaches the
    // widget, and keep the vector alive for as long as events can arrive.
    std::vector<std::string>* log { nullptr };
    // The tag is the object's name, so the names passed to Box are part of the expected logs, as
    // in "Area:Down".
    void Note(const char* e) { log->push_back(Owner().Name() + ":" + e); }
    void OnPointerDown(PointerEventData&) override { Note("Down"); }
    void OnPointerUp(PointerEventData&) override { Note("Up"); }
    void OnPointerClick(PointerEventData&) override { Note("Click"); }
    void OnBeginDrag(PointerEventData&) override { Note("BeginDrag"); }
    void OnDrag(PointerEventData&) override { Note("Drag"); }
    void OnEndDrag(PointerEventData&) override { Note("EndDrag"); }
};

using EventSystemTest = UiFixture;

// One change to a Front widget lying over a Back one, with the name of the object the ray should
// then hit.
struct HitCase {
    const char* what;
    // Runs once both widgets exist and before the step, so the raycast sees its effect. The
    // fixture is passed for the cases that need the canvas or the world.
    std::function<void(SceneObject& front, UiFixture& f)> change;
    const char* expectedHit;
};

class HitTable : public UiFixture, public ::testing::WithParamInterface<HitCase> { };

}

TEST_P(HitTable, TopMostEligibleGraphicIsHit)
{
    const auto& c = GetParam();
    // Back fills the screen and Front covers 100 to 300 on both axes, so the point (150, 150) lies
    // in both. Whatever takes Front out of play shows up as a hit on Back instead of null.
    auto& back = Box(Root(), "Back", { 0, 0 }, { 1000, 800 });
    back.Owner().AddComponent<Image>();
    auto& front = Box(Root(), "Front", { 100, 100 }, { 200, 200 });
    front.Owner().AddComponent<Image>();
    c.change(front.Owner(), *this);
    d.Step();
    SceneObject* hit = events->Raycast({ 150, 150 });
    ASSERT_NE(hit, nullptr) << c.what << ": the backdrop is always there";
    EXPECT_EQ(hit->Name(), c.expectedHit) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Events, HitTable,
    ::testing::Values(HitCase { "a later sibling is on top", [](SceneObject&, UiFixture&) {}, "Front" },
        HitCase { "an earlier sibling is below", [](SceneObject& f, UiFixture&) { f.SetSiblingIndex(0); }, "Back" },
        HitCase { "a group at alpha 0 still blocks", [](SceneObject& f, UiFixture&) { f.AddComponent<CanvasGroup>().alpha = 0.0f; }, "Front" },
        HitCase { "a group without blocksRaycasts lets pointers through",
            [](SceneObject& f, UiFixture&) { f.AddComponent<CanvasGroup>().blocksRaycasts = false; }, "Back" },
        HitCase { "a parent group without blocksRaycasts reaches the child",
            [](SceneObject& f, UiFixture&) {
                // The holder sits at the origin and is a later sibling than Back, so moving Front
                // into it keeps it in place and on top. The group's flag is then what makes the
                // ray miss it.
                auto& holder = UiFixture::Box(*f.Parent(), "Holder", { 0, 0 }, { 1000, 800 });
                holder.Owner().AddComponent<CanvasGroup>().blocksRaycasts = false;
                f.SetParent(&holder.Owner());
            },
            "Back" },
        HitCase { "ignoreParentGroups restores blocking below such a parent",
            [](SceneObject& f, UiFixture&) {
                auto& holder = UiFixture::Box(*f.Parent(), "Holder", { 0, 0 }, { 1000, 800 });
                holder.Owner().AddComponent<CanvasGroup>().blocksRaycasts = false;
                f.SetParent(&holder.Owner());
                // The holder still refuses raycasts. This second group, on Front itself, cuts that
                // setting off, so Front is hit again.
                f.AddComponent<CanvasGroup>().ignoreParentGroups = true;
            },
            "Front" },
        HitCase { "raycastTarget off lets pointers through", [](SceneObject& f, UiFixture&) { f.GetComponent<Image>()->raycastTarget = false; }, "Back" },
        HitCase { "a disabled graphic is not hit", [](SceneObject& f, UiFixture&) { f.GetComponent<Image>()->SetEnabled(false); }, "Back" },
        HitCase { "an inactive widget is not hit", [](SceneObject& f, UiFixture&) { f.SetActive(false); }, "Back" },
        HitCase { "a mask that does not cover the point clips the hit",
            [](SceneObject& f, UiFixture&) {
                // The mask spans 200 to 500 on both axes, which leaves the point at 150 outside
                // it.
                auto& mask = UiFixture::Box(*f.Parent(), "Mask", { 200, 200 }, { 300, 300 });
                mask.Owner().AddComponent<RectMask2D>();
                f.SetParent(&mask.Owner());
            },
            "Back" },
        HitCase { "a mask that covers the point keeps the hit",
            [](SceneObject& f, UiFixture&) {
                // This mask spans 0 to 300, so the point at 150 is inside. Together with the case
                // before, it shows that the mask's area matters and not its mere presence.
                auto& mask = UiFixture::Box(*f.Parent(), "Mask", { 0, 0 }, { 300, 300 });
                mask.Owner().AddComponent<RectMask2D>();
                f.SetParent(&mask.Owner());
            },
            "Front" },
        HitCase { "a higher sorting order canvas wins over scene order",
            [](SceneObject&, UiFixture& fx) {
                // The other canvas is created later and would win a tie, as the next case shows,
                // so the raised order is what brings Front back on top.
                fx.canvas->sortingOrder = 5;
                auto& other = fx.d.world.CreateObject("Other").AddComponent<Canvas>();
                auto& cover = UiFixture::Box(other.Owner(), "Cover", { 0, 0 }, { 1000, 800 });
                cover.Owner().AddComponent<Image>();
            },
            "Front" },
        HitCase { "with equal order the later canvas is on top",
            [](SceneObject&, UiFixture& fx) {
                // Both canvases keep their default order here, which leaves creation order to
                // decide.
                auto& other = fx.d.world.CreateObject("Other").AddComponent<Canvas>();
                auto& cover = UiFixture::Box(other.Owner(), "Cover", { 0, 0 }, { 1000, 800 });
                cover.Owner().AddComponent<Image>();
            },
            "Cover" }));

TEST_F(EventSystemTest, IsPointerOverUIOnlyOverWidgets)
{
    auto& panel = Box(Root(), "Panel", { 0, 0 }, { 100, 100 });
    panel.Owner().AddComponent<Image>();
    d.Step();
    // Root is there at both points, so the two answers differ because of the panel's Image: an
    // object without a graphic does not count as UI.
    EXPECT_TRUE(events->IsPointerOverUI(Vec2 { 50, 50 })) << "over the panel";
    EXPECT_FALSE(events->IsPointerOverUI(Vec2 { 500, 500 })) << "over empty screen";
}

TEST_F(EventSystemTest, NonInteractableGroupBlocksButtonClicksButStillCatchesTaps)
{
    auto& back = Box(Root(), "Back", { 0, 0 }, { 1000, 800 });
    back.Owner().AddComponent<Image>();
    std::vector<std::string> log;
    // Back is a sibling of the button and not its parent, so an entry in this log would mean the
    // tap went through the button.
    back.Owner().AddComponent<Recorder>().log = &log;
    auto& b = Box(Root(), "Button", { 100, 100 }, { 200, 80 });
    b.Owner().AddComponent<Image>();
    auto& button = b.Owner().AddComponent<Button>();
    int clicks = 0;
    button.onClick.Add([&] { ++clicks; });
    auto& group = b.Owner().AddComponent<CanvasGroup>();
    group.interactable = false;
    UiQuery::TapAt(d.world, { 150, 130 }, Stepper());
    EXPECT_EQ(clicks, 0) << "a button in a non-interactable group ignores taps";
    EXPECT_TRUE(log.empty()) << "and the tap does not fall through to the widget below";
    group.interactable = true;
    UiQuery::TapAt(d.world, { 150, 130 }, Stepper());
    EXPECT_EQ(clicks, 1) << "interactable again, the tap clicks";
    // The group is interactable again at this point, so the button's own flag is what stops the
    // next tap.
    button.interactable = false;
    UiQuery::TapAt(d.world, { 150, 130 }, Stepper());
    EXPECT_EQ(clicks, 1) << "the button's own flag blocks clicks too";
    // Press() skips the check that taps go through: the button is still not interactable, yet its
    // listeners run.
    button.Press();
    EXPECT_EQ(clicks, 2) << "code can still run the click list";
}

TEST_F(EventSystemTest, ClickOnAChildLabelBubblesToTheButton)
{
    auto& b = Box(Root(), "Button", { 100, 100 }, { 300, 100 });
    b.Owner().AddComponent<Image>();
    int clicks = 0;
    b.Owner().AddComponent<Button>().onClick.Add([&] { ++clicks; });
    auto& label = RectTransform::Create(b.Owner(), "Label");
    label.StretchToParent();
    label.Owner().AddComponent<Text>().text = "Download";
    d.Step();
    // Without this check the test could pass with the button's own image taking the tap, and would
    // say nothing about bubbling.
    ASSERT_EQ(events->Raycast({ 250, 150 }), &label.Owner()) << "the label is the top-most widget";
    UiQuery::TapAt(d.world, { 250, 150 }, Stepper());
    EXPECT_EQ(clicks, 1) << "the click reaches the nearest parent with a click handler";
}

TEST_F(EventSystemTest, DragThresholdSeparatesClicksFromDrags)
{
    auto& area = Box(Root(), "Area", { 0, 0 }, { 1000, 800 });
    area.Owner().AddComponent<Image>();
    std::vector<std::string> log;
    area.Owner().AddComponent<Recorder>().log = &log;
    // Set here so that the distances below do not depend on the default threshold.
    events->pixelDragThreshold = 10.0f;

    // The move is (6, 4), about 7.2 px long, which stays below the threshold of 10.
    UiQuery::DragAt(d.world, { 100, 100 }, { 106, 104 }, 2, Stepper());
    EXPECT_EQ(log, (std::vector<std::string> { "Area:Down", "Area:Up", "Area:Click" })) << "a 7 px move stays a click";

    // The comparison below covers the whole log, so entries from the first gesture must go.
    log.clear();
    UiQuery::DragAt(d.world, { 100, 100 }, { 160, 100 }, 3, Stepper());
    // BeginDrag comes once and is followed by as many Drag entries as steps asked for. Up arrives
    // before EndDrag, which matters to handlers that clear their state on either.
    EXPECT_EQ(log, (std::vector<std::string> { "Area:Down", "Area:BeginDrag", "Area:Drag", "Area:Drag", "Area:Drag", "Area:Up", "Area:EndDrag" }))
        << "past the threshold it becomes a drag and no click follows";
}

TEST_F(EventSystemTest, DragGoesToTheNearestDragHandlerAndCancelsThePress)
{
    auto& list = Box(Root(), "List", { 0, 0 }, { 1000, 800 });
    list.Owner().AddComponent<Image>();
    std::vector<std::string> log;
    list.Owner().AddComponent<Recorder>().log = &log;
    auto& b = Box(list.Owner(), "Item", { 100, 100 }, { 200, 100 });
    b.Owner().AddComponent<Image>();
    int clicks = 0;
    b.Owner().AddComponent<Button>().onClick.Add([&] { ++clicks; });
    UiQuery::DragAt(d.world, { 150, 150 }, { 150, 300 }, 2, Stepper());
    EXPECT_EQ(clicks, 0) << "a drag that starts on a button does not click it";
    // List handles Down and Up as well, but neither is in its log: the press belongs to the
    // button, the nearest handler for it, while the drag passes on to the parent.
    EXPECT_EQ(log, (std::vector<std::string> { "List:BeginDrag", "List:Drag", "List:Drag", "List:EndDrag" })) << "the list behind takes the drag";
}

TEST_F(EventSystemTest, EscapeIsTheBackAction)
{
    int backs = 0;
    events->backPressed.Add([&] { ++backs; });
    d.PressKey(Key::Escape);
    // PressKey has already advanced to the frame that sees the key, so this must be read before
    // the next step clears it.
    EXPECT_TRUE(events->BackPressed()) << "back reads true in the frame of the key press";
    EXPECT_EQ(backs, 1) << "one press, one back event";
    d.Step(2);
    EXPECT_FALSE(events->BackPressed()) << "and false afterwards";
    EXPECT_EQ(backs, 1) << "holding or releasing raises nothing more";
}

TEST_F(EventSystemTest, MouseActsAsAPointer)
{
    auto& b = Box(Root(), "Button", { 100, 100 }, { 200, 100 });
    b.Owner().AddComponent<Image>();
    int clicks = 0;
    b.Owner().AddComponent<Button>().onClick.Add([&] { ++clicks; });
    auto& input = d.world.GetInput();
    // The move is queued ahead of the button so that the press lands at the new position. Press
    // and release get a step each, which puts them in separate frames.
    input.QueueMouseMove({ 150, 150 });
    input.QueueMouseButton(0, true);
    d.Step();
    input.QueueMouseButton(0, false);
    d.Step();
    EXPECT_EQ(clicks, 1) << "a mouse press and release over the button clicks it";
}

TEST_F(EventSystemTest, WorldSpaceCanvasIsHitThroughItsCamera)
{
    auto& world = d.world.CreateObject("Panel3D").AddComponent<Canvas>();
    world.renderMode = RenderMode::WorldSpace;
    // An orthographic camera that maps world x 0..1000, y 0..800 to the screen.
    world.camera = [] {
        // One world unit is one pixel under this projection. The depth range of -1000 to 1000
        // leaves room for the turned panel, whose edges move about 87 units towards or away from
        // the camera.
        return std::optional<CanvasCamera>(CanvasCamera { glm::ortho(0.0f, 1000.0f, 0.0f, 800.0f, -1000.0f, 1000.0f), Rect { 0, 0, 1000, 800 } });
    };
    auto& rt = world.GetRectTransform();
    rt.SetSizeDelta({ 200, 100 });
    world.Owner().GetTransform().SetLocalPosition({ 500, 400, 0 });
    // Turned 60 degrees about y, it looks half as wide.
    world.Owner().GetTransform().SetLocalEulerAngles({ 0, 60, 0 });
    auto& face = RectTransform::Create(world.Owner(), "Face");
    face.StretchToParent();
    face.Owner().AddComponent<Image>();
    d.Step();
    // Half the width is 100, and 100 x cos 60 = 50, so the panel covers x = 450 to 550. The point
    // at 570 below would still hit it if the turn were ignored, as the flat panel reaches 600.
    EXPECT_EQ(events->Raycast({ 540, 400 }), &face.Owner()) << "40 px right of centre is inside the foreshortened 50 px";
    EXPECT_EQ(events->Raycast({ 570, 400 }), nullptr) << "70 px right is past its edge";
    // The point is local to the face, whose origin is its centre, so x = 100 is the right edge.
    auto s = world.WorldToScreen(face.LocalToWorld({ 100, 0 }));
    ASSERT_TRUE(s.has_value()) << "the camera sees the edge";
    EXPECT_NEAR(s->x, 550.0f, 0.01f) << "the right edge projects 50 px right of centre";
}

// Two screens with their confirm buttons in the same place: confirming the
// first hides it and opens the second.
struct TwoScreens {
    SceneObject* first { nullptr };
    SceneObject* second { nullptr };
    // Shared with the second button's listener, which is still in use after BuildTwoScreens has
    // returned.
    std::shared_ptr<int> secondConfirmed;
};

// Builds both screens with the same layout, so a tap at (500, 140) falls on whichever confirm
// button is showing. The caller must step the world before tapping.
TwoScreens BuildTwoScreens(UiFixture& f)
{
    TwoScreens s;
    std::vector<Button*> confirms;
    for (const char* name : { "First", "Second" }) {
        auto& screen = UiFixture::Box(f.Root(), name, { 0, 0 }, { 1000, 800 });
        screen.Owner().AddComponent<Image>();
        auto& confirm = UiFixture::Box(screen.Owner(), "Confirm", { 400, 100 }, { 200, 80 });
        confirm.Owner().AddComponent<Image>();
        confirms.push_back(&confirm.Owner().AddComponent<Button>());
        (s.first ? s.second : s.first) = &screen.Owner();
    }
    // Plain copies of the pointers for the listener to capture by value. A reference to s would
    // dangle once this function returns.
    SceneObject* first = s.first;
    SceneObject* second = s.second;
    confirms[0]->onClick.Add(confirms[0], [first, second] {
        first->SetActive(false);
        second->SetActive(true);
    });
    auto shared = std::make_shared<int>(0);
    s.secondConfirmed = shared;
    confirms[1]->onClick.Add(confirms[1], [shared] { ++*shared; });
    // Second is the later sibling and would cover First, so it starts hidden and the first tap
    // reaches First's button.
    second->SetActive(false);
    return s;
}

struct SecondTapCase {
    const char* name;
    // Compared with a guard of 0.3 s that starts when the second screen appears.
    float gapSeconds; // from the first tap's release to the second tap's press
    int secondConfirmed;
};

class SecondTap : public UiFixture, public ::testing::WithParamInterface<SecondTapCase> { };

TEST_P(SecondTap, LandsOnTheNewScreenOnlyOnceTheGuardHasPassed)
{
    const auto& c = GetParam();
    events->pressGuardSeconds = 0.3f;
    TwoScreens s = BuildTwoScreens(*this);
    // The first screen is new too and has its own guard to wait out: one second is well past 0.3,
    // so the first tap counts.
    d.StepSeconds(1.0f);
    UiQuery::TapAt(d.world, { 500, 140 }, Stepper());
    ASSERT_TRUE(s.second->ActiveInHierarchy()) << "the first confirm opens the second screen";
    // The second screen has been up since the first tap, so frames stepped inside the taps add to
    // this gap. 0.24 leaves them 0.06 s before the guard ends.
    d.StepSeconds(c.gapSeconds);
    UiQuery::TapAt(d.world, { 500, 140 }, Stepper());
    EXPECT_EQ(*s.secondConfirmed, c.secondConfirmed) << c.name;
    EXPECT_FALSE(s.first->ActiveInHierarchy()) << "the first screen stays closed";
}

// Test names may hold only letters, digits and underscores, so the cases are named by index and
// their sentences appear in the failure message instead.
INSTANTIATE_TEST_SUITE_P(Gaps, SecondTap,
    ::testing::Values(SecondTapCase { "a quick second tap meant for the first screen lands on nothing", 0.15f, 0 },
        SecondTapCase { "a tap just inside the guard still lands on nothing", 0.24f, 0 },
        SecondTapCase { "a tap once the new screen has been seen confirms it", 0.4f, 1 }),
    [](const ::testing::TestParamInfo<SecondTapCase>& info) { return "Case" + std::to_string(info.index); });

TEST_F(EventSystemTest, WithoutAGuardANewScreenTakesTapsAtOnce)
{
    // pressGuardSeconds is left as the fixture has it, and a single step replaces the one-second
    // wait. The second tap follows the first with no gap at all.
    TwoScreens s = BuildTwoScreens(*this);
    d.Step();
    UiQuery::TapAt(d.world, { 500, 140 }, Stepper());
    UiQuery::TapAt(d.world, { 500, 140 }, Stepper());
    EXPECT_EQ(*s.secondConfirmed, 1) << "a guard of 0 keeps the old behaviour";
}

// What changes under a held finger, between its press and its release.
struct HeldPressCase {
    const char* name;
    // Called just before the finger goes down, so it sets the state that the press meets. The test
    // itself wakes the button before the release.
    std::function<void(SceneObject& button, CanvasGroup& group)> change;
    int clicks;
};

class HeldPress : public UiFixture, public ::testing::WithParamInterface<HeldPressCase> { };

TEST_P(HeldPress, ClicksOnlyWhatWasThereAndAwakeAtThePress)
{
    const auto& c = GetParam();
    auto& b = Box(Root(), "Button", { 100, 100 }, { 200, 80 });
    b.Owner().AddComponent<Image>();
    int clicks = 0;
    b.Owner().AddComponent<Button>().onClick.Add([&] { ++clicks; });
    auto& group = b.Owner().AddComponent<CanvasGroup>();
    // The button starts inert, so a case that changes nothing presses a button that cannot be
    // clicked.
    group.interactable = false;
    d.Step();
    c.change(b.Owner(), group);
    d.TouchDown(0, { 150, 130 });
    // The press has to be handled in a frame of its own. Without this step the button would
    // already be awake when the press is looked at.
    d.Step();
    // Done in all cases, so at the release the button is active and interactable throughout the
    // table. A difference in clicks can then come only from the state at the press.
    group.interactable = true;
    b.Owner().SetActive(true);
    d.TouchUp(0, { 150, 130 });
    d.Step();
    EXPECT_EQ(clicks, c.clicks) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Changes, HeldPress,
    ::testing::Values(HeldPressCase { "a press on an inert button does not click when it wakes before the release",
                          [](SceneObject&, CanvasGroup&) {}, 0 },
        HeldPressCase { "a button that appears under a held finger does not take its release",
            [](SceneObject& button, CanvasGroup& group) {
                // Lifts the inert state so that being inactive is the one thing keeping the press
                // off the button.
                group.interactable = true;
                button.SetActive(false);
            },
            0 },
        HeldPressCase { "an awake button pressed and released clicks", [](SceneObject&, CanvasGroup& group) { group.interactable = true; }, 1 }),
    [](const ::testing::TestParamInfo<HeldPressCase>& info) { return "Case" + std::to_string(info.index); });

TEST_F(EventSystemTest, AFreshGraphicRefusesThePressButStartsADrag)
{
    events->pressGuardSeconds = 0.3f;
    auto& cell = Box(Root(), "Cell", { 0, 0 }, { 1000, 800 });
    cell.Owner().AddComponent<Image>();
    std::vector<std::string> log;
    cell.Owner().AddComponent<Recorder>().log = &log;
    // A single step makes the cell hittable but leaves it far younger than the 0.3 s guard when
    // the drag begins.
    d.Step();
    UiQuery::DragAt(d.world, { 500, 400 }, { 500, 500 }, 4, Stepper());
    // Single events are counted instead of comparing the whole log, so the number of Drag entries
    // is left open. The same object handles press and drag, which shows that the guard withholds
    // one and lets the other through.
    EXPECT_EQ(std::count(log.begin(), log.end(), "Cell:Down"), 0) << "a graphic just shown takes no press";
    EXPECT_EQ(std::count(log.begin(), log.end(), "Cell:Click"), 0) << "nor its click";
    EXPECT_EQ(std::count(log.begin(), log.end(), "Cell:BeginDrag"), 1) << "but a list scrolled on fresh cells still moves";
}

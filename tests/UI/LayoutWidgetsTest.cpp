/*
 * Checks a set of small layout widgets, each in its own test that builds a scene, feeds the widget
 * one state after another and reads back which objects are active, where they are and how large or
 * opaque they are. Many tests run a table of cases through one loop, setting the inputs and then
 * stepping a frame or calling the widget's update method before looking. Widgets that react to
 * being enabled are wired while inactive, or switched off and on again, so that their references
 * exist by then. The shared fixture supplies the world, the root of the interface and the helpers
 * that create rectangles.
 */
#include "../engine/ui/UiFixture.h"

#include "AppManagement/AppUIManager.h"
#include "UI/ARDisplayWindow.h"
#include "UI/CarContainerUI.h"
#include "UI/CarIconUI.h"
#include "UI/FrameUI.h"
#include "UI/ScrollCarIconsListener.h"
#include "UI/ScrollRectFader.h"
#include "UI/ScrollRectNested.h"
#include "UI/SetRenderQueue.h"
#include "UI/SetUISizeFromParent.h"
#include "UI/SwitchViewUI.h"
#include "UI/TextAuthoredAlignment.h"
#include "UI/TimelineStep.h"
#include "UI/ToggleExtender.h"
#include "UI/ToggleResizeOnSwitch.h"
#include "UI/UIBackground.h"

#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/ScrollSnap.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

using namespace uitest;

namespace {

// The view helper is a template so that the nested scroll test can build its inner view from the
// derived scroll type with the same content and mask.
struct LayoutWidgetsTest : UiFixture {
    // A view of `viewSize` at `at` whose content is `contentSize`, pinned at the view's top-left.
    template<typename Scroll = ScrollRect>
    Scroll& View(SceneObject& parent, const std::string& name, Vec2 at, Vec2 viewSize, Vec2 contentSize)
    {
        auto& view = Box(parent, name, at, viewSize);
        view.Owner().AddComponent<Image>();
        view.Owner().AddComponent<RectMask2D>();
        auto& content = Widget(view.Owner(), "Content", { 0, 1 }, { 0, 1 }, { 0, 0 }, contentSize, { 0, 1 });
        auto& sr = view.Owner().AddComponent<Scroll>();
        sr.content = &content;
        // Without inertia the content stops when the drag ends, so its position depends on the
        // drag alone and not on how many frames follow.
        sr.inertia = false;
        return sr;
    }
    // Makes an object outside the interface root, for parts that need no rectangle of their own.
    SceneObject& Object(const std::string& name) { return d.world.CreateObject(name); }
};

}

// The "shown while" widgets: each shows its parts by one comparison.
TEST_F(LayoutWidgetsTest, EdgeGradientsShowWhileThereIsMoreToScroll)
{
    // The content is 800 units larger than the view on both axes, so there is room to scroll
    // horizontally and vertically.
    auto& sr = View(Root(), "List", { 0, 0 }, { 400, 400 }, { 1200, 1200 });
    auto& fader = Object("Fader").AddComponent<ScrollRectFader>();
    fader.scroll = &sr;
    SceneObject* gradients[4] = { &Object("StartH"), &Object("EndH"), &Object("StartV"), &Object("EndV") };
    fader.gradientStartH = gradients[0];
    fader.gradientEndH = gradients[1];
    fader.gradientStartV = gradients[2];
    fader.gradientEndV = gradients[3];
    struct Case {
        Vec2 position;
        bool shown[4];
        const char* why;
    };
    // Flags are in the order start and end horizontal, then start and end vertical. A start
    // gradient shows below 0.99 and an end gradient above 0.01, both strictly. At (0.99, 0.01)
    // that hides the horizontal start, as 0.99 is not below 0.99, and the vertical end, as 0.01 is
    // not above 0.01.
    const Case cases[] = {
        { { 0.5f, 0.5f }, { true, true, true, true }, "in the middle there is more both ways" },
        { { 0.99f, 0.01f }, { false, true, true, false }, "at exactly 0.99 the start gradient hides, at exactly 0.01 the end one" },
        { { 0.0f, 1.0f }, { true, false, false, true }, "at the ends only the other gradient shows" },
    };
    for (const Case& c : cases) {
        sr.SetNormalizedPosition(c.position);
        d.Step();
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(gradients[i]->ActiveSelf(), c.shown[i]) << c.why << " (gradient " << i << ")";
        }
    }
}

TEST_F(LayoutWidgetsTest, TimelineStepShowsItsNumberAndItsLook)
{
    auto& object = Object("Step");
    object.SetActive(false);
    auto& step = object.AddComponent<TimelineStep>();
    // Steps count from 0 while the label counts from 1, so step 2 reads "3".
    step.step = 2;
    SceneObject* looks[3] = { &object.CreateChild("Normal"), &object.CreateChild("Current"), &object.CreateChild("Valid") };
    step.normal = looks[0];
    step.current = looks[1];
    step.valid = looks[2];
    step.nbNormal = &looks[0]->AddComponent<Text>();
    step.nbCurrent = &looks[1]->AddComponent<Text>();
    step.nbValid = &looks[2]->AddComponent<Text>();
    object.SetActive(true);
    d.Step();
    EXPECT_EQ(step.nbNormal->text, "3") << "step 2 is numbered 3";
    EXPECT_EQ(step.nbValid->text, "3") << "in every look";
    // With the widget at step 2, a current step of 1 is before it, 2 is on it and 3 is past it.
    // That lines up with looks 0, 1 and 2, which is why the check below can use currentStep - 1;
    // another step number would need another formula.
    for (int currentStep : { 1, 2, 3 }) {
        step.SetState(currentStep);
        for (int look = 0; look < 3; ++look) {
            EXPECT_EQ(looks[look]->ActiveSelf(), look == currentStep - 1)
                << "current step " << currentStep << " shows the " << (currentStep == 1 ? "coming" : currentStep == 2 ? "current" : "done") << " look";
        }
    }
}

TEST_F(LayoutWidgetsTest, ViewSwitchShowsOverTheCarViewAndMovesAsideForPanels)
{
    auto& window = Object("CarView").AddComponent<ARDisplayWindow>();
    window.canvasGroup = &window.Owner().AddComponent<CanvasGroup>();
    // Each panel gets a separate Main child, and the cases below open or close a panel by
    // switching that child while the panel object itself stays active.
    auto panel = [this](const std::string& name) -> FrameUI& {
        auto& object = Object(name);
        object.SetActive(false);
        auto& frame = object.AddComponent<FrameUI>();
        frame.mainUI = &object.CreateChild("Main");
        object.SetActive(true);
        return frame;
    };
    FrameUI& side = panel("Side");
    FrameUI& trunk = panel("Trunk");
    FrameUI& usp = panel("Usp");
    // The rectangle starts at (5, 5), a position that no case expects, so the first case already
    // proves that the widget places itself.
    auto& rect = Widget(Root(), "Switch", { 0.5f, 0.5f }, { 0.5f, 0.5f }, { 5, 5 }, { 100, 50 });
    auto& button = rect.Owner().CreateChild("Button");
    auto& view = rect.Owner().AddComponent<SwitchViewUI>();
    view.carDisplayUI = &window;
    // A panel in this list moves the switch aside, while the trunk and selling point panels set
    // next hide it altogether.
    view.frames = { Ref<FrameUI>(&side) };
    view.bootOrganizerUIManager = &trunk;
    view.uspUI = &usp;
    view.mainUI = &button;
    struct Case {
        float carViewAlpha;
        bool side, trunk, usp;
        ScreenOrientation orientation;
        bool shown;
        Vec2 position;
        const char* why;
    };
    const Case cases[] = {
        { 1.0f, false, false, false, ScreenOrientation::Portrait, true, { 0, 0 }, "over the visible car view" },
        { 0.0f, false, false, false, ScreenOrientation::Portrait, false, { 0, 0 }, "not while the car view is clear" },
        { 1.0f, false, true, false, ScreenOrientation::Portrait, false, { 0, 0 }, "not over the trunk organiser" },
        { 1.0f, false, false, true, ScreenOrientation::Portrait, false, { 0, 0 }, "not over the selling points" },
        { 1.0f, true, false, false, ScreenOrientation::Portrait, true, { -37, -180 }, "upright, aside while a side panel is open" },
        { 1.0f, true, false, false, ScreenOrientation::LandscapeLeft, true, { 0, 0 }, "on its side, in place even with a panel open" },
        { 1.0f, true, false, false, ScreenOrientation::LandscapeRight, true, { 0, 0 }, "the other side too" },
    };
    for (const Case& c : cases) {
        // All five inputs are set in each round, so no case inherits an open panel or an
        // orientation from the one before.
        window.canvasGroup->alpha = c.carViewAlpha;
        side.mainUI->SetActive(c.side);
        trunk.mainUI->SetActive(c.trunk);
        usp.mainUI->SetActive(c.usp);
        ScreenSize::Of(d.world).orientation = c.orientation;
        d.Step();
        EXPECT_EQ(button.ActiveSelf(), c.shown) << c.why;
        EXPECT_EQ(rect.AnchoredPosition(), c.position) << c.why;
    }
}

TEST_F(LayoutWidgetsTest, SizeFromParentTakesTheOffsetOfHowTheDeviceIsHeld)
{
    // Both anchors of each rectangle are the same point, so its size delta is its actual size and
    // can be compared directly.
    auto& parent = Widget(Root(), "Parent", { 0.5f, 0.5f }, { 0.5f, 0.5f }, { 0, 0 }, { 300, 200 });
    auto& rect = Widget(parent.Owner(), "Child", { 0.5f, 0.5f }, { 0.5f, 0.5f }, { 0, 0 }, { 10, 10 });
    auto& sizer = rect.Owner().AddComponent<SetUISizeFromParent>();
    sizer.modifyWidth = true;
    sizer.widthOffsetPortrait = -20.0f;
    sizer.widthOffsetLandscape = -60.0f;
    sizer.modifyHeight = true;
    sizer.heightOffsetPortrait = 5.0f;
    sizer.heightOffsetLandscape = 15.0f;
    struct Case {
        ScreenOrientation orientation;
        Vec2 size;
    };
    // The parent is 300 by 200. Upright gives 300 - 20 = 280 by 200 + 5 = 205, and on its side 300
    // - 60 = 240 by 200 + 15 = 215.
    const Case cases[] = {
        { ScreenOrientation::Portrait, { 280, 205 } },
        { ScreenOrientation::PortraitUpsideDown, { 280, 205 } },
        { ScreenOrientation::LandscapeLeft, { 240, 215 } },
        { ScreenOrientation::LandscapeRight, { 240, 215 } },
    };
    for (const Case& c : cases) {
        ScreenSize::Of(d.world).orientation = c.orientation;
        // Called directly, the update applies the offsets in every orientation, including the
        // upright one that the per-frame check further down leaves alone.
        sizer.UpdateUI();
        EXPECT_EQ(rect.SizeDelta(), c.size) << "orientation " << static_cast<int>(c.orientation) << " takes its own offsets on both axes";
    }

    // Held otherwise than the remembered (upright) way, it follows its parent every frame.
    ScreenSize::Of(d.world).orientation = ScreenOrientation::LandscapeLeft;
    // The landscape offsets turn the new parent size into 500 - 60 = 440 by 300 + 15 = 315.
    parent.SetSizeDelta({ 500, 300 });
    d.Step();
    EXPECT_EQ(rect.SizeDelta(), Vec2(440, 315)) << "on its side the rect follows its parent's new size";
    ScreenSize::Of(d.world).orientation = ScreenOrientation::Portrait;
    // An update here would give 80 by 105. The old 440 by 315 has to survive, which shows that the
    // frame step did no resizing.
    parent.SetSizeDelta({ 100, 100 });
    d.Step();
    EXPECT_EQ(rect.SizeDelta(), Vec2(440, 315)) << "upright, as remembered, it is left alone";
}

TEST_F(LayoutWidgetsTest, NestedScrollHandsCrossDragsToItsParent)
{
    // The outer view can move 1200 units sideways and the inner one 800 units up and down. Each
    // has its other axis turned off, so a moved x or y tells which view took the drag.
    auto& outer = View(Root(), "Outer", { 0, 0 }, { 800, 400 }, { 2000, 400 });
    outer.vertical = false;
    auto& nested = View<ScrollRectNested>(outer.content->Owner(), "Inner", { 0, 0 }, { 400, 400 }, { 400, 1200 });
    nested.horizontal = false;
    nested.SetParentScroll(&outer);
    struct Case {
        Vec2 from, to;
        bool outerMoves, innerMoves;
        const char* why;
    };
    // The horizontal and vertical distances are compared: 200 against 20 goes to the parent, 20
    // against 200 stays, and 100 against 100 also stays, because the horizontal one must be
    // strictly larger.
    const Case cases[] = {
        { { 300, 200 }, { 100, 220 }, true, false, "a mostly horizontal drag goes to the outer view" },
        { { 300, 100 }, { 320, 300 }, false, true, "a mostly vertical drag stays with the inner view" },
        { { 300, 100 }, { 200, 200 }, false, true, "an exactly diagonal drag stays with the inner view" },
    };
    for (const Case& c : cases) {
        // The previous drag left one of the contents moved. Both go back to zero so that any
        // offset found below comes from this case.
        outer.content->SetAnchoredPosition({ 0, 0 });
        nested.content->SetAnchoredPosition({ 0, 0 });
        d.Step();
        UiQuery::DragAt(d.world, c.from, c.to, 4, Stepper());
        EXPECT_EQ(outer.content->AnchoredPosition().x != 0.0f, c.outerMoves) << c.why;
        EXPECT_EQ(nested.content->AnchoredPosition().y != 0.0f, c.innerMoves) << c.why;
        EXPECT_FALSE(nested.routeToParent) << "the hand-over ends with the drag";
    }
}

TEST_F(LayoutWidgetsTest, CatalogueBackgroundTakesTheCentredCardsColour)
{
    auto& view = Box(Root(), "Cars", { 0, 200 }, { 1000, 400 });
    view.Owner().AddComponent<Image>();
    auto& content = RectTransform::Create(view.Owner(), "Content");
    content.StretchToParent();
    auto& container = Object("Container").AddComponent<CarContainerUI>();
    // Three distinct colours let the background's colour tell exactly which card it was taken
    // from.
    const ui::Color colours[3] = { { 1, 0, 0, 1 }, { 0, 1, 0, 1 }, { 0, 0, 1, 1 } };
    for (int i = 0; i < 3; ++i) {
        auto& card = Widget(content.Owner(), "Card" + std::to_string(i), { 0.5f, 0.5f }, { 0.5f, 0.5f }, { 0, 0 }, { 600, 300 });
        card.Owner().AddComponent<Image>();
        auto& icon = card.Owner().AddComponent<CarIconUI>();
        icon.bgImgNormalColor = colours[i];
        icon.UpdateUI();
        // Icons are added in card order, so a panel number from the scroll list is also the index
        // of its icon.
        container.carIcons.emplace_back(&icon);
    }
    auto& snap = view.Owner().AddComponent<ScrollSnap>();
    snap.content = &content;
    snap.Refresh();
    auto& background = Box(Root(), "Background", { 0, 0 }, { 10, 10 }).Owner().AddComponent<Image>();
    auto& listener = Object("Listener").AddComponent<ScrollCarIconsListener>();
    listener.scrollSnap = &snap;
    listener.carContainer = &container;
    listener.background = &background;
    // The component was added before its references existed. Switching it off and on makes it
    // subscribe again, now with the scroll list set.
    listener.SetEnabled(false);
    listener.SetEnabled(true);
    d.Step();
    EXPECT_EQ(background.color, colours[0]) << "the first card's colour at the start";

    snap.GoToPanel(2);
    // Moving to a panel takes several frames, so the test waits for the list to settle and then
    // gives the listener one more frame.
    ASSERT_TRUE(d.StepUntil([&] { return !snap.IsSettling(); })) << "the list settles";
    d.Step();
    EXPECT_EQ(listener.currentCarIconId, 2) << "the centred event names card 2";
    EXPECT_EQ(background.color, colours[2]) << "the background takes its colour";

    // The cards are numbered 0 to 2, so 3 is one past the end and must be ignored rather than used
    // as an index.
    snap.panelCentered.Invoke(3, 2);
    d.Step();
    EXPECT_EQ(listener.currentCarIconId, 2) << "a panel past the cards changes nothing";
    listener.SetEnabled(false);
    // Panel 0 would be a valid change, so the unchanged id shows that disabling removed the
    // subscription.
    snap.panelCentered.Invoke(0, 2);
    EXPECT_EQ(listener.currentCarIconId, 2) << "a disabled listener does not listen";
}

TEST_F(LayoutWidgetsTest, RenderQueueGoesOnTheRenderersOwnMaterials)
{
    auto& object = Object("Glass");
    object.SetActive(false);
    auto& renderer = object.AddComponent<MeshRenderer>();
    // This pointer is kept so the original can be inspected later. A queue written to it would
    // affect everything that shares the material.
    auto shared = std::make_shared<Material>();
    // Two materials are used so that setting just the first one would fail the test.
    renderer.SetSharedMaterials({ shared, std::make_shared<Material>() });
    auto& setter = object.AddComponent<SetRenderQueue>();
    setter.queue = 3100;
    object.SetActive(true);
    d.Step();
    ASSERT_EQ(renderer.Materials().size(), 2u);
    for (const auto& material : renderer.Materials()) {
        EXPECT_EQ(material->renderQueue, 3100) << "every material of the renderer draws at the set queue";
    }
    EXPECT_EQ(shared->renderQueue, -1) << "the shared asset is left alone";

    auto& bare = Object("Bare").AddComponent<MeshRenderer>();
    auto& none = bare.Owner().AddComponent<SetRenderQueue>();
    // With no materials there is nothing to set, and the update must not create instance copies as
    // a side effect.
    none.UpdateRenderQueue();
    EXPECT_FALSE(bare.HasInstanceMaterials()) << "a renderer without materials gets no copies";
}

TEST_F(LayoutWidgetsTest, ToggleExtenderRunsTheListOfTheNewState)
{
    auto& object = Object("Music");
    object.SetActive(false);
    auto& toggle = object.AddComponent<Toggle>();
    // The state is set without an event and before the extender exists, so the first recorded run
    // can come only from enabling.
    toggle.SetIsOnWithoutNotify(true);
    auto& extender = object.AddComponent<ToggleExtender>();
    extender.setOnEnable = true;
    std::vector<std::string> runs;
    extender.onToggledOn.Add([&] { runs.push_back("on"); });
    extender.onToggledOff.Add([&] { runs.push_back("off"); });
    object.SetActive(true);
    EXPECT_EQ(runs, std::vector<std::string>({ "on" })) << "enabling runs the list of the present state";
    toggle.SetIsOn(false);
    toggle.SetIsOn(true);
    EXPECT_EQ(runs, std::vector<std::string>({ "on", "off", "on" })) << "each change runs the list of its new state";
    extender.SetEnabled(false);
    // The toggle itself still changes here; the count stays at 3 because the extender no longer
    // hears it.
    toggle.SetIsOn(false);
    EXPECT_EQ(runs.size(), 3u) << "a disabled extender stops listening";
}

TEST_F(LayoutWidgetsTest, ToggleSizeFollowsItsState)
{
    // The starting 10 by 10 matches neither configured size, so each size seen below was set by
    // the widget. No frame is stepped, so the resizing has to happen within the call itself.
    auto& rect = Widget(Root(), "Tab", { 0.5f, 0.5f }, { 0.5f, 0.5f }, { 0, 0 }, { 10, 10 });
    rect.Owner().SetActive(false);
    auto& toggle = rect.Owner().AddComponent<Toggle>();
    auto& resize = rect.Owner().AddComponent<ToggleResizeOnSwitch>();
    resize.sizeOnToggled = { 200, 80 };
    resize.sizeOnUntoggled = { 120, 60 };
    rect.Owner().SetActive(true);
    EXPECT_EQ(rect.SizeDelta(), Vec2(120, 60)) << "sized for its state when enabled";
    toggle.SetIsOn(true);
    EXPECT_EQ(rect.SizeDelta(), Vec2(200, 80)) << "switched on, it takes the on size";
    toggle.SetIsOn(false);
    EXPECT_EQ(rect.SizeDelta(), Vec2(120, 60)) << "switched off, the off size";
}

TEST_F(LayoutWidgetsTest, AuthoredAlignmentIsReadOnceFromTheLabel)
{
    auto& label = Object("Label").AddComponent<Text>();
    label.alignment = TextAnchor::LowerCenter;
    auto& authored = label.Owner().AddComponent<TextAuthoredAlignment>();
    // The label changes after the component was added and no frame runs in between, so the value
    // must have been read when the component was added.
    label.alignment = TextAnchor::LowerRight;
    EXPECT_EQ(authored.HorizontalAlignment(), TextAuthoredAlignment::Center) << "the alignment the label had when the component came";
}

TEST_F(LayoutWidgetsTest, BackdropShowsWhileNeededAndFadesOutOtherwise)
{
    auto& app = Object("AppUIManager");
    // The manager stays inactive and is put into the singleton slot by hand, which gives the
    // backdrop a mode to read without running the rest of the manager.
    app.SetActive(false);
    auto& controller = app.AddComponent<AppUIManager>();
    d.world.SingletonSlot<AppUIManager>() = Ref<Component>(&controller);
    controller.mode = AppUIManager::CarDisplayAR;

    auto& ui = Object("Backdrop");
    ui.SetActive(false);
    auto& group = ui.AddComponent<CanvasGroup>();
    auto& screen = Object("Catalogue");
    auto& carView = Object("CarView");
    // The logic lives on another object than the backdrop it controls, so it keeps running while
    // that backdrop is switched off.
    auto& backdrop = Object("BackdropLogic").AddComponent<UIBackground>();
    backdrop.ui = &ui;
    backdrop.canvasGroup = &group;
    backdrop.carDisplayObject = &carView;
    backdrop.alwaysDisplayObjects = { Ref<SceneObject>(&screen) };
    d.Step();
    EXPECT_TRUE(ui.ActiveSelf()) << "a screen that needs the backdrop shows it";

    screen.SetActive(false);
    // At 2 per second, a quarter of a second takes the opacity from 1 to 0.5. The tolerance leaves
    // room for the time one frame covers.
    d.StepSeconds(0.25f);
    EXPECT_TRUE(ui.ActiveSelf()) << "without one it fades out first";
    EXPECT_NEAR(group.alpha, 0.5f, 0.05f) << "at 2 per second";
    // The need returns while the fade is under way. The fade is not reversed: it runs to its end,
    // and the next frame shows the backdrop again.
    screen.SetActive(true);
    EXPECT_TRUE(d.StepUntil([&] { return !ui.ActiveSelf(); }, 20)) << "needed again mid-fade, the fade still ends with the backdrop hidden";
    d.Step();
    EXPECT_TRUE(ui.ActiveSelf()) << "for one frame, then it is back";
    EXPECT_EQ(group.alpha, 1.0f) << "at full opacity";

    // With the catalogue off, the mode and the car view alone decide whether the backdrop is
    // needed.
    screen.SetActive(false);
    controller.mode = AppUIManager::CarDisplay3D;
    carView.SetActive(false);
    // A full fade lasts half a second, so a backdrop that was not needed would be gone after this
    // one.
    d.StepSeconds(1.0f);
    EXPECT_TRUE(ui.ActiveSelf()) << "the 3D studio without its car view needs the backdrop";
    carView.SetActive(true);
    d.StepSeconds(1.0f);
    EXPECT_FALSE(ui.ActiveSelf()) << "with the car view up it goes";
}

/*
 * Builds sliding drawers, a snapping carousel and a snap panel as live scene objects, drives them
 * with simulated time and touches, and checks where they end up. Drawer tests go through
 * MakeDrawer, which wires a menu to its container, backdrop, mask and captions and returns
 * pointers into the fixture's scene. Carousel tests call MakeCarousel and then FillCarousel, whose
 * click handlers write back into the Carousel held by the test body. Slides and delayed actions
 * advance as the test driver steps, so several tests read a value just before a delay ends and
 * again just after it.
 */
#include "../engine/ui/UiFixture.h"

#include "UI/ConfiguratorEltUI.h"
#include "UI/MainMenu.h"
#include "UI/MenuButton.h"
#include "UI/SlideSnapPanel.h"
#include "UI/SlidingMenu.h"
#include "UI/SlidingMenuSnap.h"

#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/ScrollSnap.h"
#include "engine/ui/Text.h"

using namespace uitest;

namespace {

// Raw pointers to parts owned by the scene, valid while the fixture's world keeps those objects.
// The captions are in button order, so front and back are the labels that closing leaves visible.
struct Drawer {
    SlidingMenu* menu { nullptr };
    RectTransform* rect { nullptr };
    CanvasGroup* backdrop { nullptr };
    RectMask2D* mask { nullptr };
    std::vector<SceneObject*> captions;
};

struct SlidingMenuTest : UiFixture {
    // A horizontal drawer of `buttons` buttons on the 1000 x 800 screen,
    // sliding 2000 units a second, unscaled (no canvas scaler).
    template<typename Menu = SlidingMenu>
    Drawer MakeDrawer(int buttons, const std::string& name = "Drawer", SlidingMenu::SlidingMenuAxis axis = SlidingMenu::X)
    {
        Drawer out;
        auto& rect = Widget(Root(), name, { 1, 0 }, { 1, 0 }, { 0, 0 }, { 100, 150 }, { 0, 0 });
        auto& object = rect.Owner();
        // The object stays inactive while components and references are added and is activated at
        // the end, so the menu first becomes active with its container, backdrop, mask and axis
        // already set.
        object.SetActive(false);
        auto& container = RectTransform::Create(object, "Container").Owner();
        auto& backdropObject = RectTransform::Create(Root(), name + "Backdrop").Owner();
        out.backdrop = &backdropObject.AddComponent<CanvasGroup>();
        out.mask = &object.AddComponent<RectMask2D>();
        auto& menu = object.AddComponent<Menu>();
        for (int i = 0; i < buttons; ++i) {
            auto& buttonObject = RectTransform::Create(container, "Button" + std::to_string(i)).Owner();
            auto& button = buttonObject.AddComponent<MenuButton>();
            auto& caption = RectTransform::Create(buttonObject, "Caption").Owner();
            button.textUI = &caption.AddComponent<Text>();
            menu.buttons.emplace_back(&button);
            out.captions.push_back(&caption);
        }
        menu.mainContainer = &container;
        menu.bg = out.backdrop;
        menu.mask2DForScrolling = out.mask;
        menu.slidingSpeed = 2000.0f;
        menu.recalculateSize = true;
        menu.menuAxis = axis;
        object.SetActive(true);
        out.menu = &menu;
        out.rect = &rect;
        return out;
    }

    // Reads each label's own active flag, so labels inside an inactive container are not counted
    // as hidden: a closed drawer with one button gives 0 even though its button does not show.
    static int HiddenCaptions(const Drawer& drawer)
    {
        return static_cast<int>(std::count_if(drawer.captions.begin(), drawer.captions.end(), [](SceneObject* c) { return !c->ActiveSelf(); }));
    }
};

}

// Each button takes 150 + 50 units and the drawer one more for its own
// button; the closed drawer sits at half the 50-unit margin.
TEST_F(SlidingMenuTest, DrawerOpensAndClosesToItsPositionsForAnyNumberOfButtons)
{
    struct Case {
        int buttons;
        float length;
        bool masked;
        // Equals the number of inner labels: with 5 buttons the 3 between the ends go, while with
        // 1 button the same label is both first and last and stays.
        int hiddenAfterClose;
    };
    const Case cases[] = {
        { 0, 200.0f, false, 0 },
        { 1, 400.0f, false, 0 },
        // 1200 units of buttons on a 1000-pixel screen: the drawer is the screen long and scrolls them.
        { 5, 1000.0f, true, 3 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("buttons: " + std::to_string(c.buttons));
        Drawer drawer = MakeDrawer(c.buttons, "Drawer" + std::to_string(c.buttons));
        auto& menu = *drawer.menu;
        d.Step();
        EXPECT_EQ(menu.currentLength, c.length) << "the drawer is as long as its buttons need, at most the screen";
        EXPECT_EQ(drawer.rect->SizeDelta().x, c.length) << "its rect takes that length along its axis";
        EXPECT_EQ(drawer.mask->IsEnabled(), c.masked) << "the buttons scroll behind the mask only when they do not fit";
        EXPECT_EQ(drawer.rect->AnchoredPosition(), Vec2(25.0f, 0.0f)) << "closed, the drawer sits at half the margin";
        EXPECT_FALSE(menu.mainContainer->ActiveSelf()) << "closed, its buttons are hidden";
        EXPECT_EQ(drawer.backdrop->alpha, 0.0f) << "closed, the backdrop is clear";

        menu.SwitchMenu();
        EXPECT_TRUE(menu.isOpen) << "SwitchMenu opens at once";
        EXPECT_TRUE(menu.mainContainer->ActiveSelf()) << "the buttons show as the drawer starts to slide";
        // The longest slide runs from 25 to -1000, which is 1025 units or about 0.51 s at 2000
        // units a second, so one second covers every case.
        d.StepSeconds(1.0f);
        EXPECT_EQ(drawer.rect->AnchoredPosition(), Vec2(-c.length, 0.0f)) << "open, the drawer has slid its length in";
        EXPECT_EQ(drawer.backdrop->alpha, 1.0f) << "open, the backdrop is opaque";
        EXPECT_TRUE(drawer.backdrop->blocksRaycasts) << "and takes taps";
        EXPECT_EQ(HiddenCaptions(drawer), 0) << "open, every label shows";

        menu.SwitchMenu();
        EXPECT_FALSE(menu.isOpen) << "SwitchMenu closes at once";
        d.StepSeconds(1.0f);
        EXPECT_EQ(drawer.rect->AnchoredPosition(), Vec2(25.0f, 0.0f)) << "closed again at half the margin";
        EXPECT_FALSE(menu.mainContainer->ActiveSelf()) << "the buttons are hidden again";
        EXPECT_FALSE(drawer.backdrop->blocksRaycasts) << "the backdrop lets taps through";
        EXPECT_EQ(HiddenCaptions(drawer), c.hiddenAfterClose) << "closing hides every label but the first and the last";
        if (c.buttons == 5) {
            EXPECT_TRUE(drawer.captions.front()->ActiveSelf() && drawer.captions.back()->ActiveSelf()) << "the end labels stay";
        }
    }
}

TEST_F(SlidingMenuTest, VerticalDrawerOpensUpByItsLengthAndTheOffset)
{
    Drawer drawer = MakeDrawer(1, "Column", SlidingMenu::Y);
    auto& offset = Widget(Root(), "Offset", { 0, 0 }, { 0, 0 }, { 0, 40 }, { 10, 10 });
    // What counts is the offset's anchored y of 40, not its 10-unit size: open is 400 + 40 = 440,
    // while the closed position ignores the offset and stays at 25.
    drawer.menu->positionOffset = &offset;
    d.Step();
    EXPECT_EQ(drawer.menu->currentLength, 400.0f) << "two lengths of a button, along the screen's height";
    EXPECT_EQ(drawer.rect->AnchoredPosition(), Vec2(0.0f, 25.0f)) << "closed at half the margin, upwards";
    drawer.menu->SwitchMenu();
    d.StepSeconds(1.0f);
    EXPECT_EQ(drawer.rect->AnchoredPosition(), Vec2(0.0f, 440.0f)) << "open at its length plus the offset's height";
    drawer.menu->SwitchMenu();
    d.StepSeconds(1.0f);
    EXPECT_EQ(drawer.rect->AnchoredPosition(), Vec2(0.0f, 25.0f)) << "closed again";
}

TEST_F(SlidingMenuTest, SizeFollowsTheSwitchAndTheScreen)
{
    // Set before the drawers are measured. Four buttons need (4 + 1) x 200 = 1000 units, which on
    // a 1000-wide screen would equal the cap; at 1200 the length can only come from the buttons.
    ScreenSize::Of(d.world).size = { 1200.0f, 800.0f };
    Drawer fixed = MakeDrawer(4, "Fixed");
    // MakeDrawer has already activated the menu with recalculateSize true, yet clearing it here
    // still counts, because the size is not applied until the first step.
    fixed.menu->recalculateSize = false;
    Drawer sized = MakeDrawer(4, "Sized");
    d.Step();
    EXPECT_EQ(fixed.rect->SizeDelta(), Vec2(100.0f, 150.0f)) << "without recalculateSize the rect keeps its size";
    EXPECT_EQ(sized.menu->currentLength, 1000.0f) << "four buttons and the drawer's own need 1000 units";
    EXPECT_FALSE(sized.mask->IsEnabled()) << "they fit the 1200-pixel screen: no scrolling";

    sized.menu->hasOpenCloseButtonOutside = true;
    sized.menu->iconWidth = 150.0f;
    // Called directly so that the two new settings count without waiting for a screen change. The
    // need drops from 5 x 200 to 4 x 200 = 800.
    sized.menu->InitSize();
    EXPECT_EQ(sized.menu->currentLength, 800.0f) << "with the button outside, the drawer needs no room for it";

    // Turning the device measures the drawer again 0.2 s later.
    ScreenSize::Of(d.world).size = { 600.0f, 800.0f };
    ScreenSize::Of(d.world).orientation = ScreenOrientation::Portrait;
    d.Step();
    EXPECT_EQ(sized.menu->currentLength, 800.0f) << "not at once";
    d.StepSeconds(0.25f);
    // The buttons still need 800 units, but the turned screen leaves 600 - 150 (iconWidth) - 50
    // (margin) = 400, so the length is capped and the mask comes on.
    EXPECT_EQ(sized.menu->currentLength, 400.0f) << "then the 600-pixel screen less the outside button";
    EXPECT_TRUE(sized.mask->IsEnabled()) << "and the buttons scroll";
}

TEST_F(SlidingMenuTest, OpenAndCloseMenuRaiseAtOnceAndSettleOneSecondLater)
{
    Drawer drawer = MakeDrawer(2);
    auto& menu = *drawer.menu;
    menu.hasOpenCloseButtonOutside = true;
    int opened = 0, closed = 0;
    menu.onMenuOpen.Add([&] { ++opened; });
    menu.onMenuClose.Add([&] { ++closed; });
    d.Step();

    menu.CloseMenu();
    EXPECT_EQ(closed, 1) << "CloseMenu raises its event even on a closed drawer";
    d.StepSeconds(1.2f);
    EXPECT_TRUE(menu.Owner().ActiveSelf()) << "but a closed drawer has nothing to close";

    menu.OpenMenu();
    EXPECT_EQ(opened, 1) << "OpenMenu raises its event at once";
    EXPECT_FALSE(menu.isOpen) << "isOpen waits for the routine";
    d.StepSeconds(0.9f);
    EXPECT_FALSE(menu.isOpen) << "still not open after 0.9 s";
    d.StepSeconds(0.2f);
    EXPECT_TRUE(menu.isOpen) << "open 1 s after OpenMenu";
    menu.OpenMenu();
    EXPECT_EQ(opened, 2) << "a second OpenMenu only raises the event";

    menu.CloseMenu();
    d.StepSeconds(1.1f);
    EXPECT_FALSE(menu.isOpen) << "closed 1 s after CloseMenu";
    // The protection given by OpenMenu lasts for one close: it spares the object here, this close
    // clears cancelClose, and the CloseMenu at the end of the test does hide the object.
    EXPECT_TRUE(menu.Owner().ActiveSelf()) << "the open that ended before keeps the menu's object shown";
    EXPECT_FALSE(menu.cancelClose) << "the close clears cancelClose";

    // Opened by the switch, a close through CloseMenu hides the whole menu.
    menu.SwitchMenu();
    d.StepSeconds(1.0f);
    menu.CloseMenu();
    d.StepSeconds(1.1f);
    EXPECT_FALSE(menu.Owner().ActiveSelf()) << "with the button outside and no open since, the menu's object goes";
}

TEST_F(SlidingMenuTest, MainMenuSlidesAwayThenOpensTheSubDrawer)
{
    Drawer sub = MakeDrawer(2, "Colors");
    Drawer main = MakeDrawer<MainMenu>(3, "Main");
    auto& bar = static_cast<MainMenu&>(*main.menu);
    bar.colorsMenu = sub.menu;
    d.Step();
    bar.SwitchMenu();
    d.StepSeconds(1.0f);

    bar.OpenColorsMenu();
    // An ordinary close would hide just the middle one of the three labels; here all three go, and
    // before any step has run.
    EXPECT_EQ(HiddenCaptions(main), 3) << "the bar hides every label as it slides away";
    d.StepSeconds(0.08f);
    EXPECT_FALSE(sub.menu->isOpen) << "the sub-drawer waits 0.1 s";
    d.StepSeconds(0.04f);
    EXPECT_TRUE(sub.menu->isOpen) << "then switches open";
    d.StepSeconds(1.0f);
    // The bar leaves vertically although its drawer axis is X: y goes down to -150, the 150-unit
    // height that MakeDrawer gave the rect.
    EXPECT_EQ(main.rect->AnchoredPosition().y, -150.0f) << "the bar went down by its height";
    EXPECT_FALSE(main.menu->mainContainer->ActiveSelf()) << "and hid its buttons";

    bar.OpenFromSubMenu();
    d.StepSeconds(1.0f);
    EXPECT_EQ(main.rect->AnchoredPosition().y, 0.0f) << "back from the sub-drawer, the bar is up again";
    EXPECT_EQ(HiddenCaptions(main), 0) << "with its labels";

    // The bar measures itself again 1 s after its size changes.
    main.rect->SetSizeDelta({ 300.0f, 150.0f });
    d.StepSeconds(0.9f);
    EXPECT_EQ(main.rect->SizeDelta().x, 300.0f) << "not before 1 s";
    d.StepSeconds(0.2f);
    EXPECT_EQ(main.rect->SizeDelta().x, 800.0f) << "then back to the length of its three buttons and its own";
}

namespace {

// Must stay at one address once FillCarousel has run, because the click handlers keep a reference
// to it and append to clicks.
struct Carousel {
    SlidingMenuSnap* snap { nullptr };
    RectTransform* items { nullptr };
    Text* indicator { nullptr };
    std::vector<int> clicks;
};

// Five 200-unit elements, 220 apart, on a carousel centred on the screen
// whose centre is the reference point.
Carousel MakeCarousel(SceneObject& root)
{
    Carousel out;
    auto& view = UiFixture::Widget(root, "Carousel", { 0.5f, 0.5f }, { 0.5f, 0.5f }, { 0, 0 }, { 1000, 300 });
    view.Owner().AddComponent<Image>();
    view.Owner().AddComponent<CanvasGroup>();
    auto& items = UiFixture::Widget(view.Owner(), "Items", { 0.5f, 0.5f }, { 0.5f, 0.5f }, { 0, 0 }, { 0, 0 });
    auto& snap = view.Owner().AddComponent<SlidingMenuSnap>();
    snap.itemsParent = &items;
    snap.refPoint = &view.Owner();
    snap.autoSwitchOrientation = false;
    out.indicator = &UiFixture::Widget(root, "Indicator", { 0, 0 }, { 0, 0 }, { 0, 0 }, { 100, 20 }).Owner().AddComponent<Text>();
    snap.indicatorText = out.indicator;
    out.snap = &snap;
    out.items = &items;
    return out;
}

void FillCarousel(Carousel& c, int count)
{
    c.snap->Reset();
    for (int i = 0; i < count; ++i) {
        // Element i sits at 220 x i inside the items parent, so bringing it to the reference point
        // means moving the parent to -220 x i: -220 for element 1, -440 for element 2.
        auto& rect = UiFixture::Widget(c.items->Owner(), "Elt" + std::to_string(i), { 0.5f, 0.5f }, { 0.5f, 0.5f }, { 220.0f * i, 0 }, { 200, 200 });
        rect.Owner().AddComponent<Image>();
        auto& elt = rect.Owner().AddComponent<ConfiguratorEltUI>();
        elt.button = &rect.Owner().AddComponent<Button>();
        elt.text = &RectTransform::Create(rect.Owner(), "Label").Owner().AddComponent<Text>();
        elt.text->SetText("Paint " + std::to_string(i));
        // The index is captured by value because the loop variable is gone by the time of a click;
        // the Carousel is captured by reference so that clicks reach the caller's object.
        elt.button->onClick.Add([&c, i] { c.clicks.push_back(i); });
        c.snap->AddItem(elt);
    }
    c.snap->SelectItem(0, true, false);
}

}

TEST_F(SlidingMenuTest, CarouselSettlesOnTheElementNearestTheReferencePoint)
{
    Carousel c = MakeCarousel(Root());
    FillCarousel(c, 5);
    d.Step(8);
    EXPECT_EQ(c.items->AnchoredPosition().x, 0.0f) << "the first element starts at the reference point";
    EXPECT_EQ(c.indicator->text, "Paint 0") << "and the indicator names it";
    // 5 x 200 + 4 x 20 = 1080. The value is negative because the items move left, towards negative
    // x, to bring later elements to the reference point.
    EXPECT_EQ(c.snap->Extent(), -1080.0f) << "five elements of 200 with 20 between reach 1080 units";

    // A slow release (last movement 0.4 px) does not coast: the element at
    // 70 units from the reference point is nearer than the one at 150.
    d.TouchDown(0, { 600, 400 });
    d.Step();
    // The first move, from 600 to 580, starts the drag without moving the items, so the distance
    // counts from 580: 310.4 - 580 = -269.6.
    for (float x : { 580.0f, 450.0f, 310.0f, 310.4f }) {
        d.TouchMove(0, { x, 400 });
        d.Step();
    }
    const float released = c.items->AnchoredPosition().x;
    EXPECT_NEAR(released, -269.6f, 0.01f) << "the elements followed the finger from where the drag began";
    d.TouchUp(0, { 310.4f, 400 });
    d.StepSeconds(1.0f);
    // At -269.6, element 1 is 49.6 units from the reference point (220 - 269.6) and element 2 is
    // 170.4 away (440 - 269.6), so the magnet picks element 1 and pulls the items to -220.
    EXPECT_EQ(c.items->AnchoredPosition().x, -220.0f) << "the magnet brings element 1 to the reference point";
    EXPECT_EQ(c.snap->currentItem, 1) << "element 1 is the current one";
    EXPECT_EQ(c.indicator->text, "Paint 1") << "the indicator names it";
    EXPECT_TRUE(c.clicks.empty()) << "settling never clicks an element while clikToAction holds";

    // A flick (last movement 20 px) coasts faster each frame until it passes
    // the start, then settles on the element nearest the reference point.
    d.TouchDown(0, { 300, 400 });
    d.Step();
    for (float x : { 320.0f, 340.0f, 360.0f }) {
        d.TouchMove(0, { x, 400 });
        d.Step();
    }
    d.TouchUp(0, { 360.0f, 400 });
    d.Step(2);
    // From -220 the drag alone adds 360 - 320 = 40 and leaves the items near -180, so a position
    // above 0 two frames after the release has to come from coasting.
    EXPECT_GT(c.items->AnchoredPosition().x, 0.0f) << "the coasting carousel passed its start";
    d.StepSeconds(1.0f);
    EXPECT_EQ(c.snap->currentItem, 0) << "and settled on the first element";
    EXPECT_EQ(c.items->AnchoredPosition().x, 0.0f) << "with it at the reference point";

    // A drag past the start stops at the start.
    d.TouchDown(0, { 300, 400 });
    d.Step();
    // Without a limit the finger would carry the items to 999 - 320 = 679. The stop at 0 holds
    // while dragging, whereas the coast above was able to run past it before settling.
    for (float x : { 320.0f, 700.0f, 999.0f }) {
        d.TouchMove(0, { x, 400 });
        d.Step();
    }
    EXPECT_LE(c.items->AnchoredPosition().x, 0.0f) << "the carousel never passes its start";
    d.TouchUp(0, { 999.0f, 400 });
    d.StepSeconds(1.0f);
}

TEST_F(SlidingMenuTest, CarouselSelectionByIndexAndTap)
{
    Carousel c = MakeCarousel(Root());
    FillCarousel(c, 3);
    d.Step(8);
    for (int bad : { -1, 3 }) {
        c.snap->SelectItem(bad, true, true);
        d.Step(8);
        EXPECT_EQ(c.indicator->text, "Paint 0") << "SelectItem(" << bad << ") is out of range and changes nothing";
        EXPECT_EQ(c.snap->currentItem, 0) << "the current element stays";
    }
    c.snap->SelectItem(2, true, true);
    d.Step(8);
    EXPECT_EQ(c.items->AnchoredPosition().x, -440.0f) << "an instant selection lands on the element";
    EXPECT_TRUE(c.clicks.empty()) << "activateClick is ignored while clikToAction holds";

    c.snap->clikToAction = false;
    // The move is animated this time, and the click comes when the magnet settles, so the wait has
    // to come before the check. Comparing the whole vector also rules out a second click.
    c.snap->SelectItem(1, false, true);
    d.StepSeconds(1.0f);
    EXPECT_EQ(c.clicks, std::vector<int>({ 1 })) << "without clikToAction the magnet clicks the element it settles on";
    EXPECT_EQ(c.items->AnchoredPosition().x, -220.0f) << "after moving it to the reference point";

    // The current element is selected again 0.2 s after the carousel changes size.
    c.items->SetAnchoredPosition({ -10.0f, 0.0f });
    c.snap->GetComponent<RectTransform>()->SetSizeDelta({ 900, 300 });
    d.StepSeconds(0.4f);
    EXPECT_EQ(c.items->AnchoredPosition().x, -220.0f) << "a size change puts the current element back";
}

TEST_F(SlidingMenuTest, CarouselFadesAndStaticOneNeverMoves)
{
    Carousel c = MakeCarousel(Root());
    FillCarousel(c, 3);
    auto& group = *c.snap->GetComponent<CanvasGroup>();
    d.Step(8);
    c.snap->DisplayInstantaneous(false);
    EXPECT_FALSE(c.snap->IsDisplayed()) << "hidden at once";
    EXPECT_EQ(group.alpha, 0.0f) << "fully clear";
    c.snap->Display(true);
    // The two waits of 0.2 s fall on either side of the fade's end at about 0.33 s.
    d.StepSeconds(0.2f);
    EXPECT_GT(group.alpha, 0.0f) << "the fade is under way";
    EXPECT_FALSE(c.snap->IsOpen()) << "taps wait for the fade's end";
    d.StepSeconds(0.2f);
    EXPECT_EQ(group.alpha, 1.0f) << "shown after about 1/3 s";
    EXPECT_TRUE(c.snap->IsDisplayed()) << "and takes taps";

    c.snap->isStatic = true;
    UiQuery::DragAt(d.world, { 600, 400 }, { 200, 400 }, 4, Stepper());
    d.StepSeconds(0.5f);
    EXPECT_EQ(c.items->AnchoredPosition().x, 0.0f) << "a static carousel ignores drags";
}

TEST_F(SlidingMenuTest, SnapPanelSetsItsListsUpAgainAfterAResize)
{
    auto& panel = Widget(Root(), "Panel", { 0, 0 }, { 1, 1 }, { 0, 0 }, { 0, 0 });
    panel.Owner().AddComponent<SlideSnapPanel>();
    auto& view = Box(panel.Owner(), "List", { 0, 0 }, { 600, 300 });
    auto& content = RectTransform::Create(view.Owner(), "Content");
    content.StretchToParent();
    for (int i = 0; i < 3; ++i) {
        // All three cards start at x 0, so the positions read below come from the list's own
        // placement.
        Widget(content.Owner(), "Card" + std::to_string(i), { 0.5f, 0.5f }, { 0.5f, 0.5f }, { 0, 0 }, { 300, 200 });
    }
    auto& snap = view.Owner().AddComponent<ScrollSnap>();
    snap.content = &content;
    snap.Refresh();
    d.Step();
    auto* card1 = content.Owner().Find("Card1")->GetComponent<RectTransform>();
    EXPECT_EQ(card1->AnchoredPosition().x, 300.0f) << "the list places its cards one card apart";

    // Changed before the panel is resized, so that the later set-up has something new to show:
    // card 1 moves from 1 x 300 to 1 x 400 although its own width stays 300.
    content.Owner().Find("Card0")->GetComponent<RectTransform>()->SetSizeDelta({ 400, 200 });
    // The panel is stretched over its parent, so a right offset of -100 narrows it by 100 units;
    // that resize starts the 0.2 s wait.
    panel.SetOffsetMax({ -100.0f, 0.0f });
    d.StepSeconds(0.1f);
    EXPECT_EQ(card1->AnchoredPosition().x, 300.0f) << "not set up again before 0.2 s";
    d.StepSeconds(0.2f);
    EXPECT_EQ(card1->AnchoredPosition().x, 400.0f) << "then placed by the first card's new size";
}

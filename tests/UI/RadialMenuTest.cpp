/*
 * Drives a RadialMenu through layout, selection, drags, taps and fades on a simulated screen. The
 * fixture wires up a wheel and activates it; stepping the driver then lets the menu place its
 * items and turn the wheel until the selected button is at 90 degrees, the top. The tests touch
 * the screen or call the menu, step time on, and read back angles, buttons and canvas groups. A
 * button's angle on screen is its own plus the wheel's, so the wheel has to stand at 90 minus the
 * button's angle to bring it to the top.
 */
#include "../engine/ui/UiFixture.h"

#include "UI/RadialMenu.h"
#include "UI/RadialMenuButton.h"
#include "UI/RadialMenuItem.h"

#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

using namespace uitest;

namespace {

// A wheel centred at (500, 200) on the 1000 x 800 screen, its buttons 200
// units from the centre. The items are given by kind: 'B' a button, 'S' a separator.
struct RadialMenuTest : UiFixture {
    RadialMenu* menu { nullptr };
    SceneObject* wheel { nullptr };
    SceneObject* items { nullptr };
    // The two groups fade separately: mainGroup covers the whole menu and follows Display,
    // iconsGroup covers the items and follows Open and Close.
    CanvasGroup* mainGroup { nullptr };
    CanvasGroup* iconsGroup { nullptr };
    // The items made by MakeWheel, separators included. MakeWheel appends without clearing, so a
    // test that builds several wheels must empty this before each one.
    std::vector<SceneObject*> itemObjects;

    RadialMenuTest() { ScreenSize::Of(d.world).orientation = ScreenOrientation::Portrait; }

    // Static so that an iconTemplate lambda without captures can call it. Picture, button and
    // label sit under one child because the menu places an item's first child at the radius, while
    // the item itself holds the angle.
    static RadialMenuButton& MakeButton(SceneObject& parent, const std::string& name)
    {
        auto& object = RectTransform::Create(parent, name).Owner();
        auto& entry = object.AddComponent<RadialMenuButton>();
        auto& visual = Widget(object, "Visual", { 0.5f, 0.5f }, { 0.5f, 0.5f }, { 0, 0 }, { 60, 60 });
        visual.Owner().AddComponent<Image>();
        entry.visual = &visual.Owner();
        entry.button = &visual.Owner().AddComponent<Button>();
        entry.iconUI = visual.Owner().GetComponent<Image>();
        entry.textUI = &RectTransform::Create(visual.Owner(), "Label").Owner().AddComponent<Text>();
        return entry;
    }

    void MakeWheel(const std::string& kinds, float minAngle, float maxAngle)
    {
        auto& rect = Widget(Root(), "Radial", { 0.5f, 0.0f }, { 0.5f, 0.0f }, { 0, 200 }, { 100, 100 });
        auto& object = rect.Owner();
        // Stays inactive until every reference and angle is set, so the menu starts up fully
        // wired.
        object.SetActive(false);
        mainGroup = &object.AddComponent<CanvasGroup>();
        // Raised 200 above the wheel's centre, the area is centred at (500, 400) and at 1000 x 800
        // covers the whole screen, so a drag may start far from the buttons.
        auto& area = Widget(object, "DragArea", { 0.5f, 0.5f }, { 0.5f, 0.5f }, { 0, 200 }, { 1000, 800 });
        wheel = &RectTransform::Create(object, "Wheel").Owner();
        items = &RectTransform::Create(*wheel, "Items").Owner();
        iconsGroup = &items->AddComponent<CanvasGroup>();
        for (size_t i = 0; i < kinds.size(); ++i) {
            const std::string name = "Item" + std::to_string(i);
            if (kinds[i] == 'S') {
                auto& separator = RectTransform::Create(*items, name).Owner();
                separator.AddComponent<RadialMenuSeparator>();
                RectTransform::Create(separator, "Line");
                itemObjects.push_back(&separator);
            } else {
                itemObjects.push_back(&MakeButton(*items, name).Owner());
            }
        }
        auto& open = RectTransform::Create(object, "Open").Owner().AddComponent<Button>();
        auto& close = RectTransform::Create(object, "Close").Owner().AddComponent<Button>();
        menu = &object.AddComponent<RadialMenu>();
        menu->rotationParent = wheel;
        menu->itemsParent = items;
        menu->minAngle = minAngle;
        menu->maxAngle = maxAngle;
        menu->width = 200.0f;
        menu->dragArea = &area.Owner().AddComponent<Image>();
        menu->iconsCanvasGroup = iconsGroup;
        menu->openButton = &open;
        menu->closeButton = &close;
        object.SetActive(true);
    }

    float WheelAngle() const { return RadialMenu::LocalAngle(*wheel); }
    // The index counts buttons, not items: in "BBSB" button 2 is item 3. It must be within the
    // list.
    RadialMenuButton& ButtonAt(int i) const { return *menu->buttons[static_cast<size_t>(i)]; }

    void OpenAndWait()
    {
        // Half a second outlasts the opening fade of about 1/3 s; a Close sent before the fade
        // ends would be ignored.
        menu->Open();
        d.StepSeconds(0.5f);
    }
};

// fmod keeps the sign of its input, so one call is not enough: -90 stays -90, becomes 270 after
// adding 360, and 370 becomes 10, then 370, then 10 again.
float Normalised(float angle)
{
    return std::fmod(std::fmod(angle, 360.0f) + 360.0f, 360.0f);
}

}

TEST_F(RadialMenuTest, ItemsAreSpreadOverTheSpanAndTheMiddleButtonIsSelected)
{
    struct Case {
        std::string kinds;
        float minAngle, maxAngle;
        std::vector<float> angles;
        float wheel;
        const char* why;
    };
    // Without separators the gap is the span divided by the number of buttons: 120 / 5 = 24. For
    // "BB" that gives 180 / 2 = 90, which is above 60 and so becomes 30. The selected button is
    // half the item count, with halves going to the even number: 2.5 gives 2, 3.5 gives 4, 1.5
    // gives 2. The expected wheel angle lies in 0 to 360: for seven buttons 90 - 102.857 = -12.857
    // reads as 347.143.
    const Case cases[] = {
        { "BBBBB", 30.0f, 150.0f, { 30.0f, 54.0f, 78.0f, 102.0f, 126.0f }, 12.0f, "five buttons 24 degrees apart; button 2 at the top" },
        { "BBSB", 0.0f, 90.0f, { 0.0f, 33.333f, 43.333f, 53.333f }, 36.667f,
            "a separator takes 10 degrees either side; n = 4 selects button 2, the item after the separator" },
        { "BB", 0.0f, 180.0f, { 0.0f, 30.0f }, 60.0f, "a gap above 60 degrees becomes the default 30" },
        { "BBBBBBB", 0.0f, 180.0f, { 0.0f, 25.714f, 51.429f, 77.143f, 102.857f, 128.571f, 154.286f }, 347.143f,
            "seven buttons: 3.5 rounds to button 4" },
        { "BBB", 170.0f, 230.0f, { 170.0f, 190.0f, 210.0f }, 240.0f, "angles past 180 are stored as negative turns and read back" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kinds + " from " + std::to_string(c.minAngle));
        itemObjects.clear();
        MakeWheel(c.kinds, c.minAngle, c.maxAngle);
        d.Step(2);
        ASSERT_EQ(itemObjects.size(), c.angles.size());
        for (size_t i = 0; i < c.angles.size(); ++i) {
            EXPECT_NEAR(RadialMenu::LocalAngle(*itemObjects[i]), c.angles[i], 1e-3f) << "item " << i << " sits at its angle";
            EXPECT_EQ(itemObjects[i]->Child(0)->GetComponent<RectTransform>()->AnchoredPosition().x, 200.0f)
                << "item " << i << "'s first child is placed at the radius";
        }
        EXPECT_NEAR(WheelAngle(), c.wheel, 1e-3f) << c.why;
        menu->Owner().SetActive(false);
        d.world.Destroy(menu->Owner());
        d.Step();
    }
}

TEST_F(RadialMenuTest, SelectedButtonGrowsAndShowsItsLabel)
{
    MakeWheel("BBBBB", 30.0f, 150.0f);
    d.Step(3);
    // The wheel stands at 12 degrees, so button 2 is exactly at the top and its neighbours are 24
    // degrees away, outside the 10 degrees within which a picture grows.
    for (int i = 0; i < 5; ++i) {
        auto& entry = ButtonAt(i);
        EXPECT_NEAR(entry.visual->GetTransform().LocalScale().x, i == 2 ? 1.5f : 1.0f, 1e-4f)
            << "button " << i << ": 1.5 times at the selection angle, 1 beyond 10 degrees";
        EXPECT_EQ(entry.textUI->Owner().ActiveSelf(), i == 2) << "button " << i << ": only the selected label shows";
        EXPECT_NEAR(Normalised(RadialMenu::WorldAngle(*entry.visual)), 0.0f, 1e-3f) << "button " << i << "'s picture stays upright";
    }
    EXPECT_EQ(ButtonAt(2).textUI->alignment, TextAnchor::MiddleCenter) << "upright, the label is centred";

    // Halfway to the next button the picture is 1.25 times its size.
    menu->rotationParent->GetTransform().SetLocalRotation(Math::AngleAxis(7.0f, { 0, 0, 1 }));
    // Button 2 has angle 78, so a wheel at 7 puts it at 85, 5 degrees short of the top: 1 + 0.5 x
    // (10 - 5) / 10 = 1.25.
    d.Step();
    EXPECT_NEAR(ButtonAt(2).visual->GetTransform().LocalScale().x, 1.25f, 1e-3f) << "5 degrees from the top, half the growth";
    EXPECT_FALSE(ButtonAt(2).textUI->Owner().ActiveSelf()) << "off the top the label hides";
}

// Drags turn the wheel 1 degree per 5 pixels along the axis that crosses
// the device as it is held; a slow release settles on the nearest button.
TEST_F(RadialMenuTest, DragTurnsTheWheelAlongTheHeldAxisAndSettlesOnTheNearestButton)
{
    struct Case {
        ScreenOrientation orientation;
        std::vector<Vec2> path;
        float settled;
        const char* why;
    };
    // The first 20 px only start the drag; turning is measured from 780, and 780 - 690.4 = 89.6 px
    // at 5 px per degree makes 17.92 degrees. The last move is just 0.4 px, so the finger is
    // almost still at the release.
    const std::vector<Vec2> leftwards { { 800, 600 }, { 780, 600 }, { 740, 600 }, { 690, 600 }, { 690.4f, 600 } };
    const std::vector<Vec2> downwards { { 800, 600 }, { 800, 580 }, { 800, 540 }, { 800, 490 }, { 800, 490.4f } };
    // The wheel goes from 12 to 29.92 degrees. Button 1 is then at 54 + 29.92 = 83.92, about 6
    // from the top, and button 2 at 107.92, about 18 away, so button 1 wins and the wheel settles
    // at 90 - 54 = 36.
    const Case cases[] = {
        { ScreenOrientation::Portrait, leftwards, 36.0f, "upright, 89.6 px leftwards turn 17.92 degrees, then button 1 comes to the top" },
        { ScreenOrientation::LandscapeLeft, downwards, 36.0f, "on its side, the same movement downwards does" },
        { ScreenOrientation::LandscapeRight, leftwards, 12.0f, "on its side, a sideways movement does not turn the wheel" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        ScreenSize::Of(d.world).orientation = c.orientation;
        itemObjects.clear();
        MakeWheel("BBBBB", 30.0f, 150.0f);
        d.Step(2);
        OpenAndWait();
        ASSERT_TRUE(menu->dragArea->IsEnabled()) << "the open menu takes drags";
        d.TouchDown(0, c.path[0]);
        d.Step();
        for (size_t i = 1; i < c.path.size(); ++i) {
            d.TouchMove(0, c.path[i]);
            d.Step();
        }
        if (c.settled == 36.0f) {
            EXPECT_NEAR(WheelAngle(), 29.92f, 1e-2f) << "the wheel follows the finger from where the drag began";
        }
        d.TouchUp(0, c.path.back());
        d.StepSeconds(1.0f);
        EXPECT_NEAR(WheelAngle(), c.settled, 1e-3f) << "the magnet brings the nearest button to the top";
        menu->Owner().SetActive(false);
        d.world.Destroy(menu->Owner());
        d.Step();
    }
}

TEST_F(RadialMenuTest, TapTurnsToTheButtonAndRunsItsActionsOnce)
{
    MakeWheel("", 30.0f, 150.0f);
    std::vector<int> runs;
    menu->iconTemplate = [](SceneObject& parent) -> SceneObject& { return RadialMenuTest::MakeButton(parent, "Added").Owner(); };
    for (int i = 0; i < 5; ++i) {
        SnapMenuElement elt;
        elt.name = "Entry " + std::to_string(i);
        elt.useTranslation = false;
        elt.clickEvent->Add([&runs, i] { runs.push_back(i); });
        ASSERT_NE(menu->AddItem(elt), nullptr) << "the template makes a button";
    }
    EXPECT_EQ(ButtonAt(3).textUI->text, "Entry 3") << "an untranslated entry shows its name";
    d.Step(2);
    EXPECT_NEAR(WheelAngle(), 12.0f, 1e-3f) << "the added buttons are laid out at the first frame";
    OpenAndWait();

    // Read before the tap, since the tap turns the wheel. Button 3 is at 102 + 12 = 114 degrees
    // and radius 200 around (500, 200), so its picture is near (419, 383).
    const Vec3 at = ButtonAt(3).visual->GetTransform().Position();
    UiQuery::TapAt(d.world, { at.x, at.y }, Stepper());
    d.StepSeconds(1.0f);
    EXPECT_EQ(runs, std::vector<int>({ 3 })) << "the tap runs the entry's actions once; the magnet adds no click";
    EXPECT_NEAR(WheelAngle(), 348.0f, 1e-3f) << "the wheel turned button 3 (at 102 degrees) to the top";

    menu->clikToAction = false;
    menu->SelectItem(1, true, true);
    d.Step(2);
    // The parentheses around the braces keep the preprocessor from splitting the macro's arguments
    // at the comma in the list.
    EXPECT_EQ(runs, std::vector<int>({ 3, 1 })) << "without clikToAction a selection that asks for it clicks";
    // Five buttons have indexes 0 to 4, so 5 is the first one out of range.
    menu->SelectItem(5, true, true);
    d.Step(2);
    EXPECT_EQ(runs.size(), 2u) << "an index past the buttons selects nothing";
}

TEST_F(RadialMenuTest, OpenFadesTheItemsInAndCloseFadesThemOut)
{
    MakeWheel("BBB", 60.0f, 120.0f);
    d.Step(2);
    EXPECT_EQ(iconsGroup->alpha, 0.0f) << "the items start hidden";
    EXPECT_FALSE(menu->IsOpen()) << "with the open button shown";
    EXPECT_FALSE(menu->dragArea->IsEnabled()) << "and no drags";

    menu->Open();
    d.StepSeconds(0.1f);
    EXPECT_GT(iconsGroup->alpha, 0.0f) << "the items fade in";
    EXPECT_LT(iconsGroup->alpha, 1.0f) << "over about 1/3 s";
    menu->Close();
    // Together with the 0.1 s already spent this makes 0.5 s since Open, enough to finish the
    // fade; had the Close been obeyed, the alpha would not reach 1.
    d.StepSeconds(0.4f);
    EXPECT_EQ(iconsGroup->alpha, 1.0f) << "a close during the open is ignored";
    EXPECT_TRUE(menu->IsOpen()) << "the close button shows once open";
    EXPECT_TRUE(iconsGroup->blocksRaycasts) << "the items take taps";

    menu->Close();
    d.StepSeconds(0.5f);
    EXPECT_EQ(iconsGroup->alpha, 0.0f) << "closed, the items are clear";
    EXPECT_FALSE(menu->IsOpen()) << "and the open button is back";
    EXPECT_TRUE(menu->IsDisplayed()) << "the menu itself stays shown";

    menu->Display(false);
    d.StepSeconds(0.5f);
    EXPECT_EQ(mainGroup->alpha, 0.0f) << "Display(false) fades the whole menu out";
    EXPECT_FALSE(menu->IsDisplayed()) << "and it no longer takes taps";
    menu->DisplayInstantaneous(true);
    EXPECT_TRUE(menu->IsDisplayed()) << "DisplayInstantaneous shows it at once";

    OpenAndWait();
    // No frame is stepped after this call, so the fade, the button swap and the end of drags must
    // all be complete when it returns.
    menu->CloseImmediatly();
    EXPECT_EQ(iconsGroup->alpha, 0.0f) << "CloseImmediatly clears the items at once";
    EXPECT_FALSE(menu->IsOpen()) << "and shows the open button";
    EXPECT_FALSE(menu->dragArea->IsEnabled()) << "and stops drags";
}

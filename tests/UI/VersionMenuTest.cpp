/*
 * Checks the bar that names the current car and drops down a list of its versions. Binding a car
 * reads the versions from the configurator, builds an icon for each when there are at least two,
 * and sets the title; tapping an icon sends the version back to the configurator, which updates
 * the car, the check marks and the title. The panel, arrow, background and the element below move
 * over several frames, while isOpen changes only at the end of a movement. The fixture builds the
 * bar as a scene would, inactive until its references are set, and the tests then step frames and
 * read positions.
 */
#include "UI/VersionIconUI.h"
#include "UI/VersionMenu.h"

#include "../Vehicles/ConfiguratorFixture.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace engine;

// An icon as a scene would build it: a tappable picture, a label and a
// check mark.
SceneObject& BuildIcon(SceneObject& parent)
{
    auto& row = ui::RectTransform::Create(parent, "Icon");
    row.SetSizeDelta({ 200.0f, 120.0f });
    auto& icon = row.Owner().AddComponent<VersionIconUI>();
    // Tap() presses this button, so an icon needs it to be chosen in a test.
    icon.mainButton = &row.Owner().AddComponent<ui::Button>();
    auto& picture = ui::RectTransform::Create(row.Owner(), "Picture");
    icon.carImgUI = &picture.Owner().AddComponent<ui::Image>();
    auto& label = ui::RectTransform::Create(row.Owner(), "Label");
    icon.versionNameUI = &label.Owner().AddComponent<ui::Text>();
    // The check mark is a plain object whose active flag shows whether the version is current,
    // which is what Checks() reads.
    icon.check = &ui::RectTransform::Create(row.Owner(), "Check").Owner();
    return row.Owner();
}

// The bar over the small configurable car: a 100 px bar with its title,
// its background, the toggle, the arrow, the element under the bar and the
// drop-down panel holding the icon list.
struct VersionMenuTest : configurator_test::ConfiguratorFixture {
    // MakeBar() overwrites this pointer and the ones below, so after a second call the fixture's
    // helpers look at the newer bar.
    VersionMenu* bar { nullptr };
    ui::RectTransform* barRect { nullptr };
    ui::Text* title { nullptr };
    ui::Image* background { nullptr };
    ui::Button* toggle { nullptr };
    SceneObject* arrow { nullptr };
    SceneObject* down { nullptr };
    ui::RectTransform* panel { nullptr };
    SceneObject* list { nullptr };

    VersionMenuTest()
    {
        // The car and its configurator come first, because the tests bind them to the bar made
        // here.
        SetUpCar();
        car->carName = "Test car";
        d.Step();
        bar = MakeBar("VersionMenu", true);
    }

    // Builds a bar and its parts; `shown` false leaves it hidden, so that
    // its creation step waits for its first showing.
    VersionMenu* MakeBar(const std::string& name, bool shown)
    {
        auto& object = d.world.CreateObject(name);
        // Keeps the bar from waking before its references are set at the end of this method.
        object.SetActive(false);
        barRect = &object.AddComponent<ui::RectTransform>();
        barRect->SetSizeDelta({ 600.0f, 100.0f });
        auto& titleRect = ui::RectTransform::Create(object, "Title");
        titleRect.SetSizeDelta({ 600.0f, 100.0f });
        title = &titleRect.Owner().AddComponent<ui::Text>();
        // A text that no car would produce, so a test can see that the bar emptied it.
        title->SetText("authored");
        background = &ui::RectTransform::Create(object, "Background").Owner().AddComponent<ui::Image>();
        // Deliberately not 1, so that restoring the stored opacity differs from simply making the
        // background opaque.
        background->color.w = 0.8f;
        toggle = &ui::RectTransform::Create(object, "Toggle").Owner().AddComponent<ui::Button>();
        arrow = &ui::RectTransform::Create(object, "Arrow").Owner();
        down = &ui::RectTransform::Create(object, "Down").Owner();
        panel = &ui::RectTransform::Create(object, "Panel");
        // The horizontal offset of 30 shows whether the bar moves the panel only vertically.
        panel->SetAnchoredPosition({ 30.0f, 0.0f });
        list = &ui::RectTransform::Create(panel->Owner(), "List").Owner();

        bar = &object.AddComponent<VersionMenu>();
        bar->carTextUI = title;
        bar->bgImageName = background;
        bar->button = toggle;
        bar->arrowDownButton = arrow;
        bar->downButton = down;
        bar->panel = panel;
        bar->listParent = list;
        // The bar calls this function to make an icon under the parent it is given.
        bar->versionIconTemplate = BuildIcon;
        if (shown) {
            object.SetActive(true);
            d.Step();
        }
        return bar;
    }

    std::vector<std::string> IconLabels() const
    {
        std::vector<std::string> out;
        for (auto& icon : bar->versionIcons) {
            // An emptied entry gets a label of its own, so a comparison with the versions fails
            // with a readable text instead of a null access.
            out.push_back(icon ? icon->versionNameUI->GetText() : "<gone>");
        }
        return out;
    }
    std::vector<bool> Checks() const
    {
        std::vector<bool> out;
        for (auto& icon : bar->versionIcons) {
            // An emptied entry counts as unchecked.
            out.push_back(icon && icon->check->ActiveSelf());
        }
        return out;
    }
    void Tap(const std::string& label)
    {
        for (auto& icon : bar->versionIcons) {
            // Finds the icon by the definition it carries and not by the text on screen. An
            // unknown label presses nothing, and the checks that follow then fail.
            if (icon && icon->carDefinition == label) {
                icon->mainButton->Press();
            }
        }
    }
};

TEST_F(VersionMenuTest, CreationEmptiesTheTitleAndHidesThePanelAtTheBarsHeight)
{
    EXPECT_EQ(title->GetText(), "") << "the title is emptied when the bar is created";
    EXPECT_FALSE(toggle->interactable) << "the toggle takes no taps before a car is bound";
    EXPECT_FLOAT_EQ(bar->menuHeight, 100.0f) << "the bar's height is read at its first frame";
    EXPECT_FALSE(panel->Owner().ActiveSelf()) << "the drop-down starts hidden";
    // The height of 100 becomes the vertical offset, so the panel goes from (30, 0) to (30, 100).
    EXPECT_EQ(panel->AnchoredPosition(), Vec2(30.0f, 100.0f)) << "the panel waits a bar's height up, its horizontal place kept";
    EXPECT_FLOAT_EQ(bar->bgImageNameOriginalAlpha, 0.8f) << "the background's authored opacity is remembered";
}

TEST_F(VersionMenuTest, BindingAConfigurableCarListsItsVersionsAndChecksTheCurrentOne)
{
    bar->SetCar(car);
    // The bar holds the labels people read; the configurator works with ids such as "edition+".
    EXPECT_EQ(bar->versions, (std::vector<std::string> { "Hy-Line 145", "Édition+" })) << "the offer's labels the model can show, in offer order";
    EXPECT_EQ(IconLabels(), bar->versions) << "one icon per version";
    EXPECT_EQ(Checks(), (std::vector<bool> { true, false })) << "the check mark sits on the configurator's version";
    EXPECT_TRUE(toggle->Owner().ActiveSelf()) << "two versions show the toggle";
    EXPECT_TRUE(toggle->interactable) << "the toggle takes taps once the icons are built";
    EXPECT_EQ(title->GetText(), "Test car Hy-Line 145") << "the title is the car's name and its definition";
    EXPECT_EQ(bar->versionIcons[1]->carId, "vordi_test");
}

// The drop-down's tap goes through the configurator: the version id
// becomes current and the model shows that version's parts at once.
// A bar hidden since the scene started takes its creation step at its first
// showing, after the controller bound the car: its toggle must take taps.
TEST_F(VersionMenuTest, ABarFirstShownAfterItsCarWasBoundKeepsALiveToggle)
{
    auto* late = MakeBar("LateBar", false);
    // Binds the car while the bar is still hidden, so its creation step runs afterwards and must
    // not undo the binding.
    late->SetCar(car);
    late->Show(true);
    d.Step();
    EXPECT_TRUE(late->button->interactable) << "the toggle takes taps once shown";
    EXPECT_EQ(late->versionIcons.size(), 2u) << "the icons are built for the bound car";
    late->SwitchPanel();
    // Well past the third of a second that opening takes.
    d.StepSeconds(1.0f);
    EXPECT_TRUE(late->isOpen) << "the drop-down opens";
}

TEST_F(VersionMenuTest, ChoosingAVersionInTheDropDownChangesItAndReappliesTheConfiguration)
{
    bar->SetCar(car);
    bar->SwitchPanel();
    d.StepSeconds(0.5f);
    // An ASSERT, because the later checks that the drop-down stays open mean nothing if it did not
    // open.
    ASSERT_TRUE(bar->isOpen) << "the drop-down opened";
    int applied = 0;
    // Added after the car was bound, so the count covers only what the tap causes.
    auto listener = manager->onConfigurationChanged.Add([&] { ++applied; });

    Tap("Édition+");
    EXPECT_EQ(manager->currentVersionID, "edition+") << "the tap sets the version by its id";
    EXPECT_GE(applied, 1) << "the configuration is applied again";
    EXPECT_TRUE(Shown("Spoiler")) << "the new version's part shows";
    EXPECT_FALSE(Shown("Badge")) << "the old version's part hides";
    EXPECT_EQ(car->carDefinition, "Édition+") << "the car takes the new version's label";
    EXPECT_EQ(Checks(), (std::vector<bool> { false, true })) << "the check mark moves at once";
    EXPECT_EQ(title->GetText(), "Test car Édition+") << "the title names the new version";
    // Ten more frames would reveal a closing that the tap had started.
    d.Step(10);
    EXPECT_TRUE(bar->isOpen) << "the drop-down stays open";
    EXPECT_TRUE(panel->Owner().ActiveSelf()) << "the panel stays on screen";
}

TEST_F(VersionMenuTest, ACarWithOneVersionShowsNoToggleAndAnEmptyList)
{
    // Replaces the offer with one that has a single version. Init must follow to read it, and
    // SetCar after that, because the bar takes its versions while binding.
    WriteOffer(R"({ "label": "Test car", "versions": [ { "label": "Hy-Line 145", "code": "V1",
        "engines": [ { "code": "E1", "equipments": [] } ], "colors": [], "wheels": [], "upholsteries": [], "axs": [] } ] })");
    manager->Init("vordi_test", "FR_fr");
    bar->SetCar(car);
    EXPECT_EQ(bar->versions.size(), 1u) << "one version the model can show";
    EXPECT_FALSE(toggle->Owner().ActiveSelf()) << "a single version hides the toggle";
    EXPECT_TRUE(bar->versionIcons.empty()) << "and builds no icon";
    d.Step();
    EXPECT_EQ(list->ChildCount(), 0u) << "the drop-down's list is empty";
}

TEST_F(VersionMenuTest, AStoredDefinitionOutsideTheVersionsComesFirst)
{
    // Matches neither label of the offer, so it is added in front of them: 1 + 2 = 3 entries.
    car->carDefinition = "Old trim";
    bar->SetCar(car);
    EXPECT_EQ(bar->versions, (std::vector<std::string> { "Old trim", "Hy-Line 145", "Édition+" })) << "the car's own definition heads the list";
    EXPECT_EQ(title->GetText(), "Test car Old trim") << "and names it in the title";
}

TEST_F(VersionMenuTest, ACarWithoutConfiguratorShowsItsStoredNameAlone)
{
    auto& plainObject = d.world.CreateObject("Plain");
    // The object has the car component and no configurator, so the bar must manage with the stored
    // name and definition.
    auto& plain = plainObject.AddComponent<CarAnimated>();
    plain.carName = "Plain";
    plain.carDefinition = "Base";
    bar->SetCar(&plain);
    EXPECT_TRUE(bar->versions.empty()) << "a car without configurator has no versions";
    EXPECT_FALSE(toggle->Owner().ActiveSelf()) << "so no toggle";
    EXPECT_EQ(title->GetText(), "Plain Base");
    // A version the configurator does know, so the id staying unchanged is due to the bound car
    // and not to an unknown id.
    bar->SetCarVersion("edition+");
    EXPECT_EQ(manager->currentVersionID, "hyline 145") << "a car without configurator never changes the configurator's version";
}

// A title longer than 25 characters puts the definition on a line of its
// own, and the arrow under it drops by a line.
TEST_F(VersionMenuTest, TheTitleBreaksPastTwentyFiveCharacters)
{
    struct Case {
        std::string name, definition, expected;
        float arrowY;
    };
    // The limit counts the space between name and definition. In the last case each É takes two
    // bytes in UTF-8, so counting bytes would give 27 and break a title of 25 letters.
    const std::vector<Case> cases {
        { "Test car", "Hy-Line 145 abcd", "Test car Hy-Line 145 abcd", -100.0f }, // 8 + 1 + 16 = 25
        { "Test car", "Hy-Line 145 abcde", "Test car\nHy-Line 145 abcde", -150.0f }, // 26
        { "Test car", "Édition+ Édition", "Test car Édition+ Édition", -100.0f }, // 25 letters, 27 bytes
    };
    for (const auto& c : cases) {
        bar->DisplayCarName(c.name, c.definition);
        EXPECT_EQ(title->GetText(), c.expected) << "title for \"" << c.definition << "\"";
        // The arrow reaches its rest height half a second after the title changes, so the test
        // waits slightly longer.
        d.StepSeconds(0.6f);
        // One line rests at -100 and two lines at -150.
        EXPECT_FLOAT_EQ(arrow->GetTransform().LocalPosition().y, c.arrowY) << "the arrow rests 50 lower per title line, for \"" << c.definition << "\"";
    }
}

TEST_F(VersionMenuTest, TheDropDownSlidesOpenAndShutWithItsArrow)
{
    bar->SetCar(car);
    d.StepSeconds(0.6f);
    const float rest = arrow->GetTransform().LocalPosition().y;
    EXPECT_FLOAT_EQ(rest, bar->ArrowRestY()) << "the arrow rests at its height for the title's lines half a second after the title";

    bar->SwitchPanel();
    EXPECT_TRUE(panel->Owner().ActiveSelf()) << "opening shows the panel at once";
    // 8 frames fall short of the opening time, and the 10 that follow make 18, which is past it.
    d.Step(8);
    EXPECT_FALSE(bar->isOpen) << "the opening takes about 1/3 s";
    d.Step(10);
    EXPECT_TRUE(bar->isOpen) << "and then the drop-down is open";
    EXPECT_EQ(arrow->GetTransform().LocalScale(), Vec3(1.0f, -1.0f, 1.0f)) << "the arrow flips";
    // From its rest at -100 for one title line, the arrow moves down by 50.
    EXPECT_EQ(arrow->GetTransform().LocalPosition(), Vec3(0.0f, -150.0f, 0.0f)) << "the arrow drops to its open height";
    EXPECT_EQ(down->GetTransform().LocalPosition(), Vec3(0.0f, -220.0f, 0.0f)) << "the element under the bar moves down";
    EXPECT_EQ(panel->AnchoredPosition(), Vec2(30.0f, 0.0f)) << "the panel slides down to its anchor";
    EXPECT_FLOAT_EQ(background->color.w, 0.0f) << "the title's background fades out";

    // Hiding the bar leaves the drop-down open in its state, so the next
    // toggle closes it.
    bar->Show(false);
    EXPECT_TRUE(bar->isOpen) << "hiding does not change the drop-down's state";
    EXPECT_EQ(panel->AnchoredPosition(), Vec2(30.0f, 100.0f)) << "hiding puts the panel back up";
    bar->Show(true);
    // SwitchPanel decides by isOpen, which survived the hiding, so this call closes.
    bar->SwitchPanel();
    // The closing is still running after 4 frames and over after 10, while the opening above was
    // still running after 8.
    d.Step(4);
    EXPECT_TRUE(bar->isOpen) << "closing keeps isOpen until its end";
    d.Step(6);
    EXPECT_FALSE(bar->isOpen) << "closing takes half as long as opening";
    EXPECT_FALSE(panel->Owner().ActiveSelf()) << "the panel hides when closed";
    EXPECT_EQ(arrow->GetTransform().LocalScale(), Vec3(1.0f)) << "the arrow points down again";
    EXPECT_FLOAT_EQ(arrow->GetTransform().LocalPosition().y, rest) << "the arrow is back at rest";
    EXPECT_EQ(down->GetTransform().LocalPosition(), Vec3(0.0f)) << "the element under the bar is back";
    EXPECT_FLOAT_EQ(background->color.w, 0.8f) << "the background's opacity is back";
}

TEST_F(VersionMenuTest, AnOpenRequestDuringTheClosingStopsItWhereItIs)
{
    bar->SetCar(car);
    bar->OpenPanel();
    d.StepSeconds(0.5f);
    bar->ClosePanel();
    // Short enough to catch the panel part of the way up.
    d.Step(3);
    const Vec2 stopped = panel->AnchoredPosition();
    // isOpen is still true because the closing has not reached its end, so this call halts the
    // movement without starting an opening.
    bar->OpenPanel();
    // 20 frames are more than a whole closing takes, so one that was still running would have
    // moved the panel and cleared isOpen.
    d.Step(20);
    EXPECT_TRUE(bar->isOpen) << "the closing had not ended, so the drop-down still counts as open";
    EXPECT_EQ(panel->AnchoredPosition(), stopped) << "the open request starts nothing and the panel stays where it stopped";
}

TEST_F(VersionMenuTest, OnlyAPhoneBarMakesRoomForSidePanels)
{
    bar->UpdatePosition(true);
    EXPECT_EQ(barRect->AnchoredPosition(), Vec2(0.0f, -180.0f)) << "the bar moves down under an open side panel";
    bar->UpdatePosition(false);
    EXPECT_EQ(barRect->AnchoredPosition(), Vec2(0.0f, 0.0f)) << "and back when it closes";
    // Set while the bar is back at 0, so staying put and moving to -180 give different results.
    bar->mrVersion = true;
    bar->UpdatePosition(true);
    EXPECT_EQ(barRect->AnchoredPosition(), Vec2(0.0f, 0.0f)) << "a bar placed for the headset never moves";
}

}

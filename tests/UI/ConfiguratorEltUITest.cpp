/*
 * Exercises two list widgets in small scenes: a text element that fits its width to its label and
 * colours it by its highlight, and a container that builds car cards with matching page toggles.
 * The element reacts over frames, so its tests change one input, step the driver and then measure.
 * The container's card list changes within the call, while destroyed objects leave their parent
 * only at a later step, and the last test checks both moments.
 */
#include "UI/CarContainerUI.h"
#include "UI/CarIconUI.h"
#include "UI/ConfiguratorEltTextUI.h"
#include "CarCardBuilder.h"

#include "engine/core/SceneObject.h"
#include "engine/testing/TestDriver.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"
#include "engine/core/ScreenSize.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;

namespace {

// A text element of a list: a 100 px wide rect with its label and highlight.
struct TextElementScene {
    // Declared first and so destroyed last; the pointers below refer to objects in its world.
    TestDriver d;
    ConfiguratorEltTextUI* element { nullptr };
    ui::RectTransform* rect { nullptr };
    ui::Text* label { nullptr };
    SceneObject* mark { nullptr };

    // Starts the element at 100 by 40, a width the fit is expected to replace and a height it must
    // leave alone.
    TextElementScene()
    {
        ScreenSize::Of(d.world).size = { 1000.0f, 800.0f };
        auto& canvas = d.world.CreateObject("Canvas");
        canvas.AddComponent<ui::Canvas>();
        rect = &ui::RectTransform::Create(canvas, "Element");
        rect->SetSizeDelta({ 100.0f, 40.0f });
        label = &ui::RectTransform::Create(rect->Owner(), "Label").Owner().AddComponent<ui::Text>();
        label->SetText("Gris");
        mark = &ui::RectTransform::Create(rect->Owner(), "Highlight").Owner();
        mark->SetActive(false);
        // Inactive while the component is added, so its label, highlight and colours are set
        // before it is first enabled.
        rect->Owner().SetActive(false);
        element = &rect->Owner().AddComponent<ConfiguratorEltTextUI>();
        element->text = label;
        element->highlight = mark;
        element->highlightColor = { 1.0f, 0.0f, 0.0f, 1.0f };
        element->color = { 0.0f, 0.0f, 1.0f, 1.0f };
        rect->Owner().SetActive(true);
        // The fit waits for the end of the frame after enabling, so the scene is stepped until the
        // width has settled.
        d.Step(2);
    }
    float Width() const { return rect->Size().x; }
};

}

// Follows one element through four moments: first enabling, a text change, re-enabling and a size
// change. Widths are compared with the label's own preferred width, so the test does not depend on
// the font's exact measures.
TEST(ConfiguratorEltTextUITest, WidthFollowsTheLabelAfterReEnablingOrASizeChangeNotAtOnce)
{
    TextElementScene s;
    const float shortWidth = s.label->PreferredWidth();
    // A label without width would make the expected width just the margin of 60, and the fit would
    // go untested.
    ASSERT_GT(shortWidth, 0.0f) << "the label has a rendered width";
    EXPECT_NEAR(s.Width(), shortWidth + 60.0f, 0.5f) << "enabling fits the width to the label plus 60";
    EXPECT_NEAR(s.rect->Size().y, 40.0f, 1e-4f) << "the height is unchanged";

    s.label->SetText("Gris Platine Métallisé");
    s.d.Step(2);
    const float longWidth = s.label->PreferredWidth();
    ASSERT_GT(longWidth, shortWidth) << "the new text is wider";
    EXPECT_NEAR(s.Width(), shortWidth + 60.0f, 0.5f) << "a text change alone does not resize";

    // Turning the object off and on within one frame is enough to request a fit, but the old width
    // must remain until the step below.
    s.rect->Owner().SetActive(false);
    s.rect->Owner().SetActive(true);
    EXPECT_NEAR(s.Width(), shortWidth + 60.0f, 0.5f) << "the fit waits for the end of the frame";
    s.d.Step();
    EXPECT_NEAR(s.Width(), longWidth + 60.0f, 0.5f) << "re-enabling fits the new text";

    s.label->SetText("Noir");
    s.d.Step(2);
    // Axis 0 is the horizontal one. The 500 is only a trigger: the size change makes the element
    // fit again, so a label 30 wide would end at 90, not at 500.
    s.rect->SetSizeWithCurrentAnchors(0, 500.0f);
    s.d.Step(2);
    EXPECT_NEAR(s.Width(), s.label->PreferredWidth() + 60.0f, 0.5f) << "a size change fits the width to the shorter text";
}

// Covers the four combinations of the flag and the initial highlight. After the highlight is
// switched off, the flag alone decides the result, whatever the initial state was.
TEST(ConfiguratorEltTextUITest, LabelColourFollowsTheHighlightUnlessAlwaysHighlighted)
{
    struct Case {
        bool always;
        bool highlighted;
    };
    for (const auto& c : std::vector<Case> { { false, false }, { false, true }, { true, false }, { true, true } }) {
        SCOPED_TRACE(testing::Message() << "always " << c.always << " highlighted " << c.highlighted);
        // A new scene for each case, so no colour or highlight carries over.
        TextElementScene s;
        s.element->alwaysHighlight = c.always;
        s.mark->SetActive(c.highlighted);
        // The element sees the initial state for one frame first, so the switch-off that follows
        // is a real change in the highlighted cases.
        s.d.Step();
        // A screen switching the highlight off between frames.
        s.mark->SetActive(false);
        s.d.Step();
        EXPECT_EQ(s.label->color, c.always ? s.element->highlightColor : s.element->color) << "the label colour after the highlight went off";
        EXPECT_EQ(s.mark->ActiveSelf(), c.always) << "an always-highlighted element turns its highlight back on";
        // An always-highlighted element has its mark on again by now, so only the others are left
        // to test for switching on.
        if (!c.always) {
            s.mark->SetActive(true);
            s.d.Step();
            EXPECT_EQ(s.label->color, s.element->highlightColor) << "a shown highlight gives the highlight colour";
        }
    }
}

// The steps build on one another: three cards, one of them deactivated, then a card without a
// toggle, and finally a clear of what is left.
TEST(CarContainerUITest, CardsAndPageTogglesAreAddedFetchedAndCleared)
{
    TestDriver d;
    ScreenSize::Of(d.world).size = { 1000.0f, 800.0f };
    auto& canvas = d.world.CreateObject("Canvas");
    canvas.AddComponent<ui::Canvas>();
    auto& root = ui::RectTransform::Create(canvas, "Container").Owner();
    auto& container = root.AddComponent<CarContainerUI>();
    auto& scrollParent = ui::RectTransform::Create(root, "Cards").Owner();
    auto& togglesParent = ui::RectTransform::Create(root, "Toggles").Owner();
    auto& group = togglesParent.AddComponent<ui::ToggleGroup>();
    container.scrollParent = &scrollParent;
    container.togglesParent = &togglesParent;
    container.togglesGroup = &group;
    // Both templates are functions that build one object under the given parent and return it, so
    // the container needs no prefab.
    container.carIconTemplate = uitest::BuildCarCard;
    container.toggleTemplate = [](SceneObject& parent) -> SceneObject& {
        // The child count is read before the new object exists, which names the toggles "Toggle0",
        // "Toggle1" and so on.
        auto& o = ui::RectTransform::Create(parent, "Toggle" + std::to_string(parent.ChildCount())).Owner();
        o.AddComponent<ui::Toggle>();
        return o;
    };
    EXPECT_TRUE(container.GetCarIcons().empty()) << "no card at first";

    for (const char* id : { "Vordi_A", "Vordi_B", "Vordi_C" }) {
        CarBundleDescription car;
        car.carId = id;
        car.name = id;
        container.AddCarIcon(car);
    }
    d.Step();
    auto cards = container.GetCarIcons();
    ASSERT_EQ(cards.size(), 3u) << "one card per description";
    EXPECT_EQ(cards[1]->carDescriptionOnline.carId, "Vordi_B") << "cards keep their order and description";
    ASSERT_EQ(togglesParent.ChildCount(), 3u) << "one page toggle per card";
    EXPECT_EQ(togglesParent.Child(2)->GetComponent<ui::Toggle>()->Group(), &group) << "the toggles share the page group";

    // Deactivates "Vordi_B" without removing it. Fetching then lists A and C, which moves
    // "Vordi_C" from index 2 to index 1.
    scrollParent.Child(1)->SetActive(false);
    container.FetchCarIcons();
    ASSERT_EQ(container.GetCarIcons().size(), 2u) << "fetching keeps the active cards only";
    EXPECT_EQ(container.GetCarIcons()[1]->carId, "Vordi_C");

    // A template without a toggle adds no page toggle.
    container.toggleTemplate = [](SceneObject& parent) -> SceneObject& { return ui::RectTransform::Create(parent, "Plain").Owner(); };
    CarBundleDescription extra;
    extra.carId = "Vordi_D";
    container.AddCarIcon(extra);
    // Three toggles plus the plain object give 4. Destruction waits for the step, after which the
    // count is 3 again.
    EXPECT_EQ(togglesParent.ChildCount(), 4u) << "the object without a toggle is only queued for destruction";
    d.Step();
    EXPECT_EQ(togglesParent.ChildCount(), 3u) << "an object without a toggle is not kept";

    // Clearing must reach the deactivated "Vordi_B" too. The fetched list had dropped it, but the
    // child count of 0 below includes it.
    container.Clear();
    EXPECT_TRUE(container.GetCarIcons().empty()) << "clearing empties the cards at once";
    d.Step();
    EXPECT_EQ(scrollParent.ChildCount(), 0u) << "the card objects are destroyed";
    EXPECT_EQ(togglesParent.ChildCount(), 0u) << "the toggles are destroyed";
}

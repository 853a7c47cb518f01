/*
 * Builds the panel for configuring a car: a row of main buttons, a line of indicator text, a
 * carousel of choices and a close button. Each main button is bound to one of
 * CarConfiguratorMenuUI's Display methods. The carousel is built empty; the component receives two
 * functions, one making picture elements and one making text elements, along with the parent they
 * belong under. The text maker also produces the main buttons, so both share one look and
 * highlight. The panel stays inactive until its last reference is set, and that order must hold.
 */
#include "Scenes/ConfiguratorPanel.h"

#include "Scenes/UiKit.h"
#include "UI/CarConfiguratorMenuUI.h"
#include "UI/ConfiguratorEltIconUI.h"
#include "UI/ConfiguratorEltTextUI.h"
#include "UI/SlidingMenuSnap.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace Scenes {

namespace {

using namespace UiKit;
using namespace UiKit::Palette;
using engine::ui::Color;
using engine::ui::RectTransform;
using engine::ui::TextAnchor;

constexpr float PanelWidth = 660.0f;
// Shared by the grid, both kinds of carousel element and the carousel's starting offset, so a
// change here moves them together. The strip's height is set separately by its offsets.
const engine::Vec2 Cell { 190.0f, 250.0f };

// An accent frame behind an element's plate, shown while it is chosen.
engine::SceneObject& Highlight(engine::SceneObject& element)
{
    // Must be created before the plate to lie behind it. The offsets push it 6 units past each
    // edge, so a 190 by 250 cell gets a 202 by 262 frame of which only the rim shows.
    auto& frame = Stretched(element, "Highlight", { 0.0f, 0.0f }, { 1.0f, 1.0f });
    frame.SetOffsetMin({ -6.0f, -6.0f });
    frame.SetOffsetMax({ 6.0f, 6.0f });
    auto& image = frame.Owner().AddComponent<engine::ui::Image>();
    image.color = Accent;
    image.raycastTarget = false;
    frame.Owner().SetActive(false);
    return frame.Owner();
}

// A text element: a main button, or an engine of the list.
ConfiguratorEltTextUI& TextElement(engine::SceneObject& parent, std::string name, std::string key, engine::Vec2 size)
{
    auto& rect = RectTransform::Create(parent, std::move(name));
    rect.SetSizeDelta(size);
    auto& object = rect.Owner();
    auto& mark = Highlight(object);
    auto& plate = Stretched(object, "Plate", { 0.0f, 0.0f }, { 1.0f, 1.0f }).Owner().AddComponent<engine::ui::Image>();
    plate.color = Row;
    auto& element = object.AddComponent<ConfiguratorEltTextUI>();
    // The button is on the plate, not on the element's own object, so callers reach it through
    // element.button.
    element.button = &plate.Owner().AddComponent<engine::ui::Button>();
    // An empty key gives a plain caption whose wording is left to whoever sets element.text;
    // otherwise the label takes the key. The key is moved only after the test has read it.
    auto& label = key.empty() ? Caption(object, "Label", 28.0f, Paper, TextAnchor::MiddleCenter, { 0.0f, 0.0f }, { 1.0f, 1.0f })
                              : Label(object, "Label", std::move(key), { 0.0f, 0.0f }, { 1.0f, 1.0f });
    // With wrapping off the text stays on one line, and a long name is made to fit by shrinking
    // from 28 towards 14.
    label.enableWordWrapping = false;
    ShrinkToFit(label, 28.0f, 14.0f);
    element.text = &label;
    element.highlight = &mark;
    element.color = Paper;
    element.highlightColor = Accent;
    return element;
}

// An element with a picture: a paint swatch (with the second colour's disc
// at its corner for a two-tone pair), a wheel, an upholstery or a pack.
engine::SceneObject& IconElement(engine::SceneObject& parent)
{
    auto& rect = RectTransform::Create(parent, "Element");
    rect.SetSizeDelta(Cell);
    auto& object = rect.Owner();
    auto& mark = Highlight(object);
    auto& plate = Stretched(object, "Plate", { 0.0f, 0.0f }, { 1.0f, 1.0f }).Owner().AddComponent<engine::ui::Image>();
    plate.color = Row;
    auto& element = object.AddComponent<ConfiguratorEltIconUI>();
    element.button = &plate.Owner().AddComponent<engine::ui::Button>();
    element.highlight = &mark;

    // Hangs 14 units below the top edge and so covers 14 to 164 of the cell's 250. The label takes
    // the bottom 0.3, from 175 down.
    auto& icon = Placed(object, "Icon", { 0.5f, 1.0f }, { 0.5f, 1.0f }, { 0.0f, -14.0f }, { 150.0f, 150.0f }).Owner().AddComponent<engine::ui::Image>();
    icon.preserveAspect = true;
    icon.raycastTarget = false;
    element.icon = &icon;
    // Pinned to the picture's lower right corner and pushed 10 units out both ways, it reaches
    // down to 174, just above the label at 175. A larger push would run into the text.
    auto& mask = Placed(icon.Owner(), "Secondary", { 1.0f, 0.0f }, { 1.0f, 0.0f }, { 10.0f, -10.0f }, { 80.0f, 80.0f });
    auto& ring = mask.Owner().AddComponent<engine::ui::Image>();
    ring.sprite = Disc();
    ring.color = Paper;
    ring.raycastTarget = false;
    // The 68 unit picture centred on the 80 unit disc leaves a rim of 6 units. As a child of the
    // disc it is hidden and shown with it.
    auto& second = Placed(mask.Owner(), "Icon", { 0.5f, 0.5f }, { 0.5f, 0.5f }, { 0.0f, 0.0f }, { 68.0f, 68.0f }).Owner().AddComponent<engine::ui::Image>();
    second.raycastTarget = false;
    element.secondaryIcon = &second;
    element.secondaryIconMask = &mask.Owner();
    mask.Owner().SetActive(false);

    auto& label = Caption(object, "Label", 24.0f, Paper, TextAnchor::MiddleCenter, { 0.04f, 0.0f }, { 0.96f, 0.3f });
    ShrinkToFit(label, 24.0f, 12.0f);
    element.text = &label;
    return object;
}

}

CarConfiguratorMenuUI& BuildConfiguratorPanel(engine::SceneObject& view)
{
    auto& rect = Placed(view, "ConfiguratorPanel", { 0.0f, 1.0f }, { 0.0f, 1.0f }, { 20.0f, -310.0f }, { PanelWidth, 540.0f });
    auto& object = rect.Owner();
    // Woken once its references are set: the creation step reads them.
    object.SetActive(false);

    auto& content = Stretched(object, "MainUI", { 0.0f, 0.0f }, { 1.0f, 1.0f });
    auto& group = content.Owner().AddComponent<engine::ui::CanvasGroup>();
    content.Owner().AddComponent<engine::ui::Image>().color = Sheet;

    // The five main buttons in a row along the top.
    auto& row = Placed(content.Owner(), "MainButtons", { 0.5f, 1.0f }, { 0.5f, 1.0f }, { 0.0f, -16.0f }, { PanelWidth - 32.0f, 80.0f });
    auto& layout = row.Owner().AddComponent<engine::ui::HorizontalLayoutGroup>();
    layout.spacing = 8.0f;
    layout.childForceExpandWidth = true;
    layout.childForceExpandHeight = true;
    layout.childControlWidth = true;
    layout.childControlHeight = true;

    // Added before the main buttons because each binding needs it as its target.
    auto& panel = object.AddComponent<CarConfiguratorMenuUI>();
    struct Main {
        const char* name;
        const char* key;
        // Names the field of the panel that receives the button, so one table row ties together a
        // button's caption, its reference and its action.
        engine::Ref<ConfiguratorEltTextUI> CarConfiguratorMenuUI::*slot;
        void (CarConfiguratorMenuUI::*display)();
    };
    const Main mains[] = {
        { "Engine", "[CONFIG_ENGINE]", &CarConfiguratorMenuUI::engineButton, &CarConfiguratorMenuUI::DisplayEngines },
        { "Colors", "[CONFIG_COLORS]", &CarConfiguratorMenuUI::colorButton, &CarConfiguratorMenuUI::DisplayColors },
        { "Wheels", "[CONFIG_WHEELS]", &CarConfiguratorMenuUI::wheelsButton, &CarConfiguratorMenuUI::DisplayWheels },
        { "Upholstery", "[CONFIG_UPHOLSTERY]", &CarConfiguratorMenuUI::upholsteryButton, &CarConfiguratorMenuUI::DisplayUpholstery },
        { "Packs", "[CONFIG_PACKS]", &CarConfiguratorMenuUI::packButton, &CarConfiguratorMenuUI::DisplayPacks },
    };
    for (const auto& main : mains) {
        auto& button = TextElement(row.Owner(), main.name, main.key, { 120.0f, 80.0f });
        Bind(*button.button.Get(), panel, main.display);
        panel.*main.slot = &button;
    }

    auto& indicator = Caption(content.Owner(), "Indicator", 32.0f, Paper, TextAnchor::MiddleCenter, { 0.0f, 1.0f }, { 1.0f, 1.0f });
    auto* indicatorRect = indicator.GetComponent<RectTransform>();
    // Both anchors lie on the top edge, so the offsets alone give the height: 170 - 106 = 64
    // units, starting 10 below the main buttons, which end at 96.
    indicatorRect->SetOffsetMin({ 20.0f, -170.0f });
    indicatorRect->SetOffsetMax({ -20.0f, -106.0f });
    ShrinkToFit(indicator, 32.0f, 16.0f);

    // The carousel: a clipped strip whose elements slide under its centre.
    auto& strip = Stretched(content.Owner(), "Carousel", { 0.0f, 0.0f }, { 1.0f, 1.0f });
    // Of the panel's 540 units, 180 above and 100 below are kept free, leaving 260 for cells 250
    // high.
    strip.SetOffsetMin({ 10.0f, 100.0f });
    strip.SetOffsetMax({ -10.0f, -180.0f });
    strip.Owner().AddComponent<engine::ui::RectMask2D>();
    // Invisible, but it gives the carousel a surface to drag across the whole strip, gaps between
    // cells included. Unlike the decorative images, its raycastTarget is not switched off.
    auto& area = strip.Owner().AddComponent<engine::ui::Image>();
    area.color = Color { 0.0f, 0.0f, 0.0f, 0.0f };
    // Anchored at the strip's centre with its pivot on the left edge, then shifted back half a
    // cell: the first cell spans -95 to 95 and starts centred.
    auto& elements = Placed(strip.Owner(), "Elements", { 0.5f, 0.5f }, { 0.0f, 0.5f }, { -Cell.x * 0.5f, 0.0f }, Cell);
    auto& grid = elements.Owner().AddComponent<engine::ui::GridLayoutGroup>();
    grid.cellSize = Cell;
    grid.spacing = { 20.0f, 0.0f };
    grid.constraint = engine::ui::GridLayoutGroup::Constraint::FixedRowCount;
    grid.constraintCount = 1;
    // Widens the row with its content: three cells take 3 * 190 + 2 * 20 = 610 units. With the
    // pivot on the left, growth goes rightwards and the first cell stays put.
    elements.Owner().AddComponent<engine::ui::ContentSizeFitter>().horizontalFit = engine::ui::FitMode::PreferredSize;
    auto& carousel = strip.Owner().AddComponent<SlidingMenuSnap>();
    carousel.itemsParent = &elements;
    carousel.indicatorText = &indicator;
    carousel.dragArea = &area;
    carousel.autoSwitchOrientation = false;
    carousel.isHorizontal = true;
    // Must equal the grid's horizontal spacing: cell centres lie 190 + 20 = 210 units apart, and a
    // different value here would disagree with where the cells really are.
    carousel.itemSpace = 20.0f;

    // Both anchors are one point, so the button has no extent until the size below is set. It then
    // covers 16 to 100 from the bottom, ending exactly where the carousel begins.
    auto& close = LabelledButton(content.Owner(), "Close", "[BUTTON_CLOSE]", { 0.5f, 0.0f }, { 0.5f, 0.0f }, Paper, Ink);
    auto* closeRect = close.GetComponent<RectTransform>();
    closeRect->SetPivot({ 0.5f, 0.0f });
    // A finger's height even on a small landscape phone.
    closeRect->SetSizeDelta({ 240.0f, 84.0f });
    closeRect->SetAnchoredPosition({ 0.0f, 16.0f });
    Bind(close, panel, &CarConfiguratorMenuUI::Hide);

    panel.mainUI = &content.Owner();
    panel.mainCanvasGroup = &group;
    panel.slidingMenu = &carousel;
    panel.elementParent = &elements.Owner();
    panel.defaultSprite = Disc();
    panel.iconElementTemplate = IconElement;
    // Wraps TextElement to fit the one-parameter form and return the object, not the component.
    // The return type must be spelled out, since a deduced one would drop the reference.
    panel.textElementTemplate = [](engine::SceneObject& parent) -> engine::SceneObject& {
        return TextElement(parent, "Element", "", Cell).Owner();
    };
    // Keep this last: the carousel lies in the same inactive branch, so its references are also
    // complete before anything wakes.
    object.SetActive(true);
    return panel;
}

}

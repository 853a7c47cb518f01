/*
 * Creates interface elements in code under a given parent and paints icon sprites pixel by pixel.
 * Layout rests on two helpers: Stretched sizes a rectangle by fractions of its parent, Placed by
 * fixed units from one point. Panel, Label and Caption put an image or a text on a stretched
 * rectangle, and the button, fill bar and text field are composed from those. The element builders
 * return a reference to the main component, so callers can adjust it and reach its object through
 * Owner().
 */
#include "Scenes/UiKit.h"

#include "AppManagement/TranslateText.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/image/Image.h"
#include "engine/render/Texture2D.h"

#include <algorithm>
#include <cmath>

namespace Scenes::UiKit {

using engine::ui::RectTransform;

engine::ui::EventSystem& PointerInput(engine::Scene& scene)
{
    auto& events = scene.Create("EventSystem").AddComponent<engine::ui::EventSystem>();
    events.pressGuardSeconds = 0.3f;
    return events;
}

// Zero offsets pin the edges to the anchors: {0.3, 0.4} to {0.7, 0.6} covers 40% of the parent's
// width and 20% of its height, and follows when the parent is resized. Anchors outside 0 to 1
// reach beyond the parent.
RectTransform& Stretched(engine::SceneObject& parent, std::string name, engine::Vec2 anchorMin, engine::Vec2 anchorMax)
{
    auto& rt = RectTransform::Create(parent, std::move(name));
    rt.SetAnchors(anchorMin, anchorMax);
    rt.SetOffsetMin({ 0.0f, 0.0f });
    rt.SetOffsetMax({ 0.0f, 0.0f });
    return rt;
}

// Sets the limits and leaves fontSize alone, so a fontSize changed afterwards does not move the
// upper limit.
void ShrinkToFit(engine::ui::Text& text, float largest, float smallest)
{
    text.enableAutoSizing = true;
    text.fontSizeMax = largest;
    text.fontSizeMin = smallest;
}

// Both anchors are the same point, which makes the size delta the full size. With anchor and pivot
// at {1, 0}, a position of {-30, 240} puts the lower right corner 30 units left of the parent's
// and 240 above it.
RectTransform& Placed(engine::SceneObject& parent, std::string name, engine::Vec2 anchor, engine::Vec2 pivot, engine::Vec2 position, engine::Vec2 size)
{
    auto& rt = RectTransform::Create(parent, std::move(name));
    rt.SetAnchors(anchor, anchor);
    rt.SetPivot(pivot);
    rt.SetSizeDelta(size);
    rt.SetAnchoredPosition(position);
    return rt;
}

namespace {

// A sprite of the whole image, without mipmaps: icons are drawn near their own size.
engine::ui::Sprite WholeSprite(const engine::Image& image)
{
    engine::ui::Sprite sprite;
    sprite.texture = engine::Texture2D::FromImage(image, false);
    sprite.textureSize = { static_cast<float>(image.width), static_cast<float>(image.height) };
    sprite.rect = { 0.0f, 0.0f, sprite.textureSize.x, sprite.textureSize.y };
    return sprite;
}

}

engine::ui::Sprite Disc()
{
    return Ring(0.0f);
}

// The hole is a fraction of the outer radius: 0.5 leaves a clear middle 32 pixels in radius inside
// the 64-pixel disc.
engine::ui::Sprite Ring(float hole)
{
    // Made per scene: a texture belongs to the renderer that first draws it.
    constexpr int size = 128;
    engine::Image image;
    image.width = size;
    image.height = size;
    // Starts as opaque white and the loop rewrites just the alpha byte, so the colour is left to
    // the image that shows the sprite.
    image.pixels.assign(static_cast<size_t>(size) * size * 4, 255);
    const float centre = (size - 1) * 0.5f;
    const float inner = size * 0.5f * hole;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // One pixel of fade at each rim keeps the edges smooth once scaled.
            const float d = std::hypot(static_cast<float>(x) - centre, static_cast<float>(y) - centre);
            // The pixel at (0, 63) lies about 63.5 from the centre and gets alpha 127; a corner,
            // at about 89.8, clamps to 0.
            const float outside = std::clamp(size * 0.5f - d, 0.0f, 1.0f);
            // Without a hole the inner fade must be skipped: the four middle pixels lie 0.71 from
            // the centre and would drop to alpha 180, leaving a faint dot in the disc.
            const float alpha = hole > 0.0f ? std::min(outside, std::clamp(d - inner, 0.0f, 1.0f)) : outside;
            image.pixels[(static_cast<size_t>(y) * size + x) * 4 + 3] = static_cast<uint8_t>(std::lround(alpha * 255.0f));
        }
    }
    return WholeSprite(image);
}

engine::ui::Sprite BatteryIcon(int bars)
{
    constexpr int width = 64;
    constexpr int height = 32;
    engine::Image image;
    image.width = width;
    image.height = height;
    image.pixels.assign(static_cast<size_t>(width) * height * 4, 255);
    // Pass 1: the body's outline and the terminal on the right stay opaque, the rest clear.
    // Pass 2: the filled bars, from the left, inside the outline.
    auto inside = [](int x, int y, int x0, int y0, int x1, int y1) { return x >= x0 && x < x1 && y >= y0 && y < y1; };
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool outline = inside(x, y, 0, 0, 58, height) && !inside(x, y, 3, 3, 55, height - 3);
            const bool terminal = inside(x, y, 58, 10, width, height - 10);
            // Bars repeat every 12 pixels, 10 filled and 2 clear. Two bars fill x 6 to 15 and 18
            // to 27; the fourth would end at 51, just inside the limit of 52. Left of x = 6 the
            // division still yields 0, so the bounds test below is what keeps that margin clear.
            const int bar = (x - 6) / 12;
            const bool filled = inside(x, y, 6, 6, 52, height - 6) && (x - 6) % 12 < 10 && bar < bars;
            image.pixels[(static_cast<size_t>(y) * width + x) * 4 + 3] = outline || terminal || filled ? 255 : 0;
        }
    }
    return WholeSprite(image);
}

engine::ui::Image& Panel(engine::SceneObject& parent, std::string name, engine::Vec2 anchorMin, engine::Vec2 anchorMax, engine::ui::Color color)
{
    auto& image = Stretched(parent, std::move(name), anchorMin, anchorMax).Owner().AddComponent<engine::ui::Image>();
    image.color = color;
    return image;
}

engine::ui::Text& Label(engine::SceneObject& parent, std::string name, std::string key, engine::Vec2 anchorMin, engine::Vec2 anchorMax)
{
    auto& rt = Stretched(parent, std::move(name), anchorMin, anchorMax);
    auto& text = rt.Owner().AddComponent<engine::ui::Text>();
    // Copied here and moved into the translation tag below; in the reverse order the text would
    // take a moved-from string. Until it is translated, the label shows its key.
    text.text = key;
    text.alignment = engine::ui::TextAnchor::MiddleCenter;
    text.raycastTarget = false;
    rt.Owner().AddComponent<TranslateText>().translationTag = std::move(key);
    return text;
}

// For text supplied at run time, such as a name or a code: unlike Label it attaches no
// TranslateText and leaves the content to the caller.
engine::ui::Text& Caption(engine::SceneObject& parent, std::string name, float size, engine::ui::Color color, engine::ui::TextAnchor anchor,
    engine::Vec2 anchorMin, engine::Vec2 anchorMax)
{
    auto& text = Stretched(parent, std::move(name), anchorMin, anchorMax).Owner().AddComponent<engine::ui::Text>();
    text.fontSize = size;
    text.color = color;
    text.alignment = anchor;
    text.raycastTarget = false;
    return text;
}

engine::ui::Slider& FillBar(engine::SceneObject& track, engine::ui::Color fill)
{
    // Left and right anchors are both 0, so the fill starts with no width; the slider is given
    // this rectangle to size. It serves as a display, with interaction off.
    auto& image = Panel(track, "Fill", { 0.0f, 0.0f }, { 0.0f, 1.0f }, fill);
    image.raycastTarget = false;
    auto& slider = track.AddComponent<engine::ui::Slider>();
    slider.fillRect = image.Owner().GetComponent<RectTransform>();
    slider.interactable = false;
    return slider;
}

engine::ui::Button& LabelledButton(engine::SceneObject& parent, std::string name, std::string key, engine::Vec2 anchorMin, engine::Vec2 anchorMax,
    engine::ui::Color fill, engine::ui::Color ink)
{
    auto& image = Panel(parent, std::move(name), anchorMin, anchorMax, fill);
    auto& button = image.Owner().AddComponent<engine::ui::Button>();
    auto& label = Label(image.Owner(), "Label", std::move(key), { 0.0f, 0.0f }, { 1.0f, 1.0f });
    label.color = ink;
    // A button narrowed by a portrait screen shrinks its caption rather than cut a word.
    ShrinkToFit(label, label.fontSize, 16.0f);
    return button;
}

engine::ui::InputField& TextField(engine::SceneObject& parent, std::string name, std::string hintKey, engine::Vec2 anchorMin, engine::Vec2 anchorMax)
{
    auto& box = Panel(parent, std::move(name), anchorMin, anchorMax, Palette::Row);
    auto& field = box.Owner().AddComponent<engine::ui::InputField>();
    auto& text = Caption(box.Owner(), "Text", 30.0f, Palette::Paper, engine::ui::TextAnchor::MiddleLeft, { 0.04f, 0.0f }, { 0.96f, 1.0f });
    // Typed text stays on one line. The placeholder below uses the same bounds and alignment, so
    // both begin at the same left edge.
    text.enableWordWrapping = false;
    field.textComponent = &text;
    auto& hint = Label(box.Owner(), "Placeholder", std::move(hintKey), { 0.04f, 0.0f }, { 0.96f, 1.0f });
    hint.alignment = engine::ui::TextAnchor::MiddleLeft;
    hint.color = engine::ui::Color { 0.6f, 0.6f, 0.65f, 1.0f };
    hint.fontSize = 28.0f;
    field.placeholder = &hint;
    return field;
}

}

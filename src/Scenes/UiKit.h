#pragma once

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiTypes.h"

#include <string>

namespace engine {
class Scene;
class SceneObject;
namespace ui {
class Button;
class EventSystem;
class Image;
class InputField;
class RectTransform;
class Slider;
class Text;
}
}

// The few shapes the scene builders lay their screens out with.
namespace Scenes::UiKit {

// The showroom screens' colours: dark sheets and rows, the accent, and the
// ink and paper that read on them.
namespace Palette {
inline constexpr engine::ui::Color Shade { 0.06f, 0.07f, 0.09f, 0.88f };
inline constexpr engine::ui::Color Sheet { 0.10f, 0.11f, 0.14f, 0.97f };
inline constexpr engine::ui::Color Row { 0.18f, 0.19f, 0.23f, 1.0f };
inline constexpr engine::ui::Color Accent { 0.93f, 0.71f, 0.20f, 1.0f };
inline constexpr engine::ui::Color Ink { 0.05f, 0.05f, 0.07f, 1.0f };
inline constexpr engine::ui::Color Paper { 0.96f, 0.96f, 0.97f, 1.0f };
}

// Lets `text` shrink from `largest` down to `smallest` rather than cut a word.
void ShrinkToFit(engine::ui::Text& text, float largest, float smallest);

// A rect that fills the given share of its parent (anchors, no offsets).
engine::ui::RectTransform& Stretched(engine::SceneObject& parent, std::string name, engine::Vec2 anchorMin, engine::Vec2 anchorMax);
// A rect of `size` whose pivot sits `position` away from the point `anchor` of its parent.
engine::ui::RectTransform& Placed(engine::SceneObject& parent, std::string name, engine::Vec2 anchor, engine::Vec2 pivot, engine::Vec2 position,
    engine::Vec2 size);
// A filled rect over the given share of its parent.
engine::ui::Image& Panel(engine::SceneObject& parent, std::string name, engine::Vec2 anchorMin, engine::Vec2 anchorMax, engine::ui::Color color);
// A centred label showing `key` translated; it follows language changes.
engine::ui::Text& Label(engine::SceneObject& parent, std::string name, std::string key, engine::Vec2 anchorMin, engine::Vec2 anchorMax);
// A label showing text as given (set later by its screen), not taking taps.
engine::ui::Text& Caption(engine::SceneObject& parent, std::string name, float size, engine::ui::Color color, engine::ui::TextAnchor anchor,
    engine::Vec2 anchorMin, engine::Vec2 anchorMax);
// A one-line text field over the given share of its parent, showing the translated `hintKey` while empty.
engine::ui::InputField& TextField(engine::SceneObject& parent, std::string name, std::string hintKey, engine::Vec2 anchorMin, engine::Vec2 anchorMax);
// A filled rect that takes taps, with a translated caption.
engine::ui::Button& LabelledButton(engine::SceneObject& parent, std::string name, std::string key, engine::Vec2 anchorMin, engine::Vec2 anchorMax,
    engine::ui::Color fill, engine::ui::Color ink);

// The scene's pointer input. A screen opened by a tap takes no press for the
// first third of a second, about as long as the panels take to fade in: a
// quick second tap meant for the screen before lands on nothing.
engine::ui::EventSystem& PointerInput(engine::Scene& scene);

// A white disc with a soft edge, tinted by the image that shows it.
engine::ui::Sprite Disc();
// A round band whose hole spans `hole` of its width (0: a disc).
engine::ui::Sprite Ring(float hole);
// A white battery, lying on its side, with `bars` of its four bars filled;
// tinted by the image that shows it.
engine::ui::Sprite BatteryIcon(int bars);

// A bar that code fills: a "Fill" child of `track` in `fill`, grown by a slider that takes no taps.
engine::ui::Slider& FillBar(engine::SceneObject& track, engine::ui::Color fill);

// A button that runs one operation of a screen, while the screen exists.
template<typename Screen>
void Bind(engine::ui::Button& button, Screen& screen, void (Screen::*operation)())
{
    engine::Ref<Screen> target(&screen);
    button.onClick.Add(&button, [target, operation] {
        if (auto* s = target.Get()) {
            (s->*operation)();
        }
    });
}

}

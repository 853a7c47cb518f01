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
class RectTransform;
class Slider;
class Text;
}
}

// The few shapes the scene builders lay their screens out with.
namespace Scenes::UiKit {

// A rect that fills the given share of its parent (anchors, no offsets).
engine::ui::RectTransform& Stretched(engine::SceneObject& parent, std::string name, engine::Vec2 anchorMin, engine::Vec2 anchorMax);
// A filled rect over the given share of its parent.
engine::ui::Image& Panel(engine::SceneObject& parent, std::string name, engine::Vec2 anchorMin, engine::Vec2 anchorMax, engine::ui::Color color);
// A centred label showing `key` translated; it follows language changes.
engine::ui::Text& Label(engine::SceneObject& parent, std::string name, std::string key, engine::Vec2 anchorMin, engine::Vec2 anchorMax);
// A label showing text as given (set later by its screen), not taking taps.
engine::ui::Text& Caption(engine::SceneObject& parent, std::string name, float size, engine::ui::Color color, engine::ui::TextAnchor anchor,
    engine::Vec2 anchorMin, engine::Vec2 anchorMax);
// A filled rect that takes taps, with a translated caption.
engine::ui::Button& LabelledButton(engine::SceneObject& parent, std::string name, std::string key, engine::Vec2 anchorMin, engine::Vec2 anchorMax,
    engine::ui::Color fill, engine::ui::Color ink);

// The scene's pointer input. A screen opened by a tap takes no press for the
// first third of a second, about as long as the panels take to fade in: a
// quick second tap meant for the screen before lands on nothing.
engine::ui::EventSystem& PointerInput(engine::Scene& scene);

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

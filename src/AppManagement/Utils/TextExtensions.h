#pragma once

#include "engine/render/Color.h"

#include <string>

namespace engine::ui {
class Text;
}

namespace Utils {

class TextExtensions {
public:
    // The text highlighted in `color`, in the label's own font:
    // <font="FONT"><mark=#RRGGBBAA>text</mark></font>.
    static std::string Mark(const engine::ui::Text& label, const std::string& text, engine::Color color);
};

}

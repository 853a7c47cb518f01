#pragma once

#include "engine/ui/UiTypes.h"

#include <optional>
#include <string_view>

namespace engine::ui {

// Colours written the HTML way: "#RGB", "#RGBA", "#RRGGBB", "#RRGGBBAA"
// (hex digits of either case) or one of the basic colour names ("red",
// "cyan", "grey"...). Anything else is refused, so outside data can be
// passed in unchecked.
class HtmlColor {
public:
    static std::optional<Color> Parse(std::string_view text);
};

}

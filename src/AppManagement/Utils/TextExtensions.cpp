/*
 * Wraps a string in two nested rich text tags, the mark inside the font.
 */
#include "AppManagement/Utils/TextExtensions.h"

#include "engine/ui/Text.h"

namespace Utils {

std::string TextExtensions::Mark(const engine::ui::Text& label, const std::string& text, engine::Color color)
{
    return "<font=\"" + label.fontAsset + "\"><mark=#" + engine::Color::ToHtmlStringRGBA(color) + ">" + text + "</mark></font>";
}

}

#pragma once

#include "engine/text/TextTypes.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The style in force for a stretch of text.
struct TextStyle {
    std::string fontAsset; // empty: the label's own asset
    float sizePx { 32.0f };
    Rgba8 color {};
    bool bold { false };
    bool italic { false };
    // -1 when unmarked; each <mark> tag opens a new id so that two marks
    // side by side stay two rectangles.
    int markId { -1 };
    Rgba8 markColor { 0, 0, 0, 0 };

    friend bool operator==(const TextStyle&, const TextStyle&) = default;
};

// Rich text split into plain UTF-16 text (what ICU and HarfBuzz consume) and
// the style of each code unit. Hard line breaks are '\n'.
//
// Tags (names are case-insensitive, values may be quoted):
//   <size=N%> <size=N> <size=Npx> </size>   percent of the base size, or pixels
//   <color=#RGB[A]|#RRGGBB[AA]|name> </color>
//   <font="Name"> <font=Name> </font>       a font asset by name (a name may hold blanks)
//   <mark=#RRGGBB[AA]> </mark>              highlight behind the text
//   <b> </b> <i> </i> <br>
// Styles nest; a closing tag without its opening one is dropped. Any other
// tag, or one with a bad value, stays as literal text so nothing is lost.
// "\r" is dropped (translations write line ends as "\n\r"), a tab becomes a
// blank and other control characters are dropped. Malformed UTF-8 becomes
// U+FFFD.
class RichText {
public:
    static RichText Parse(std::string_view utf8, const TextStyle& base);

    const std::u16string& Text() const { return text_; }
    const TextStyle& StyleAt(std::size_t unit) const { return styles_[styleOfUnit_[unit]]; }
    int StyleIndexAt(std::size_t unit) const { return styleOfUnit_[unit]; }
    const std::vector<TextStyle>& Styles() const { return styles_; }

private:
    std::u16string text_;
    std::vector<int> styleOfUnit_;
    std::vector<TextStyle> styles_;
};

}

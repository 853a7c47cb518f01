#pragma once

#include <string>
#include <string_view>

// Turns logical Arabic text (UTF-8) into its contextual presentation forms
// (initial, medial, final, isolated; lam-alef ligatures), in logical order.
// Rich-text style tags (<b>, <size=...>...) still enclose the characters
// they styled; a line ends at a line feed or a <br> tag.
//
// NOTE: the result is never put in visual order here. The UI's text engine
// wraps a paragraph in reading order and only then turns each line round
// (bidi per line); text reordered beforehand would wrap from its logical
// end, and a long sentence would read its lines bottom to top. Where the
// label's own direction is not known to be right to left, each non-empty
// line opens with a right-to-left mark (U+200F), so that a line starting
// with a Latin word or a digit is still laid out from the right. The mark
// takes no room when drawn.
class ArabicShaper {
public:
    // Plain entry point: every line shaped, each taken as right to left.
    static std::string Fix(std::string_view text);

    // Line-wise entry point. `rightToLeft` tells that the label itself lays
    // the text out right to left: the lines are then only shaped, without
    // the mark. Otherwise, as Fix.
    static std::string FixLines(std::string_view text, bool rightToLeft);
};

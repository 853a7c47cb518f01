#pragma once

#include <string>
#include <string_view>

// Turns logical Arabic text (UTF-8) into its contextual presentation forms
// (initial, medial, final, isolated; lam-alef ligatures), laid out right to
// left: each line comes back in visual order, lines kept in their order.
// Rich-text style tags (<b>, <size=...>...) keep their reading order and
// still enclose the characters they styled; a line ends at a line feed or a
// <br> tag.
//
// WARNING: the result is already in visual order, and the UI's text engine
// runs the bidirectional algorithm on whatever it draws. Each non-empty line
// is therefore wrapped in a left-to-right override (U+202D ... U+202C) so
// that the label draws the characters exactly as stored instead of turning
// them round a second time. The override marks take no room when drawn.
class ArabicShaper {
public:
    // Plain entry point: every line shaped and put in visual order, the
    // paragraph taken as right to left.
    static std::string Fix(std::string_view text);

    // Line-wise entry point. `rightToLeft` tells that the label itself lays
    // the text out right to left: the lines are then only shaped, left in
    // logical order. Otherwise, as Fix.
    static std::string FixLines(std::string_view text, bool rightToLeft);
};

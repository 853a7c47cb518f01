#pragma once

#include "engine/core/Component.h"

// Remembers the horizontal alignment a label was authored with, so that the
// localisation can give it back when a right-to-left language is left.
class TextAuthoredAlignment : public engine::Component {
public:
    enum HorizontalAlignmentOptions : int { Left = 0, Center = 1, Right = 2 };

    // Read from the label on first use when the creation step has not run yet.
    HorizontalAlignmentOptions HorizontalAlignment();
    void GetValue();

    HorizontalAlignmentOptions horizontalAlignment { Left };
    bool isInit { false };

protected:
    void Awake() override;
};

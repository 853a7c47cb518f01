#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine::ui {
class Text;
}

// One button of a sliding drawer; the drawer shows or hides its caption and
// tells it when it is highlighted.
class MenuButton : public engine::Component {
public:
    void DisplayText(bool show);
    // Hook for the drawer's highlight; a plain button changes nothing.
    void HighlightButton();

    engine::Ref<engine::ui::Text> textUI;
};

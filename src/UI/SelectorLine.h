#pragma once

#include "AppManagement/ITranslatedObject.h"

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <string>

namespace engine::ui {
class Button;
class Image;
class Text;
}

// One line of a Selector: a label, the mark shown at its end while the line
// holds the current value, and the button that picks it. A line made from a
// translation key follows language changes; a line given ready-made text
// keeps it.
class SelectorLine : public engine::Component, public ITranslatedObject {
public:
    void Translate() override;

    engine::Ref<engine::ui::Text> textUI;
    // Enabled only on the current line.
    engine::Ref<engine::ui::Image> endLineImageUI;
    engine::Ref<engine::ui::Button> button;
    // The value the line stands for.
    int index { 0 };
    // "" for a label given ready to show.
    std::string keyText;
    // Copied from the selector when the line is added.
    bool isTranslated { false };
};

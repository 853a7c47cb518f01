#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <string>

namespace engine::ui {
class Text;
}

// A popup that closes itself `delay` seconds after it was opened (never when
// delay is 0 or less).
class NotificationPopup : public engine::Component {
public:
    void Desactivate();
    // Opens the popup with `text` in `messageUI`, laid out for the current
    // language. A popup already open takes the new text and its delay starts again.
    void Show(const std::string& text);

    float delay { 0.0f };
    engine::Ref<engine::ui::Text> messageUI;

protected:
    void OnEnable() override;

private:
    void ArmDelay();
};

#pragma once

#include "engine/core/Event.h"
#include "engine/ui/Selectable.h"

#include <string>

namespace engine::ui {

class Graphic;
class Text;

// A one-line text entry. A tap focuses it; while focused it takes the
// frame's typed text, Backspace deletes the last character and Return (or
// a press elsewhere) ends the edit. Typed text is outside input: invalid
// UTF-8 and control characters are dropped and the limit is counted in
// characters.
class InputField : public Selectable, public IPointerClickHandler {
public:
    Ref<Text> textComponent;
    // Shown while the field is empty.
    Ref<Graphic> placeholder;
    // Characters at most; 0 for no limit.
    int characterLimit { 0 };
    // Listeners may destroy the field.
    Event<const std::string&> onValueChanged;
    Event<const std::string&> onEndEdit;

    const std::string& GetText() const { return text_; }
    void SetText(const std::string& text);
    void SetTextWithoutNotify(const std::string& text);
    bool IsFocused() const { return focused_; }
    void ActivateInputField();
    void DeactivateInputField();

    void OnPointerClick(PointerEventData& data) override;

protected:
    void Update() override;
    void OnDisable() override;

private:
    // The accepted part of `utf8`, within the limit given `existing` characters.
    std::string Sanitise(const std::string& utf8, int existing) const;
    void Show();

    std::string text_;
    bool focused_ { false };
    uint64_t focusFrame_ { 0 };
};

}

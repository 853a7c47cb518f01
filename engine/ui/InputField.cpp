/*
 * Holds the text of an entry field and edits it from the frame's input while focused. Text from
 * SetText, SetTextWithoutNotify and typing passes through Sanitise, and Show then copies the
 * result to the text widget and toggles the placeholder. Update handles a press elsewhere first,
 * then Backspace, typed text and Return. Callbacks run after the field's own state is up to date.
 */
#include "engine/ui/InputField.h"

#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"

namespace engine::ui {

namespace {
// Length of the UTF-8 sequence starting at s[i], or 0 when it is malformed.
size_t SequenceLength(const std::string& s, size_t i)
{
    auto b = static_cast<unsigned char>(s[i]);
    // The high bits of the first byte give the length: 0xE2 starts three bytes, while a stray
    // continuation byte such as 0x80 gives 0.
    size_t n = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
    if (n == 0 || i + n > s.size()) {
        return 0;
    }
    for (size_t k = 1; k < n; ++k) {
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) {
            return 0;
        }
    }
    return n;
}

// Counts the bytes that are not continuation bytes, one per character in well-formed UTF-8.
int CountCharacters(const std::string& s)
{
    int count = 0;
    for (unsigned char c : s) {
        count += (c & 0xC0) != 0x80 ? 1 : 0;
    }
    return count;
}
}

std::string InputField::Sanitise(const std::string& utf8, int existing) const
{
    std::string out;
    int count = existing;
    for (size_t i = 0; i < utf8.size();) {
        size_t n = SequenceLength(utf8, i);
        // Skips a single byte after a malformed start, so that reading picks up again at the next
        // good sequence.
        if (n == 0) {
            ++i;
            continue;
        }
        auto first = static_cast<unsigned char>(utf8[i]);
        bool control = n == 1 && (first < 0x20 || first == 0x7F);
        if (!control) {
            // Whole sequences are taken or left, so the limit can't split a character. Dropped
            // control characters don't use it up.
            if (characterLimit > 0 && count >= characterLimit) {
                break;
            }
            out.append(utf8, i, n);
            ++count;
        }
        i += n;
    }
    return out;
}

void InputField::SetText(const std::string& text)
{
    std::string clean = Sanitise(text, 0);
    // Compares the cleaned text, so input that differs only in dropped characters raises no event.
    if (clean == text_) {
        return;
    }
    text_ = std::move(clean);
    Show();
    onValueChanged.Invoke(text_);
}

void InputField::SetTextWithoutNotify(const std::string& text)
{
    text_ = Sanitise(text, 0);
    Show();
}

void InputField::Show()
{
    if (auto* t = textComponent.Get()) {
        t->text = text_;
    }
    if (auto* p = placeholder.Get()) {
        p->SetEnabled(text_.empty());
    }
}

void InputField::ActivateInputField()
{
    focused_ = true;
    // Remembered so that Update doesn't take the press that gave focus for a press elsewhere.
    focusFrame_ = GetWorld().GetTime().frameCount();
    Show();
}

void InputField::DeactivateInputField()
{
    if (!focused_) {
        return;
    }
    // Cleared before the event, so a listener that calls this again returns at once and onEndEdit
    // isn't raised twice.
    focused_ = false;
    onEndEdit.Invoke(text_);
}

void InputField::OnPointerClick(PointerEventData&)
{
    if (IsActiveAndEnabled() && IsInteractable()) {
        ActivateInputField();
    }
}

void InputField::OnDisable()
{
    Selectable::OnDisable();
    DeactivateInputField();
}

void InputField::Update()
{
    Selectable::Update();
    if (!focused_) {
        return;
    }
    Input& input = GetWorld().GetInput();
    // A press on anything else ends the edit (not the press that focused it).
    if (GetWorld().GetTime().frameCount() != focusFrame_) {
        for (const Touch& t : input.Touches()) {
            if (t.phase != TouchPhase::Began) {
                continue;
            }
            auto* es = EventSystem::Current(GetWorld());
            SceneObject* hit = es ? es->Raycast(t.position) : nullptr;
            // A hit on a child of the field, such as its text, counts as the field itself.
            if (!hit || (hit != &Owner() && !hit->IsChildOf(Owner()))) {
                DeactivateInputField();
                return;
            }
        }
    }
    std::string before = text_;
    if (input.GetKeyDown(Key::Backspace) && !text_.empty()) {
        // Steps back over continuation bytes to the start of the last character, so a three-byte
        // character goes in one press.
        size_t i = text_.size() - 1;
        while (i > 0 && (static_cast<unsigned char>(text_[i]) & 0xC0) == 0x80) {
            --i;
        }
        text_.erase(i);
    }
    // Counted after Backspace, so a full field can lose one character and take another in the same
    // frame.
    text_ += Sanitise(input.TextTyped(), CountCharacters(text_));
    // Listeners may destroy the field, so this reference is tested before members are touched
    // again.
    Ref<InputField> self(this);
    if (text_ != before) {
        Show();
        onValueChanged.Invoke(text_);
    }
    if (self && input.GetKeyDown(Key::Return)) {
        DeactivateInputField();
    }
}

}

/*
 * Drives a text field through simulated taps, queued text and keys, then compares its text, focus,
 * placeholder and events. The fixture builds one field with a text child and a placeholder child,
 * plus a second widget to press instead. Queued text arrives when a frame is stepped, and a tap
 * must give the field focus before typing counts.
 */
#include "UiFixture.h"

#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"

using namespace uitest;

namespace {

struct InputFieldTest : UiFixture {
    InputField* field { nullptr };
    Text* placeholder { nullptr };

    InputFieldTest()
    {
        auto& rt = Box(Root(), "Code", { 100, 100 }, { 400, 60 });
        rt.Owner().AddComponent<ui::Image>();
        auto& textRect = RectTransform::Create(rt.Owner(), "Text");
        textRect.StretchToParent();
        auto& text = textRect.Owner().AddComponent<Text>();
        // The text stretches over the whole field, so it is taken out of raycasts to let a tap
        // reach the field itself; the placeholder is treated the same.
        text.raycastTarget = false;
        auto& phRect = RectTransform::Create(rt.Owner(), "Placeholder");
        phRect.StretchToParent();
        placeholder = &phRect.Owner().AddComponent<Text>();
        placeholder->text = "Enter a code";
        placeholder->raycastTarget = false;
        field = &rt.Owner().AddComponent<InputField>();
        field->textComponent = &text;
        field->placeholder = placeholder;
        field->characterLimit = 6;
        // Covers 600 to 700 on both axes, clear of the field, so a tap at (650, 650) lands in its
        // middle.
        auto& back = Box(Root(), "Elsewhere", { 600, 600 }, { 100, 100 });
        back.Owner().AddComponent<ui::Image>();
    }
};

}

TEST_F(InputFieldTest, TypingEditsAndReturnEndsTheEdit)
{
    std::vector<std::string> changes, ends;
    field->onValueChanged.Add([&](const std::string& s) { changes.push_back(s); });
    field->onEndEdit.Add([&](const std::string& s) { ends.push_back(s); });
    d.world.GetInput().QueueText("ignored");
    d.Step();
    EXPECT_EQ(field->GetText(), "") << "an unfocused field takes no typing";

    ASSERT_TRUE(UiQuery::Tap(d.world, "Canvas/Code", Stepper()));
    EXPECT_TRUE(field->IsFocused()) << "a tap focuses the field";
    d.world.GetInput().QueueText("AbΩ\x01");
    d.Step();
    EXPECT_EQ(field->GetText(), "AbΩ") << "typed characters arrive, control characters do not";
    EXPECT_FALSE(placeholder->IsEnabled()) << "the placeholder hides once there is text";
    // Ω takes two bytes in UTF-8, so the four bytes of AbΩ must shrink to two.
    d.PressKey(Key::Backspace);
    EXPECT_EQ(field->GetText(), "Ab") << "Backspace removes the whole last character, not a byte";
    // Two characters are already present and the limit is 6, so only 1234 of the nine digits fits.
    ASSERT_TRUE(UiQuery::Type(d.world, "Canvas/Code", "123456789", Stepper(), true));
    EXPECT_EQ(field->GetText(), "Ab1234") << "the limit counts characters";
    EXPECT_FALSE(field->IsFocused()) << "Return ends the edit";
    EXPECT_EQ(ends, std::vector<std::string> { "Ab1234" }) << "the end of the edit is reported once with the text";
    EXPECT_EQ(changes, (std::vector<std::string> { "AbΩ", "Ab", "Ab1234" })) << "one report per frame that changed the text";
    EXPECT_EQ(UiQuery::ReadText(d.world, "Canvas/Code"), "Ab1234") << "the field's text is readable by path";
}

TEST_F(InputFieldTest, PressElsewhereEndsTheEditAndBadBytesAreDropped)
{
    ASSERT_TRUE(UiQuery::Tap(d.world, "Canvas/Code", Stepper()));
    // 0xC3 opens a two-byte sequence but ( is no continuation byte, so the lead is dropped and (
    // kept; 0xFF never occurs in valid UTF-8.
    d.world.GetInput().QueueText(std::string("ok\xC3(\xFF!"));
    d.Step();
    EXPECT_EQ(field->GetText(), "ok(!") << "malformed UTF-8 is dropped, the rest kept";
    UiQuery::TapAt(d.world, { 650, 650 }, Stepper());
    EXPECT_FALSE(field->IsFocused()) << "a press on another widget ends the edit";
    // No step follows, so the placeholder must come back within this call.
    field->SetTextWithoutNotify("");
    EXPECT_TRUE(placeholder->IsEnabled()) << "empty again, the placeholder shows";
}

#include "UI/TextAuthoredAlignment.h"

#include "engine/ui/Text.h"

void TextAuthoredAlignment::Awake()
{
    GetValue();
}

// Screen labels and labels standing in the scene are the same text
// component here, so there is one alignment to read.
void TextAuthoredAlignment::GetValue()
{
    if (auto* label = GetComponent<engine::ui::Text>()) {
        horizontalAlignment = static_cast<HorizontalAlignmentOptions>(static_cast<int>(label->alignment) % 3);
    }
    isInit = true;
}

TextAuthoredAlignment::HorizontalAlignmentOptions TextAuthoredAlignment::HorizontalAlignment()
{
    if (!isInit) {
        GetValue();
    }
    return horizontalAlignment;
}

/*
 * Switches the caption's object on or off; without a caption nothing happens.
 */
#include "UI/MenuButton.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/Text.h"

void MenuButton::DisplayText(bool show)
{
    if (auto* caption = textUI.Get()) {
        caption->Owner().SetActive(show);
    }
}

void MenuButton::HighlightButton() { }

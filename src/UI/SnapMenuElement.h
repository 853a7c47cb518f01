#pragma once

#include "engine/core/Event.h"
#include "engine/ui/UiTypes.h"

#include <memory>
#include <optional>
#include <string>

// What a wheel button is built from: its pictures, its label (translation
// keys, or the text itself), their colours, and what a click runs.
struct SnapMenuElement {
    std::optional<engine::ui::Sprite> icon;
    std::optional<engine::ui::Sprite> iconSecondary;
    std::string name;
    std::string nameSecondary;
    bool useTranslation { true };
    engine::ui::Color iconColor { engine::ui::White };
    engine::ui::Color iconColorSecondary { engine::ui::White };
    // Shared, so that copies of the record run the same list.
    std::shared_ptr<engine::Event<>> clickEvent { std::make_shared<engine::Event<>>() };
};

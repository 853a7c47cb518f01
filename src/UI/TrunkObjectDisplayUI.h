#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/UiTypes.h"

#include <string>

namespace engine::ui {
class Button;
class Image;
class Text;
}

// One entry of the packed-object list: a luggage name and how many of it
// the boot holds, or, in the error colours, how many did not fit.
class TrunkObjectDisplayUI : public engine::Component {
public:
    engine::Ref<engine::ui::Button> button;
    engine::Ref<engine::ui::Image> image;
    engine::Ref<engine::ui::Text> nameUI;
    engine::Ref<engine::ui::Text> numberUI;
    int type { 0 };
    int _nbObjects { 0 };
    // The grouping key.
    std::string name;
    bool isError { false };
    engine::Ref<engine::ui::Image> border;
    engine::Ref<engine::ui::Image> numberBG;
    engine::ui::Color normalColor { engine::ui::White };
    engine::ui::Color errorColor { 0.86f, 0.22f, 0.20f, 1.0f };
    engine::ui::Color normalTextColor { 0.0f, 0.0f, 0.0f, 1.0f };
    engine::ui::Color errorTextColor { engine::ui::White };

    int NBObjects() const { return _nbObjects; }
    // Also writes the count into numberUI.
    void SetNBObjects(int count);
    // Frame, count background and icon tint, and both texts, in the error
    // colours or the normal ones.
    void UpdateUI(bool error);
};

#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Orvalis::Data {

// How a control-panel button edits its value; written by name.
enum class ButtonType { Text = 0, Spin = 1 };

const char* EnumName(ButtonType t);
// False when the text names no button type.
bool EnumFromName(std::string_view name, ButtonType& out);

// One control-panel button of the application, as the control centre shows it.
struct ButtonDescription {
    std::optional<std::string> label1;
    std::optional<std::string> label2;
    std::optional<std::string> sound;
    float minimumValue { 0.0f };
    float maximumValue { 0.0f };
    float change { 0.0f };
    int decimalPlaces { 0 };
    ButtonType type { ButtonType::Text };

    friend bool operator==(const ButtonDescription&, const ButtonDescription&) = default;
};

}

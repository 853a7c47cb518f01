#pragma once

#include "engine/core/Component.h"
#include "engine/render/Color.h"

#include <string>

namespace engine::ui {
class Text;
}

namespace Nimbe {

// A title/value row; a value that is a web address shows as a link and opens on click.
class MetadataUIRow : public engine::Component {
public:
    engine::Ref<engine::ui::Text> title;
    engine::Ref<engine::ui::Text> value;
    engine::Color hyperlinkColor { 0.2f, 0.45f, 1.0f, 1.0f };

    void SetInfo(const std::string& name, const std::string& valueText);
    // Bound to the value's button.
    void OnValueClick();
};

}

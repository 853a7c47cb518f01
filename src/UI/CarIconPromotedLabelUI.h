#pragma once

#include "Vehicles/Content/CountryArray.h"

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine::ui {
class Image;
class Text;
}

// The promotion label of a car card, bound in the scene to the card's
// description event.
class CarIconPromotedLabelUI : public engine::Component {
public:
    // Takes the description's colour (an HTML colour; others are ignored) and
    // its text as stored.
    void UpdateUI(const CarBundleDescription& description);

    engine::Ref<engine::ui::Image> background;
    engine::Ref<engine::ui::Text> textLabel;
};

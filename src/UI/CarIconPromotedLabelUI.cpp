#include "UI/CarIconPromotedLabelUI.h"

#include "engine/ui/HtmlColor.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

void CarIconPromotedLabelUI::UpdateUI(const CarBundleDescription& description)
{
    // A colour the parser refuses leaves the background as it is.
    if (auto* image = background.Get()) {
        if (auto parsed = engine::ui::HtmlColor::Parse(description.promotedIconHexColor)) {
            image->color = *parsed;
        }
    }
    if (auto* label = textLabel.Get()) {
        label->SetText(description.promotedIconText);
    }
}

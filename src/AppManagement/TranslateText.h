#pragma once

#include "AppManagement/ITranslatedObject.h"

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <string>

namespace engine::ui {
class Text;
}

// Fills a label with the translation of a fixed key, and again at every
// language change while it is enabled.
class TranslateText : public engine::Component, public ITranslatedObject {
public:
    std::string translationTag;
    // Unset: the label on this component's own object.
    engine::Ref<engine::ui::Text> textComponent;

    void Translate() override;

protected:
    void OnEnable() override;
    void OnDisable() override;
};

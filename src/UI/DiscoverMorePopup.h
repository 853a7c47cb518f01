#pragma once

#include "UI/NotificationPopup.h"

#include "engine/core/Ref.h"

#include <string>

namespace engine::ui {
class Text;
}

// The top bar's discover-more prompt. While it is up it holds
// `AppManager::popupDisplayed` as "DiscoverMore"; it never closes itself
// after a delay.
class DiscoverMorePopup : public NotificationPopup {
public:
    static constexpr const char* PopupName = "DiscoverMore";

    // The current car's own text key when it has one, otherwise the default.
    std::string GetTranslationTag() const;

    std::string defaultTranslationTag;
    engine::Ref<engine::ui::Text> textUI;

protected:
    // Takes the place of the base's enable step, so no delayed close.
    void OnEnable() override;
    void OnDisable() override;
};

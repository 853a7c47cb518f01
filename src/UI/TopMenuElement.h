#pragma once

#include "AppManagement/ITranslatedObject.h"

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <functional>
#include <string>

namespace engine::ui {
class Image;
class Text;
}

// One entry of the car view's top bar: a label between two separators that
// either opens an address or acts in the app.
class TopMenuElement : public engine::Component, public ITranslatedObject {
public:
    // Sets the label from `translateTAG` when there is one.
    void Translate() override;
    // Bound to the entry's button: the click sound, then the in-app action
    // for an entry without address, or the address and then its action.
    void OnClick();

    engine::Ref<engine::ui::Image> topLine;
    engine::Ref<engine::ui::Image> bottomLine;
    engine::Ref<engine::ui::Image> logo;
    engine::Ref<engine::ui::Text> textUI;
    // Empty for an entry that acts in the app.
    std::string externalLink;
    std::function<void()> clickEvent;
    std::function<void(const std::string&)> clickEventURL;
    // Empty keeps the scene's label.
    std::string translateTAG;

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;
};

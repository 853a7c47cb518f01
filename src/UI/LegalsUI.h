#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class SceneObject;
}

// The legal notice. At the first run it comes after the language screen and
// its validation starts the showroom; later it is opened from the settings
// screen and closes back to it.
class LegalsUI : public engine::Component {
public:
    // Shows the validate button at the first run, the close button otherwise.
    void Show(bool fromInit);
    // Bound to closeButton (and the back key): starts the showroom at the
    // first run, without the validation event; otherwise back to the settings.
    void Close();
    // Bound to validateButton: hides the notice, starts the showroom and logs the validation.
    void Validate();

    engine::Ref<engine::SceneObject> settingsUI;
    engine::Ref<engine::SceneObject> closeButton;
    engine::Ref<engine::SceneObject> validateButton;
    // Opened at the first run.
    bool isFromInit { false };

protected:
    void Update() override;

private:
    void StartShowroom();
};

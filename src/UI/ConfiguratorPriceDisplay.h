#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"

#include <string>

class CarConfiguratorManager;

namespace engine {
class SceneObject;
namespace ui {
class Text;
}
}

// A development panel stating the local price of the configuration after
// every change. Outside a development build it removes itself.
class ConfiguratorPriceDisplay : public engine::Component {
public:
    // Shows the price of the current car, or hides the panel for a car
    // without offer; nothing without a current car.
    void UpdateUI();
    // Shows a price text, formatted for fr-FR when it is not already.
    void OnPriceReady(const std::string& price);

    engine::Ref<engine::ui::Text> priceText;
    engine::Ref<engine::SceneObject> loader;
    engine::Ref<CarConfiguratorManager> carConfiguratorManager;
    engine::Ref<engine::SceneObject> panel;
    bool initDone { false };

protected:
    // The scene sets the references after adding the component: the
    // creation steps run on the first enabling.
    void Start() override;
    void OnEnable() override;

private:
    bool started_ { false };
    engine::ScopedConnection configurationChanged_;
};

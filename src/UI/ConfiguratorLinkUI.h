#pragma once

#include "Vehicles/CarConfiguratorManager.h"

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"

#include <string>

class CarConfiguratorApi;

namespace engine {
class SceneObject;
namespace ui {
class Button;
class InputField;
class Slider;
class Text;
}
}

// The popup through which the user obtains, from the brand's online
// configurator, a link that reopens the current configuration on the car's
// product page, its configuration code, or a PDF of it. It asks the proxy
// client, shows a progress bar and the client's status while it waits, then
// a button that opens the result in the browser (http and https only), the
// code and the online price; on failure an error and a retry button.
//
// A code typed into its field is looked up through the proxy and the
// configuration it stands for is taken back by the configurator manager.
//
// States: hidden; waiting (after ShowConfig, ShowCode, ShowPDF or Retry);
// ready (a result); failed (an empty result). Cancel hides the popup and
// stops the request, Hide only hides it. The component stays enabled while
// hidden (only `mainUI` is switched off), so its subscriptions, made on the
// first request, hold between requests.
class ConfiguratorLinkUI : public engine::Component {
public:
    enum class EnumLinkType { CONFIG = 0, PDF = 1, CODE = 2 };

    // The online price is formatted as the local one.
    static constexpr const char* PriceLocale = "fr-FR";

    // Requests.
    void ShowConfig();
    void ShowPDF();
    void ShowCode();
    void Show();
    void Hide();
    void Retry();
    void Cancel();
    void GoToConfiguratorWebsite();
    // Looks up the code typed into `codeInput` and restores its configuration.
    void RestoreFromCode();

    // Handlers of the client's events.
    void OnLinkReceived(const std::string& url);
    void OnCodeReceived(const std::string& code);
    void OnPDFReady(const std::string& code, const std::string& url);
    void OnStatusUpdate(float value, const std::string& text);
    void OnPriceReady(const std::string& price);
    void OnConfigurationFromCode(const CarConfiguratorManager::LinkedConfiguration& configuration);

    // What the screen asked for last.
    EnumLinkType currentLinkType { EnumLinkType::CONFIG };

    // Scene data.
    engine::Ref<engine::ui::Button> goToConfiguratorButton;
    engine::Ref<engine::ui::Button> retryConfiguratorButton;
    engine::Ref<engine::SceneObject> configLoadingUI;
    engine::Ref<engine::ui::Text> statusUI;
    engine::Ref<engine::SceneObject> errorUI;
    engine::Ref<engine::SceneObject> mainUI;
    engine::Ref<engine::ui::Text> titleUI;
    engine::Ref<engine::ui::Text> explanationsUI;
    engine::Ref<engine::ui::Text> letsGoTextUI;
    engine::Ref<engine::ui::Slider> slider;
    // The configuration code and the online price once known; each may be absent.
    engine::Ref<engine::ui::Text> codeUI;
    engine::Ref<engine::ui::Text> priceUI;
    // The code entry and what its lookup came to.
    engine::Ref<engine::ui::InputField> codeInput;
    engine::Ref<engine::ui::Text> restoreStatusUI;

    // State.
    engine::Ref<CarConfiguratorApi> carConfiguratorApi;
    // The address to open; empty while there is none.
    std::string configURL;
    bool isUrlPDF { false };
    // The configuration code of the last result; empty while there is none.
    std::string configurationCode;

protected:
    void Start() override;
    void OnDisable() override;

private:
    void ResetOnce();
    // Finds the client and subscribes to it, once.
    bool PrepareClient();
    void Ask();
    void ShowMode(EnumLinkType type, const char* title, const char* explanations, const char* validate);
    // The buttons after a result: ready with an address (or a code), failed otherwise.
    void ShowResult(bool ready);
    void SetCode(const std::string& code);
    std::string CarId() const;

    bool reset_ { false };
    bool priceAsked_ { false };
    engine::ScopedConnection linkConnection_;
    engine::ScopedConnection codeConnection_;
    engine::ScopedConnection pdfConnection_;
    engine::ScopedConnection statusConnection_;
    engine::ScopedConnection priceConnection_;
    engine::ScopedConnection lookupConnection_;
};

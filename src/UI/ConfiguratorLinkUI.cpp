/*
 * Asks the configurator client for a link, a PDF or a code, and shows the answer in a panel. Each
 * request goes through ShowMode, which subscribes to the client and opens the panel in its waiting
 * state, and then Ask, which sends it. The client's event stores the address or code and ends in
 * ShowResult, which replaces the waiting state with the result or with an error and a retry
 * button, and queues a price request after a success. RestoreFromCode uses the same subscriptions
 * in the other direction, applying a typed code to the car.
 */
#include "UI/ConfiguratorLinkUI.h"

#include "AppManagement/Analytics.h"
#include "AppManagement/AppManager.h"
#include "AppManagement/TranslationManager.h"
#include "AppManagement/Utils/PriceFormatter.h"
#include "UI/VersionMenu.h"
#include "Vehicles/CarAnimated.h"
#include "Vehicles/CarConfiguratorApi.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/platform/UrlOpener.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace {

// This helper and the two after it skip an unset reference, so their callers need no checks of
// their own.
void SetActive(const engine::Ref<engine::SceneObject>& object, bool active)
{
    if (auto* o = object.Get()) {
        o->SetActive(active);
    }
}

void SetButton(const engine::Ref<engine::ui::Button>& button, bool shown, bool interactable)
{
    if (auto* b = button.Get()) {
        b->Owner().SetActive(shown);
        b->interactable = interactable;
    }
}

void SetText(const engine::Ref<engine::ui::Text>& label, const std::string& text)
{
    if (auto* t = label.Get()) {
        t->text = text;
    }
}

}

// The first start's reset; a request made before the first start (in the
// frame the view opened) runs it first, so the start never hides that request.
void ConfiguratorLinkUI::Start() { ResetOnce(); }

void ConfiguratorLinkUI::ResetOnce()
{
    if (reset_) {
        return;
    }
    reset_ = true;
    SetText(statusUI, {});
    SetText(codeUI, {});
    SetText(priceUI, {});
    SetText(restoreStatusUI, {});
    SetActive(mainUI, false);
    SetActive(errorUI, false);
    SetButton(retryConfiguratorButton, false, true);
    // The go button is visible but cannot be pressed until a result enables it.
    SetButton(goToConfiguratorButton, true, false);
}

void ConfiguratorLinkUI::OnDisable()
{
    for (auto* connection : { &linkConnection_, &codeConnection_, &pdfConnection_, &statusConnection_, &priceConnection_, &lookupConnection_ }) {
        connection->Disconnect();
    }
    // PrepareClient takes a set reference to mean that the events are connected. Without this
    // line, the next opening would skip the subscriptions and no answer would reach the panel.
    carConfiguratorApi = {};
}

std::string ConfiguratorLinkUI::CarId() const
{
    auto* app = AppManager::instance();
    return app && app->currentCar ? app->currentCar->carId : std::string {};
}

bool ConfiguratorLinkUI::PrepareClient()
{
    // The reference doubles as the mark that all six events are connected, so repeated calls never
    // subscribe twice.
    if (carConfiguratorApi) {
        return true;
    }
    auto* api = GetWorld().FindObjectOfType<CarConfiguratorApi>(true);
    if (!api) {
        engine::Log::Error("[ConfigUI] No configurator proxy client in the scene");
        return false;
    }
    carConfiguratorApi = api;
    linkConnection_ = api->onConfigurationLinkAvailable.Add(this, [this](const std::string& url) { OnLinkReceived(url); });
    codeConnection_ = api->onConfigurationCodeReceived.Add(this, [this](const std::string& code) { OnCodeReceived(code); });
    pdfConnection_ = api->onPDFReady.Add(this, [this](const std::string& code, const std::string& url) { OnPDFReady(code, url); });
    statusConnection_ = api->onStatusUpdate.Add(this, [this](float value, const std::string& text) { OnStatusUpdate(value, text); });
    priceConnection_ = api->onPriceReady.Add(this, [this](const std::string& price) { OnPriceReady(price); });
    lookupConnection_ = api->onCarConfigurationFromCode.Add(
        this, [this](const CarConfiguratorManager::LinkedConfiguration& configuration) { OnConfigurationFromCode(configuration); });
    return true;
}

// ---------------------------------------------------------------------------
// Requests
// ---------------------------------------------------------------------------

void ConfiguratorLinkUI::ShowMode(EnumLinkType type, const char* title, const char* explanations, const char* validate)
{
    // Has to come before Show, because the reset hides the panel.
    ResetOnce();
    currentLinkType = type;
    PrepareClient();
    if (auto* s = slider.Get()) {
        // The bar goes back to zero without telling the slider's listeners, as this is not a
        // user's move.
        s->SetValueWithoutNotify(0.0f);
    }
    SetText(titleUI, TranslationManager::Translate(title));
    SetText(explanationsUI, TranslationManager::Translate(explanations));
    SetText(letsGoTextUI, TranslationManager::Translate(validate));
    Show();
}

void ConfiguratorLinkUI::ShowConfig()
{
    ShowMode(EnumLinkType::CONFIG, "[CONFIGLINK_TITLECONFIG]", "[CONFIGLINK_EXPLANATIONSCONFIG]", "[CONFIGLINK_VALIDATECONFIG]");
    // The event is recorded here and not in Ask, so a Retry does not count as a second request.
    if (auto* analytics = Analytics::instance()) {
        analytics->AddAskConfiguratorEvent(CarId());
    }
    Ask();
}

void ConfiguratorLinkUI::ShowPDF()
{
    ShowMode(EnumLinkType::PDF, "[CONFIGLINK_TITLEPDF]", "[CONFIGLINK_EXPLANATIONSPDF]", "[CONFIGLINK_VALIDATEPDF]");
    if (auto* analytics = Analytics::instance()) {
        analytics->AddAskConfiguratorPDFEvent(CarId());
    }
    Ask();
}

void ConfiguratorLinkUI::ShowCode()
{
    // Uses the same validate text as the link mode, and records no analytics event for the
    // request.
    ShowMode(EnumLinkType::CODE, "[CONFIGLINK_TITLECODE]", "[CONFIGLINK_EXPLANATIONSCODE]", "[CONFIGLINK_VALIDATECONFIG]");
    Ask();
}

void ConfiguratorLinkUI::Ask()
{
    auto* api = carConfiguratorApi.Get();
    if (!api) {
        return;
    }
    // Clears what the previous request left: the new result may ask for its price again, a price
    // call still queued cannot run into the new request, and the old address can no longer be
    // opened.
    priceAsked_ = false;
    CancelInvoke("AskPrice");
    configURL.clear();
    switch (currentLinkType) {
    case EnumLinkType::CONFIG:
        api->GetConfiguratorLink();
        break;
    case EnumLinkType::PDF:
        api->GetPDF();
        break;
    case EnumLinkType::CODE:
        api->GetConfigurationCode();
        break;
    }
}

void ConfiguratorLinkUI::Show()
{
    // The waiting state: loading shown, error and retry hidden, the go button visible but
    // disabled. ShowResult is what ends it.
    SetActive(mainUI, true);
    SetActive(errorUI, false);
    SetButton(retryConfiguratorButton, false, true);
    SetButton(goToConfiguratorButton, true, false);
    SetActive(configLoadingUI, true);
}

void ConfiguratorLinkUI::Hide() { SetActive(mainUI, false); }

void ConfiguratorLinkUI::Retry()
{
    if (!carConfiguratorApi) {
        return;
    }
    Show();
    // currentLinkType still holds the mode of the last ShowMode, so the same kind of request is
    // sent again.
    Ask();
}

void ConfiguratorLinkUI::Cancel()
{
    Hide();
    // Hide alone would leave the work going; a queued price call and the client's current request
    // are both dropped here.
    CancelInvoke("AskPrice");
    if (auto* api = carConfiguratorApi.Get()) {
        api->Cancel();
    }
}

void ConfiguratorLinkUI::GoToConfiguratorWebsite()
{
    // With no address the press simply closes the panel.
    if (!configURL.empty()) {
        if (auto* opener = GetWorld().GetService<engine::UrlOpener>()) {
            opener->OpenURL(configURL);
        } else {
            engine::Log::Error("[ConfigUI] No link opener on this platform");
        }
        engine::Log::Info("[ConfigUI] Open URL : " + configURL);
        if (auto* analytics = Analytics::instance()) {
            if (isUrlPDF) {
                analytics->AddOpenConfiguratorPDFEvent();
            } else {
                analytics->AddOpenConfiguratorEvent();
            }
        }
    }
    Hide();
}

void ConfiguratorLinkUI::RestoreFromCode()
{
    auto* field = codeInput.Get();
    const std::string code = field ? field->GetText() : std::string {};
    // The subscriptions must exist before the request, or the answer would find no listener. When
    // PrepareClient returns true the client reference is set, which the call below depends on.
    if (code.empty() || !PrepareClient()) {
        return;
    }
    SetText(restoreStatusUI, TranslationManager::Translate("[CONFIGURATOR_CODE_URI]"));
    carConfiguratorApi->GetCarConfigFromCode(code);
}

// ---------------------------------------------------------------------------
// Results
// ---------------------------------------------------------------------------

void ConfiguratorLinkUI::OnStatusUpdate(float value, const std::string& text)
{
    if (auto* s = slider.Get()) {
        s->SetValueWithoutNotify(value);
    }
    SetText(statusUI, text);
}

void ConfiguratorLinkUI::OnLinkReceived(const std::string& url)
{
    isUrlPDF = false;
    configURL.clear();
    if (!url.empty()) {
        auto* app = AppManager::instance();
        // The client's text is appended to the car's product address. Without an app the text
        // stands alone and has to pass the check below by itself.
        const std::string address = (app ? app->GetCarProductUri(CarId()) : std::string {}) + url;
        if (auto* analytics = Analytics::instance()) {
            analytics->AddConfiguratorLinkReadyEvent(CarId(), url);
        }
        // Only a web address is handed to the browser.
        if (CarConfiguratorApi::IsOpenableUrl(address)) {
            configURL = address;
        } else {
            engine::Log::Error("[ConfigUI] The configuration link is not an http or https address: " + address);
        }
    }
    // An empty answer and a refused address both leave configURL empty, and so both show the error
    // and the retry button.
    ShowResult(!configURL.empty());
}

void ConfiguratorLinkUI::OnCodeReceived(const std::string& code)
{
    isUrlPDF = false;
    configURL.clear();
    SetCode(code);
    // This mode has no address, so the code alone decides success.
    ShowResult(!code.empty());
}

void ConfiguratorLinkUI::OnPDFReady(const std::string& code, const std::string& url)
{
    isUrlPDF = true;
    configURL = CarConfiguratorApi::IsOpenableUrl(url) ? url : std::string {};
    if (auto* analytics = Analytics::instance()) {
        analytics->AddConfigurationPDFReadyEvent(CarId(), url);
    }
    SetCode(code);
    // Only the address decides success here: a code that arrives with a refused address is still
    // shown, next to the error.
    ShowResult(!configURL.empty());
}

void ConfiguratorLinkUI::SetCode(const std::string& code)
{
    configurationCode = code;
    // An empty code clears the label, so the translated prefix never stands there alone.
    SetText(codeUI, code.empty() ? std::string {} : TranslationManager::Translate("[CONFIGLINK_CODE]") + " " + code);
}

void ConfiguratorLinkUI::ShowResult(bool ready)
{
    SetActive(configLoadingUI, false);
    SetActive(errorUI, !ready);
    SetButton(retryConfiguratorButton, !ready, true);
    // A received code is ready but has no address, so the go button disappears without an error. A
    // link or PDF that is ready shows it enabled, and a failure hides it.
    SetButton(goToConfiguratorButton, ready && !configURL.empty(), ready);
    // The online price of what was just linked: one request after the result,
    // since the client answers one request at a time. It starts from the
    // delayed calls: a result arrives from inside the client's routine, which
    // a new request would stop while it runs.
    if (ready && !priceAsked_) {
        // Set before the call is queued, so a second result for the same request does not ask
        // again; Ask clears it.
        priceAsked_ = true;
        SetText(priceUI, {});
        Invoke("AskPrice", 0.0f, [this] {
            // Fetched when the call runs, since OnDisable may have cleared the reference after the
            // result.
            if (auto* api = carConfiguratorApi.Get()) {
                api->GetPrice();
            }
        });
    }
}

void ConfiguratorLinkUI::OnPriceReady(const std::string& price)
{
    // Only the price label changes, so the link or code already shown stays as it is.
    SetText(priceUI, TranslationManager::Translate("[CONFIGLINK_PRICE]") + " " + Utils::PriceFormatter::FormatPrice(price, PriceLocale));
}

void ConfiguratorLinkUI::OnConfigurationFromCode(const CarConfiguratorManager::LinkedConfiguration& configuration)
{
    auto* manager = GetWorld().FindObjectOfType<CarConfiguratorManager>(true);
    // The checks run in order: a configuration with an empty adminCode counts as an unknown code
    // and never reaches RestoreConfiguration.
    const bool restored = !configuration.adminCode.empty() && manager && manager->RestoreConfiguration(configuration);
    // A code may name another version: the version bar names and ticks the one now shown.
    if (restored) {
        auto* versionBar = GetWorld().FindObjectOfType<VersionMenu>(true);
        // Without a version bar or a car only this refresh is skipped; the status below still
        // reports the restore as done.
        if (auto* car = manager->car.Get(); versionBar && car) {
            versionBar->UpdateButtonsState();
            versionBar->DisplayCarName(car->carName, car->carDefinition);
        }
    }
    SetText(restoreStatusUI, TranslationManager::Translate(restored ? "[CONFIGLINK_RESTORED]" : "[CONFIGLINK_UNKNOWNCODE]"));
    engine::Log::Info(std::string("[ConfigUI] ") + (restored ? "Configuration restored from its code" : "No configuration restored from the code"));
}

/*
 * Drives the choice of language and country through two selectors whose line numbers index
 * `languages` and the app's countriesNames. Show sets the buttons and refills both lists; picking
 * a line calls LanguageChange or CountryChange, which stores the pair in AppManager and rewrites
 * the value label from what was stored. Validate stores the selectors' values once more, hides the
 * screen, logs the choice and hands over to the legal notice, while Close hands back to the
 * settings. Without an AppManager nothing is stored and the country list stays empty.
 */
#include "UI/LanguageUI.h"

#include "AppManagement/Analytics.h"
#include "AppManagement/AppManager.h"
#include "AppManagement/Utils/Application.h"
#include "UI/LegalsUI.h"
#include "UI/Selector.h"
#include "UI/SettingsUI.h"

#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/StringUtil.h"
#include "engine/core/World.h"
#include "engine/ui/Text.h"

#include <unicode/locid.h> // upper-casing by the name's own language
#include <unicode/unistr.h>

#include <algorithm>

namespace {

// Capitals as the name's own language writes them: Greek drops its accents,
// Turkish dots its capital I; names of uncased scripts stay as they are.
std::string ToUpper(const std::string& text, const std::string& languageCode)
{
    // Converted as a whole string, since capitals can change the length: a German sharp s becomes
    // two letters.
    icu::UnicodeString s = icu::UnicodeString::fromUTF8(text);
    // An empty code uses the root locale's neutral rules, under which "i" becomes a plain "I".
    s.toUpper(languageCode.empty() ? icu::Locale::getRoot() : icu::Locale(languageCode.c_str()));
    std::string out;
    s.toUTF8String(out);
    return out;
}

}

void LanguageUI::Show(bool fromInit)
{
    Owner().SetActive(true);
    if (auto* validate = validateButton.Get()) {
        validate->SetActive(fromInit);
    }
    if (auto* close = closeButton.Get()) {
        close->SetActive(!fromInit);
    }
    CloseSelector(languageSelector);
    CloseSelector(countrySelector);
    UpdateUI();
}

void LanguageUI::Close()
{
    auto* settings = settingsUI.Get();
    if (!settings) {
        // Nothing to go back to: hiding the screen would leave the first run with
        // neither a choice nor a way to make one.
        engine::Log::Warning("[LanguageUI] No settings screen to go back to: the screen stays");
        return;
    }
    settings->Owner().SetActive(true);
    Owner().SetActive(false);
}

void LanguageUI::UpdateUI()
{
    auto* app = AppManager::instance();
    if (auto* selector = languageSelector.Get()) {
        selector->Clear();
        // The list is refilled at each Show, so the previous handler is dropped first; otherwise
        // one choice would run LanguageChange once more for each earlier opening.
        selector->optionSelected.Clear();
        selector->optionSelected.Add(this, [this](int i) { LanguageChange(i); });
        for (size_t i = 0; i < languages.size(); ++i) {
            // The line carries its position in `languages`, which is the index LanguageChange gets
            // back.
            selector->AddLine(LanguageLabel(languages[i]), static_cast<int>(i), "");
        }
    }
    if (auto* selector = countrySelector.Get()) {
        selector->Clear();
        selector->optionSelected.Clear();
        selector->optionSelected.Add(this, [this](int i) { CountryChange(i); });
        if (app) {
            const auto& names = app->countriesNames;
            for (size_t i = 0; i < names.size(); ++i) {
                selector->AddLine(CountryLabel(names[i]), static_cast<int>(i), "");
            }
        }
    }
    if (!app) {
        return;
    }
    if (auto* selector = languageSelector.Get()) {
        // The first line is the default, so a stored language that is not among those offered
        // still leaves a valid line selected.
        selector->SetValue(0);
        auto it = std::find(languages.begin(), languages.end(), app->currentLanguage);
        if (it != languages.end()) {
            selector->SetValue(static_cast<int>(it - languages.begin()));
        }
    }
    if (auto* selector = countrySelector.Get()) {
        // Lines were added in the order of countriesNames, so the stored country index is the
        // line's value as it stands.
        selector->SetValue(app->currentCountry);
    }
    if (auto* label = countryValueUI.Get()) {
        label->SetText(CurrentCountryLabel());
    }
    if (auto* label = languageValueUI.Get()) {
        label->SetText(LanguageLabel(app->currentLanguage));
    }
}

void LanguageUI::LanguageChange(int index)
{
    CloseSelector(languageSelector);
    auto* app = AppManager::instance();
    if (!app) {
        return;
    }
    if (index < 0 || index >= static_cast<int>(languages.size())) {
        engine::Log::Error("[LanguageUI] No offered language at " + std::to_string(index));
        return;
    }
    // Language and country are stored as a pair, so the current country is passed along unchanged.
    app->UpdateLanguagesSettings(languages[static_cast<size_t>(index)], app->currentCountry);
    if (auto* manager = TranslationManager::instance()) {
        // The manager gets the value read back from the app, so it follows what was stored rather
        // than the line clicked.
        manager->SetLanguage(app->currentLanguage);
    }
    if (auto* label = languageValueUI.Get()) {
        label->SetText(LanguageLabel(app->currentLanguage));
    }
}

void LanguageUI::CountryChange(int index)
{
    CloseSelector(countrySelector);
    auto* app = AppManager::instance();
    if (!app) {
        return;
    }
    app->UpdateLanguagesSettings(app->currentLanguage, index);
    // Even the same country again: the catalogue is rebuilt when the settings close.
    if (auto* settings = settingsUI.Get()) {
        settings->forceUpdateCars = true;
    }
    if (auto* label = countryValueUI.Get()) {
        // Read back from the app after the store, so the label shows the country now in force.
        label->SetText(CurrentCountryLabel());
    }
}

void LanguageUI::Validate()
{
    auto* app = AppManager::instance();
    // With no languages to offer there is nothing to index, so the store is skipped, yet the
    // screen still moves on to the legal notice.
    if (app && !languages.empty()) {
        int position = languageSelector ? languageSelector->GetValue() : 0;
        // Keeps the index inside the list: with 5 languages, -1 becomes 0 and 9 becomes 4. The
        // list must not be empty here, or the upper bound would fall below the lower one.
        position = std::clamp(position, 0, static_cast<int>(languages.size()) - 1);
        int country = countrySelector ? countrySelector->GetValue() : 0;
        app->UpdateLanguagesSettings(languages[static_cast<size_t>(position)], country);
    }
    Owner().SetActive(false);
    if (auto* analytics = Analytics::instance()) {
        auto* manager = TranslationManager::instance();
        // The language logged is the translation manager's; without one it is the app's, and
        // French stands in when both are missing.
        auto language = manager ? manager->currentLanguage : (app ? app->currentLanguage : TranslationManager::French);
        // The country code is asked for after the store above, so it belongs to the country just
        // validated.
        analytics->AddInitRegionalsEvent(app ? app->GetCountryIsoCode() : "", std::string(TranslationManager::LanguageName(language)));
    }
    if (auto* legals = legalsUI.Get()) {
        legals->Show(true);
    }
}

std::string LanguageUI::GetCountryName(const std::string& countryName) const
{
    auto* app = AppManager::instance();
    return app ? app->GetCountryNameInNativeLanguage(countryName) : "";
}

void LanguageUI::Update()
{
    // The device's back key arrives as the keyboard's escape key; it closes
    // the innermost open part first.
    if (Utils::Application::platform != Utils::RuntimePlatform::Android || !GetWorld().GetInput().GetKeyDown(engine::Key::Escape)) {
        return;
    }
    if (IsOpen(languageSelector)) {
        CloseSelector(languageSelector);
    } else if (IsOpen(countrySelector)) {
        CloseSelector(countrySelector);
    } else {
        Close();
    }
}

void LanguageUI::CloseSelector(const engine::Ref<Selector>& selector)
{
    if (auto* s = selector.Get()) {
        s->Owner().SetActive(false);
    }
}

bool LanguageUI::IsOpen(const engine::Ref<Selector>& selector)
{
    auto* s = selector.Get();
    // Looks at the parents too, so a selector left active under a hidden object does not count as
    // open and does not take the back key.
    return s && s->Owner().ActiveInHierarchy();
}

std::string LanguageUI::LanguageLabel(TranslationManager::Language language)
{
    // The scene's manager may carry its own table; the built-in one otherwise.
    TranslationManager::LanguageInfo info = TranslationManager::GetLanguageInfo(language);
    if (auto* manager = TranslationManager::instance()) {
        if (auto it = manager->languageTranslations.find(language); it != manager->languageTranslations.end()) {
            // The whole entry is replaced, so the name and the code that decides its capitals come
            // from the same table.
            info = it->second;
        }
    }
    return ToUpper(info.NativeName, info.Bcp47Code);
}

std::string LanguageUI::CountryLabel(const std::string& countryName) const
{
    std::string languageCode;
    if (auto* app = AppManager::instance()) {
        std::string key = countryName;
        // The table is searched by the lowercased name: "France" is looked up as "france".
        std::transform(key.begin(), key.end(), key.begin(), engine::StringUtil::LowerAscii);
        if (auto it = app->countryInfos.find(key); it != app->countryInfos.end() && !it->second.LanguagesCodes.empty()) {
            // The first language listed for the country decides how its name is capitalised; a
            // country without one keeps the empty code and so the root rules.
            languageCode = it->second.LanguagesCodes.front();
        }
    }
    return ToUpper(GetCountryName(countryName), languageCode);
}

std::string LanguageUI::CurrentCountryLabel() const
{
    auto* app = AppManager::instance();
    // An index outside the list, or no AppManager, gives an empty label instead of reading past
    // the names.
    if (!app || app->currentCountry < 0 || app->currentCountry >= static_cast<int>(app->countriesNames.size())) {
        return "";
    }
    return CountryLabel(app->countriesNames[static_cast<size_t>(app->currentCountry)]);
}

#pragma once

#include "AppManagement/TranslationManager.h"

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <string>
#include <vector>

namespace engine {
class SceneObject;
namespace ui {
class Text;
}
}

class LegalsUI;
class Selector;
class SettingsUI;

// The language and country screen. Each list is a Selector whose lines are
// the languages' and countries' own names in capitals; every choice is
// stored at once. At the first run its validate button stores the choice
// and opens the legal notice, which starts the showroom; later it is opened
// from the settings screen and closes back to it.
//
// A selector is open while its object is active; the scene opens it.
class LanguageUI : public engine::Component {
public:
    // Shows the validate button at the first run, the close button
    // otherwise; closes both lists and fills them.
    void Show(bool fromInit);
    // Back to the settings screen.
    void Close();
    // The selectors' handlers, with the chosen line's index.
    void LanguageChange(int index);
    void CountryChange(int index);
    // Bound to validateButton: stores the choice and opens the legal notice in its first-run form.
    void Validate();
    // The country's own name for a catalogue name; "" when the built-in table lacks it.
    std::string GetCountryName(const std::string& countryName) const;

    engine::Ref<SettingsUI> settingsUI;
    engine::Ref<LegalsUI> legalsUI;
    engine::Ref<engine::SceneObject> closeButton;
    engine::Ref<engine::SceneObject> validateButton;
    engine::Ref<Selector> languageSelector;
    engine::Ref<engine::ui::Text> languageValueUI;
    engine::Ref<Selector> countrySelector;
    engine::Ref<engine::ui::Text> countryValueUI;
    // The languages offered, in display order.
    std::vector<TranslationManager::Language> languages;

protected:
    void Update() override;

private:
    void UpdateUI();
    static void CloseSelector(const engine::Ref<Selector>& selector);
    static bool IsOpen(const engine::Ref<Selector>& selector);
    // The language's own name in capitals.
    static std::string LanguageLabel(TranslationManager::Language language);
    // The country's own name in capitals ("" when unknown).
    std::string CountryLabel(const std::string& countryName) const;
    std::string CurrentCountryLabel() const;
};

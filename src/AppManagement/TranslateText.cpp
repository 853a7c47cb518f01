/*
 * Ties a label to a translation key: enabling registers the component with the manager and fills
 * the label, disabling unregisters it, and in between the manager calls Translate at a language
 * switch.
 */
#include "AppManagement/TranslateText.h"

#include "AppManagement/TranslationManager.h"

#include "engine/ui/Text.h"

void TranslateText::OnEnable()
{
    if (!textComponent) {
        textComponent = engine::Ref<engine::ui::Text>(GetComponent<engine::ui::Text>());
    }
    if (auto* manager = TranslationManager::instance()) {
        manager->AddRuntimeObjectToTranslate(this);
    }
    // Registering does not translate by itself, so the label is filled here.
    Translate();
}

void TranslateText::OnDisable()
{
    if (auto* manager = TranslationManager::instance()) {
        manager->RemoveRuntimeObjectToTranslate(this);
    }
}

void TranslateText::Translate()
{
    auto* label = textComponent.Get();
    if (!label) {
        return;
    }
    // Without a manager the label shows the key, laid out as authored.
    if (auto* manager = TranslationManager::instance()) {
        manager->UpdateTextUIForArabic(*label);
    }
    label->SetText(TranslationManager::Translate(translationTag));
}

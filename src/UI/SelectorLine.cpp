/*
 * Rewrites the label from its key when a translation is asked for, leaving ready-made text and
 * untranslated lists alone.
 */
#include "UI/SelectorLine.h"

#include "AppManagement/TranslationManager.h"

#include "engine/ui/Text.h"

void SelectorLine::Translate()
{
    auto* label = textUI.Get();
    if (keyText.empty() || !isTranslated || !label) {
        return;
    }
    if (auto* manager = TranslationManager::instance()) {
        manager->UpdateTextUIForArabic(*label);
    }
    label->SetText(TranslationManager::Translate(keyText));
}

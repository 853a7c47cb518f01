/*
 * Fills a wheel button from its menu record, then on each update compares the button's world angle
 * with the menu's selection angle to set the picture's size and the labels' visibility. Text takes
 * one of two paths: a translated record leaves its tags here and goes through Translate, which
 * also runs on each enable, while an untranslated one writes the label directly and Translate then
 * leaves it alone.
 */
#include "UI/RadialMenuButton.h"

#include "AppManagement/TranslationManager.h"
#include "UI/RadialMenu.h"

#include "engine/core/SceneObject.h"
#include "engine/core/ScreenSize.h"
#include "engine/core/Transform.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>

void RadialMenuButton::OnEnable()
{
    // Registered while enabled, and translated now: the language may have
    // changed while the button was away, or before it was first shown.
    if (auto* manager = TranslationManager::instance()) {
        manager->AddRuntimeObjectToTranslate(this);
    }
    Translate();
}

void RadialMenuButton::OnDisable()
{
    if (auto* manager = TranslationManager::instance()) {
        manager->RemoveRuntimeObjectToTranslate(this);
    }
}

void RadialMenuButton::Start()
{
    for (auto* label : { textUI.Get(), descriptionTextUI.Get() }) {
        if (label) {
            label->Owner().SetActive(false);
        }
    }
}

void RadialMenuButton::Update()
{
    const float a = RadialMenu::WorldAngle(Owner());
    auto* menu = Owner().GetComponentInParent<RadialMenu>();
    const float s = menu ? menu->SelectionAngle() : 90.0f;
    float scale = 1.0f;
    if (s - 10.0f < a && a < s + 10.0f) {
        // A triangular ramp over the 20 degree window: 0 at its edges, 1 in the middle. With s at
        // 90 and a at 85, (85 - 80) / 20 is 0.25, which lies 0.25 from the centre, so k is 0.5 and
        // the scale 1.25.
        const float k = std::clamp(1.0f - 2.0f * std::abs((a - (s - 10.0f)) / 20.0f - 0.5f), 0.0f, 1.0f);
        scale = 1.0f + 0.5f * k;
    }
    const bool landscape = engine::ScreenSize::Of(GetWorld()).IsLandscape();
    // Rounded to a whole degree before comparing, so with s at 90 a wheel resting at 89.7 still
    // selects this button.
    const bool selected = std::nearbyint(a) == s;
    for (auto* label : { textUI.Get(), descriptionTextUI.Get() }) {
        if (label) {
            label->Owner().SetActive(selected);
        }
    }
    if (auto* label = textUI.Get()) {
        label->alignment = landscape ? engine::ui::TextAnchor::MiddleRight : engine::ui::TextAnchor::MiddleCenter;
    }
    if (auto* picture = visual.Get()) {
        picture->GetTransform().SetLocalScale(engine::Vec3(scale));
        // Sets the world rotation, not the local one, which cancels whatever turn the parents
        // have.
        picture->GetTransform().SetRotation(engine::Math::Identity());
    }
}

void RadialMenuButton::UpdateUI(const SnapMenuElement& elt)
{
    element = elt;
    if (auto* icon = iconUI.Get()) {
        icon->sprite = elt.icon;
        icon->color = elt.iconColor;
    }
    if (auto* second = iconUISecondary.Get()) {
        second->Owner().SetActive(elt.iconSecondary.has_value());
        second->sprite = elt.iconSecondary;
        second->color = elt.iconColorSecondary;
    }
    if (elt.useTranslation) {
        translationTagPrincipal = elt.name;
        translationTagSecondary = elt.nameSecondary;
        Translate();
        return;
    }
    if (auto* label = textUI.Get()) {
        // An empty name leaves the label's present text in place.
        if (!elt.name.empty()) {
            label->SetText(elt.name);
        }
        if (!elt.nameSecondary.empty()) {
            label->SetText(elt.nameSecondary);
        }
    }
}

void RadialMenuButton::Translate()
{
    auto* label = textUI.Get();
    // A button without a record passes this test, so scene-placed buttons are translated too.
    if (!label || (element && !element->useTranslation)) {
        return;
    }
    if (auto* manager = TranslationManager::instance()) {
        manager->UpdateTextUIForArabic(*label);
    }
    // Without a principal tag the label's own text is the base.
    std::string text = translationTagPrincipal.empty() ? label->text : TranslationManager::Translate(translationTagPrincipal);
    if (!translationTagSecondary.empty()) {
        text += " / " + TranslationManager::Translate(translationTagSecondary);
    }
    label->SetText(std::move(text));
}

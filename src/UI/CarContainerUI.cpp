/*
 * Fills and empties a carousel of car cards and its row of page toggles. AddCarIcon builds a card,
 * gives it its description and records it in carIcons, then adds a toggle to the shared group.
 * Clear drops the list and the children of both parents, while FetchCarIcons rebuilds the list
 * from the cards already in the scene.
 */
#include "UI/CarContainerUI.h"

#include "UI/CarIconUI.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"

namespace {

// Last child first; hidden at once so that the carousel stops counting them.
void DestroyChildren(engine::SceneObject* parent)
{
    if (!parent) {
        return;
    }
    // Walks a snapshot, so the loop does not depend on the parent's own child list while children
    // are being destroyed.
    auto children = parent->ChildrenSnapshot();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        (*it)->SetActive(false);
        parent->GetWorld().Destroy(**it);
    }
}

}

void CarContainerUI::AddCarIcon(const CarBundleDescription& carDescription)
{
    auto* parent = scrollParent.Get();
    if (!parent || !carIconTemplate) {
        engine::Log::Error("[CarContainerUI] No card template or list to add " + carDescription.carId + " to");
        return;
    }
    auto& object = carIconTemplate(*parent);
    auto* card = object.GetComponent<CarIconUI>();
    if (!card) {
        engine::Log::Error("[CarContainerUI] The card template made no card");
        object.SetActive(false);
        GetWorld().Destroy(object);
        return;
    }
    card->AddDescription(carDescription);
    carIcons.emplace_back(card);

    auto* toggles = togglesParent.Get();
    // Toggles are optional: without a parent or a template for them, the card recorded above stays
    // listed.
    if (!toggles || !toggleTemplate) {
        return;
    }
    auto& toggleObject = toggleTemplate(*toggles);
    auto* toggle = toggleObject.GetComponent<engine::ui::Toggle>();
    if (!toggle) {
        toggleObject.SetActive(false);
        GetWorld().Destroy(toggleObject);
        return;
    }
    if (auto* group = togglesGroup.Get()) {
        toggle->SetGroup(group);
    }
}

void CarContainerUI::Clear()
{
    // The references go first, so carIcons holds none to a card being destroyed.
    carIcons.clear();
    DestroyChildren(scrollParent.Get());
    DestroyChildren(togglesParent.Get());
}

void CarContainerUI::FetchCarIcons()
{
    carIcons.clear();
    auto* parent = scrollParent.Get();
    if (!parent) {
        return;
    }
    for (auto* child : parent->ChildrenSnapshot()) {
        // Clear hides cards before destroying them, so one still among the children is not
        // collected again.
        if (!child->ActiveSelf()) {
            continue;
        }
        if (auto* card = child->GetComponent<CarIconUI>()) {
            carIcons.emplace_back(card);
        }
    }
}

std::vector<engine::Ref<CarIconUI>> CarContainerUI::GetCarIcons() { return carIcons; }

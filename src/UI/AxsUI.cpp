/*
 * Fills the accessory panel for the current car and turns clicks into switches on that car. Show
 * opens the interior tab if it has something to offer, else the exterior one; UpdateButtons
 * rebuilds the list and reports the tab through NetworkSync. An element's click runs SwitchAXS,
 * which changes the car and schedules a second reading of the highlights. The place in
 * manager->axsList ties it all together: it is the key of buttons, the intId of the element and
 * the value that is sent.
 */
#include "UI/AxsUI.h"
#include "Network/NetworkSync.h"

#include "AppManagement/Analytics.h"
#include "AppManagement/AppManager.h"
#include "AppManagement/Utils/SceneObjects.h"
#include "UI/ConfiguratorEltIconUI.h"
#include "UI/ConfiguratorLinkUI.h"
#include "UI/SlidingMenuSnap.h"
#include "Vehicles/CarAXSManager.h"
#include "Vehicles/CarAnimated.h"
#include "Vehicles/CarConfiguratorManager.h"
#include "Vehicles/ConfiguratorImporter.h"

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/StringUtil.h"
#include "engine/core/World.h"
#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <algorithm>

namespace {

// Null while there is no app manager or no shown car. The methods below ask anew each time instead
// of keeping the pointer, so they follow a change of car.
CarAnimated* CurrentCar()
{
    auto* app = AppManager::instance();
    return app ? app->currentCar.Get() : nullptr;
}

// The sprite spans the whole texture: one of 256 by 128 gives the rect { 0, 0, 256, 128 }. A
// missing texture yields nullopt, which lets the caller fall back to defaultSprite.
std::optional<engine::ui::Sprite> SpriteOf(const std::shared_ptr<engine::Texture>& texture)
{
    if (!texture) {
        return std::nullopt;
    }
    engine::ui::Sprite sprite;
    sprite.texture = texture;
    sprite.textureSize = { static_cast<float>(texture->Width()), static_cast<float>(texture->Height()) };
    sprite.rect = { 0.0f, 0.0f, sprite.textureSize.x, sprite.textureSize.y };
    return sprite;
}

void SetInteractable(ConfiguratorEltUI* tab, bool interactable)
{
    if (tab && tab->button) {
        tab->button->interactable = interactable;
    }
}

}

void AxsUI::Start()
{
    // Looked up now and again after each scene load, since the manager may arrive with a later
    // scene.
    FindConfiguratorManager();
    GetWorld().Scenes().sceneLoaded.Add(this, [this](engine::Scene&) { FindConfiguratorManager(); });
}

void AxsUI::FindConfiguratorManager() { carConfiguratorManager = GetWorld().FindObjectOfType<CarConfiguratorManager>(); }

void AxsUI::Show()
{
    FrameUI::Show();
    CarAnimated* car = CurrentCar();
    if (auto* analytics = Analytics::instance()) {
        analytics->AddAXSMenuEvent(car ? car->carId : std::string {});
    }
    CarAXSManager* manager = car ? car->carAXSManager.Get() : nullptr;
    const bool interior = manager && manager->IsActivatedAccessories(true);
    const bool exterior = manager && manager->IsActivatedAccessories(false);
    // Without a car or an accessory manager both answers are false, and both tabs stop reacting.
    SetInteractable(interiorButton.Get(), interior);
    SetInteractable(exteriorButton.Get(), exterior);
    // Interior first: it is what the car view cannot show without the panel.
    if (interior) {
        UpdateButtons(true);
    } else if (exterior) {
        UpdateButtons(false);
    }
    if (auto* ask = askConfiguratorButton.Get()) {
        auto* app = AppManager::instance();
        ask->Owner().SetActive(car && car->configurator && app && !app->GetCarProductUri(car->carId).empty());
    }
}

void AxsUI::Hide() { FrameUI::Hide(); }

// UpdateButtonsWithoutNotify does the same work without sending, so a caller can apply a tab
// without causing an echo.
void AxsUI::UpdateButtons(bool interior)
{
    UpdateButtonsWithoutNotify(interior);
    // Only the headset reports its tab; the facade checks the role.
    if (auto* sync = NetworkSync::instance()) {
        sync->SendAXSUIData(interior);
    }
}

void AxsUI::SetHighlight(ConfiguratorEltUI* elt, bool on)
{
    if (elt && elt->highlight) {
        elt->highlight->SetActive(on);
    }
}

// Rebuilds the tab from scratch: old elements, carousel and map are cleared first, then one
// element is made for each accessory that passes the filters. Without a car, accessory manager,
// parent or template the list stays empty.
void AxsUI::UpdateButtonsWithoutNotify(bool interior)
{
    isInterior = interior;
    SetHighlight(interiorButton.Get(), interior);
    SetHighlight(exteriorButton.Get(), !interior);

    if (auto* parent = elementsParent.Get()) {
        Utils::SceneObjects::DestroyChildren(*parent);
    }
    if (auto* snap = slidingMenu.Get()) {
        snap->Reset();
    }
    buttons.clear();

    CarAnimated* car = CurrentCar();
    CarAXSManager* manager = car ? car->carAXSManager.Get() : nullptr;
    if (!manager || !elementsParent || !eltTemplate) {
        return;
    }
    // i is the place in the car's full list, not in the tab: if places 0 and 2 are exterior and 1
    // and 3 interior, the interior tab gets the keys 1 and 3.
    for (size_t i = 0; i < manager->axsList.size(); ++i) {
        const CarAXS& axs = manager->axsList[i];
        if (axs.isInterior != interior || !axs.activated) {
            continue;
        }
        std::string label = axs.name;
        // A configurable car narrows the list further: its current version must offer the
        // accessory's reference, and the offer's label replaces the accessory's own name.
        if (car->configurator) {
            const auto* version = carConfiguratorManager ? carConfiguratorManager->GetCurrentVersion() : nullptr;
            if (!version) {
                return;
            }
            auto offered = std::find_if(version->axs.begin(), version->axs.end(), [&](const auto& a) { return a.code == axs.reference; });
            if (offered == version->axs.end()) {
                continue;
            }
            const std::string versionId = engine::StringUtil::ToLowerAscii(carConfiguratorManager->currentVersionID);
            // An empty filter admits every version. Only the id is lowered before the search, so
            // filter entries have to be in lower case: "V1" is looked for as "v1".
            if (!axs.versionFilter.empty() && std::find(axs.versionFilter.begin(), axs.versionFilter.end(), versionId) == axs.versionFilter.end()) {
                continue;
            }
            label = offered->label;
        }

        engine::SceneObject& object = eltTemplate(*elementsParent);
        auto* elt = object.GetComponent<ConfiguratorEltIconUI>();
        // The same template serves each accessory, so one result without the component ends the
        // rebuild; the object just made is destroyed to leave no blank entry.
        if (!elt) {
            engine::Log::Error("[AxsUI] the element template carries no ConfiguratorEltIconUI");
            GetWorld().Destroy(object);
            return;
        }
        const int index = static_cast<int>(i);
        // Named after the accessory's object, so that a script finds each element by its path.
        if (axs.obj) {
            object.SetName(axs.obj->Name());
        }
        if (elt->text) {
            elt->text->SetText(label);
        }
        if (elt->icon) {
            auto sprite = SpriteOf(axs.img);
            elt->icon->sprite = sprite ? sprite : defaultSprite;
        }
        if (elt->secondaryIconMask) {
            elt->secondaryIconMask->SetActive(false);
        }
        elt->id = axs.reference;
        elt->intId = index;
        if (elt->button) {
            elt->button->onClick.Add(this, [this, index] { SwitchAXS(index); });
        }
        SetHighlight(elt, axs.IsOn());
        if (auto* snap = slidingMenu.Get()) {
            // The carousel reads its elements' places: one after the other along its axis.
            if (auto* rect = object.GetComponent<engine::ui::RectTransform>()) {
                // The slot follows from the elements already in the carousel: with two of them, a
                // width of 100 and an itemSpace of 20, this one lands at 2 * (100 + 20) = 240. A
                // vertical list takes the negative of that.
                const float along = static_cast<float>(snap->buttons.size()) * (rect->Size()[snap->isHorizontal ? 0 : 1] + snap->itemSpace);
                rect->SetAnchoredPosition(snap->isHorizontal ? engine::Vec2(along, 0.0f) : engine::Vec2(0.0f, -along));
            }
            snap->AddItem(*elt);
        }
        buttons[index] = elt;
    }
    if (auto* snap = slidingMenu.Get()) {
        snap->SelectItem(0, true, true);
    }
}

void AxsUI::SwitchAXS(int index)
{
    CarAnimated* car = CurrentCar();
    CarAXSManager* manager = car ? car->carAXSManager.Get() : nullptr;
    if (!manager || !manager->IsValidId(index)) {
        engine::Log::Warning("[AxsUI] no accessory " + std::to_string(index) + " on the current car");
        return;
    }
    // The new state is the opposite of what the car reports, not of what the highlight shows, so a
    // stale highlight cannot reverse the switch.
    const bool on = !manager->IsOn(index);
    // Lit at once, ahead of the delayed refresh. An accessory of the other tab has no element in
    // the map but is switched all the same.
    if (auto found = buttons.find(index); found != buttons.end()) {
        SetHighlight(found->second.Get(), on);
    }
    car->ActivateAxs(index, on);
    if (auto* sync = NetworkSync::instance()) {
        sync->UpdateCarAXS(index, on);
    }
    Invoke("UpdateButtonStates", refreshDelay, [this] { UpdateButtonStates(); });
}

void AxsUI::UpdateButtonStates()
{
    CarAnimated* car = CurrentCar();
    CarAXSManager* manager = car ? car->carAXSManager.Get() : nullptr;
    if (!manager) {
        return;
    }
    for (const auto& [index, elt] : buttons) {
        // The car may have changed during the delay, so an old place can be out of range or belong
        // to the other tab; such an element keeps its highlight.
        if (manager->IsValidId(index) && manager->axsList[static_cast<size_t>(index)].isInterior == isInterior) {
            SetHighlight(elt.Get(), manager->IsOn(index));
        }
    }
}

void AxsUI::AskForConfiguratorLink()
{
    if (auto* popup = popupConfigGeneration.Get()) {
        popup->ShowConfig();
    }
}

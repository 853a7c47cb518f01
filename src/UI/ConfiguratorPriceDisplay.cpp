/*
 * Carries a price text from the configurator manager to a label. UpdateUI decides whether the
 * panel shows at all, then passes the manager's price to OnPriceReady, which formats it and
 * reveals the text. It runs at the end of Start, on later enablings and after each configuration
 * change.
 */
#include "UI/ConfiguratorPriceDisplay.h"

#include "AppManagement/AppManager.h"
#include "AppManagement/Utils/PriceFormatter.h"
#include "Vehicles/CarConfiguratorManager.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/ui/Text.h"

namespace {
void SetActive(const engine::Ref<engine::SceneObject>& object, bool active)
{
    if (auto* o = object.Get()) {
        o->SetActive(active);
    }
}
}

void ConfiguratorPriceDisplay::Start()
{
    auto* app = AppManager::instance();
    // A missing app manager counts as a build that is not for development, so the object goes
    // before it subscribes to anything.
    if (!app || !app->isDevBuild) {
        GetWorld().Destroy(Owner());
        return;
    }
    carConfiguratorManager = GetWorld().FindObjectOfType<CarConfiguratorManager>(true);
    if (auto* manager = carConfiguratorManager.Get()) {
        configurationChanged_ = manager->onConfigurationChanged.Add(this, [this] { UpdateUI(); });
    }
    SetActive(loader, false);
    if (auto* text = priceText.Get()) {
        text->Owner().SetActive(false);
    }
    SetActive(panel, false);
    started_ = true;
    UpdateUI();
}

void ConfiguratorPriceDisplay::OnEnable()
{
    // Before Start has run the manager is not yet looked up; that first refresh is left to Start's
    // own UpdateUI call.
    if (started_) {
        UpdateUI();
    }
}

void ConfiguratorPriceDisplay::UpdateUI()
{
    // The online price of the configurator proxy is not offered by this
    // build: the panel shows the local price only.
    initDone = true;
    auto* app = AppManager::instance();
    if (!app || !app->currentCar) {
        // Without a current car the panel keeps whatever visibility it had.
        return;
    }
    if (!app->IsCarConfigurable()) {
        SetActive(panel, false);
        return;
    }
    SetActive(panel, true);
    if (auto* manager = carConfiguratorManager.Get()) {
        OnPriceReady(manager->GetPrice());
    }
}

void ConfiguratorPriceDisplay::OnPriceReady(const std::string& price)
{
    SetActive(loader, false);
    if (auto* text = priceText.Get()) {
        text->SetText(Utils::PriceFormatter::FormatPrice(price, "fr-FR"));
        text->Owner().SetActive(true);
    }
}

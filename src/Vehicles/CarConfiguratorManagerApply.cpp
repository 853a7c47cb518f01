// The applying half of the configurator: the version switch, the
// configuration shown on the model, and the texture streaming that keeps
// heavy textures on visible materials only.
//
// Streaming, one run at a time (every choice restarts it):
//   run       waits for the car's texture bundle (30 s at most), then walks
//             CarAnimated::materials one material at a time
//   material  walks the texture groups one at a time
//   group     loads the heavy texture of a visible material whose light one
//             is in place, or puts the light one back on a hidden material
// The three hand over through isUpdatingTextures and isUpdatingMap, checked
// at the end of each frame.
#include "Vehicles/CarConfiguratorManager.h"

#include "AppManagement/AppManager.h"
#include "Vehicles/CarAnimated.h"
#include "Vehicles/CarConfigurator.h"
#include "UI/CarConfiguratorMenuUI.h"
#include "UI/CarOptimizationUI.h"
#include "UI/UspUI.h"
#include "Vehicles/CarUSPManager.h"

#include "engine/assets/AssetBundle.h"
#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/StringUtil.h"
#include "engine/core/World.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/Button.h"

#include <chrono>

namespace {

const std::vector<std::vector<std::string>>& TextureGroups()
{
    static const std::vector<std::vector<std::string>> groups { { "_BaseMap" }, { "_MetallicGlossMap", "_OcclusionMap" }, { "_BumpMap" }, { "_EmissionMap" } };
    return groups;
}

void SetInteractable(const engine::Ref<engine::ui::Button>& button, bool interactable)
{
    if (auto* b = button.Get()) {
        b->interactable = interactable;
    }
}

void ShowObjects(const std::vector<engine::Ref<engine::SceneObject>>& objects, bool show)
{
    for (const auto& o : objects) {
        if (auto* object = o.Get()) {
            object->SetActive(show);
        }
    }
}

// A part hidden through its parent has no visible renderer either, so the
// whole hierarchy counts, not the renderer's own flag alone.
bool IsUsed(const RendererList& list)
{
    for (const auto& r : list.rends) {
        if (auto* renderer = r.Get(); renderer && renderer->Owner().ActiveInHierarchy()) {
            return true;
        }
    }
    return false;
}

void HideOverlay(const engine::Ref<CarOptimizationUI>& overlay)
{
    if (auto* ui = overlay.Get()) {
        ui->Hide();
    }
}

}

// ---------------------------------------------------------------------------
// Version switch
// ---------------------------------------------------------------------------

void CarConfiguratorManager::UpdateVersionInternal(const std::string& versionID)
{
    currentVersionID = CleanStrToLower(versionID);
    UpdateButtons();
    auto* menu = Menu();
    if (menu && car && menu->car.Get() != car.Get()) {
        menu->SetCar(car.Get());
    }
    if (car && car->configurator) {
        if (const auto* version = GetCurrentVersion()) {
            car->carDefinition = version->label;
        } else {
            engine::Log::Error("[CarConfiguratorManager] No version found for id : " + currentVersionID);
        }
    }
    // The selling points follow the version, and their markers with them.
    if (auto* usps = car ? car->carUSPManager.Get() : nullptr) {
        usps->SetVersion(versionID);
        if (auto* screen = GetWorld().FindObjectOfType<UspUI>(true)) {
            screen->GenerateUSPMarkers();
        }
    }
    UpdateElements();
    if (menu) {
        menu->SetVersionFromExt(currentVersionID);
    }
    updateVersionRoutine.Reset();
}

void CarConfiguratorManager::UpdateButtons()
{
    // A car without offer can be repainted only when its catalogue entry
    // lists a paint.
    bool paintable = true;
    if (car && !car->configurator) {
        auto* app = AppManager::instance();
        const auto paints = app ? app->GetCarColorsDescription(car->carId) : std::vector<std::string> {};
        paintable = !(paints.empty() || (paints.size() == 1 && paints.front().empty()));
    }
    SetInteractable(persoButton, paintable);
    // The accessory and trunk components are not part of this build's car
    // models, so their buttons never take presses. The selling points are
    // judged before they move to the new version.
    SetInteractable(axsButton, false);
    auto* usps = car ? car->carUSPManager.Get() : nullptr;
    SetInteractable(activateUSPsButton, usps && usps->IsActivatedUSP());
    SetInteractable(trunkButton, false);
}

// ---------------------------------------------------------------------------
// Applying the configuration
// ---------------------------------------------------------------------------

void CarConfiguratorManager::UpdateElements()
{
    if (!car) {
        return;
    }
    auto* configurator = car->configurator.Get();
    if (!configurator) {
        car->SetColor(currentDicoColor, currentSecondaryDicoColor);
        UpdateModelTextures();
        return;
    }
    const auto* version = GetCurrentVersion();
    if (!version) {
        return;
    }
    car->carDefinition = version->label;
    AssignFirstCompatibleElements();
    car->SetColor(currentDicoColor, currentSecondaryDicoColor);

    for (const auto& element : configurator->elements) {
        if (auto* object = element.obj.Get()) {
            object->SetActive(CheckCarElement(&element, false));
        }
    }
    // Hidden first, then shown: parts shared by two choices stay visible.
    const auto showChosen = [](const auto& choices, const std::string& chosenId) {
        const std::vector<engine::Ref<engine::SceneObject>>* chosen = nullptr;
        for (const auto& choice : choices) {
            ShowObjects(choice.objs, false);
            if (choice.id == chosenId) {
                chosen = &choice.objs;
            }
        }
        if (chosen) {
            ShowObjects(*chosen, true);
        }
    };
    showChosen(configurator->wheels, currentWheelsID);
    showChosen(configurator->upholsteries, currentUpholsteryID);

    for (const auto& textureSwitch : configurator->carTextureSwitchElements) {
        for (const auto& swap : textureSwitch.textureSwaps) {
            if (!CheckCarElement(&swap, false)) {
                continue;
            }
            if (auto& mat = textureSwitch.mat) {
                // The renderer samples "_BaseMap" first; "_MainTex" is kept
                // in step for code that reads the main texture.
                mat->SetTexture("_BaseMap", swap.texture);
                mat->SetMainTexture(swap.texture);
                if (mat->GetTexture("_EmissionMap")) {
                    mat->SetTexture("_EmissionMap", swap.texture);
                }
            }
            break;
        }
    }

    UpdateModelTextures();
    onConfigurationChanged.Invoke();
}

// ---------------------------------------------------------------------------
// Texture streaming
// ---------------------------------------------------------------------------

void CarConfiguratorManager::UpdateModelTextures()
{
    lowMemoryMode = false;
    for (auto& routine : activeSubRoutines) {
        StopRoutine(routine);
    }
    activeSubRoutines.clear();
    isUpdatingTextures = false;
    isUpdatingMap = false;
    if (updateTexturesRoutine.Id() != 0) {
        StopRoutine(updateTexturesRoutine);
        HideOverlay(carOptimizationUI);
    }
    updateTexturesRoutine = StartRoutine(UpdateModelTexturesRoutine());
}

engine::Routine CarConfiguratorManager::UpdateModelTexturesRoutine()
{
    const std::string bundleName = (car ? car->carId : std::string()) + "_textures";
    const auto start = GetWorld().GetClock().Now();
    const auto limit = std::chrono::duration<float>(TextureBundleWaitSeconds);
    if (auto* ui = carOptimizationUI.Get()) {
        ui->Show();
        if (auto* progress = ui->textureDownloadUI.Get()) {
            progress->SetActive(false);
        }
    }
    while (car && !car->texsBundle && GetWorld().GetClock().Now() - start < limit) {
        co_await engine::EndOfFrame {};
    }
    co_await engine::EndOfFrame {};
    co_await engine::EndOfFrame {};
    if (!car || !car->texsBundle) {
        engine::Log::Error("[car] No asset bundle for textures : " + bundleName);
        HideOverlay(carOptimizationUI);
        updateTexturesRoutine.Reset();
        co_return;
    }
    const auto bundle = car->texsBundle;

    auto usedTextures = std::make_shared<TextureSet>();
    std::vector<std::pair<std::shared_ptr<engine::Material>, bool>> work;
    for (const auto& [material, renderers] : car->materials) {
        const bool used = IsUsed(renderers);
        work.emplace_back(material, used);
        if (!used || !material) {
            continue;
        }
        for (const auto& group : TextureGroups()) {
            for (const auto& property : group) {
                if (auto texture = material->HasProperty(property) ? material->GetTexture(property) : nullptr) {
                    usedTextures->insert(std::move(texture));
                }
            }
        }
    }

    for (auto& [material, used] : work) {
        isUpdatingTextures = true;
        activeSubRoutines.push_back(StartRoutine(UpdateMaterial(material, used, bundle, usedTextures)));
        while (isUpdatingTextures) {
            co_await engine::EndOfFrame {};
        }
        if (lowMemoryMode) {
            co_return;
        }
    }

    HideOverlay(carOptimizationUI);
    co_await engine::RealSeconds { 1.0f };
    engine::AssetBundle::UnloadUnusedAssets();
    activeSubRoutines.clear();
    updateTexturesRoutine.Reset();
}

engine::Routine CarConfiguratorManager::UpdateMaterial(std::shared_ptr<engine::Material> mat, bool isUsed,
    std::shared_ptr<engine::AssetBundle> texsBundle, std::shared_ptr<TextureSet> usedTextures)
{
    if (mat) {
        for (const auto& group : TextureGroups()) {
            isUpdatingMap = true;
            activeSubRoutines.push_back(StartRoutine(UpdateMap(mat, isUsed, group, texsBundle, usedTextures)));
            while (isUpdatingMap) {
                co_await engine::EndOfFrame {};
            }
        }
    }
    isUpdatingTextures = false;
}

engine::Routine CarConfiguratorManager::UpdateMap(std::shared_ptr<engine::Material> mat, bool isUsed, std::vector<std::string> mapNames,
    std::shared_ptr<engine::AssetBundle> texsBundle, std::shared_ptr<TextureSet> usedTextures)
{
    // Pass 1: keep the properties the material has; the group's texture is
    // the first one set, scanning from the last name.
    std::shared_ptr<engine::Texture> current;
    for (size_t i = mapNames.size(); i-- > 0;) {
        if (!mat->HasProperty(mapNames[i])) {
            mapNames.erase(mapNames.begin() + static_cast<std::ptrdiff_t>(i));
        } else if (!current) {
            current = mat->GetTexture(mapNames[i]);
        }
    }
    const auto* light = current && car ? car->defaultTextures.Find(engine::StringUtil::ToLowerAscii(current->name)) : nullptr;

    // Pass 2: lightness is told by width alone.
    if (light && *light) {
        const auto defaultTexture = *light;
        const bool lightInPlace = current->Width() == defaultTexture->Width();
        if (isUsed && lightInPlace) {
            auto request = texsBundle->LoadAssetAsync(engine::StringUtil::ToLowerAscii(current->name), engine::AssetType::Texture);
            while (!request->isDone) {
                co_await engine::EndOfFrame {};
            }
            if (auto heavy = request->asset.texture) {
                usedTextures->insert(heavy);
                for (const auto& name : mapNames) {
                    mat->SetTexture(name, heavy);
                }
            }
        } else if (!isUsed && !lightInPlace) {
            // Textures are shared, so putting the light one back is what
            // releases the heavy one: it goes with its last holder (a
            // visible material sharing it keeps it), and the bundle's cache
            // lets go of it at the end of the run.
            for (const auto& name : mapNames) {
                co_await engine::EndOfFrame {};
                mat->SetTexture(name, defaultTexture);
            }
        }
    }
    isUpdatingMap = false;
}

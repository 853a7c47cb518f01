#pragma once

#include "Vehicles/ConfiguratorImporter.h"

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

class CarAnimated;
class CarConfiguratorMenuUI;
class CarOptimizationUI;
struct CarElementDefinition;

namespace engine {
class AssetBundle;
class Material;
class Texture;
namespace ui {
class Button;
}
}

// The configurator core of the showroom scene. It reads the offer of the
// car about to be shown, takes the car model once it is spawned, and holds
// the current configuration: version, engine, wheels, upholstery, packs and
// the two paint keys. It fills every part that is unset or no longer valid
// with the first valid value, answers whether a car-model element is
// available, and applies each choice to the model (parts shown and hidden,
// paints, texture switches), then streams the heavy textures of what is
// visible and releases those of what is not.
//
// Versions are looked up by one key everywhere: the version id, the
// lower-cased label cleaned by Utils::StringHelper::CleanString. The raw
// label is for display only.
class CarConfiguratorManager : public engine::Component {
public:
    using OnConfigurationChanged = engine::Event<>;

    // A configuration as a configurator link names it: the offer's admin
    // code, the version id, the engine, the primary paint key, the wheel's
    // optional equipment code, the upholstery, the packs and the accessories
    // (offer reference, on). It names no second paint and no wheel of
    // standard equipment.
    struct LinkedConfiguration {
        std::string adminCode;
        std::string versionID;
        std::string engineID;
        std::string colorCode;
        std::string wheelsEquipmentCode;
        std::string upholsteryID;
        std::vector<std::string> packsIDs;
        std::vector<std::pair<std::string, bool>> accessories;
    };

    // Offer and car.
    // Reads the car's offer; a missing or unreadable file keeps the previous one.
    void Init(const std::string& carId, const std::string& forceCountry);
    // Binds the spawned car, clears the configuration and applies its first version.
    void SetCar(CarAnimated* newCar);
    // Labels of the offer versions this car's model can show, in offer order.
    std::vector<std::string> GetAvailableVersions(CarAnimated* forCar);
    // Shortens the labels of seat-count variants in the offer.
    void FixVersion();
    // Applies a version (by label or id) once a car is set.
    void UpdateVersion(const std::string& versionID);
    // Takes back a configuration of this car's offer and applies it; the
    // parts it does not name keep their choice while still valid. False,
    // changing nothing, without a bound configurable car, for another offer's
    // admin code or for a version the offer does not have.
    bool RestoreConfiguration(const LinkedConfiguration& configuration);

    // Choices; each ends by applying the configuration.
    void UpdateEngine(const std::string& engineID);
    void UpdateWheels(const std::string& wheelsID);
    void UpdateUpholstery(const std::string& upholsteryID);
    void UpdateColors(const std::string& dicoColorCodePrincipal, const std::string& dicoColorCodeSecondary);
    void UpdatePack(const std::string& id);

    // Lookups; null when nothing matches.
    const ConfiguratorImporter::Version* GetCurrentVersion() const;
    // Fills an empty configuration first.
    const ConfiguratorImporter::Engine* GetCurrentEngine();
    const ConfiguratorImporter::Engine* GetEngine(const std::string& id) const;
    const ConfiguratorImporter::Version* GetVersion(const std::string& id) const;
    const ConfiguratorImporter::Color* GetColor(const std::string& dicoColorId) const;
    std::string DicoToImporterColorCode(const std::string& dicoCode) const;
    std::string ImporterToColorCode(const std::string& importerCode) const;
    const CarElementDefinition* GetCarElementById(const std::string& id) const;
    // The code a configurator link names for a wheel: the first equipment code of
    // the wheel's first condition that the current engine sells as an option or a
    // pack. Empty for a wheel of standard equipment, or without an engine.
    std::string WheelEquipmentCode(const std::string& wheelsID);
    const ConfiguratorImporter::ImporterClassElement* GetConfiguratorElementById(const std::string& id);

    // Checks.
    bool CheckConfiguratorElement(const std::string& elt) const;
    bool CheckCarElement(const CarElementDefinition* element, bool equipmentCanBePack) const;
    int GetWheelsCount() const;
    int GetOptionsNbInCurrentVersion() const;
    static std::string CleanStrToLower(const std::string& str);

    // Completes or repairs the configuration, part by part.
    void AssignFirstCompatibleElements();

    // The local price of the configuration, formatted for fr-FR ("22 350 €").
    std::string GetPrice();

    // Applying.
    void UpdateElements();
    // (Re)starts the texture streaming.
    void UpdateModelTextures();

    // Events.
    // Raised after each full application of a configurable car's configuration.
    OnConfigurationChanged onConfigurationChanged;

    // Offer.
    ConfiguratorImporter::ImporterClass importerData;

    // Scene references; each may be missing.
    engine::Ref<engine::ui::Button> axsButton;
    engine::Ref<engine::ui::Button> persoButton;
    engine::Ref<engine::ui::Button> activateUSPsButton;
    engine::Ref<engine::ui::Button> trunkButton;
    engine::Ref<CarOptimizationUI> carOptimizationUI;
    // The scene's configurator panel, looked up when first needed.
    engine::Ref<CarConfiguratorMenuUI> carConfiguratorMenuUI;

    // The configured car; none until SetCar.
    engine::Ref<CarAnimated> car;

    // Texture streaming.
    bool isUpdatingTextures { false };
    bool isUpdatingMap { false };
    bool lowMemoryMode { false };
    engine::RoutineHandle updateTexturesRoutine;
    std::vector<engine::RoutineHandle> activeSubRoutines;

    // Current configuration.
    std::string currentVersionID;
    std::string currentEngineID;
    std::string currentWheelsID;
    std::string currentUpholsteryID;
    std::vector<std::string> currentPacksIDs;
    std::string currentDicoColor;
    std::string currentSecondaryDicoColor;
    // Lists the packs by the model's conditions instead of the offer; an authoring switch.
    bool dontCheckPackInAOC { false };

    engine::RoutineHandle updateVersionRoutine;
    // The country of the availability rule when no application state exists.
    std::string forcedCountry;

    // How long a run waits for the car's texture bundle.
    static constexpr float TextureBundleWaitSeconds = 30.0f;

protected:
    void Awake() override;

private:
    using TextureSet = std::set<std::shared_ptr<engine::Texture>>;

    bool ConditionHolds(const struct ConfigurationCondition& condition, const ConfiguratorImporter::Engine* engine, bool equipmentCanBePack) const;
    bool CountryMatches(const std::string& entry) const;
    void AssignFirstCompatibleElementsUnguarded();
    void UpdateVersionInternal(const std::string& versionID);
    void UpdateButtons();
    CarConfiguratorMenuUI* Menu();
    void OnLowMemory();

    engine::Routine UpdateVersionRoutine(std::string versionID);
    engine::Routine UpdateModelTexturesRoutine();
    engine::Routine UpdateMaterial(std::shared_ptr<engine::Material> mat, bool isUsed, std::shared_ptr<engine::AssetBundle> texsBundle,
        std::shared_ptr<TextureSet> usedTextures);
    engine::Routine UpdateMap(std::shared_ptr<engine::Material> mat, bool isUsed, std::vector<std::string> mapNames,
        std::shared_ptr<engine::AssetBundle> texsBundle, std::shared_ptr<TextureSet> usedTextures);

    engine::ScopedConnection lowMemoryConnection_;
    engine::ScopedConnection usageConnection_;
};

#pragma once

#include "AppManagement/SerializableDictionary.h"

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"

#include <memory>
#include <string>
#include <vector>

class CarAnimated;
class CarsSpawner;

namespace engine {
class ComponentData;
class Material;
class Texture;
class World;
}

// When a car-model element may be shown: ten lists, empty unless the model
// data fills them. Version entries are version ids, engine and equipment
// entries offer codes, pack entries pack ids, country entries ISO codes in
// any letter case. CarConfiguratorManager::CheckCarElement evaluates it.
struct ConfigurationCondition {
    std::vector<std::string> versions;
    std::vector<std::string> engines;
    std::vector<std::string> packs;
    std::vector<std::string> equipment;
    std::vector<std::string> countrySpecific;
    std::vector<std::string> unavailableVersions;
    std::vector<std::string> unavailableEngines;
    std::vector<std::string> unavailablePacks;
    std::vector<std::string> unavailableEquipment;
    std::vector<std::string> unavailableCountries;
};

// What every configurable part of a model has: the menus' fallback label,
// its id, its menu picture, and the conditions of which one must hold.
struct CarElementDefinition {
    virtual ~CarElementDefinition() = default;
    std::string name;
    std::string id;
    std::string sprite;
    std::vector<ConfigurationCondition> conditions;
};

// A part switched on while available and off otherwise.
struct CarElement : CarElementDefinition {
    engine::Ref<engine::SceneObject> obj;
    std::vector<std::shared_ptr<engine::Material>> carPaint;
};

// Its id is the offer's wheel code.
struct CarWheel : CarElementDefinition {
    std::vector<engine::Ref<engine::SceneObject>> objs;
};

// Its id is the offer's upholstery code.
struct CarUpholstery : CarElementDefinition {
    std::vector<engine::Ref<engine::SceneObject>> objs;
};

// Its id is the code of an offer equipment of type OPTION or PACK.
struct CarPack : CarElementDefinition {
    std::vector<std::string> incompatiblePacks;
};

// The second body colour of a two-tone paint, found by `colorCode`.
struct CarSecondaryColor : CarElementDefinition {
    std::string colorCode;
    std::vector<std::string> incompatibleColors;
    std::vector<std::string> packIDs;
};

struct CarTextureSwapDefinition : CarElementDefinition {
    std::shared_ptr<engine::Texture> texture;
};

// A material whose main texture follows the first available swap.
struct CarTextureSwitchElement {
    std::string name;
    std::shared_ptr<engine::Material> mat;
    std::vector<CarTextureSwapDefinition> textureSwaps;
};

// A default paint pair, as paint keys.
struct CarColor {
    std::string primaryColor;
    std::string secondaryColor;
};

// Version id to the version's default paint pair.
using DefaultCarColors = SerializableDictionary<std::string, CarColor>;

// The visual half of the configurator, on the root of every configurable
// car model: which versions the model can show and the parts, paints and
// textures that follow the configuration. A car model without it is not
// configurable. It only holds the model's data; CarConfiguratorManager
// does the work.
class CarConfigurator : public engine::Component {
public:
    // Registers the "CarConfigurator" record of model extras. Its fields
    // carry the model's records by their field names; scene objects in them
    // are node paths from the model root ("obj": a path, "objs": a list),
    // "mat" a material name of the model, "texture" a texture name.
    static void Register(engine::World& world);

    engine::Ref<CarAnimated> carAnimated;
    DefaultCarColors defaultColors;
    std::vector<CarSecondaryColor> secondaryColors;
    std::vector<std::string> versionIDs;
    std::vector<std::string> enginesIDs;
    std::vector<CarWheel> wheels;
    std::vector<CarUpholstery> upholsteries;
    std::vector<CarPack> packs;
    std::vector<CarElement> elements;
    std::vector<CarTextureSwitchElement> carTextureSwitchElements;
    engine::Ref<CarsSpawner> spawner;
    std::string forceCountryLanguage { "FR_fr" };

protected:
    void Start() override;

private:
    static engine::Component* FromData(engine::SceneObject& object, const engine::ComponentData& fields);
    static void Link(engine::Component& component, const engine::ComponentData& fields);
};

/*
 * Builds a car model's configurator component from its "CarConfigurator" record in two passes.
 * FromData only adds an empty component; Link then fills it and ties it to the CarAnimated on the
 * same object, so Link depends on that component already having its own materials and textures.
 * The helpers turn record arrays into typed lists, dropping entries of the wrong type instead of
 * failing the load. Start later looks up the CarsSpawner in the world.
 */
#include "Vehicles/CarConfigurator.h"

#include "Vehicles/CarAnimated.h"
#include "Vehicles/CarsSpawner.h"

#include "engine/assets/ComponentData.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/StringUtil.h"
#include "engine/core/World.h"

namespace {

// Entries that are not strings are skipped and the order is kept: ["A", 3, "B"] gives "A" and "B".
std::vector<std::string> Strings(const engine::ComponentData& list)
{
    std::vector<std::string> out;
    for (const auto& e : list.Elements()) {
        if (e.IsString()) {
            out.push_back(e.AsString());
        }
    }
    return out;
}

ConfigurationCondition ReadCondition(const engine::ComponentData& c)
{
    ConfigurationCondition out;
    out.versions = Strings(c.Get("versions"));
    out.engines = Strings(c.Get("engines"));
    out.packs = Strings(c.Get("packs"));
    out.equipment = Strings(c.Get("equipment"));
    out.countrySpecific = Strings(c.Get("countrySpecific"));
    out.unavailableVersions = Strings(c.Get("unavailableVersions"));
    out.unavailableEngines = Strings(c.Get("unavailableEngines"));
    out.unavailablePacks = Strings(c.Get("unavailablePacks"));
    out.unavailableEquipment = Strings(c.Get("unavailableEquipment"));
    out.unavailableCountries = Strings(c.Get("unavailableCountries"));
    return out;
}

// Fills the part that all element types share. Conditions are appended, so `out` has to be a fresh
// record, as it is in ReadList.
void ReadDefinition(const engine::ComponentData& r, CarElementDefinition& out)
{
    out.name = r.GetString("name");
    out.id = r.GetString("id");
    out.sprite = r.GetString("sprite");
    for (const auto& c : r.GetArray("conditions")) {
        out.conditions.push_back(ReadCondition(c));
    }
}

// A path that is not a string or does not resolve leaves no null entry behind. With three paths of
// which one is unknown, the result has two references, so positions need not match those in the
// data.
std::vector<engine::Ref<engine::SceneObject>> Objects(const engine::ComponentData& r, std::string_view field)
{
    std::vector<engine::Ref<engine::SceneObject>> out;
    for (const auto& path : r.GetArray(field)) {
        if (auto* node = path.IsString() ? r.ResolvePath(path.AsString(), field) : nullptr) {
            out.emplace_back(node);
        }
    }
    return out;
}

// T must derive from CarElementDefinition and be default-constructible. `readRest` runs after the
// shared fields are set and adds those of T alone; each array entry gives one record, in data
// order, even when its fields are missing.
template<typename T, typename ReadRest>
std::vector<T> ReadList(const engine::ComponentData& fields, std::string_view field, ReadRest readRest)
{
    std::vector<T> out;
    for (const auto& r : fields.GetArray(field)) {
        T record;
        ReadDefinition(r, record);
        readRest(r, record);
        out.push_back(std::move(record));
    }
    return out;
}

}

void CarConfigurator::Register(engine::World& world)
{
    engine::ComponentRegistry::Of(world).Add("CarConfigurator", &CarConfigurator::FromData, &CarConfigurator::Link);
}

engine::Component* CarConfigurator::FromData(engine::SceneObject& object, const engine::ComponentData&)
{
    // Everything is read in the link pass: the materials and textures that
    // the records name are the car component's own copies, made in the
    // first pass.
    return &object.AddComponent<CarConfigurator>();
}

void CarConfigurator::Link(engine::Component& component, const engine::ComponentData& fields)
{
    auto& self = static_cast<CarConfigurator&>(component);
    auto* car = self.Owner().GetComponent<CarAnimated>();
    // Without a car the rest of the record is still read, but the switch elements below get
    // neither materials nor textures.
    if (!car) {
        engine::Log::Warning("[CarConfigurator] " + self.Owner().Path() + " has no CarAnimated; the configurator stays unbound");
    } else {
        self.carAnimated = car;
        car->configurator = &self;
    }

    const auto defaults = fields.GetObject("defaultColors");
    for (const auto& versionId : defaults.Keys()) {
        const auto pair = defaults.Get(versionId);
        self.defaultColors.Set(versionId, { pair.GetString("primaryColor"), pair.GetString("secondaryColor") });
    }
    self.secondaryColors = ReadList<CarSecondaryColor>(fields, "secondaryColors", [](const auto& r, CarSecondaryColor& c) {
        c.colorCode = r.GetString("colorCode");
        c.incompatibleColors = Strings(r.Get("incompatibleColors"));
        c.packIDs = Strings(r.Get("packIDs"));
    });
    self.versionIDs = Strings(fields.Get("versionIDs"));
    self.enginesIDs = Strings(fields.Get("enginesIDs"));
    self.wheels = ReadList<CarWheel>(fields, "wheels", [](const auto& r, CarWheel& w) { w.objs = Objects(r, "objs"); });
    self.upholsteries = ReadList<CarUpholstery>(fields, "upholsteries", [](const auto& r, CarUpholstery& u) { u.objs = Objects(r, "objs"); });
    self.packs = ReadList<CarPack>(fields, "packs", [](const auto& r, CarPack& p) { p.incompatiblePacks = Strings(r.Get("incompatiblePacks")); });
    self.elements = ReadList<CarElement>(fields, "elements", [](const auto& r, CarElement& e) {
        // An element without "obj" keeps a null reference, and no lookup is made for an empty
        // path.
        if (r.Has("obj")) {
            e.obj = r.ResolvePath(r.GetString("obj"), "obj");
        }
    });
    for (const auto& r : fields.GetArray("carTextureSwitchElements")) {
        CarTextureSwitchElement sw;
        sw.name = r.GetString("name");
        // `mat` stays null when there is no car or the car has no material of that name; the
        // switch element is kept all the same.
        if (car && r.Has("mat")) {
            sw.mat = car->OwnMaterial(r.GetString("mat"));
        }
        sw.textureSwaps = ReadList<CarTextureSwapDefinition>(r, "textureSwaps", [car](const auto& s, CarTextureSwapDefinition& d) {
            // The lookup uses the lower-cased name, so "Seat_Red" and "seat_red" in the data find
            // the same texture.
            const auto name = engine::StringUtil::ToLowerAscii(s.GetString("texture"));
            // A swap whose texture is not found stays in the list with a null texture, so the
            // order of the swaps is unchanged. An empty name gives no warning.
            if (const auto* texture = car ? car->defaultTextures.Find(name) : nullptr) {
                d.texture = *texture;
            } else if (!name.empty()) {
                engine::Log::Warning("[CarConfigurator] The model has no texture " + name);
            }
        });
        self.carTextureSwitchElements.push_back(std::move(sw));
    }
    self.forceCountryLanguage = fields.GetString("forceCountryLanguage", "FR_fr");
}

void CarConfigurator::Start()
{
    spawner = GetWorld().FindObjectOfType<CarsSpawner>();
}

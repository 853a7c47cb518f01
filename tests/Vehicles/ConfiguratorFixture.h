/*
 * Sets up a world with three paints, an offer on disk and a configurator manager that has read it,
 * ready for a car. The constructor does all of this; a test then calls `SetUpCar`, which
 * instantiates the model, runs one step and hands the car to the manager. `Shown`, `Mat` and
 * `Logged` read back the outcome. Offer, configurator record and model are tied together only by
 * strings (version ids, equipment codes, object paths, material names), so renaming one means
 * changing the others.
 */
#pragma once

// A small configurable car, built in code: an offer of two versions (one
// with an accented, punctuated label) and a model whose CarConfigurator
// record shows wheels, upholsteries and badges per version and engine.

#include "Vehicles/CarAnimated.h"
#include "Vehicles/CarConfigurator.h"
#include "Vehicles/CarConfiguratorManager.h"
#include "Vehicles/ColorsDictionnary.h"

#include "engine/assets/ComponentData.h"
#include "engine/assets/ModelAsset.h"
#include "engine/core/World.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Texture2D.h"
#include "engine/testing/TestDriver.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace configurator_test {

// Version 1 prices the item's case: 18000, engine 20500, pack 800, wheels
// 400 (W17), paint 650 (QNC). Engine E1 carries the ALU18 equipment that
// brings the 18-inch wheel; E2 does not.
inline const char* OfferJson = R"({
  "label": "Test car", "adminCode": "ADM1",
  "versions": [
    { "label": "Hy-Line 145", "code": "V1", "price": 18000, "currency": "EUR",
      "engines": [
        { "code": "E1", "label": "145 hp", "price": 20500, "equipments": [
            { "code": "PK1", "type": "PACK", "price": 800 },
            { "code": "OPT1", "type": "OPTION", "price": 300 },
            { "code": "ALU18", "type": "STD", "price": 0 } ] },
        { "code": "E2", "label": "120 hp", "price": 19000, "equipments": [
            { "code": "PK1", "type": "PACK", "price": 900 } ] } ],
      "colors": [ { "code": "QNC", "price": 650 }, { "code": "R1", "price": 0 } ],
      "wheels": [ { "code": "W17", "price": 400 }, { "code": "W18", "price": 600 } ],
      "upholsteries": [ { "code": "UP1", "price": 0 } ],
      "axs": [] },
    { "label": "Édition+", "code": "V2", "price": 21000,
      "engines": [ { "code": "E3", "price": 24000, "equipments": [] } ],
      "colors": [ { "code": "R1", "price": 100 } ],
      "wheels": [ { "code": "W17", "price": 0 } ],
      "upholsteries": [ { "code": "UP2", "price": 50 } ],
      "axs": [] }
  ]
})";

inline const char* ConfiguratorRecord = R"({ "type": "CarConfigurator", "fields": {
  "versionIDs": [ "hyline 145", "edition+" ],
  "defaultColors": { "edition+": { "primaryColor": "red_r1", "secondaryColor": "" } },
  "wheels": [
    { "id": "W17", "name": "17", "objs": [ "Wheel17" ] },
    { "id": "W18", "name": "18", "objs": [ "Wheel18" ], "conditions": [ { "equipment": [ "ALU18" ] } ] } ],
  "upholsteries": [
    { "id": "UP1", "objs": [ "Seats/Cloth" ] },
    { "id": "UP2", "objs": [ "Seats/Leather" ] } ],
  "packs": [ { "id": "PK1", "incompatiblePacks": [ "OPT1" ] }, { "id": "OPT1" } ],
  "secondaryColors": [ { "colorCode": "white_w2", "packIDs": [ "PK1", "NOPE" ] } ],
  "elements": [
    { "id": "badge", "obj": "Badge", "conditions": [ { "versions": [ "hyline 145" ] } ] },
    { "id": "spoiler", "obj": "Spoiler", "conditions": [ { "versions": [ "edition+" ] } ] } ]
} })";

inline ColorsDictionnary::CarColorDefinition Paint(engine::Color base)
{
    ColorsDictionnary::CarColorDefinition p;
    p.name = "[PAINT]";
    p.baseColor = base;
    return p;
}

// The three colours differ in red, green and blue alike, so a single channel is enough to tell
// which paint a material received.
inline const engine::Color Grey { 0.4f, 0.4f, 0.4f, 1.0f };
inline const engine::Color Red { 0.8f, 0.05f, 0.05f, 1.0f };
inline const engine::Color White { 0.95f, 0.95f, 0.95f, 1.0f };

inline std::shared_ptr<engine::Texture2D> Texture(const std::string& name, int width)
{
    auto t = std::make_shared<engine::Texture2D>(width, width);
    t->name = name;
    return t;
}

// The model: a painted body, two wheels, two seat trims, a badge and a
// spoiler, each drawn with a material of its own; the wheel and badge
// materials carry light (4-pixel) textures.
inline std::shared_ptr<engine::ModelAsset> MakeModel()
{
    auto model = std::make_shared<engine::ModelAsset>();
    model->name = "vordi_test";
    const auto mesh = std::make_shared<engine::Mesh>(engine::Mesh::Cube());
    // Adds one material and one mesh entry drawn with it, and returns the mesh index, which is
    // what a node stores. The cube itself is shared by all entries. The first call gives material
    // 0 and mesh 0, and the two lists grow in step.
    const auto addMaterial = [&](const std::string& name, const std::string& texture) {
        auto m = std::make_shared<engine::Material>("Standard");
        m->name = name;
        if (!texture.empty()) {
            auto t = Texture(texture, 4);
            model->textures.push_back(t);
            m->SetTexture("_BaseMap", t);
        }
        model->materials.push_back(m);
        model->meshes.push_back({ mesh, { static_cast<int>(model->materials.size()) - 1 } });
        return static_cast<int>(model->meshes.size()) - 1;
    };
    // Links both ways: the node stores its parent's index and the parent lists the child. A parent
    // must therefore be added before its children; -1 means no parent, or no mesh when passed as
    // `meshIndex`.
    const auto addNode = [&](const std::string& name, int parent, int meshIndex) {
        engine::ModelAsset::Node node;
        node.name = name;
        node.parent = parent;
        node.mesh = meshIndex;
        model->nodes.push_back(node);
        const int index = static_cast<int>(model->nodes.size()) - 1;
        if (parent >= 0) {
            // The parent is looked up by index after the `push_back`, since growing the vector may
            // move the nodes and invalidate earlier references.
            model->nodes[static_cast<size_t>(parent)].children.push_back(index);
        }
        return index;
    };
    const int root = addNode("Car", -1, addMaterial("Paint", ""));
    model->roots = { root };
    // Node 0 is the root just added. `carBodyMaterials` names the material created with it, which
    // makes that the painted one.
    model->nodes[0].components = {
        *engine::ComponentData::Parse(R"({ "type": "CarAnimated", "fields": { "carId": "vordi_test", "carBodyMaterials": [ "Paint" ] } })"),
        *engine::ComponentData::Parse(ConfiguratorRecord),
    };
    addNode("Wheel17", root, addMaterial("Rim17", "Rim17_Albedo"));
    addNode("Wheel18", root, addMaterial("Rim18", "Rim18_Albedo"));
    // A group without a mesh, there to give the trims their "Seats/..." paths.
    const int seats = addNode("Seats", root, -1);
    addNode("Cloth", seats, addMaterial("Cloth", ""));
    addNode("Leather", seats, addMaterial("Leather", ""));
    addNode("Badge", root, addMaterial("Badge", "Badge_Albedo"));
    addNode("Spoiler", root, addMaterial("Spoiler", ""));
    return model;
}

// `d` is declared first and so destroyed last, after the model. `car` stays null until `SpawnCar`
// or `SetUpCar` runs, and `Shown` and `Mat` dereference it, so one of those must come first.
struct ConfiguratorFixture : ::testing::Test {
    engine::TestDriver d;
    ColorsDictionnary* paints { nullptr };
    CarConfiguratorManager* manager { nullptr };
    std::shared_ptr<engine::ModelAsset> model { MakeModel() };
    CarAnimated* car { nullptr };

    ConfiguratorFixture()
    {
        paints = &d.world.CreateObject("ColorsDictionnary").AddComponent<ColorsDictionnary>();
        paints->colors.Set("qnc_grey", Paint(Grey));
        paints->colors.Set("red_r1", Paint(Red));
        paints->colors.Set("white_w2", Paint(White));
        // Done before any test instantiates the model, whose root carries a record of this type.
        CarAnimated::Register(d.world);
        manager = &d.world.CreateObject("Configurator").AddComponent<CarConfiguratorManager>();
        // The file has to be on disk before `Init`, which reads it.
        WriteOffer(OfferJson);
        manager->Init("vordi_test", "FR_fr");
    }

    // Where Init reads the offer when no application state exists.
    void WriteOffer(const std::string& text)
    {
        const auto folder = d.DataFolder() / "cars_configs" / "vordi_test";
        std::filesystem::create_directories(folder);
        // The stream is a temporary, closed at the end of this statement, so the text is complete
        // on disk when the method returns. Binary mode keeps the bytes of the accented label as
        // written.
        std::ofstream(folder / "vordi_test_FR_fr.json", std::ios::binary) << text;
    }

    // Gives a car that has lived through one step but is not yet known to the manager. Every call
    // spawns another one and points `car` at the newest.
    CarAnimated* SpawnCar()
    {
        auto& root = model->Instantiate(nullptr);
        car = root.GetComponent<CarAnimated>();
        d.Step();
        return car;
    }

    CarAnimated* SetUpCar()
    {
        manager->SetCar(SpawnCar());
        return car;
    }

    // A path that finds nothing gives false just like a hidden object, so a mistyped path would
    // satisfy a "not shown" check.
    bool Shown(const std::string& path) const
    {
        auto* o = car->Owner().Find(path);
        return o && o->ActiveSelf();
    }
    std::shared_ptr<engine::Material> Mat(const std::string& name) const { return car->OwnMaterial(name); }
    bool Logged(const std::string& fragment) { return d.world.GetLog().Contains(fragment); }
};

}

/*
 * Fills the trunk data with the app's luggage: fixed tables of demo objects and types, and
 * accessories imported from the models compiled into the app. FillCatalogue puts the three sets in
 * place. They are tied by value, not by pointer: an object's typeID is a row of the type table,
 * and an accessory's userObjectEquivalent names the demo object it stands for.
 */
#include "BootOrganizer/BakedLuggage.h"

#include "BootOrganizer/TrunkData.h"
#include "engine/assets/GltfImporter.h"
#include "engine/assets/ModelAsset.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

#include <memory>
#include <span>

namespace BakedLuggage {

namespace {

// Each typeID must follow the row order of LuggageTypes: the pram's 3 picks the fourth row there,
// so moving a row in one table means changing the other.
std::vector<TrunkUserObject> BuiltInLuggage()
{
    auto item = [](std::string name, std::string tag, int typeID, engine::Vec3 size, bool soft) {
        TrunkUserObject o;
        o.name = std::move(name);
        o.translationTag = std::move(tag);
        o.typeID = typeID;
        o.dimensions = size;
        o.isTemplate = true;
        o.soft = soft;
        o.accessible = true;
        return o;
    };
    return {
        item("Cabin suitcase", "[TRUNK_OBJECT_CABIN_SUITCASE]", 0, { 0.55f, 0.40f, 0.20f }, false),
        item("Large suitcase", "[TRUNK_OBJECT_LARGE_SUITCASE]", 1, { 0.75f, 0.50f, 0.30f }, false),
        item("Sports bag", "[TRUNK_OBJECT_SPORTS_BAG]", 2, { 0.60f, 0.30f, 0.30f }, true),
        item("Pram", "[TRUNK_OBJECT_PRAM]", 3, { 0.55f, 0.40f, 0.85f }, false),
        item("Skis", "[TRUNK_OBJECT_SKIS]", 4, { 0.20f, 0.10f, 1.70f }, false),
    };
}

// The luggage types, one per baked model; a typeID indexes this table. Skis
// and the pram only turn about the vertical, lying as they are carried.
std::vector<TrunkAccessoryType> LuggageTypes()
{
    return {
        { "Cabin suitcase", "[TRUNK_OBJECT_CABIN_SUITCASE]", "CabinSuitcase", true, true },
        { "Large suitcase", "[TRUNK_OBJECT_LARGE_SUITCASE]", "LargeSuitcase", true, true },
        { "Sports bag", "[TRUNK_OBJECT_SPORTS_BAG]", "SportsBag", true, false },
        { "Pram", "[TRUNK_OBJECT_PRAM]", "Pram", false, true },
        { "Skis", "[TRUNK_OBJECT_SKIS]", "Skis", false, true },
    };
}

}

std::vector<TrunkAccesory> Accessories()
{
    std::vector<TrunkAccesory> out;
    for (std::size_t k = 0; k < VordiBakedLuggageCount; ++k) {
        const BakedLuggageModel& baked = VordiBakedLuggage[k];
        std::string error;
        // The span only views the embedded bytes. A null model means the import failed, with the
        // reason in error.
        std::shared_ptr<engine::ModelAsset> model
            = engine::GltfImporter::ImportGlb(std::span<const uint8_t>(baked.glb, baked.glbSize), baked.name, error);
        TrunkAccesory a;
        a.name = baked.name;
        a.userObjectEquivalent = baked.userObjectEquivalent;
        a.availableInMyLuggages = true;
        a.stampNx = baked.stampNx;
        a.stampNy = baked.stampNy;
        a.stampNz = baked.stampNz;
        a.stampBits.assign(baked.stampBits, baked.stampBits + baked.stampBitsSize);
        a.templateObject.name = baked.name;
        if (model) {
            // The closure shares ownership of the model, so the import outlives this function and
            // each call instantiates from it again.
            a.templateObject.instantiate = [model](engine::SceneObject& parent) -> engine::SceneObject& { return model->Instantiate(&parent); };
        } else {
            engine::Log::Error("[TrunkData] The luggage model " + a.name + " does not import: " + error);
        }
        // Appended even after a failed import, so out[k] keeps matching VordiBakedLuggage[k].
        out.push_back(std::move(a));
    }
    return out;
}

void FillCatalogue(TrunkData& data)
{
    // Assignment replaces the previous lists, so a second call adds no duplicates, but it does
    // import the models again.
    data.defaultTrunkUserObjects = BuiltInLuggage();
    data.trunkAccessoryTypes = LuggageTypes();
    data.trunkAccessories.accesories = Accessories();
    data.trunkAccessories.bakeVoxelSize = VordiBakedLuggageVoxelSize;
}

}

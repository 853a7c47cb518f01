/*
 * Checks the generated offers against the catalogue, the paint dictionary, the car models and the
 * texture bundles. The helpers reduce each side to plain sets and lists: ReadModel takes the
 * configurator record and node paths out of a GLB, CodesOf sorts an offer's codes by kind, and
 * EntryWidth reads an image's width from a zip. The tests then look up one side's names in the
 * other. They share no state and need no order among themselves, but they all read files that must
 * have been generated beforehand.
 */
#include "../SampleContent.h"

#include "AppManagement/CountryInfo.h"
#include "AppManagement/Utils/StringHelper.h"
#include "Vehicles/Content/CountryArray.h"

#include "engine/assets/ComponentData.h"
#include "engine/assets/GltfImporter.h"
#include "engine/assets/ModelAsset.h"
#include "engine/core/StringUtil.h"
#include "engine/render/Texture2D.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <zip.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

// The offers the content server hands out, checked against the car models
// they describe: a typo on either side would leave a configurable car with
// no version to show, wheels that never fit or paints that never match.

namespace {

// The cars whose offers and models are opened below. The test of the offer paths does not use this
// list but goes by the catalogue's configurable flag.
const std::vector<std::string> ConfigurableCars { "Vordi_Terran_2025", "Vordi_Vela_Estate_2025" };

std::string SampleDir() { return sample::BinaryDir() + "/content/sample"; }

// A missing or malformed file gives a discarded value instead of an exception, so the caller has
// to check what it got before indexing.
nlohmann::json ReadJson(const std::filesystem::path& path)
{
    std::ifstream in(path);
    return nlohmann::json::parse(in, nullptr, false);
}

std::string Lower(const std::string& s) { return engine::StringUtil::ToLowerAscii(s); }

// Cleaned first: the cleaning drops the accents that an ASCII lower-casing would leave in capitals.
std::string VersionId(const std::string& label) { return Lower(Utils::StringHelper::CleanString(label)); }

// The model's CarConfigurator record and every node path of the model.
struct ModelSide {
    // Stays null when the file does not import; found is then false and the other members are
    // empty.
    std::shared_ptr<engine::ModelAsset> model;
    engine::ComponentData configurator;
    bool found { false };
    std::set<std::string> paths;
};

ModelSide ReadModel(const std::string& carId)
{
    ModelSide side;
    side.model = engine::GltfImporter::ImportGlbFile(sample::ModelsDir() + "/" + carId + ".glb");
    if (!side.model || side.model->roots.empty()) {
        return side;
    }
    const int root = side.model->roots[0];
    // Only the root node is searched, so a configurator on a child node counts as not found.
    for (const auto& record : side.model->nodes[static_cast<size_t>(root)].components) {
        if (record.GetString("type") == "CarConfigurator") {
            side.configurator = record.Get("fields");
            side.found = true;
        }
    }
    for (size_t i = 0; i < side.model->nodes.size(); ++i) {
        std::string path;
        // Climbs from the node to the root and puts each name in front. A node "door" under "body"
        // under the root becomes "door", then "body/door". The root's own name is left out, so the
        // root itself gives an empty path; n >= 0 ends the climb for a node that does not hang
        // under this root.
        for (int n = static_cast<int>(i); n != root && n >= 0; n = side.model->nodes[static_cast<size_t>(n)].parent) {
            path = side.model->nodes[static_cast<size_t>(n)].name + (path.empty() ? "" : "/" + path);
        }
        side.paths.insert(path);
    }
    return side;
}

// Order and duplicates are kept, because the version ids are compared with the offer's position by
// position.
std::vector<std::string> Strings(const engine::ComponentData& list)
{
    std::vector<std::string> out;
    for (const auto& e : list.Elements()) {
        out.push_back(e.AsString());
    }
    return out;
}

// Offer codes by kind, over every version and engine.
struct OfferCodes {
    std::set<std::string> wheels, upholsteries, standardEquipment, packEquipment;
};

// Versions and engines repeat many codes, and the sets merge them. The result tells that a code
// occurs somewhere in the offer, not in which version.
OfferCodes CodesOf(const nlohmann::json& offer)
{
    OfferCodes codes;
    for (const auto& v : offer["versions"]) {
        for (const auto& w : v["wheels"]) {
            codes.wheels.insert(w["code"].get<std::string>());
        }
        for (const auto& u : v["upholsteries"]) {
            codes.upholsteries.insert(u["code"].get<std::string>());
        }
        for (const auto& e : v["engines"]) {
            for (const auto& q : e["equipments"]) {
                const std::string type = q["type"];
                (type == "OPTION" || type == "PACK" ? codes.packEquipment : codes.standardEquipment).insert(q["code"].get<std::string>());
            }
        }
    }
    return codes;
}

// Returns 0 when the entry is missing, cannot be opened or is too short, which fails the caller's
// "wider than" check without a separate error path.
size_t EntryWidth(zip_t* archive, const std::string& name)
{
    zip_stat_t st;
    if (zip_stat(archive, name.c_str(), 0, &st) != 0) {
        return 0;
    }
    std::vector<unsigned char> bytes(st.size);
    zip_file_t* f = zip_fopen(archive, name.c_str(), 0);
    if (!f) {
        return 0;
    }
    zip_fread(f, bytes.data(), bytes.size());
    zip_fclose(f);
    // The PNG header's IHDR width, big-endian at byte 16.
    return bytes.size() > 20 ? (size_t { bytes[16] } << 24 | size_t { bytes[17] } << 16 | size_t { bytes[18] } << 8 | bytes[19]) : 0;
}

}

TEST(SampleOffersTest, EachCountryAndLanguageOfAConfigurableCarHasItsOfferWhereTheAppAsksForIt)
{
    const auto catalogue = CountryArray::Read([] {
        std::ifstream in(SampleDir() + "/countriesv4.json");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }());
    ASSERT_TRUE(catalogue.has_value()) << "the sample catalogue reads";
    const auto table = CountryInfo::BuiltInTable();
    for (const auto& country : catalogue->countries) {
        // The table is keyed by lower-case names, so "United-Kingdom" is looked up as
        // "united-kingdom".
        const auto info = table.find(Lower(country.name));
        ASSERT_NE(info, table.end()) << country.name << " is a country the app knows";
        for (const auto& car : country.cars) {
            for (const auto& language : info->second.LanguagesCodes) {
                // The app's offer path: carId/carId_ISO_language.json under cars_configs.
                const auto path = std::filesystem::path(SampleDir()) / "cars_configs" / car.carId
                    / (car.carId + "_" + info->second.IsoCode + "_" + language + ".json");
                // Works both ways: a configurable car without its file fails, and so does a file
                // for a car that is not configurable.
                EXPECT_EQ(std::filesystem::exists(path), car.configurable)
                    << country.name << "/" << language << ": " << car.carId << " has an offer exactly when it is configurable";
            }
        }
    }
}

TEST(SampleOffersTest, OffersAndModelsAgreeOnVersionsWheelsPacksAndPaints)
{
    std::ifstream paintsIn(SampleDir() + "/colors.json");
    const auto paints = nlohmann::json::parse(paintsIn, nullptr, false);
    ASSERT_FALSE(paints.is_discarded()) << "the paint document reads";
    const std::set<std::string> paintKeys(paints["_keys"].begin(), paints["_keys"].end());

    for (const auto& carId : ConfigurableCars) {
        SCOPED_TRACE(carId);
        // Only the French offer is compared with the model.
        const auto offer = ReadJson(std::filesystem::path(SampleDir()) / "cars_configs" / carId / (carId + "_FR_fr.json"));
        ASSERT_TRUE(offer.is_object() && offer["versions"].size() >= 2) << "the French offer has at least two versions";
        const ModelSide model = ReadModel(carId);
        ASSERT_TRUE(model.found) << "the model carries a CarConfigurator record on its root";
        const auto& fields = model.configurator;
        const OfferCodes codes = CodesOf(offer);

        // Versions: the model lists the canonical id of every offer label, and
        // at least one label differs from its id once lower-cased only.
        std::vector<std::string> ids;
        bool labelNeedsCleaning = false;
        std::set<std::string> engines;
        for (const auto& v : offer["versions"]) {
            // ids keeps the offer's order, so ids[i] and offer["versions"][i] are the same
            // version; the paint checks below rely on that.
            ids.push_back(VersionId(v["label"]));
            labelNeedsCleaning |= Lower(v["label"]) != ids.back();
            for (const auto& e : v["engines"]) {
                engines.insert(e["code"].get<std::string>());
            }
        }
        EXPECT_EQ(Strings(fields.Get("versionIDs")), ids) << "versionIDs are the cleaned lower-case offer labels, in offer order";
        EXPECT_TRUE(labelNeedsCleaning) << "a label with accents or punctuation puts the canonical id to work";
        EXPECT_GE(engines.size(), 2u) << "the offer has two engines";

        // Default paints per version: paint keys of colours that version offers.
        const auto defaults = fields.Get("defaultColors");
        std::set<std::string> primaries;
        for (size_t i = 0; i < ids.size(); ++i) {
            ASSERT_TRUE(defaults.Has(ids[i])) << "version " << ids[i] << " has default paints";
            const std::string primary = defaults.Get(ids[i]).GetString("primaryColor");
            const std::string secondary = defaults.Get(ids[i]).GetString("secondaryColor");
            primaries.insert(primary);
            EXPECT_TRUE(paintKeys.count(primary)) << primary << " is a paint of the dictionary";
            EXPECT_TRUE(secondary.empty() || paintKeys.count(secondary)) << secondary << " is a paint of the dictionary";
            const auto& colours = offer["versions"][i]["colors"];
            EXPECT_TRUE(std::any_of(colours.begin(), colours.end(), [&](const nlohmann::json& c) {
                // The offer's code need only occur inside the paint key, ignoring case: a code
                // "red" would match a key "CORAL_RED".
                return Lower(primary).find(Lower(c["code"].get<std::string>())) != std::string::npos;
            })) << "the default paint " << primary << " of " << ids[i] << " is one the version offers";
        }
        // Two versions sharing a default paint would leave the set smaller than the list of ids.
        EXPECT_EQ(primaries.size(), ids.size()) << "each version has its own default paint, so a version change shows";

        // Wheels: offer codes, each fitted by a standard equipment of some engine, with objects of the model.
        const auto wheels = fields.GetArray("wheels");
        ASSERT_GE(wheels.size(), 2u) << "two wheel variants";
        for (const auto& w : wheels) {
            EXPECT_TRUE(codes.wheels.count(w.GetString("id"))) << w.GetString("id") << " is an offer wheel code";
            const auto conditions = w.GetArray("conditions");
            ASSERT_FALSE(conditions.empty()) << w.GetString("id") << " depends on an equipment";
            // Only the first condition is read, and the assert above makes sure it exists. Each of
            // its codes must be standard equipment somewhere in the offer; a code found only as an
            // option or pack would fail.
            for (const auto& code : Strings(conditions[0].Get("equipment"))) {
                EXPECT_TRUE(codes.standardEquipment.count(code)) << "the wheel's condition names the standard equipment " << code;
            }
            for (const auto& obj : Strings(w.Get("objs"))) {
                // The objects are named by their path below the root, in the form ReadModel
                // builds, so a bare node name matches only a direct child of the root.
                EXPECT_TRUE(model.paths.count(obj)) << obj << " is a node of the model";
            }
        }
        // Packs are offer equipment of type OPTION or PACK, and both kinds occur.
        std::set<std::string> packTypes;
        for (const auto& p : fields.GetArray("packs")) {
            EXPECT_TRUE(codes.packEquipment.count(p.GetString("id"))) << p.GetString("id") << " is an OPTION or PACK equipment";
        }
        for (const auto& v : offer["versions"]) {
            // Looks at the first engine of each version only, so the option and the pack must both
            // turn up there, though not necessarily in the same version.
            for (const auto& q : v["engines"][0]["equipments"]) {
                packTypes.insert(q["type"].get<std::string>());
            }
        }
        EXPECT_TRUE(packTypes.count("OPTION") && packTypes.count("PACK")) << "the offer has an option and a pack";
        for (const auto& u : fields.GetArray("upholsteries")) {
            EXPECT_TRUE(codes.upholsteries.count(u.GetString("id"))) << u.GetString("id") << " is an offer upholstery code";
        }
        const auto secondaries = fields.GetArray("secondaryColors");
        ASSERT_FALSE(secondaries.empty()) << "a secondary paint";
        EXPECT_TRUE(paintKeys.count(secondaries[0].GetString("colorCode"))) << "the secondary paint is a paint of the dictionary";

        // The version-specific parts are nodes of the model.
        const auto elements = fields.GetArray("elements");
        EXPECT_GE(elements.size(), 2u) << "parts that tell the versions apart";
        for (const auto& e : elements) {
            EXPECT_TRUE(model.paths.count(e.GetString("obj"))) << e.GetString("obj") << " is a node of the model";
        }
    }
}

TEST(SampleOffersTest, TheTextureBundleHoldsWiderTexturesOfTheSameNamesAsTheModel)
{
    for (const auto& carId : ConfigurableCars) {
        const auto model = engine::GltfImporter::ImportGlbFile(sample::ModelsDir() + "/" + carId + ".glb");
        ASSERT_TRUE(model) << carId << " loads";
        int error = 0;
        // The bundle has no file extension but is a zip archive, and is opened read-only so that
        // the test cannot alter it.
        zip_t* archive = zip_open((sample::CarsDir() + "/" + carId + "_textures").c_str(), ZIP_RDONLY, &error);
        ASSERT_NE(archive, nullptr) << carId << ": the texture bundle opens";
        for (const char* name : { "rim_sport", "rim_metal", "interior_fabric" }) {
            const auto light = model->FindTexture(name);
            ASSERT_TRUE(light) << carId << ": the model ships a light " << name;
            // The model knows the texture by its bare name, the archive by that name with ".png".
            // An entry missing from the bundle has width 0 and so fails here too.
            EXPECT_GT(EntryWidth(archive, std::string(name) + ".png"), static_cast<size_t>(light->Width()))
                << carId << ": the bundle's " << name << " is the heavy one, wider than the model's";
        }
        zip_close(archive);
    }
}

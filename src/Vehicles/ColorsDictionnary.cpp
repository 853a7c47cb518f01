/*
 * Keeps a table of car paints by key, fills it from JSON documents, writes a paint's values to a
 * material and gives each paint a swatch sprite. Once enabled, a routine waits until AppManager
 * has its colours, merges their document into the table, sets each swatch to the default and asks
 * SpriteManager for the real ones. The answers count colorsToImport down, and colorsImported turns
 * true when none is left. ImportJSON and ExportJSON move the same records from and to a
 * colors.json file, outside that count.
 */
#include "Vehicles/ColorsDictionnary.h"

#include "AppManagement/AppManager.h"
#include "AppManagement/SerializableDictionaryJson.h"
#include "Vehicles/Content/SpriteManager.h"

#include "engine/core/Log.h"
#include "engine/render/Material.h"

#include <nlohmann/json.hpp> // paint records

#include <fstream>
#include <sstream>

namespace {

using Json = nlohmann::json;

// False means a wrong type, not a missing value: an absent key or channel leaves what `out` held.
// With {"r": 0.5} only the red channel changes. A failure may leave `out` half written, which does
// no harm because FromJson then drops the whole paint.
bool ReadColor(const Json& record, const char* key, engine::Color& out)
{
    auto it = record.find(key);
    if (it == record.end()) {
        return true;
    }
    if (!it->is_object()) {
        return false;
    }
    float* channels[] = { &out.r, &out.g, &out.b, &out.a };
    const char* names[] = { "r", "g", "b", "a" };
    for (int i = 0; i < 4; ++i) {
        auto c = it->find(names[i]);
        if (c == it->end()) {
            continue;
        }
        if (!c->is_number()) {
            return false;
        }
        *channels[i] = c->get<float>();
    }
    return true;
}

// Whole numbers are accepted as well as fractions; a present null or string is a failure, unlike
// an absent key.
bool ReadFloat(const Json& record, const char* key, float& out)
{
    auto it = record.find(key);
    if (it == record.end()) {
        return true;
    }
    if (!it->is_number()) {
        return false;
    }
    out = it->get<float>();
    return true;
}

bool ReadVec2(const Json& record, const char* key, engine::Vec2& out)
{
    auto it = record.find(key);
    if (it == record.end()) {
        return true;
    }
    if (!it->is_object()) {
        return false;
    }
    return ReadFloat(*it, "x", out.x) && ReadFloat(*it, "y", out.y);
}

// Json sorts its keys, so the channels are written as a, b, g, r; ReadColor looks them up by name
// and does not depend on the order.
Json ColorJson(const engine::Color& c) { return Json { { "r", c.r }, { "g", c.g }, { "b", c.b }, { "a", c.a } }; }

}

std::optional<ColorsDictionnary::CarColorDefinition> ColorsDictionnary::CarColorDefinition::FromJson(const std::string& text, std::string& error)
{
    // With exceptions off, malformed text gives a discarded value, which is not an object either,
    // so both cases end in the error below.
    Json record = Json::parse(text, nullptr, false);
    if (!record.is_object()) {
        error = "a paint record is not an object";
        return std::nullopt;
    }
    CarColorDefinition paint;
    if (auto it = record.find("name"); it != record.end()) {
        if (it->is_string()) {
            // A null name is accepted like an absent one and leaves the default.
            paint.name = it->get<std::string>();
        } else if (!it->is_null()) {
            error = "\"name\" is not a string";
            return std::nullopt;
        }
    }
    // The chain stops at the first field of a wrong type. Absent fields pass, so the record {}
    // gives a paint made of the defaults.
    bool ok = ReadColor(record, "baseColor", paint.baseColor) && ReadColor(record, "colorFresnel", paint.colorFresnel)
        && ReadColor(record, "colorFresnel2", paint.colorFresnel2) && ReadFloat(record, "fresnelPower", paint.fresnelPower)
        && ReadFloat(record, "fresnelPower2", paint.fresnelPower2) && ReadFloat(record, "metallic", paint.metallic)
        && ReadFloat(record, "fresnelMetallic", paint.fresnelMetallic) && ReadFloat(record, "glossiness", paint.glossiness)
        && ReadFloat(record, "clearCoat", paint.clearCoat) && ReadFloat(record, "dust", paint.dust)
        && ReadVec2(record, "tilingFlakes", paint.tilingFlakes) && ReadColor(record, "colorFlakes", paint.colorFlakes)
        && ReadFloat(record, "fresnelFlakes", paint.fresnelFlakes) && ReadFloat(record, "flakesBumpStrenght", paint.flakesBumpStrenght);
    if (!ok) {
        error = "a paint field has the wrong type";
        return std::nullopt;
    }
    return paint;
}

// The key names must stay exactly those FromJson reads, odd spellings included: a renamed key
// would count as absent there and silently fall back to its default. The swatch is not part of the
// record.
std::string ColorsDictionnary::CarColorDefinition::ToJson() const
{
    nlohmann::ordered_json record;
    record["name"] = name;
    record["baseColor"] = ColorJson(baseColor);
    record["colorFresnel"] = ColorJson(colorFresnel);
    record["colorFresnel2"] = ColorJson(colorFresnel2);
    record["fresnelPower"] = fresnelPower;
    record["fresnelPower2"] = fresnelPower2;
    record["metallic"] = metallic;
    record["fresnelMetallic"] = fresnelMetallic;
    record["glossiness"] = glossiness;
    record["clearCoat"] = clearCoat;
    record["dust"] = dust;
    // Two pairs that start with a string become a JSON object, the form ReadVec2 requires, not an
    // array.
    record["tilingFlakes"] = { { "x", tilingFlakes.x }, { "y", tilingFlakes.y } };
    record["colorFlakes"] = ColorJson(colorFlakes);
    record["fresnelFlakes"] = fresnelFlakes;
    record["flakesBumpStrenght"] = flakesBumpStrenght;
    return record.dump();
}

// The flake tiling written is the caller's flakesTiling, not the record's own tilingFlakes. Base
// colour and glossiness each go out twice, under two material properties.
void ColorsDictionnary::CarColorDefinition::ApplyToMaterial(engine::Material& material, engine::Vec2 flakesTiling) const
{
    material.SetMainColor(baseColor);
    material.SetColor("_BaseColor", baseColor);
    material.SetColor("_FresnelColor", colorFresnel);
    material.SetColor("_FresnelColor2", colorFresnel2);
    material.SetFloat("_Fresnel_Power", fresnelPower);
    material.SetFloat("_Fresnel_Power2", fresnelPower2);
    material.SetFloat("_Metallic", metallic);
    // The paint shader's fresnel metalness follows the body metalness; the
    // authored fresnelMetallic is kept in the record only.
    material.SetFloat("_Fresnel_Metallic", metallic);
    material.SetFloat("_Glossiness", glossiness);
    material.SetFloat("_Smoothness", glossiness);
    material.SetFloat("_Coat_Value", clearCoat);
    material.SetFloat("_Dust", dust);
    material.SetVector("_Tiling_Flakes", engine::Vec4(flakesTiling.x, flakesTiling.y, 0.0f, 0.0f));
    material.SetFloat("_Fresnel_Flakes", fresnelFlakes);
    material.SetColor("_FlakesColor", colorFlakes);
    material.SetFloat("_FlakesBumpStrength", flakesBumpStrenght);
}

void ColorsDictionnary::OnEnable()
{
    // Enabling the component again must not start a second wait, which would reset colorsImported
    // and the swatches.
    if (willBeDestroyed || started_) {
        return;
    }
    started_ = true;
    engine::Log::Info("[ColorDictionnary] Start");
    if (AppManager::instance()) {
        StartRoutine(WaitForColors());
    }
}

void ColorsDictionnary::Update()
{
    if (importJSON) {
        // Cleared before the import, so setting the flag once gives one import.
        importJSON = false;
        ImportJSON();
    }
}

engine::Routine ColorsDictionnary::WaitForColors()
{
    colorsImported = false;
    // The instance is looked up again after each suspension, since it may have changed meanwhile.
    // Nothing suspends between the last test and the use below, so the pointer is still valid
    // there.
    while (!AppManager::instance() || !AppManager::instance()->ColorsSetted()) {
        co_await engine::EndOfFrame {};
    }
    UpdateColors(AppManager::instance()->GetColorsInfo());
}

// Returns copies, so a caller's loop holds no iterator into the table while it changes paints or
// starts call-backs.
std::vector<std::string> ColorsDictionnary::Keys() const
{
    std::vector<std::string> keys;
    for (const auto& entry : colors) {
        keys.push_back(entry.first);
    }
    return keys;
}

// The document has two layers: each value is itself the JSON text of one paint. The first bad
// paint ends the read, with its reason in `error`.
std::optional<ColorsDictionnary::Records> ColorsDictionnary::ReadDocument(const std::string& json, std::string& error)
{
    auto pairs = SerializableDictionaryJson::Read(json, error);
    if (!pairs) {
        return std::nullopt;
    }
    Records records;
    for (const auto& [key, value] : *pairs) {
        auto paint = CarColorDefinition::FromJson(value, error);
        if (!paint) {
            return std::nullopt;
        }
        records.emplace_back(key, std::move(*paint));
    }
    return records;
}

// Paints the document does not name stay as they are. Records carry no swatch, so keepSwatches
// copies the old one across before the paint is replaced; UpdateColors passes false because it
// resets every swatch afterwards.
bool ColorsDictionnary::Merge(const std::string& json, bool keepSwatches)
{
    std::string error;
    auto records = ReadDocument(json, error);
    // All or nothing: a document with one bad record changes no paint.
    if (!records) {
        engine::Log::Error("[ColorDictionnary] Can't read colors document : " + error);
        return false;
    }
    for (auto& [key, paint] : *records) {
        auto* existing = colors.Find(key);
        engine::Log::Info((existing ? "[ColorDictionnary] Update color : " : "[ColorDictionnary] Add color : ") + key);
        if (existing && keepSwatches) {
            paint.colorSprite = existing->colorSprite;
        }
        colors.Set(key, std::move(paint));
    }
    engine::Log::Info("[ColorDictionnary] Colors imported from JSON");
    return true;
}

void ColorsDictionnary::UpdateColors(const std::string& json)
{
    // An empty or refused document still leads to the sprite requests, for the paints already in
    // the table.
    if (!json.empty()) {
        Merge(json, false);
    }
    auto* loader = SpriteManager::instance();
    for (const auto& key : Keys()) {
        colors.Find(key)->colorSprite = loader ? loader->defaultSprite : std::nullopt;
    }
    UpdateSprites();
}

void ColorsDictionnary::UpdateSprites()
{
    auto* loader = SpriteManager::instance();
    if (!loader) {
        return;
    }
    // Set in full before the first request, so an answer arriving during the loop cannot bring it
    // to zero early: with 3 paints it takes three answers.
    colorsToImport = static_cast<int>(colors.Count());
    // With no paint there is no call-back to wait for.
    if (colorsToImport <= 0) {
        colorsImported = true;
        return;
    }
    for (const auto& key : Keys()) {
        loader->RegisterSprite(key, nullptr, false, [this](const std::string& id) { SpriteLoaded(id); });
    }
}

void ColorsDictionnary::SpriteLoaded(const std::string& id)
{
    auto* paint = colors.Find(id);
    if (!paint) {
        engine::Log::Error("[ColorDictionnary] A sprite has been loaded for an unexisting id : " + id);
        return;
    }
    auto* loader = SpriteManager::instance();
    auto sprite = loader ? loader->GetSprite(id) : std::nullopt;
    if (sprite) {
        engine::Log::Info("[ColorDictionnary] Update Sprite for " + id);
        paint->colorSprite = sprite;
    } else {
        engine::Log::Error("[ColorDictionnary] Corrupt Sprite for " + id);
        // A swatch already present outlives a failed load; the default only fills a gap.
        if (!paint->colorSprite && loader) {
            paint->colorSprite = loader->defaultSprite;
        }
    }
    // A failed sprite counts as an answer too, otherwise one corrupt image would keep
    // colorsImported false.
    if (--colorsToImport <= 0) {
        colorsImported = true;
    }
}

// Requests no sprites: known paints keep their swatches, and a new key gets none here.
void ColorsDictionnary::ImportJSON()
{
    std::ifstream in(GetWorld().DataFolder() / "colors.json", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    Merge(text.str(), true);
}

// Builds the two layers ReadDocument expects, turning each paint into its own text before the
// pairs are written as one document.
void ColorsDictionnary::ExportJSON()
{
    SerializableDictionaryJson::Pairs pairs;
    for (const auto& [key, paint] : colors) {
        pairs.emplace_back(key, paint.ToJson());
    }
    std::ofstream out("colors.json", std::ios::binary | std::ios::trunc);
    out << SerializableDictionaryJson::Write(pairs, true);
}

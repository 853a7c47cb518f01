/*
 * Stores luggage objects as JSON, reads them back with checks, and makes the texts shown for them.
 * to_json and from_json share their key names, so renaming a key on one side needs the same change
 * on the other. from_json fills the object field by field, so a throw leaves it partly
 * overwritten.
 */
#include "BootOrganizer/TrunkUserObject.h"

#include "AppManagement/JsonHelper.h"
#include "AppManagement/TranslationManager.h"

#include <cmath>

std::string DisplayName(const TrunkUserObject& o) { return o.isTemplate ? TranslationManager::Translate(o.translationTag) : o.name; }

std::string RoundedDecimal(float value) { return std::to_string(static_cast<long>(std::nearbyint(value))); }

void to_json(nlohmann::ordered_json& j, const TrunkUserObject& o)
{
    j["name"] = o.name;
    j["translationTag"] = o.translationTag;
    j["typeID"] = o.typeID;
    j["dimensions"] = nlohmann::ordered_json { { "x", o.dimensions.x }, { "y", o.dimensions.y }, { "z", o.dimensions.z } };
    j["template"] = o.isTemplate;
    j["soft"] = o.soft;
    j["accessible"] = o.accessible;
}

void from_json(const nlohmann::ordered_json& j, TrunkUserObject& o)
{
    JsonHelper::Field(j, "name", o.name);
    JsonHelper::Field(j, "translationTag", o.translationTag);
    // The JSON library would convert 2.5 or true to an int without complaint, so other types are
    // refused before the read. A missing or null value passes this test.
    if (auto it = j.find("typeID"); it != j.end() && !it->is_null() && !it->is_number_integer()) {
        throw nlohmann::ordered_json::type_error::create(302, "typeID must be an integer", &j);
    }
    JsonHelper::Field(j, "typeID", o.typeID);
    if (auto it = j.find("dimensions"); it != j.end() && !it->is_null()) {
        if (!it->is_object()) {
            throw nlohmann::ordered_json::type_error::create(302, "dimensions must be an object", &j);
        }
        JsonHelper::Field(*it, "x", o.dimensions.x);
        JsonHelper::Field(*it, "y", o.dimensions.y);
        JsonHelper::Field(*it, "z", o.dimensions.z);
        // Zero is accepted on any axis; NaN, infinity and negative lengths are not.
        for (int axis = 0; axis < 3; ++axis) {
            if (!std::isfinite(o.dimensions[axis]) || o.dimensions[axis] < 0.0f) {
                throw nlohmann::ordered_json::other_error::create(501, "dimensions must be finite and not negative", &j);
            }
        }
    }
    JsonHelper::Field(j, "template", o.isTemplate);
    JsonHelper::Field(j, "soft", o.soft);
    JsonHelper::Field(j, "accessible", o.accessible);
}

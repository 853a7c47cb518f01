#pragma once

#include "engine/core/Math.h"

#include <nlohmann/json_fwd.hpp> // declarations of the stored form only

#include <string>

// One luggage object of the trunk organiser: a built-in template or one the
// user typed in or measured. Stored by field name as "name",
// "translationTag", "typeID", "dimensions" {"x","y","z"}, "template",
// "soft", "accessible".
struct TrunkUserObject {
    std::string name;
    std::string translationTag;
    int typeID { 0 };
    // Metres.
    engine::Vec3 dimensions { 0.0f, 0.0f, 0.0f };
    // A built-in object; never stored. (Stored under "template", a C++ keyword.)
    bool isTemplate { false };
    bool soft { false };
    bool accessible { false };
};

// The name a list shows: the translated tag of a built-in object, the
// typed name of the user's own.
std::string DisplayName(const TrunkUserObject& o);
// A value rounded to the nearest integer, halves to even, in decimal.
std::string RoundedDecimal(float value);
// A length in metres as whole centimetres (single precision): 0.405 reads "40".
inline std::string WholeCentimetres(float metres) { return RoundedDecimal(metres * 100.0f); }

// Reading fails (throws the JSON library's error, which JsonHelper turns
// into no result) on a field of the wrong type or a dimension that is not
// a finite, non-negative number.
void to_json(nlohmann::ordered_json& j, const TrunkUserObject& o);
void from_json(const nlohmann::ordered_json& j, TrunkUserObject& o);

#pragma once

// JSON boundary: searches over a parsed JSON document. Include from .cpp files only.
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace Utils {

class Json {
public:
    using Token = nlohmann::ordered_json;

    // In an object, the value of every property named `key`; with
    // `recursive` the search goes on inside every property value. In an
    // array it goes on in every element whatever `recursive` says.
    static std::vector<const Token*> FindValuesByKey(const Token& token, const std::string& key, bool recursive);
    // The same walk, keeping property values whose text equals `value` without regard to case.
    static std::vector<const Token*> FindValue(const Token& token, const std::string& value, bool recursive);
    // Every object holding a property for each key; inner matches first.
    static std::vector<const Token*> FindTokenWithKeys(const Token& token, const std::vector<std::string>& keys);
};

}

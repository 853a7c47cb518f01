#pragma once

// JSON boundary for arrays of plain records. Include it from .cpp files
// only: it brings the JSON library with it. A record is made readable and
// writable by to_json/from_json overloads on nlohmann::ordered_json, written
// field by field in declaration order (see TrunkUserObject for an example).
#include <nlohmann/json.hpp>

#include "engine/core/JsonLimits.h"
#include "engine/core/Log.h"

#include <optional>
#include <string>
#include <vector>

class JsonHelper {
public:
    // The stored and exchanged form: {"Items":[...]}.
    template<typename T>
    struct Wrapper {
        std::vector<T> Items;
    };

    // The records of a wrapper object; nothing when the text is not JSON of
    // that shape or a record's field has the wrong type, or when the text is
    // past the outside-JSON limits (logged). Missing fields keep their defaults.
    template<typename T>
    static std::optional<std::vector<T>> FromJson(const std::string& json)
    {
        if (std::string why; !engine::JsonLimits::Check(json, why)) {
            engine::Log::Error("[JsonHelper] Refused a JSON text: " + why);
            return std::nullopt;
        }
        auto doc = nlohmann::ordered_json::parse(json, nullptr, false);
        if (doc.is_discarded() || !doc.is_object()) {
            return std::nullopt;
        }
        auto it = doc.find("Items");
        if (it == doc.end() || !it->is_array()) {
            return std::nullopt;
        }
        try {
            std::vector<T> items;
            items.reserve(it->size());
            for (auto& element : *it) {
                if (!element.is_object()) {
                    return std::nullopt;
                }
                T record {};
                from_json(element, record);
                items.push_back(std::move(record));
            }
            return items;
        } catch (const nlohmann::ordered_json::exception&) {
            return std::nullopt;
        }
    }

    template<typename T>
    static std::string ToJson(const std::vector<T>& array, bool prettyPrint = false)
    {
        nlohmann::ordered_json doc = nlohmann::ordered_json::object();
        auto& items = doc["Items"] = nlohmann::ordered_json::array();
        for (const auto& record : array) {
            nlohmann::ordered_json element = nlohmann::ordered_json::object();
            to_json(element, record);
            items.push_back(std::move(element));
        }
        return prettyPrint ? doc.dump(4) : doc.dump();
    }

    // Wraps a bare JSON array text so that FromJson can read it.
    static std::string fixJson(const std::string& value) { return "{\"Items\":" + value + "}"; }

    // Reads one field into `out` when present; a present field of the wrong type throws, which FromJson turns into a failure.
    template<typename V>
    static void Field(const nlohmann::ordered_json& j, const char* name, V& out)
    {
        if (auto it = j.find(name); it != j.end() && !it->is_null()) {
            it->get_to(out);
        }
    }
};

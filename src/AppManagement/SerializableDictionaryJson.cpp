/*
 * Converts between the stored two-array JSON and a list of pairs of key and value text. Read
 * checks limits, syntax and shape in turn and gives up at the first failure with a reason. Write
 * parses each value's text back into the document, so values nest as JSON and not as quoted
 * strings.
 */
#include "AppManagement/SerializableDictionaryJson.h"

#include "engine/core/JsonLimits.h"

#include <nlohmann/json.hpp>

namespace SerializableDictionaryJson {

std::optional<Pairs> Read(const std::string& text, std::string& error)
{
    // A value nested too deep would overflow the stack in the parser, and
    // again when its text is written out for its owner below.
    if (!engine::JsonLimits::Check(text, error)) {
        return std::nullopt;
    }
    nlohmann::json doc;
    try {
        doc = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        error = e.what();
        return std::nullopt;
    }
    if (!doc.is_object()) {
        error = "not a JSON object";
        return std::nullopt;
    }
    auto keys = doc.find("_keys");
    auto values = doc.find("_values");
    if (keys == doc.end() || !keys->is_array()) {
        error = "\"_keys\" is missing or not an array";
        return std::nullopt;
    }
    if (values != doc.end() && !values->is_array()) {
        error = "\"_values\" is not an array";
        return std::nullopt;
    }
    Pairs pairs;
    for (size_t i = 0; i < keys->size(); ++i) {
        const auto& key = (*keys)[i];
        if (!key.is_string()) {
            error = "key " + std::to_string(i) + " is not a string";
            return std::nullopt;
        }
        // The loop goes on instead of stopping, so a later key that is not a string still fails
        // the read.
        if (values == doc.end() || i >= values->size()) {
            continue;
        }
        // dump gives JSON text, so a string value keeps its quotes.
        pairs.emplace_back(key.get<std::string>(), (*values)[i].dump());
    }
    return pairs;
}

std::string Write(const Pairs& pairs, bool pretty)
{
    // The ordered type keeps "_keys" ahead of "_values" and leaves the members inside each value
    // in their order.
    nlohmann::ordered_json doc;
    doc["_keys"] = nlohmann::ordered_json::array();
    doc["_values"] = nlohmann::ordered_json::array();
    for (const auto& [key, value] : pairs) {
        doc["_keys"].push_back(key);
        // parse throws when the text is not valid JSON.
        doc["_values"].push_back(nlohmann::ordered_json::parse(value));
    }
    return doc.dump(pretty ? 4 : -1);
}

}

/*
 * Converts between JSON and tinygltf values by recursing through arrays and objects, one case per
 * kind of value. The two directions mirror each other except that FromJson drops null and empty
 * members of objects, so those do not come back from ToJson.
 */
#include "common/GltfExtras.h"

#include <nlohmann/json.hpp>

namespace tools {

tinygltf::Value GltfExtras::FromJson(const nlohmann::json& json)
{
    switch (json.type()) {
    case nlohmann::json::value_t::boolean:
        return tinygltf::Value(json.get<bool>());
    // Integers and floats take separate cases so that 2 is stored as an int and 1.5 as a double,
    // and ToJson can tell them apart again.
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
        return tinygltf::Value(json.get<int>());
    case nlohmann::json::value_t::number_float:
        return tinygltf::Value(json.get<double>());
    case nlohmann::json::value_t::string:
        return tinygltf::Value(json.get<std::string>());
    case nlohmann::json::value_t::array: {
        tinygltf::Value::Array array;
        // Unlike object members, empty items are kept here, since dropping one would shift the
        // index of those after it.
        for (const auto& item : json)
            array.push_back(FromJson(item));
        return tinygltf::Value(std::move(array));
    }
    case nlohmann::json::value_t::object: {
        tinygltf::Value::Object object;
        for (const auto& [key, item] : json.items()) {
            // tinygltf writes an empty array or object as null, which reads
            // back as nothing; leave such members out instead, so readers
            // see them missing and take their empty default.
            if (item.is_null() || ((item.is_array() || item.is_object()) && item.empty()))
                continue;
            object.emplace(key, FromJson(item));
        }
        return tinygltf::Value(std::move(object));
    }
    // JSON null ends up here and becomes an empty Value.
    default:
        return tinygltf::Value();
    }
}

nlohmann::json GltfExtras::ToJson(const tinygltf::Value& value)
{
    if (value.IsBool())
        return value.Get<bool>();
    if (value.IsInt())
        return value.Get<int>();
    if (value.IsReal())
        return value.Get<double>();
    if (value.IsString())
        return value.Get<std::string>();
    if (value.IsArray()) {
        // Created explicitly as an array, because a default json is null and would stay null if
        // there were no items; the object branch does the same.
        nlohmann::json array = nlohmann::json::array();
        for (std::size_t i = 0; i < value.ArrayLen(); ++i)
            array.push_back(ToJson(value.Get(static_cast<int>(i))));
        return array;
    }
    if (value.IsObject()) {
        nlohmann::json object = nlohmann::json::object();
        for (const auto& key : value.Keys())
            object[key] = ToJson(value.Get(key));
        return object;
    }
    // Kinds without a JSON counterpart here, such as an empty Value or binary data, become null.
    return nullptr;
}

}

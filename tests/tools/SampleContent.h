#pragma once

// Where the build generated the sample content, and its car list.

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace sample {

inline std::string BinaryDir()
{
    const char* env = std::getenv("VORDI_BINARY_DIR");
    return env && *env ? env : VORDI_BINARY_DIR;
}

inline std::string ModelsDir() { return BinaryDir() + "/content/sample/models"; }
inline std::string CarsDir() { return BinaryDir() + "/content/sample/bundlesv8/Android/cars"; }

inline std::vector<std::uint8_t> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The cars.json entries; empty when the content was not generated.
inline std::vector<nlohmann::json> Cars()
{
    std::ifstream in(ModelsDir() + "/cars.json");
    const auto doc = nlohmann::json::parse(in, nullptr, false);
    if (doc.is_discarded() || !doc.contains("cars") || !doc["cars"].is_array())
        return {};
    return doc["cars"].get<std::vector<nlohmann::json>>();
}

}

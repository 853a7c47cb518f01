#pragma once

#include <algorithm>
#include <filesystem>
#include <vector>

namespace engine::testing {

// The sample cars that the build generated (<build>/content/sample/models/*.glb), in name order;
// empty when the build made none.
inline std::vector<std::filesystem::path> SampleModels(const std::filesystem::path& binaryDir)
{
    std::vector<std::filesystem::path> found;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(binaryDir / "content/sample/models", ec)) {
        if (e.path().extension() == ".glb") {
            found.push_back(e.path());
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

}

// The default configuration folder's archive, unpacked into the scratch
// folder: no entry may land outside it, whatever its name.
#include "FuzzWorld.h"

#include "Tracking/ZevraSettingsManager.h"

#include <cstdlib>
#include <filesystem>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::World();
    fuzz::ClearTempFolder();
    auto root = fuzz::TempFolder() / "config";
    ZevraSettingsManager::UnpackConfigFolder(std::vector<uint8_t>(data, data + size), root);
    // Everything written stays below the destination.
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(fuzz::TempFolder(), ec); !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        auto rel = it->path().lexically_relative(root);
        if (rel.empty() || *rel.begin() == "..") {
            std::abort();
        }
    }
    return 0;
}

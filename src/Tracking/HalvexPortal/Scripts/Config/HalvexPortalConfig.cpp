#include "Tracking/HalvexPortal/Scripts/Config/HalvexPortalConfig.h"

#include "engine/core/Paths.h"
#include "engine/core/World.h"

#include <system_error>

namespace Orvalis {

namespace fs = std::filesystem;

std::string HalvexPortalConfig::GetOrvalisConfigFolderPath()
{
    auto* world = engine::World::Current();
    fs::path folder = world && !world->DataFolder().empty() ? world->DataFolder() : engine::Paths::DefaultDataFolder();
    // Appending an empty segment adds the separator.
    return (folder / "").string();
}

std::string HalvexPortalConfig::FindOrvalisConfFile(const fs::path& directory)
{
    std::error_code ec;
    fs::path dir = fs::absolute(directory, ec);
    if (ec) {
        return "";
    }
    dir = dir.lexically_normal();
    // "a/b/" names the folder "a/b"; without this its parent would be itself.
    if (!dir.has_filename() && dir.has_relative_path()) {
        dir = dir.parent_path();
    }
    while (true) {
        auto candidate = engine::Paths::Join(dir, { "Orvalis.config" });
        if (candidate && fs::is_regular_file(*candidate, ec)) {
            return candidate->string();
        }
        fs::path parent = dir.parent_path();
        if (parent.empty() || parent == dir) {
            return "";
        }
        dir = parent;
    }
}

}

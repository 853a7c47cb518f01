/*
 * Takes one in-memory bundle from open to unload, draining the world's queue until each request
 * reports done, so no load is still pending when Unload runs.
 */
#include "BundleProbe.h"

#include "FuzzWorld.h"

#include "engine/assets/AssetBundle.h"
#include "engine/core/World.h"

namespace fuzz {

void OpenBundle(std::vector<uint8_t> bytes)
{
    engine::World& world = World();
    auto opening = engine::AssetBundle::LoadFromMemoryAsync(std::move(bytes), "fuzz");
    if (!opening) {
        return;
    }
    DrainUntil(world, [&] { return opening->isDone; });
    auto bundle = opening->bundle;
    // A finished opening can still carry no bundle.
    if (!bundle) {
        return;
    }
    for (const auto& name : bundle->GetAllAssetNames()) {
        auto loading = bundle->LoadAssetAsync(name);
        DrainUntil(world, [&] { return loading->isDone; });
    }
    bundle->Unload(true);
}

}

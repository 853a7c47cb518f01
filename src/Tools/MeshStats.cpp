/*
 * Walks the mesh filters below the object, groups their vertex counts by owner and logs the result
 * once per request. The counting changes nothing and can be called without the logging.
 */
#include "Tools/MeshStats.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"

#include <algorithm>

MeshStats::Stats MeshStats::Count() const
{
    Stats stats;
    // Runs parallel to `perObject`, index for index; owners are compared by address because names
    // may repeat.
    std::vector<const engine::SceneObject*> owners;
    // NOTE: every mesh keeps its vertices in memory here, so none is reported
    // as unreadable.
    for (auto* filter : Owner().GetComponentsInChildren<engine::MeshFilter>(false)) {
        // A negative limit is raised to 0 first, since cast to size_t it would become huge and
        // exclude every mesh.
        if (!filter->mesh || filter->mesh->VertexCount() < static_cast<size_t>(std::max(ignoreUnder, 0))) {
            continue;
        }
        const engine::SceneObject* owner = &filter->Owner();
        const auto at = std::find(owners.begin(), owners.end(), owner);
        // For a new owner this is the old size, exactly the index its entry gets below.
        const size_t slot = static_cast<size_t>(at - owners.begin());
        if (at == owners.end()) {
            owners.push_back(owner);
            stats.perObject.emplace_back(owner->Name(), 0);
        }
        stats.perObject[slot].second += filter->mesh->VertexCount();
        stats.total += filter->mesh->VertexCount();
    }
    return stats;
}

void MeshStats::Display() const
{
    const Stats stats = Count();
    engine::Log::Info("===============================");
    engine::Log::Info("====== Mesh Vertex Count ======");
    engine::Log::Info("===============================");
    engine::Log::Info("Total :" + std::to_string(stats.total));
    for (const auto& [name, sum] : stats.perObject) {
        engine::Log::Info(name + " - " + std::to_string(sum));
    }
}

void MeshStats::Update()
{
    if (!displayStats) {
        return;
    }
    displayStats = false;
    Display();
}

/*
 * Gives the analytics sink registered in a world, and registers a file sink there when none is
 * found.
 */
#include "AppManagement/AnalyticsSink.h"

#include "AppManagement/FileAnalyticsSink.h"

#include "engine/core/World.h"

AnalyticsSink& AnalyticsSink::Of(engine::World& world)
{
    if (auto* sink = world.GetService<AnalyticsSink>()) {
        return *sink;
    }
    std::shared_ptr<AnalyticsSink> file = std::make_shared<FileAnalyticsSink>(world.DataFolder());
    return world.SetService<AnalyticsSink>(std::move(file));
}

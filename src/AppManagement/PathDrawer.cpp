/*
 * Moves a target object to a given pose, destroys path markers on request, and schedules a
 * repeating update whose body is empty.
 */
#include "AppManagement/PathDrawer.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

void PathDrawer::Start()
{
    // An instance marked for destruction schedules no repeating call.
    if (willBeDestroyed) {
        return;
    }
    InvokeRepeating("UpdatePath", 5.0f, 1.0f, [this] { UpdatePath(); });
}

void PathDrawer::SetTarget(engine::SceneObject& object)
{
    engine::Log::Info("[PathDrawer] Set target: " + object.Name());
    auto* moved = target.Get();
    if (!moved) {
        return;
    }
    moved->GetTransform().SetPositionAndRotation(object.GetTransform().Position(), object.GetTransform().Rotation());
}

void PathDrawer::UpdatePath()
{
}

void PathDrawer::Clear()
{
}

void PathDrawer::ClearPathMarkers()
{
    for (auto& marker : pathMarkers) {
        if (auto* object = marker.Get()) {
            GetWorld().Destroy(*object);
        }
    }
    // Emptied after the loop, so no references to the destroyed markers remain.
    pathMarkers.clear();
}

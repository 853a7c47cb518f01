#pragma once

#include "AppManagement/Singleton.h"

#include "engine/core/Ref.h"

#include <vector>

namespace engine {
class SceneObject;
}

// Hook for drawn paths, reached by the path actions the sync service
// mirrors from the peer. This build draws nothing.
class PathDrawer : public Singleton<PathDrawer> {
public:
    // Moves `target` to the object's world pose.
    void SetTarget(engine::SceneObject& object);
    void UpdatePath();
    void Clear();
    void ClearPathMarkers();

    engine::Ref<engine::SceneObject> target;
    std::vector<engine::Ref<engine::SceneObject>> pathMarkers;

protected:
    void Start() override;
};

#pragma once

#include "engine/ar/ARTypes.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/Ray.h"

#include <vector>

namespace engine {

class Camera;

// Rays against the tracked planes, as the AR framework answers them: from a
// screen point through `camera` (the main camera when unset), or along a
// world ray. It looks at the planes of the plane manager on its own object,
// or else of the first one in the world. Hits come nearest first and face
// the ray: a ray reaching a plane from below, or pointing away, misses it.
class ARRaycastManager : public Component {
public:
    Ref<Camera> camera;

    bool Raycast(Vec2 screenPoint, std::vector<ARRaycastHit>& hits,
                 TrackableType types = TrackableType::PlaneWithinPolygon) const;
    bool Raycast(const Ray& ray, std::vector<ARRaycastHit>& hits,
                 TrackableType types = TrackableType::PlaneWithinPolygon) const;
};

}

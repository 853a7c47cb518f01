#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/Color.h"

#include <string>

namespace engine {
class Camera;
class SceneObject;
class World;
}

// A marker of the AR measuring kit: a dot at a world position that keeps
// the same size on screen however far the camera is, so a corner reads as
// well at arm's length as across the room. It scales its own object after
// the cameras have moved.
class MeasuringPoint : public engine::Component {
public:
    // The camera whose screen the size holds on; the main camera when unset.
    engine::Ref<engine::Camera> camera;
    // Diameter as a share of the screen's height.
    float screenShare { 0.025f };

    // The object's scale that gives the diameter at `distance` metres from a
    // camera with `fieldOfView` degrees (vertical).
    float ScaleAt(float distance, float fieldOfView) const;

    // A point object: a unit sphere drawn unlit in `color`, top-level in `world`.
    static engine::SceneObject& Create(engine::World& world, std::string name, engine::Color color);

protected:
    void LateUpdate() override;
};

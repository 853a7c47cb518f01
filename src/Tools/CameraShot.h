#pragma once

#include "engine/core/Routine.h"
#include "engine/image/Image.h"

#include <optional>

namespace engine {
class Camera;
}

namespace CameraShot {

// Draws `camera` once into a width x height target with a depth buffer,
// during the frame's rendering, and reads it back: RGBA when `alpha`, else
// opaque (RGB). The camera's own target comes back afterwards. Nothing
// when the camera went or nothing could be read.
engine::RoutineOf<std::optional<engine::Image>> Shoot(engine::Camera& camera, int width, int height, bool alpha);

}

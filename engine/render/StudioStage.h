#pragma once

#include "engine/render/Bounds.h"
#include "engine/render/Color.h"

#include <optional>
#include <string_view>

namespace engine {

class Camera;
class SceneObject;
class World;

// A photo studio around one model, for pictures made without a scene: a sky
// gradient with three-colour ambient light, key, fill and rim lights (the
// key casts soft shadows), a wide floor that receives them, and a camera
// framing the model's box from a three-quarter front view (models face +z).
class StudioStage {
public:
    struct Options {
        int width { 1280 };
        int height { 720 };
        float fieldOfView { 30.0f };
        // Share of the view the model may fill.
        float margin { 0.9f };
        // Direction from the model toward the camera.
        Vec3 viewDirection { 0.75f, 0.38f, 1.0f };
        Color floorColor { 0.55f, 0.55f, 0.56f, 1.0f };
    };

    // The combined world box of the model's meshes, leaving out objects
    // named `skip` (a blob shadow wider than the model, say); nothing without meshes.
    static std::optional<Bounds> ModelBounds(SceneObject& root, std::string_view skip = {});

    // Builds the studio in `world` around `box`; returns its camera.
    static Camera& Build(World& world, const Bounds& box, const Options& options);
};

}

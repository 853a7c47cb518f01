#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/render/Bounds.h"
#include "engine/render/Color.h"

#include <optional>
#include <string_view>

namespace engine {

class Camera;
class SceneObject;
class World;

// A photo studio around one model, for pictures made without a scene: a sky
// gradient for the background, image lighting from a room of soft boxes,
// key, fill and rim lights (the key, on the camera's side, casts soft shadows), a wide floor that receives them, and a camera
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
        // A near clip plane of its own, for a camera that goes closer to the
        // model than its framing (into it); unset, half the gap to the model.
        std::optional<float> nearClipPlane;
    };

    // The combined world box of the model's meshes, leaving out objects
    // named `skip` (a blob shadow wider than the model, say); nothing without meshes.
    static std::optional<Bounds> ModelBounds(SceneObject& root, std::string_view skip = {});

    // Where a camera stands to see all of `box` from `viewDirection`, for a
    // view `aspect` wide (width over height), and the clip planes around it.
    struct Framing {
        Pose pose;
        float nearClipPlane { 0.01f };
        float farClipPlane { 1000.0f };
    };
    static Framing Frame(const Bounds& box, const Options& options, float aspect);

    // Builds the studio in `world` around `box`; returns its camera, which
    // keeps the box framed as its aspect changes (see StudioFraming).
    static Camera& Build(World& world, const Bounds& box, const Options& options);
};

// Keeps a studio camera framed on a box for the camera's own aspect: when the
// screen turns from landscape to portrait or a window is resized, the camera
// steps back or in so the whole box stays in view. A camera that someone else
// has moved away from the framed pose is left where it is; the new framing is
// still announced, so a saved "home" pose can follow it.
class StudioFraming : public Component {
public:
    Bounds box;
    StudioStage::Options options;

    // Frames the camera now for its current aspect.
    void Frame();
    // Frames a new box: the camera moves only while it stands at the framed pose.
    void SetBox(const Bounds& newBox);
    // The pose of the last framing.
    const Pose& FramedPose() const { return framedPose_; }

    // Raised after each framing; listeners may not destroy the camera.
    Event<const Pose&> framed;

protected:
    void LateUpdate() override;

private:
    friend class StudioStage;
    bool IsHome() const;
    // Computes the framing for the current aspect and announces it; moves the camera when `move`.
    void Refresh(bool move);

    float framedAspect_ { 0.0f };
    Pose framedPose_;
};

}

#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/physics/TriggerListener.h"

#include <vector>

namespace engine {
class SceneObject;
namespace ui {
class CanvasGroup;
}
}

// Darkens the screen as the camera goes into the car's body, and shows a
// message once it is almost fully inside. It sits on the camera, which
// carries a kinematic Rigidbody; a trigger volume around the camera
// (`detectionCollider`, a child scaled with the content root) collects the
// car's colliders tagged HideTag as the physics step reports them entered.
//
// Each listed volume gives a value from the camera's distance to it: ahead
// of the camera, 1 at contact falling to 0 at one camera scale away; with
// the camera inside, 1. The mask shows the largest value. A volume stays
// listed after the camera leaves it (its value falls with the distance)
// until Reset.
class CameraCollider : public engine::Component, public engine::TriggerListener {
public:
    // The physics step's report: the entered collider's object.
    void OnTriggerEnter(engine::Collider& other) override;
    // Entry of a volume into the detection volume. Ignored while forceHide,
    // for a volume not tagged HideTag, or one already listed.
    void OnTriggerEnter(engine::SceneObject& other);
    // Clears the mask and forgets every volume.
    void Reset();

    // The full-screen mask's group opacity.
    engine::Ref<engine::ui::CanvasGroup> cameraHider;
    // Shown while the mask's opacity exceeds MessageThreshold.
    engine::Ref<engine::SceneObject> message;
    // The detection volume follows this object's scale.
    engine::Ref<engine::SceneObject> modelRoot;
    engine::Ref<engine::SceneObject> detectionCollider;
    engine::Vec3 initColliderScale { 1.0f };
    std::vector<engine::Ref<engine::SceneObject>> colliders;
    // Kept for scenes that set it; nothing reads it.
    unsigned groundLayerMask { 0 };
    bool forceHide { false };

    static constexpr const char* HideTag = "HideCameraCollider";
    static constexpr float MessageThreshold = 0.85f;

    // The point of a volume closest to `point`: the volume is the box of its
    // mesh's local bounds (a unit box without a mesh) through its transform;
    // `point` itself when it lies inside.
    static engine::Vec3 ClosestPoint(const engine::SceneObject& volume, engine::Vec3 point);

protected:
    void Start() override;
    void Update() override;
};

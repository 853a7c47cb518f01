/*
 * Draws a virtual room behind the AR scene through a second camera parented to this object.
 * Enabling makes or reactivates the room and that camera, then changes the AR camera's clear flags
 * and culling mask; disabling hides both and puts the settings back. LateUpdate copies the lens
 * every frame.
 */
#include "engine/ar/ARCameraBackground.h"

#include "engine/ar/ARDevice.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

namespace engine {

namespace {
// A layer outside 0 to 31 gives an empty mask, because shifting a 32-bit value that far is
// undefined.
unsigned RoomBit(int layer) { return layer >= 0 && layer < 32 ? (1u << layer) : 0u; }
}

void ARCameraBackground::OnEnable()
{
    auto* camera = GetComponent<Camera>();
    if (!camera) {
        Log::Warning("[ARCameraBackground] no camera on " + Owner().Name() + ": no picture behind the scene");
        return;
    }
    if (!room_) {
        room_ = ARDevice::Of(GetWorld()).room.Build(GetWorld(), roomLayer);
    }
    room_->SetActive(true);
    if (!imageCamera_) {
        SceneObject& eye = GetWorld().CreateObject("AR Camera Image");
        eye.SetParent(&Owner(), false);
        auto& image = eye.AddComponent<Camera>();
        image.clearFlags = CameraClearFlags::SolidColor;
        image.backgroundColor = { 0.0f, 0.0f, 0.0f, 1.0f };
        imageCamera_ = image;
    }
    imageCamera_->Owner().SetActive(true);
    // Saved before the two lines below change them; the other way round, disabling would restore
    // the changed values.
    savedClearFlags_ = camera->clearFlags;
    savedCullingMask_ = camera->cullingMask;
    camera->clearFlags = CameraClearFlags::Depth;
    camera->cullingMask &= ~RoomBit(roomLayer);
    // Gives the image camera its lens and mask at once instead of leaving the defaults until the
    // next late update.
    LateUpdate();
}

void ARCameraBackground::OnDisable()
{
    if (imageCamera_) {
        imageCamera_->Owner().SetActive(false);
    }
    if (room_) {
        room_->SetActive(false);
    }
    // The image camera is made only after OnEnable found a camera, so without it there are no
    // saved settings to restore.
    if (auto* camera = GetComponent<Camera>(); camera && imageCamera_) {
        camera->clearFlags = savedClearFlags_;
        camera->cullingMask = savedCullingMask_;
    }
}

void ARCameraBackground::OnDestroy()
{
    if (room_) {
        GetWorld().Destroy(*room_);
    }
}

// The picture follows the AR camera's lens and target, a step before it in draw order.
void ARCameraBackground::LateUpdate()
{
    auto* camera = GetComponent<Camera>();
    if (!camera || !imageCamera_) {
        return;
    }
    Camera& image = *imageCamera_;
    image.fieldOfView = camera->fieldOfView;
    image.nearClipPlane = camera->nearClipPlane;
    image.farClipPlane = camera->farClipPlane;
    image.rect = camera->rect;
    image.targetDisplay = camera->targetDisplay;
    image.targetTexture = camera->targetTexture;
    image.depth = camera->depth - 1.0f;
    image.cullingMask = RoomBit(roomLayer);
    if (camera->HasCustomProjection()) {
        image.SetProjectionMatrix(camera->ProjectionMatrix());
    } else {
        image.ResetProjectionMatrix();
    }
}

}

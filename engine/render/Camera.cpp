/*
 * Derives a camera's matrices, pixel area and point conversions from its pose, lens and target.
 * The values form a chain: TargetSize feeds PixelRect, then Aspect, then ProjectionMatrix, and a
 * custom aspect or projection replaces its own link. The results are worked out anew on each call,
 * so a changed setting counts at once. OnEnable and OnDisable keep the world's RenderRegistry list
 * up to date, which Main and AllCameras search.
 */
#include "engine/render/Camera.h"

#include "engine/core/DisplayOutputs.h"
#include "engine/core/ScreenSize.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/render/RenderRegistry.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

namespace engine {

namespace {

// Takes a point from the -1..1 cube back to camera space; dividing by w undoes the perspective.
// With the default projections z -1 is the near plane and 1 the far plane.
Vec3 Unproject(const Mat4& inverseProjection, Vec3 ndc)
{
    Vec4 v = inverseProjection * Vec4(ndc, 1.0f);
    return Vec3(v) / v.w;
}

}

Mat4 Camera::ProjectionMatrix() const
{
    if (customProjection_) {
        return *customProjection_;
    }
    float aspect = Aspect();
    if (orthographic) {
        // Size 5 with aspect 2 shows y from -5 to 5 and x from -10 to 10.
        float h = orthographicSize;
        return glm::orthoLH_NO(-h * aspect, h * aspect, -h, h, nearClipPlane, farClipPlane);
    }
    return glm::perspectiveLH_NO(fieldOfView * Math::Deg2Rad, aspect, nearClipPlane, farClipPlane);
}

Mat4 Camera::WorldToCameraMatrix() const
{
    if (customView_) {
        return *customView_;
    }
    const Transform& t = Owner().GetTransform();
    // The scale is fixed at one, so a scaled object does not stretch the view and camera-space z
    // stays in world units.
    return glm::inverse(Math::TRS(t.Position(), t.Rotation(), Vec3(1.0f)));
}

Mat4 Camera::GetStereoViewMatrix(StereoscopicEye eye) const
{
    const auto& m = stereoView_[EyeIndex(eye)];
    return m ? *m : WorldToCameraMatrix();
}

Mat4 Camera::GetStereoProjectionMatrix(StereoscopicEye eye) const
{
    const auto& m = stereoProjection_[EyeIndex(eye)];
    return m ? *m : ProjectionMatrix();
}

float Camera::Aspect() const
{
    if (customAspect_) {
        return *customAspect_;
    }
    Vec4 r = PixelRect();
    // A rect without height gives 1 and avoids a division by zero; 1080 x 1920 gives 0.5625.
    return r.w > 0.0f ? r.z / r.w : 1.0f;
}

Vec2 Camera::TargetSize() const
{
    if (targetTexture) {
        return { static_cast<float>(targetTexture->Width()), static_cast<float>(targetTexture->Height()) };
    }
    // A camera aimed at a display that is not connected keeps the screen's size: it draws nowhere.
    if (targetDisplay != 0) {
        if (auto size = DisplayOutputs::Of(GetWorld()).RenderingSize(GetWorld(), targetDisplay)) {
            return *size;
        }
    }
    return ScreenSize::Of(GetWorld()).size;
}

Vec4 Camera::PixelRect() const
{
    Vec2 size = TargetSize();
    float x0 = std::clamp(rect.x, 0.0f, 1.0f), y0 = std::clamp(rect.y, 0.0f, 1.0f);
    // Clamps the far edges rather than the width, so the part outside the target is cut off: x
    // -0.25 with width 1 runs from 0 to 0.75. A negative width or height ends as 0 below.
    float x1 = std::clamp(rect.x + rect.width, 0.0f, 1.0f), y1 = std::clamp(rect.y + rect.height, 0.0f, 1.0f);
    return { x0 * size.x, y0 * size.y, std::max(0.0f, x1 - x0) * size.x, std::max(0.0f, y1 - y0) * size.y };
}

Vec3 Camera::WorldToViewportPoint(Vec3 world) const
{
    Vec4 view = WorldToCameraMatrix() * Vec4(world, 1.0f);
    Vec4 clip = ProjectionMatrix() * view;
    // Keeps a point in the plane of a perspective camera from dividing by zero. Behind the camera
    // w stays negative and mirrors x and y, so callers must check for a negative z in the result.
    float w = std::abs(clip.w) > Math::Epsilon ? clip.w : Math::Epsilon;
    return { clip.x / w * 0.5f + 0.5f, clip.y / w * 0.5f + 0.5f, view.z };
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const
{
    Vec3 v = WorldToViewportPoint(world);
    Vec4 r = PixelRect();
    return { r.x + v.x * r.z, r.y + v.y * r.w, v.z };
}

Vec3 Camera::ViewportToWorldPoint(Vec3 viewport) const
{
    // The point on the view ray through (x, y) whose camera-space z is the
    // asked distance: works for any projection, custom ones included.
    Mat4 invP = glm::inverse(ProjectionMatrix());
    Vec2 ndc { viewport.x * 2.0f - 1.0f, viewport.y * 2.0f - 1.0f };
    Vec3 nearP = Unproject(invP, { ndc, -1.0f });
    Vec3 farP = Unproject(invP, { ndc, 1.0f });
    float dz = farP.z - nearP.z;
    // Where the asked distance lies between the two planes: 0 at the near one, 1 at the far one.
    // Other values continue along the same line, and planes at equal z give the near point.
    float t = std::abs(dz) > Math::Epsilon ? (viewport.z - nearP.z) / dz : 0.0f;
    Vec3 view = nearP + (farP - nearP) * t;
    return Vec3(CameraToWorldMatrix() * Vec4(view, 1.0f));
}

Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const
{
    Vec4 r = PixelRect();
    // Undoes WorldToScreenPoint: in a rect starting at 540 and 540 wide, pixel 810 becomes 0.5. An
    // empty rect gives 0.
    Vec2 v { r.z > 0 ? (screen.x - r.x) / r.z : 0.0f, r.w > 0 ? (screen.y - r.y) / r.w : 0.0f };
    return ViewportToWorldPoint({ v, screen.z });
}

Ray Camera::ViewportPointToRay(Vec2 viewport) const
{
    Mat4 invP = glm::inverse(ProjectionMatrix());
    Mat4 toWorld = CameraToWorldMatrix();
    Vec2 ndc { viewport.x * 2.0f - 1.0f, viewport.y * 2.0f - 1.0f };
    Vec3 nearP = Vec3(toWorld * Vec4(Unproject(invP, { ndc, -1.0f }), 1.0f));
    Vec3 farP = Vec3(toWorld * Vec4(Unproject(invP, { ndc, 1.0f }), 1.0f));
    Vec3 d = farP - nearP;
    float len = glm::length(d);
    // The ray starts on the near plane, not at the camera's position. World +z stands in when both
    // points coincide and there is no direction.
    return { nearP, len > Math::Epsilon ? d / len : Vec3(0, 0, 1) };
}

Ray Camera::ScreenPointToRay(Vec2 screen) const
{
    Vec4 r = PixelRect();
    return ViewportPointToRay({ r.z > 0 ? (screen.x - r.x) / r.z : 0.0f, r.w > 0 ? (screen.y - r.y) / r.w : 0.0f });
}

void Camera::CopySettingsFrom(const Camera& other)
{
    fieldOfView = other.fieldOfView;
    nearClipPlane = other.nearClipPlane;
    farClipPlane = other.farClipPlane;
    orthographic = other.orthographic;
    orthographicSize = other.orthographicSize;
    rect = other.rect;
    targetDisplay = other.targetDisplay;
    // Both cameras then share the same texture object, and likewise the composite material below.
    targetTexture = other.targetTexture;
    depth = other.depth;
    clearFlags = other.clearFlags;
    backgroundColor = other.backgroundColor;
    cullingMask = other.cullingMask;
    compositeMaterial = other.compositeMaterial;
    stereoTargetEye = other.stereoTargetEye;
    for (int i = 0; i < 2; ++i) {
        // Copied as optionals, so an eye without its own matrix stays unset and keeps following
        // this camera.
        stereoView_[i] = other.stereoView_[i];
        stereoProjection_[i] = other.stereoProjection_[i];
    }
    customProjection_ = other.customProjection_;
    customView_ = other.customView_;
    customAspect_ = other.customAspect_;
}

Camera* Camera::Main(World& world)
{
    auto* reg = RenderRegistry::Find(world);
    if (!reg) {
        return nullptr;
    }
    for (auto* c : reg->cameras) {
        // The first match in registry order wins; depth plays no part.
        if (c->IsActiveAndEnabled() && c->Owner().Tag() == "MainCamera") {
            return c;
        }
    }
    return nullptr;
}

std::vector<Camera*> Camera::AllCameras(World& world)
{
    std::vector<Camera*> out;
    if (auto* reg = RenderRegistry::Find(world)) {
        for (auto* c : reg->cameras) {
            if (c->IsActiveAndEnabled()) {
                out.push_back(c);
            }
        }
    }
    // A stable sort, so cameras of equal depth keep their registry order and do not swap between
    // frames.
    std::stable_sort(out.begin(), out.end(), [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    return out;
}

void Camera::OnEnable() { RenderRegistry::Add(RenderRegistry::Of(GetWorld()).cameras, this); }

void Camera::OnDisable()
{
    if (auto* r = RenderRegistry::Find(GetWorld())) {
        RenderRegistry::Remove(r->cameras, this);
    }
}

}

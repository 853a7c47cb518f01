#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/Color.h"
#include "engine/render/Material.h"
#include "engine/render/Ray.h"
#include "engine/render/RenderTexture.h"

#include <memory>
#include <optional>
#include <vector>

namespace engine {

enum class CameraClearFlags { Skybox, SolidColor, Depth, Nothing };
enum class StereoscopicEye { Left, Right };
enum class StereoTargetEyeMask { None, Left, Right, Both };

// A part of the target as fractions 0..1 from its bottom-left corner.
struct ViewportRect {
    float x { 0.0f };
    float y { 0.0f };
    float width { 1.0f };
    float height { 1.0f };
    friend bool operator==(const ViewportRect&, const ViewportRect&) = default;
};

// Sees the scene from its object's pose and draws it into its target: the
// screen (display 0), or `targetTexture` when set. Every enabled camera
// draws each frame, lowest `depth` first, into the `rect` part of its target.
// The camera looks down its +z axis (left-handed); the default projection
// is a perspective with a vertical field of view mapping view +z to depth.
// Screen points are pixels of the target from its bottom-left corner, y up;
// z is the distance along the camera's forward axis.
class Camera : public Component {
public:
    // Lens.
    float fieldOfView { 60.0f }; // vertical, degrees
    float nearClipPlane { 0.3f };
    float farClipPlane { 1000.0f };
    bool orthographic { false };
    float orthographicSize { 5.0f }; // half the view height, world units

    // Target.
    ViewportRect rect;
    int targetDisplay { 0 };
    std::shared_ptr<RenderTexture> targetTexture;
    float depth { 0.0f };

    // Clearing. Alpha of the background is kept in the target, so a
    // transparent background reads back as alpha 0.
    CameraClearFlags clearFlags { CameraClearFlags::Skybox };
    Color backgroundColor { 0.19f, 0.30f, 0.47f, 0.0f };

    // A composite pass: when set, the camera draws no scene but fills its
    // viewport with this material over the whole rect (shader "Anaglyph":
    // two eye textures mixed into red and cyan, see GlShaders.cpp).
    std::shared_ptr<Material> compositeMaterial;

    // Layers drawn: bit n stands for layer n.
    unsigned cullingMask { 0xFFFFFFFFu };

    // Matrices. Setting one keeps it until its Reset; the view matrix maps
    // world to a left-handed camera space looking down +z.
    Mat4 ProjectionMatrix() const;
    void SetProjectionMatrix(const Mat4& m) { customProjection_ = m; }
    void ResetProjectionMatrix() { customProjection_.reset(); }
    bool HasCustomProjection() const { return customProjection_.has_value(); }
    Mat4 WorldToCameraMatrix() const;
    void SetWorldToCameraMatrix(const Mat4& m) { customView_ = m; }
    void ResetWorldToCameraMatrix() { customView_.reset(); }
    Mat4 CameraToWorldMatrix() const { return glm::inverse(WorldToCameraMatrix()); }
    // Projection x view.
    Mat4 ViewProjectionMatrix() const { return ProjectionMatrix() * WorldToCameraMatrix(); }

    // Stereo. No display of this platform shows stereo, so cameras draw
    // one picture; the per-eye matrices are kept for whoever composes the
    // eyes. Until set, an eye's matrix is the camera's own.
    StereoTargetEyeMask stereoTargetEye { StereoTargetEyeMask::Both };
    bool StereoEnabled() const { return false; }
    Mat4 GetStereoViewMatrix(StereoscopicEye eye) const;
    void SetStereoViewMatrix(StereoscopicEye eye, const Mat4& m) { stereoView_[EyeIndex(eye)] = m; }
    Mat4 GetStereoProjectionMatrix(StereoscopicEye eye) const;
    void SetStereoProjectionMatrix(StereoscopicEye eye, const Mat4& m) { stereoProjection_[EyeIndex(eye)] = m; }
    void ResetStereoViewMatrices() { stereoView_[0].reset(), stereoView_[1].reset(); }
    void ResetStereoProjectionMatrices() { stereoProjection_[0].reset(), stereoProjection_[1].reset(); }

    // Width over height of the camera's pixel rect unless set.
    float Aspect() const;
    void SetAspect(float aspect) { customAspect_ = aspect; }
    void ResetAspect() { customAspect_.reset(); }

    // Size of the target in pixels: the render texture, or the screen of
    // the world's renderer (1080 x 1920 without one).
    Vec2 TargetSize() const;
    // x, y, width, height of `rect` in target pixels.
    Vec4 PixelRect() const;
    int PixelWidth() const { return static_cast<int>(PixelRect().z); }
    int PixelHeight() const { return static_cast<int>(PixelRect().w); }

    // Conversions.
    Vec3 WorldToScreenPoint(Vec3 world) const;
    Vec3 ScreenToWorldPoint(Vec3 screen) const;
    Vec3 WorldToViewportPoint(Vec3 world) const;
    Vec3 ViewportToWorldPoint(Vec3 viewport) const;
    Ray ScreenPointToRay(Vec2 screen) const;
    Ray ViewportPointToRay(Vec2 viewport) const;

    // Takes every setting of `other` above (lens, target, clearing, layers,
    // stereo eye, set matrices), as a clone of its object would have them.
    void CopySettingsFrom(const Camera& other);

    // The first enabled camera on an active object tagged "MainCamera";
    // null when there is none.
    static Camera* Main(World& world);
    // Enabled cameras on active objects, in the order they draw.
    static std::vector<Camera*> AllCameras(World& world);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    static int EyeIndex(StereoscopicEye eye) { return eye == StereoscopicEye::Left ? 0 : 1; }

    std::optional<Mat4> stereoView_[2];
    std::optional<Mat4> stereoProjection_[2];
    std::optional<Mat4> customProjection_;
    std::optional<Mat4> customView_;
    std::optional<float> customAspect_;
};

}

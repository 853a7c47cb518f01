#pragma once

#include "engine/core/Component.h"
#include "engine/ui/UiMesh.h"

#include <functional>
#include <optional>
#include <vector>

namespace engine {
class Camera;
}

namespace engine::ui {

class RectTransform;

enum class RenderMode {
    // World units are screen pixels; drawn after every camera.
    ScreenSpaceOverlay,
    // Laid out and hit-tested like an overlay, drawn in the camera's pass.
    ScreenSpaceCamera,
    // A rect in the 3D world, seen and hit-tested through a camera.
    WorldSpace,
};

// What a camera-bound canvas needs of its camera: the matrix from world
// space to clip space and the viewport it maps onto, in screen pixels.
struct CanvasCamera {
    Mat4 viewProjection { 1.0f };
    Rect viewport;
};

// The root of a widget tree. Each frame it lays its tree out (layout
// groups, fitters, size-changed events), then builds the triangles of its
// widgets into one UiMesh for the renderer. Nested canvases draw as part of
// their root canvas.
class Canvas : public Component {
public:
    RenderMode renderMode { RenderMode::ScreenSpaceOverlay };
    // Higher orders draw later and are hit first.
    int sortingOrder { 0 };
    // For WorldSpace: the camera that sees the canvas (it draws in that
    // camera's pass and is hit through it). `camera` overrides it with any
    // projection, for tests and custom views.
    Ref<Camera> worldCamera;
    std::function<std::optional<CanvasCamera>()> camera;

    RectTransform& GetRectTransform();
    bool IsRootCanvas() const;
    Canvas& RootCanvas();
    // Canvas units to screen pixels; set by a CanvasScaler when there is one.
    float ScaleFactor() const { return scaleFactor_; }
    void SetScaleFactor(float s) { scaleFactor_ = s; }

    // Sizes the root to the screen (overlay and camera modes), runs the
    // layout pass and raises size-changed events. Runs every frame before
    // input is handled and again before drawing; safe to call any time.
    void UpdateLayout();
    // Rebuilds Mesh() from the widgets' current state.
    void BuildMesh();
    const UiMesh& Mesh() const { return mesh_; }

    // Screen pixels of a world point, and the world point on a rect's plane
    // under a screen point (none when the plane is edge-on or the canvas has
    // no camera).
    std::optional<Vec2> WorldToScreen(Vec3 world) const;
    std::optional<Vec3> ScreenToPlane(Vec2 screen, RectTransform& plane) const;
    // The box around a rect in screen pixels (none when a corner cannot be projected).
    std::optional<Rect> ScreenBox(RectTransform& rt) const;

    // Active, enabled root canvases of the loaded scenes, lowest sorting
    // order first (ties in hierarchy order), from the world's UiRegistry.
    static std::vector<Canvas*> RootCanvases(World& world);

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

private:
    friend class UiRegistry;

    std::optional<CanvasCamera> CurrentCamera() const;

    float scaleFactor_ { 1.0f };
    UiMesh mesh_;
    int registrySlot_ { -1 };
};

}

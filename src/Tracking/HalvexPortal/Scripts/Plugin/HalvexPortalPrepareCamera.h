#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderTexture.h"

#include <memory>

namespace engine {
class SceneObject;
}

namespace Orvalis {

class HalvexPortalPlugin;

// The eye camera of the portal. The physical screen is treated as a window
// into the scene: before its camera renders, the eye aims the camera along
// the screen's normal and gives it an off-axis (generalised) perspective
// whose frustum passes through the screen's corners as seen from the eye's
// current position, wherever the head has moved it.
//
// Screen corners: A lower left, B lower right, C upper left, in metres in
// the portal origin's frame; (B - A) x (C - A) points away from the viewer,
// into the scene. The component also keeps the split-screen geometry that
// the renderer's split-screen operations switch.
class HalvexPortalPrepareCamera : public engine::Component {
public:
    // Screen of this eye.
    engine::Vec3 A { 0.0f };
    engine::Vec3 B { 0.0f };
    engine::Vec3 C { 0.0f };
    engine::Ref<engine::SceneObject> PortalOrigin;
    engine::Ref<engine::SceneObject> CyclopObject; // set by the renderer, not read here

    // Lens.
    float NearPlane { 0.01f };
    float FarPlane { 1000.0f };
    float IOD { 0.064f }; // not read by the eye camera
    // Extra turns after the camera is aimed at the screen, about its own
    // up, right and forward axes, in that order.
    float EyeAngleOffsetInDegrees { 0.0f };
    float EyeAngleOffsetInDegreesVertical { 0.0f };
    float EyeAngleOffsetInDegreesHorizontal { 0.0f };

    // Output.
    std::shared_ptr<engine::RenderTexture> mobileRenderTarget; // copied from the renderer, not read here
    bool isHeadset { false }; // copied from the renderer, not read here
    int forcePortalCameraDisplay { 0 };
    engine::Vec3 currentEye { 0.0f };
    // Function key number that swaps the eyes (1 = F1); not read here.
    int swapEyeKeyCode { 0 };

    // Captured at start.
    engine::Ref<engine::Camera> camera;
    bool isInitDone { false };
    engine::Vec3 AOrigin { 0.0f };
    engine::Vec3 BOrigin { 0.0f };
    engine::Vec3 COrigin { 0.0f };
    engine::ViewportRect CameraRectOrigin { 0.0f, 0.0f, 0.0f, 0.0f };

    // Display rotation taken out of the view.
    engine::Vec3 CyclopEuler { 0.0f };
    engine::Quat q { 1.0f, 0.0f, 0.0f, 0.0f };
    engine::Ref<HalvexPortalPlugin> plug;

    // The frustum matrix for the near-plane edges l, r, b, t (camera space
    // looking down -z, depth -1..1).
    static engine::Mat4 PerspectiveOffCenter(float left, float right, float bottom, float top, float near, float far);
    // The off-axis projection of the screen pa (lower left), pb (lower
    // right), pc (upper left) for an eye at pe, all in one frame; same
    // camera-space convention as PerspectiveOffCenter.
    // The frustum alone of that projection: PerspectiveOffCenter of the
    // screen's edges as seen from pe, mirrored (see the source).
    static engine::Mat4 OffAxisFrustum(engine::Vec3 pa, engine::Vec3 pb, engine::Vec3 pc, engine::Vec3 pe, float near, float far);
    static engine::Mat4 GeneralPerspectiveProjection(engine::Vec3 pa, engine::Vec3 pb, engine::Vec3 pc, engine::Vec3 pe, float near, float far);

    // Captures the camera's viewport once, as the origin of split screens.
    void Init();
    // Aims the camera and sets its view and projection matrices for the
    // eye's current position. Stops, leaving the camera as it was, when the
    // camera is gone, the screen is degenerate or the eye lies in its plane.
    // Does not allocate: it runs for every camera render.
    void UpdateEyeMatrices();
    // Render notifications: the eye is brought up to date whichever camera
    // is about to render (raised by the renderer; a test may call them).
    void BeginCameraRendering(engine::Camera* renderingCamera);
    void EndCameraRendering(engine::Camera* renderingCamera);

    // Split screen: player `playerId` of `playerNb` gets an equal vertical
    // strip of the screen, counted from the left, and the matching part of
    // the viewport for the display's rotation.
    void SetSplitScreen(int playerId, int playerNb);
    void DisableSplitScreen();

protected:
    // Enabling subscribes to the renderer's begin- and end-camera
    // notifications; disabling leaves them.
    void OnEnable() override;
    void Start() override;
    void OnDisable() override;
    // The own camera is about to cull: the eye is brought up to date again.
    void OnPreCull() override;

private:
    engine::ScopedConnection beginCameraConnection_;
    engine::ScopedConnection endCameraConnection_;
};

}

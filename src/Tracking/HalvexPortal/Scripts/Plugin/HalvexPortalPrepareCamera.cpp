#include "Tracking/HalvexPortal/Scripts/Plugin/HalvexPortalPrepareCamera.h"

#include "Tracking/HalvexPortal/Scripts/Plugin/HalvexPortalPlugin.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/RenderPipeline.h"

#include <cmath>

namespace Orvalis {

using engine::Mat4;
using engine::Quat;
using engine::Vec3;
using engine::Vec4;
namespace Math = engine::Math;

namespace {

// A vector counts as zero below a length of 1e-5.
constexpr float ZeroSquaredLength = 9.9999994e-11f;

bool IsZero(Vec3 v) { return glm::dot(v, v) < ZeroSquaredLength; }

Vec3 Normalised(Vec3 v)
{
    float len = glm::length(v);
    return len > 1e-5f ? v / len : Vec3(0.0f);
}

Mat4 Rotation(Quat r) { return glm::mat4_cast(r); }

// Mirrors camera-space z. The construction below yields a camera space that
// looks down -z; the engine's looks down +z. Flipping z on the view side and
// on the projection side leaves every clip-space position unchanged.
const Mat4 FlipZ { Vec4(1, 0, 0, 0), Vec4(0, 1, 0, 0), Vec4(0, 0, -1, 0), Vec4(0, 0, 0, 1) };

const Mat4 HalfTurnZ { Vec4(-1, 0, 0, 0), Vec4(0, -1, 0, 0), Vec4(0, 0, 1, 0), Vec4(0, 0, 0, 1) };

}

Mat4 HalvexPortalPrepareCamera::PerspectiveOffCenter(float left, float right, float bottom, float top, float near, float far)
{
    // glm is column-major: m[column][row].
    Mat4 m(0.0f);
    m[0][0] = 2.0f * near / (right - left);
    m[2][0] = (right + left) / (right - left);
    m[1][1] = 2.0f * near / (top - bottom);
    m[2][1] = (top + bottom) / (top - bottom);
    m[2][2] = -(far + near) / (far - near);
    m[3][2] = -(2.0f * far * near) / (far - near);
    m[2][3] = -1.0f;
    return m;
}

Mat4 HalvexPortalPrepareCamera::OffAxisFrustum(Vec3 pa, Vec3 pb, Vec3 pc, Vec3 pe, float near, float far)
{
    Vec3 va = pa - pe;
    Vec3 vb = pb - pe;
    Vec3 vc = pc - pe;
    Vec3 vr = Normalised(pb - pa);
    Vec3 vu = Normalised(pc - pa);
    Vec3 vn = Normalised(glm::cross(vr, vu));
    // NOTE: the normal points into the scene, away from the viewer, so d is
    // negative for an eye in front of the screen and l, r, b, t come out
    // mirrored; a half turn about z applied before it puts the image back upright.
    float d = -glm::dot(va, vn);
    float l = glm::dot(vr, va) * near / d;
    float r = glm::dot(vr, vb) * near / d;
    float b = glm::dot(vu, va) * near / d;
    float t = glm::dot(vu, vc) * near / d;
    return PerspectiveOffCenter(l, r, b, t, near, far);
}

Mat4 HalvexPortalPrepareCamera::GeneralPerspectiveProjection(Vec3 pa, Vec3 pb, Vec3 pc, Vec3 pe, float near, float far)
{
    Vec3 vr = Normalised(pb - pa);
    Vec3 vu = Normalised(pc - pa);
    Vec3 vn = Normalised(glm::cross(vr, vu));
    // Rows vr, vu, vn: world directions into screen axes.
    Mat4 toScreen(1.0f);
    for (int i = 0; i < 3; ++i) {
        toScreen[i][0] = vr[i];
        toScreen[i][1] = vu[i];
        toScreen[i][2] = vn[i];
    }
    return OffAxisFrustum(pa, pb, pc, pe, near, far) * toScreen * HalfTurnZ;
}

void HalvexPortalPrepareCamera::Init()
{
    if (isInitDone || !camera) {
        return;
    }
    CameraRectOrigin = camera->rect;
    isInitDone = true;
}

void HalvexPortalPrepareCamera::OnEnable()
{
    engine::Log::Info("PrepareCamera Enable");
    auto& pipeline = engine::RenderPipeline::Of(GetWorld());
    beginCameraConnection_ = pipeline.beginCameraRendering.Add(this, [this](engine::Camera* c) { BeginCameraRendering(c); });
    endCameraConnection_ = pipeline.endCameraRendering.Add(this, [this](engine::Camera* c) { EndCameraRendering(c); });
}

void HalvexPortalPrepareCamera::OnDisable()
{
    engine::Log::Info("PrepareCamera Disable");
    beginCameraConnection_.Disconnect();
    endCameraConnection_.Disconnect();
}

void HalvexPortalPrepareCamera::OnPreCull() { UpdateEyeMatrices(); }

void HalvexPortalPrepareCamera::Start()
{
    camera = GetComponent<engine::Camera>();
    if (camera) {
        camera->targetDisplay = forcePortalCameraDisplay;
        camera->nearClipPlane = NearPlane;
        camera->farClipPlane = FarPlane;
    }
    currentEye = Vec3(0.0f);
    plug.Reset();
    AOrigin = A;
    BOrigin = B;
    COrigin = C;
    Init();
}

void HalvexPortalPrepareCamera::BeginCameraRendering(engine::Camera*) { UpdateEyeMatrices(); }

void HalvexPortalPrepareCamera::EndCameraRendering(engine::Camera*) { }

void HalvexPortalPrepareCamera::UpdateEyeMatrices()
{
    engine::Camera* cam = camera.Get();
    if (!cam) {
        return;
    }
    engine::SceneObject* origin = PortalOrigin.Get();
    if (!plug && origin) {
        plug = origin->GetComponent<HalvexPortalPlugin>();
    }
    HalvexPortalPlugin* plugin = plug.Get();
    if (plugin) {
        isHeadset = plugin->isHeadset;
    }

    // Third-person view: the camera renders from its own pose and lens.
    if (plugin && plugin->dontUpdateCyclop) {
        cam->ResetWorldToCameraMatrix();
        cam->ResetProjectionMatrix();
        if (plugin->isSideBySide || plugin->isAnaglyph) {
            // Each eye gets half the output's width.
            Mat4 p = cam->ProjectionMatrix();
            p[0][0] *= 0.5f;
            cam->SetProjectionMatrix(p);
        }
        return;
    }

    if (plugin) {
        CyclopEuler = -plugin->cyclopObjectRotationOffset;
        q = Math::Euler(CyclopEuler);
    } else {
        CyclopEuler = Vec3(0.0f);
        q = Math::Identity();
    }

    // Pass 1: the eye in the portal's frame, and the screen's axes in the world.
    engine::Transform& self = GetTransform();
    const engine::Transform* originTransform = origin ? &origin->GetTransform() : nullptr;
    Vec3 e = originTransform ? originTransform->InverseTransformPoint(self.Position()) : self.Position();
    Vec3 nL = glm::cross(B - A, C - A);
    Vec3 uL = C - A;
    Vec3 nW = originTransform ? originTransform->TransformDirection(nL) : nL;
    Vec3 uW = originTransform ? originTransform->TransformDirection(uL) : uL;
    if (IsZero(nW) || IsZero(uW)) {
        return;
    }
    // An eye in the screen's plane sees it edge-on: no frustum exists, and
    // the camera keeps its last matrices rather than take infinities.
    if (std::fabs(glm::dot(A - e, Normalised(nL))) < 1e-6f) {
        return;
    }

    // Pass 2: aim the camera along the screen's normal, whatever the head does.
    self.SetRotation(Math::LookRotation(nW, uW) * Math::AngleAxis(EyeAngleOffsetInDegrees, Math::Up)
        * Math::AngleAxis(EyeAngleOffsetInDegreesVertical, Math::Right) * Math::AngleAxis(EyeAngleOffsetInDegreesHorizontal, Math::Forward));
    if (IsZero(nL) || IsZero(uL)) {
        return;
    }

    // Pass 3: the off-axis matrices, with the display rotation taken out.
    // The camera now looks along the wall with its x and y on the wall's
    // edges, so the frustum acts on camera space directly: no turn from the
    // portal's frame into the wall's axes belongs in the projection (one
    // there counts the wall's orientation twice, which only cancels for
    // walls facing +z). The display rotation q turns the view about its axis
    // and inverse(q) turns the picture back on the output.
    Quat qInverse = glm::inverse(q);
    Mat4 frustum = OffAxisFrustum(A, B, C, e, NearPlane, FarPlane);
    Mat4 projection = Rotation(qInverse) * frustum * HalfTurnZ * Rotation(qInverse);
    Mat4 view = Rotation(q) * FlipZ * self.WorldToLocalMatrix();
    // The engine's camera space looks down +z: flip z on both sides.
    Mat4 engineView = FlipZ * view;
    Mat4 engineProjection = projection * FlipZ;
    cam->SetWorldToCameraMatrix(engineView);
    cam->SetProjectionMatrix(engineProjection);
    // In plain stereo the camera has a single target eye (the renderer set
    // it), and both stereo eyes take the same matrices.
    if (plugin && !plugin->isSideBySide && !plugin->isAnaglyph) {
        for (engine::StereoscopicEye stereoEye : { engine::StereoscopicEye::Left, engine::StereoscopicEye::Right }) {
            cam->SetStereoViewMatrix(stereoEye, engineView);
            cam->SetStereoProjectionMatrix(stereoEye, engineProjection);
        }
    }
}

void HalvexPortalPrepareCamera::SetSplitScreen(int playerId, int playerNb)
{
    if (playerNb <= 0) {
        return;
    }
    Init();
    A.y = AOrigin.y;
    A.z = AOrigin.z;
    B.y = BOrigin.y;
    B.z = BOrigin.z;
    C.y = COrigin.y;
    C.z = COrigin.z;
    // Equal strips counted from the left, for a screen straddling x = 0.
    float w = (std::fabs(AOrigin.x) + std::fabs(BOrigin.x)) / static_cast<float>(playerNb);
    A.x = AOrigin.x + w * static_cast<float>(playerId);
    B.x = AOrigin.x + w * static_cast<float>(playerId + 1);
    C.x = AOrigin.x + w * static_cast<float>(playerId);

    if (!camera) {
        return;
    }
    float a = HalvexPortalPlugin::SharedOf(GetWorld()).defaultCyclopRotationOffset.z * Math::Deg2Rad;
    float s = std::sin(a);
    float c = std::cos(a);
    const engine::ViewportRect& o = CameraRectOrigin;
    float n = static_cast<float>(playerNb);
    float id = static_cast<float>(playerId);
    float k = static_cast<float>(playerNb - playerId - 1);
    engine::ViewportRect rect;
    if (c <= -0.7f && std::fabs(s) < 0.7f) {
        // Upside down: the strips run from the right.
        rect = { o.x + (o.width / n) * k, o.y, o.width / n, o.height };
    } else if (s < -0.7f && std::fabs(c) < 0.7f) {
        rect = { o.x, o.y + (o.height / n) * k, o.width, o.height / n };
    } else if (s > 0.7f && std::fabs(c) < 0.7f) {
        rect = { o.x, o.y + (o.height / n) * id, o.width, o.height / n };
    } else {
        rect = { o.x + (o.width / n) * id, o.y, o.width / n, o.height };
    }
    camera->rect = rect;
}

void HalvexPortalPrepareCamera::DisableSplitScreen()
{
    A = AOrigin;
    B = BOrigin;
    C = COrigin;
    if (camera) {
        camera->rect = CameraRectOrigin;
    }
}

}

#pragma once

#include "AppManagement/Singleton.h"

#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/RenderTexture.h"

#include <memory>
#include <string>
#include <vector>

namespace Orvalis {
class HalvexPortalPrepareCamera;
}

// Chooses how the portal's eye cameras reach the output: active stereo (each
// eye camera draws to its display), red/cyan anaglyph (each eye camera draws
// into a texture of its own and a post-processing camera mixes the two
// through the anaglyph material), or none (direct drawing, post-processing
// off). The side-by-side flag of the portal configuration changes how the
// anaglyph textures are sampled. It finds the eye cameras once the portal is
// initialised and applies the mode at its start; applying again (once the
// eye cameras exist, or to switch modes) releases the textures of the last
// apply.
class StereoscopicRendererManager : public Singleton<StereoscopicRendererManager> {
public:
    // The value is also the renderer index of the post-processing camera.
    enum class StereoscopicMode { Active3D = 0, AnaglyphRedBlue = 1, None = 2 };
    static const char* ModeName(StereoscopicMode mode);

    // The render-pipeline settings of the post-processing camera.
    struct CameraData {
        engine::Ref<engine::Camera> camera;
        int rendererIndex { 0 };
    };

    void Apply3DMode(StereoscopicMode mode);
    void SetAnaglyphCorrection(float redGain, float redGamma, float redCompensation, float cyanGain, float cyanGamma, float cyanCompensation,
        float blackDepth);
    // max(1, width / 1920) of the second display when there are two, else the main one.
    float getRenderScaleFactor();
    // Finds the eye cameras and the output settings once the portal is set up.
    void GrabObjectsInfos();
    void ApplyLeftAndRightEyeLayerMasks();

    StereoscopicMode renderMode { StereoscopicMode::Active3D };
    std::shared_ptr<engine::Material> AnaglyphRedBlueMaterial;
    unsigned leftEyeCullingMask { 0xFFFFFFFFu };
    unsigned rightEyeCullingMask { 0xFFFFFFFFu };
    engine::Ref<Orvalis::HalvexPortalPrepareCamera> leftEyeCamera;
    engine::Ref<Orvalis::HalvexPortalPrepareCamera> rightEyeCamera;
    // Unset (empty) until found; a slot of a component without a camera stays empty.
    std::vector<engine::Ref<engine::Camera>> renderCamera;
    std::vector<engine::ViewportRect> renderCameraRect;
    engine::Ref<engine::Camera> postProdCamera;
    std::optional<CameraData> postProdCameraData;
    int screenWidth { 1920 };
    int screenHeight { 1080 };
    bool isSBS { false };
    bool isAnaglyph { false };
    float AnaglyphRedGain { 1.0f };
    float AnaglyphRedGamma { 1.0f };
    float AnaglyphRedCompensation { -0.149f };
    float AnaglyphCyanGain { 1.0f };
    float AnaglyphCyanGamma { 1.0f };
    float AnaglyphCyanCompensation { -0.102f };
    float AnaglyphBlackDepth { 0.0133f };

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;

private:
    // Gives every camera back its display output and the viewport it had when found.
    void RestoreDirectOutput();
    void ReleaseEyeTextures();

    std::vector<std::shared_ptr<engine::RenderTexture>> eyeTextures_;
    engine::ScopedConnection sceneLoadedConnection_;
};

/*
 * Finds the portal's eye cameras once the portal is initialised and routes their output by stereo
 * mode. Update repeats the search until GrabObjectsInfos fills renderCamera, then has Apply3DMode
 * apply the remembered mode; a scene load empties the list and so starts this again. renderCamera
 * and renderCameraRect share their indexes, which lets a camera get back the viewport it had when
 * found. An apply first releases the eye textures of the previous one, then either builds the
 * anaglyph set-up or returns to direct output.
 */
#include "Tracking/StereoscopicRendererManager.h"

#include "Tracking/HalvexPortal/Scripts/Config/HalvexPortalConfig.h"
#include "Tracking/HalvexPortal/Scripts/Config/HalvexPortalVariables.h"
#include "Tracking/HalvexPortal/Scripts/Plugin/HalvexPortalPrepareCamera.h"

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/core/DisplayOutputs.h"

#include <algorithm>

namespace {

constexpr const char* LeftEyeTexture = "_LeftEyeTexture";
constexpr const char* RightEyeTexture = "_RightEyeTexture";

// Every eye camera of the loaded scenes, in the order of search.
std::vector<Orvalis::HalvexPortalPrepareCamera*> FindEyeCameras(engine::World& world)
{
    std::vector<Orvalis::HalvexPortalPrepareCamera*> found;
    for (auto* scene : world.Scenes().LoadedScenes()) {
        for (auto* root : scene->RootsSnapshot()) {
            for (auto* eye : root->GetComponentsInChildren<Orvalis::HalvexPortalPrepareCamera>()) {
                found.push_back(eye);
            }
        }
    }
    return found;
}

}

const char* StereoscopicRendererManager::ModeName(StereoscopicMode mode)
{
    switch (mode) {
    case StereoscopicMode::Active3D:
        return "Active3D";
    case StereoscopicMode::AnaglyphRedBlue:
        return "AnaglyphRedBlue";
    case StereoscopicMode::None:
        return "None";
    }
    return "None";
}

void StereoscopicRendererManager::OnEnable()
{
    // The list describes the scenes loaded before this one. Emptying it makes the next Update
    // search again and reapply the mode.
    sceneLoadedConnection_ = GetWorld().Scenes().sceneLoaded.Add(this, [this](engine::Scene&) { renderCamera.clear(); });
}

void StereoscopicRendererManager::OnDisable() { sceneLoadedConnection_.Disconnect(); }

void StereoscopicRendererManager::Start() { Apply3DMode(renderMode); }

void StereoscopicRendererManager::Update()
{
    // The eye cameras usually appear after this manager started: the mode
    // is applied as soon as they are found.
    bool unset = renderCamera.empty();
    GrabObjectsInfos();
    if (unset && !renderCamera.empty()) {
        Apply3DMode(renderMode);
    }
}

void StereoscopicRendererManager::GrabObjectsInfos()
{
    // A filled list ends the call early, which keeps the per-frame cost low and protects the saved
    // viewports from being replaced by ones that an apply has changed.
    if (!renderCamera.empty() || !Orvalis::HalvexPortalVariables::Of(GetWorld()).isInitDone) {
        return;
    }
    auto eyes = FindEyeCameras(GetWorld());
    if (eyes.empty()) {
        return;
    }
    // Sized by the eyes found, not by their cameras, so that index i means the same eye in both
    // lists even when one has no camera.
    renderCamera.assign(eyes.size(), {});
    renderCameraRect.assign(eyes.size(), {});
    for (size_t i = 0; i < eyes.size(); ++i) {
        if (auto* camera = eyes[i]->GetComponent<engine::Camera>()) {
            renderCamera[i] = camera;
            renderCameraRect[i] = camera->rect;
        }
    }
    if (auto* config = GetWorld().FindObjectOfType<Orvalis::HalvexPortalConfig>(true)) {
        // A configuration without portalConf falls back to 1920 x 1080 but still supplies its
        // flags and anaglyph values.
        screenWidth = config->portalConf ? config->portalConf->PortalScreenWidth : 1920;
        screenHeight = config->portalConf ? config->portalConf->PortalScreenHeight : 1080;
        isSBS = config->isSideBySide;
        isAnaglyph = config->isAnaglyph;
        SetAnaglyphCorrection(config->AnaglyphRedGain, config->AnaglyphRedGamma, config->AnaglyphRedCompensation, config->AnaglyphCyanGain,
            config->AnaglyphCyanGamma, config->AnaglyphCyanCompensation, config->AnaglyphBlackDepth);
    } else {
        screenWidth = 1920;
        screenHeight = 1080;
        isSBS = true;
        isAnaglyph = false;
        SetAnaglyphCorrection(1.0f, 1.0f, -0.149f, 1.0f, 1.0f, -0.102f, 0.0133f);
    }
    if (postProdCamera) {
        // The renderer index is carried over from the earlier data, so a new search does not reset
        // it to 0.
        postProdCameraData = CameraData { postProdCamera, postProdCameraData ? postProdCameraData->rendererIndex : 0 };
    }
}

void StereoscopicRendererManager::Apply3DMode(StereoscopicMode mode)
{
    // A caller may switch modes before Update has found the cameras, so the search is tried here
    // too.
    if (renderCamera.empty()) {
        GrabObjectsInfos();
    }
    if (renderCamera.empty()) {
        engine::Log::Error("[StereoscopicRendererManager] : No render camera found, cannot apply 3D mode");
        return;
    }
    // Stored only after the camera check; this is the mode that Update applies again after a new
    // search.
    renderMode = mode;
    engine::Log::Info(std::string("[StereoscopicRendererManager] : Switching to mode ") + ModeName(mode));
    // Must come before new textures are made: it recognises the old ones by eyeTextures_, which
    // would otherwise grow with every apply.
    ReleaseEyeTextures();

    if (mode == StereoscopicMode::AnaglyphRedBlue) {
        if (!AnaglyphRedBlueMaterial) {
            AnaglyphRedBlueMaterial = std::make_shared<engine::Material>("Anaglyph");
        }
        // Each eye gets half the screen's width and its full height, times the scale: a 1920 x
        // 1080 screen with a scale of 2 gives a texture of 1920 x 2160.
        const float s = getRenderScaleFactor();
        // A horizontal scale of 2 takes texture coordinates past 1, where the Repeat wrap mode set
        // below starts the image over.
        const engine::Vec2 scale = isSBS ? engine::Vec2(2.0f, 1.0f) : engine::Vec2(1.0f, 1.0f);
        for (size_t i = 0; i < renderCamera.size(); ++i) {
            engine::Camera* camera = renderCamera[i].Get();
            if (!camera) {
                continue;
            }
            if (postProdCamera) {
                // The post-processing camera follows the eyes' display; if they differ, the last
                // live camera decides.
                postProdCamera->targetDisplay = camera->targetDisplay;
            }
            // NOTE: the engine's render textures are RGBA8 with a depth
            // buffer and one sample, as the anaglyph asks.
            auto texture = std::make_shared<engine::RenderTexture>(
                static_cast<int>(s * static_cast<float>(screenWidth) * 0.5f), static_cast<int>(s * static_cast<float>(screenHeight)));
            texture->wrapMode = engine::TextureWrapMode::Repeat;
            eyeTextures_.push_back(texture);
            camera->targetTexture = texture;
            AnaglyphRedBlueMaterial->SetTextureScale(LeftEyeTexture, scale);
            AnaglyphRedBlueMaterial->SetTextureScale(RightEyeTexture, scale);
            // Side by side, the eye fills its whole texture instead of its share of the screen;
            // RestoreDirectOutput later puts the saved viewport back.
            camera->rect = isSBS ? engine::ViewportRect { 0.0f, 0.0f, 1.0f, 1.0f } : renderCameraRect[i];
            // The "-R" camera sits on the viewer's left with the standard
            // (negative) inter-ocular distance.
            bool right = camera->Owner().Name().find("-R") != std::string::npos;
            // A name without "-R" counts as the other eye. The material has one slot per eye, so
            // with several cameras for one side the last one found is shown.
            AnaglyphRedBlueMaterial->SetTexture(right ? LeftEyeTexture : RightEyeTexture, texture);
        }
        // Passes the stored values to the material, which may have just been created; calls made
        // before it existed could only store them.
        SetAnaglyphCorrection(AnaglyphRedGain, AnaglyphRedGamma, AnaglyphRedCompensation, AnaglyphCyanGain, AnaglyphCyanGamma,
            AnaglyphCyanCompensation, AnaglyphBlackDepth);
        if (postProdCameraData) {
            postProdCameraData->rendererIndex = static_cast<int>(StereoscopicMode::AnaglyphRedBlue);
        }
        if (postProdCamera) {
            postProdCamera->compositeMaterial = AnaglyphRedBlueMaterial;
            postProdCamera->SetEnabled(true);
        }
        return;
    }

    // Active3D and None share this path and differ here only in the renderer index stored, 0 or 2.
    RestoreDirectOutput();
    if (postProdCameraData) {
        postProdCameraData->rendererIndex = static_cast<int>(mode);
        if (engine::Camera* camera = postProdCameraData->camera.Get()) {
            camera->compositeMaterial.reset();
            camera->SetEnabled(false);
        }
    }
}

void StereoscopicRendererManager::RestoreDirectOutput()
{
    for (size_t i = 0; i < renderCamera.size(); ++i) {
        engine::Camera* camera = renderCamera[i].Get();
        if (!camera) {
            continue;
        }
        // Without a target texture the camera draws to its display again.
        camera->targetTexture.reset();
        camera->rect = renderCameraRect[i];
        if (postProdCamera) {
            postProdCamera->targetDisplay = camera->targetDisplay;
        }
    }
}

void StereoscopicRendererManager::ReleaseEyeTextures()
{
    for (auto& camera : renderCamera) {
        // Only textures made by this class are detached, so a target set from elsewhere survives
        // the release. The list never holds null, so a camera without a target does not match.
        if (camera && std::find(eyeTextures_.begin(), eyeTextures_.end(), camera->targetTexture) != eyeTextures_.end()) {
            camera->targetTexture.reset();
        }
    }
    if (AnaglyphRedBlueMaterial) {
        // The material holds shared references of its own, which would keep the old textures alive
        // after the list is cleared.
        AnaglyphRedBlueMaterial->SetTexture(LeftEyeTexture, nullptr);
        AnaglyphRedBlueMaterial->SetTexture(RightEyeTexture, nullptr);
    }
    eyeTextures_.clear();
}

void StereoscopicRendererManager::SetAnaglyphCorrection(
    float redGain, float redGamma, float redCompensation, float cyanGain, float cyanGamma, float cyanCompensation, float blackDepth)
{
    // The values are kept even when there is no material yet, for Apply3DMode to hand over later.
    AnaglyphRedGain = redGain;
    AnaglyphRedGamma = redGamma;
    AnaglyphRedCompensation = redCompensation;
    AnaglyphCyanGain = cyanGain;
    AnaglyphCyanGamma = cyanGamma;
    AnaglyphCyanCompensation = cyanCompensation;
    AnaglyphBlackDepth = blackDepth;
    if (!AnaglyphRedBlueMaterial) {
        return;
    }
    AnaglyphRedBlueMaterial->SetFloat("_leakRtoC", redGain);
    AnaglyphRedBlueMaterial->SetFloat("_redGamma", redGamma);
    AnaglyphRedBlueMaterial->SetFloat("_redCompensation", redCompensation);
    AnaglyphRedBlueMaterial->SetFloat("_cyanGain", cyanGain);
    AnaglyphRedBlueMaterial->SetFloat("_cyanGamma", cyanGamma);
    AnaglyphRedBlueMaterial->SetFloat("_cyanCompensation", cyanCompensation);
    AnaglyphRedBlueMaterial->SetFloat("_blackDepth", blackDepth);
}

float StereoscopicRendererManager::getRenderScaleFactor()
{
    auto displays = engine::DisplayOutputs::Of(GetWorld()).Connected(GetWorld());
    const auto& display = displays.size() >= 2 ? displays[1] : displays.front();
    if (display.systemWidth <= 0) {
        return 1.0f; // 1 / infinity, clamped up
    }
    float x = 1920.0f / static_cast<float>(display.systemWidth);
    // A width of 3840 gives x = 0.5 and a scale of 2; a width of 1280 gives x = 1.5, and 0.67 is
    // raised to 1.
    return std::max(1.0f, 1.0f / x);
}

void StereoscopicRendererManager::ApplyLeftAndRightEyeLayerMasks()
{
    struct Eye {
        // A reference, so that the camera found below is stored in the member itself.
        engine::Ref<Orvalis::HalvexPortalPrepareCamera>& slot;
        const char* name;
        unsigned mask;
    };
    for (Eye eye : { Eye { leftEyeCamera, "0-L", leftEyeCullingMask }, Eye { rightEyeCamera, "0-R", rightEyeCullingMask } }) {
        // The search by name runs only while the slot is empty, but the mask is written on each
        // call, so a changed mask takes effect by calling again.
        if (!eye.slot) {
            if (auto* object = GetWorld().FindObject(eye.name)) {
                eye.slot = object->GetComponent<Orvalis::HalvexPortalPrepareCamera>();
            }
        }
        if (eye.slot) {
            if (auto* camera = eye.slot->GetComponent<engine::Camera>()) {
                camera->cullingMask = eye.mask;
            }
        }
    }
}

/*
 * Builds a quad and its material in Awake, then drives them through SetMaterialAlpha, the one
 * place that turns the two levels into a drawn colour. Fades are routines that wait, then tween
 * the first level and push it to the material at each step. Code that writes a level or a colour
 * field must reach SetMaterialAlpha before the change shows.
 */
#include "UI/ScreenFade.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Tween.h"
#include "engine/core/World.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Text.h"

#include <algorithm>
#include <utility>

namespace {

// Four metres wide at one metre ahead: wider than any view the camera has.
std::shared_ptr<engine::Mesh> MakeFadeQuad()
{
    auto mesh = std::make_shared<engine::Mesh>();
    mesh->name = "ScreenFade";
    mesh->positions = { { -2.0f, -2.0f, 1.0f }, { 2.0f, -2.0f, 1.0f }, { -2.0f, 2.0f, 1.0f }, { 2.0f, 2.0f, 1.0f } };
    mesh->normals.assign(4, engine::Vec3 { 0.0f, 0.0f, -1.0f });
    mesh->uv = { { 0.0f, 0.0f }, { 1.0f, 0.0f }, { 0.0f, 1.0f }, { 1.0f, 1.0f } };
    // Both triangles share the diagonal 1-2 and wind the same way, so they face along -z like the
    // normals, back towards the object's origin.
    mesh->SetTriangles({ 0, 2, 1, 2, 3, 1 });
    mesh->RecalculateBounds();
    return mesh;
}

}

void ScreenFade::Awake()
{
    fadeMaterial = std::make_shared<engine::Material>(FadeShader);
    fadeMaterial->name = "ScreenFade";
    fadeMaterial->SetFloat("_Surface", 1.0f);

    auto& filter = Owner().AddComponent<engine::MeshFilter>();
    filter.mesh = MakeFadeQuad();
    fadeMesh = &filter;
    auto& renderer = Owner().AddComponent<engine::MeshRenderer>();
    renderer.castShadows = false;
    renderer.receiveShadows = false;
    fadeRenderer = &renderer;

    // Comes after the renderer reference is stored, because SetMaterialAlpha returns early without
    // one. At level 0 it also turns the new renderer off, unless the second level is above 0.
    currentAlpha = 0.0f;
    SetMaterialAlpha();
}

void ScreenFade::OnEnable()
{
    // Without a starting fade, enabling again clears a level left by an earlier fade; the second
    // level is kept.
    if (!fadeOnStart) {
        currentAlpha = 0.0f;
        SetMaterialAlpha();
    }
}

void ScreenFade::Start()
{
    if (!fadeOnStart) {
        return;
    }
    // The fade's first wait lasts until the next frame, so the level set here
    // shows for this frame and the fade takes over from the next one.
    StartRoutine(Fade(1.0f, 0.0f, 0.0f));
    currentAlpha = startFaded ? 1.0f : 0.0f;
    SetMaterialAlpha();
}

void ScreenFade::Update()
{
    if (auto* advice = fadeOutAdvice.Get()) {
        // Only the fade level counts here: a second level of 1 darkens the view but does not bring
        // up the advice.
        advice->Owner().SetActive(currentAlpha > 0.8f && isFadeOutAdvice);
    }
}

void ScreenFade::OnDestroy()
{
    // Awake added these two components to the owner, so they would outlive this one if it were
    // destroyed alone.
    if (auto* renderer = fadeRenderer.Get()) {
        GetWorld().Destroy(*renderer);
    }
    if (auto* filter = fadeMesh.Get()) {
        GetWorld().Destroy(*filter);
    }
    fadeRenderer.Reset();
    fadeMesh.Reset();
    fadeMaterial.reset();
}

void ScreenFade::FadeOut(float delayBeforeFadeOut) { StartRoutine(Fade(0.0f, 1.0f, delayBeforeFadeOut)); }

void ScreenFade::FadeIn(float delayBeforeFadeIn) { StartRoutine(Fade(1.0f, 0.0f, delayBeforeFadeIn)); }

void ScreenFade::SetFadeLevel(float level)
{
    currentAlpha = level;
    SetMaterialAlpha();
}

void ScreenFade::SetUIFade(float level)
{
    uiFadeAlpha = std::clamp(level, 0.0f, 1.0f);
    SetMaterialAlpha();
}

void ScreenFade::ActivateAdvice(const std::string& text)
{
    if (auto* advice = fadeOutAdvice.Get()) {
        advice->text = text;
    }
    isFadeOutAdvice = true;
}

void ScreenFade::ActivateAdvice() { isFadeOutAdvice = true; }

void ScreenFade::DesactivateAdvice() { isFadeOutAdvice = false; }

engine::Routine ScreenFade::Fade(float startAlpha, float endAlpha, float delay)
{
    co_await engine::RealSeconds { delay };
    // Set after the delay, so isFading is still false while a fade waits to begin.
    isFading = true;
    auto fade = engine::Tween(fadeTime, startAlpha, endAlpha, [this](float alpha) {
        currentAlpha = alpha;
        SetMaterialAlpha();
    }, engine::TweenTime::Unscaled);
    co_await std::move(fade);
    isFading = false;
}

void ScreenFade::SetMaterialAlpha()
{
    auto* renderer = fadeRenderer.Get();
    if (!fadeMaterial || !renderer) {
        return;
    }
    // The larger level wins and they are not added: 0.3 from a fade and 0.6 from a screen give
    // 0.6.
    float alpha = std::max(currentAlpha, uiFadeAlpha);
    fadeMaterial->SetColor("_Color", engine::Color { fadeColor.r, fadeColor.g, fadeColor.b, alpha });
    // Colour and queue are written again on each call, so a changed fadeColor or renderQueue takes
    // effect at the next one.
    fadeMaterial->renderQueue = renderQueue;
    if (renderer->SharedMaterial() != fadeMaterial) {
        renderer->SetSharedMaterial(fadeMaterial);
    }
    renderer->SetEnabled(alpha > 0.0f);
}

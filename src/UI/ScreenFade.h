#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/render/Color.h"

#include <memory>
#include <string>

namespace engine {
class Material;
class MeshFilter;
class MeshRenderer;
namespace ui {
class Text;
}
}

// Darkens the whole view to `fadeColor` and back with a quad held just in
// front of the camera; it lives on an object that moves with the camera, and
// the quad lies in that object's own space. A scene change fades out with it
// before loading, and a scene fades in with it at its first frame.
//
// Two levels drive the quad: `currentAlpha`, written by the fades, and
// `uiFadeAlpha`, set by the screens; the quad shows the larger one and is not
// drawn at all while both are 0. Fades run on unscaled time, so they also
// play while the game's time scale is 0.
class ScreenFade : public engine::Component {
public:
    // Fades from clear (0) to dark (1), or back, after a delay in real seconds.
    // Several fades may run at once: each writes the level on its frames.
    void FadeOut(float delayBeforeFadeOut);
    void FadeIn(float delayBeforeFadeIn);
    // Sets the fade level at once.
    void SetFadeLevel(float level);
    // Sets the second level, clamped to [0, 1].
    void SetUIFade(float level);
    // Allows the advice over the darkened view, with a new text when given.
    void ActivateAdvice(const std::string& text);
    void ActivateAdvice();
    void DesactivateAdvice();

    // Tunables.
    float fadeTime { 2.0f };
    // Its alpha is replaced by the fade level.
    engine::Color fadeColor { 0.01f, 0.01f, 0.01f, 1.0f };
    bool fadeOnStart { true };
    bool startFaded { false };
    // Drawn after everything else.
    int renderQueue { 5000 };
    float uiFadeAlpha { 0.0f };

    // The quad, made at creation and removed with the component.
    engine::Ref<engine::MeshRenderer> fadeRenderer;
    engine::Ref<engine::MeshFilter> fadeMesh;
    std::shared_ptr<engine::Material> fadeMaterial;

    // State.
    bool isFading { false };
    // Kept for scenes that set it; nothing reads it.
    bool isValueForced { false };
    // The fade level in [0, 1]; a direct write shows at the next fade step or SetFadeLevel.
    float currentAlpha { 0.0f };

    // Advice text shown while the view is almost dark.
    engine::Ref<engine::ui::Text> fadeOutAdvice;
    bool isFadeOutAdvice { true };

    // The shader of the quad: unlit, a colour, alpha blended.
    static constexpr const char* FadeShader = "Unlit";

protected:
    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    engine::Routine Fade(float startAlpha, float endAlpha, float delay);
    void SetMaterialAlpha();
};

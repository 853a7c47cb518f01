/*
 * Runs the onboarding hints as a small state machine: a Show call swaps in a picture and text and
 * requests a fade-in, and Update then carries the fade forward frame by frame. Fade-in and
 * fade-out share one progress value, tweenTime, and colour changes go through ApplyColor, which
 * reaches the picture, the text and the plate together. The fade-out event is held by the world,
 * so listeners need no reference to the component.
 */
#include "Interaction/ARUXAnimationManager.h"

#include "AppManagement/TranslationManager.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"

#include <algorithm>

namespace {

// A type of its own, so that looking it up by type among the world's services finds this event and
// no other.
struct FadeOffCompleteEvent {
    engine::Event<> event;
};

}

engine::Event<>& ARUXAnimationManager::onFadeOffComplete(engine::World& world) { return world.Service<FadeOffCompleteEvent>().event; }

void ARUXAnimationManager::Start()
{
    if (auto* plate = instructionPlate.Get()) {
        // Read before the first ApplyColor, which overwrites this alpha; read later, it would give
        // an already faded value.
        plateAlpha = plate->color.w;
    }
    HideAllImages();
    targetColor = white;
    startColor = alphaWhite;
    // Nothing shows before the first hint.
    if (!fadeOn) {
        ApplyColor(alphaWhite);
    }
}

void ARUXAnimationManager::HideAllImages()
{
    for (auto* clip : { &tapToPlaceClip, &findObjectClip, &findImageClip, &findBodyClip, &findAPlaneClip, &findFaceClip, &rotationClip, &scaleClip }) {
        if (auto* o = clip->Get()) {
            o->SetActive(false);
        }
    }
    // With no picture held, ApplyColor stops tinting the one just hidden.
    rawImage.Reset();
}

void ARUXAnimationManager::ShowHint(const engine::Ref<engine::SceneObject>& picture, const std::string& text)
{
    HideAllImages();
    // A missing picture leaves rawImage empty, and the text and plate still fade in.
    if (auto* o = picture.Get()) {
        o->SetActive(true);
        rawImage = o->GetComponent<engine::ui::Graphic>();
    }
    if (auto* label = instructionText.Get()) {
        if (auto* translations = TranslationManager::instance()) {
            translations->UpdateTextUIForArabic(*label);
        }
        label->SetText(text);
    }
    fadeOn = true;
}

void ARUXAnimationManager::ShowCrossPlatformFindAPlane() { ShowHint(findAPlaneClip, TranslationManager::Translate("[AR_INSTRUCTION_MOVEDEVICE]")); }
void ARUXAnimationManager::ShowFindFace() { ShowHint(findFaceClip, "Find a Face to Track"); }
void ARUXAnimationManager::ShowFindBody() { ShowHint(findBodyClip, "Find a Body to Track"); }
void ARUXAnimationManager::ShowFindImage() { ShowHint(findImageClip, TranslationManager::Translate("[AR_INSTRUCTION_POINTIMAGE]")); }
void ARUXAnimationManager::ShowFindObject() { ShowHint(findObjectClip, "Find an Object to Track"); }
void ARUXAnimationManager::ShowTapToPlace() { ShowHint(tapToPlaceClip, TranslationManager::Translate("[AR_INSTRUCTION_TAPTOPLACE]")); }
void ARUXAnimationManager::ShowValidatePosition() { ShowHint(findObjectClip, "Validez la position avec l'icone en bas à droite"); }
void ARUXAnimationManager::ShowRotation() { ShowHint(rotationClip, TranslationManager::Translate("[AR_INSTRUCTION_ROTATION]")); }
void ARUXAnimationManager::ShowScale() { ShowHint(scaleClip, "Ecartez ou rapprochez deux doigts pour changer l'échelle du véhicule"); }
void ARUXAnimationManager::ShowCoachingOverlay() { engine::Log::Info("Coaching Overlay not supported on this platform"); }

void ARUXAnimationManager::FadeOffCurrentUI()
{
    if (!usingARKitCoaching && (tweening || fadeOn)) {
        // Cut short: the hint goes at once and the next may come.
        tweenTime = 1.0f;
        ApplyColor(alphaWhite);
        onFadeOffComplete(GetWorld())();
    }
    fadeOff = true;
}

void ARUXAnimationManager::ApplyColor(engine::ui::Color color)
{
    if (auto* picture = rawImage.Get()) {
        picture->color = color;
    }
    if (auto* label = instructionText.Get()) {
        label->color = color;
    }
    if (auto* plate = instructionPlate.Get()) {
        // Scaled rather than copied: a plate authored at 0.6 stands at 0.3 when the fade is
        // halfway.
        plate->color.w = plateAlpha * color.w;
    }
}

void ARUXAnimationManager::Update()
{
    float duration;
    // A requested fade-in wins over a pending fade-out and cancels it.
    if (fadeOn) {
        startColor = alphaWhite;
        targetColor = white;
        duration = fadeOnDuration;
        fadeOff = false;
    } else if (fadeOff) {
        startColor = white;
        targetColor = alphaWhite;
        duration = fadeOffDuration;
    } else {
        return;
    }
    tweenDuration = duration;
    if (tweenTime < 1.0f) {
        // Progress is a fraction of the duration: at 0.5 s, a 0.02 s frame adds 0.04, so the fade
        // takes about 25 frames.
        tweenTime += GetWorld().GetTime().deltaTime() / duration;
        ApplyColor(startColor + (targetColor - startColor) * std::clamp(tweenTime, 0.0f, 1.0f));
        tweening = true;
    }
    if (tweenTime >= 1.0f) {
        tweenTime = 0.0f;
        // Cleared before the event is raised, so a hint that a listener shows from it keeps its
        // fadeOn request.
        fadeOn = fadeOff = tweening = false;
        if (targetColor == alphaWhite) {
            onFadeOffComplete(GetWorld())();
        }
    }
}

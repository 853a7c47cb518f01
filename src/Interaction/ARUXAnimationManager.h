#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/ui/UiTypes.h"

#include <string>

namespace engine {
class SceneObject;
class World;
namespace ui {
class Graphic;
class Text;
}
}

// The pictures and the text line of the AR onboarding hints, and their
// fades: each Show operation puts one picture and its instruction up and
// fades them in over `fadeOnDuration`; FadeOffCurrentUI fades them out over
// `fadeOffDuration`, or clears them at once when a fade is still running.
// The end of a fade-out raises the world's `onFadeOffComplete`.
class ARUXAnimationManager : public engine::Component {
public:
    // One event per world; listeners may not destroy this component.
    static engine::Event<>& onFadeOffComplete(engine::World& world);

    void ShowCrossPlatformFindAPlane();
    void ShowFindFace();
    void ShowFindBody();
    void ShowFindImage();
    void ShowFindObject();
    void ShowTapToPlace();
    void ShowValidatePosition();
    void ShowRotation();
    void ShowScale();
    // The platform coaching overlay does not exist on this platform.
    void ShowCoachingOverlay();
    static bool ARKitCoachingOverlaySupported() { return false; }
    void FadeOffCurrentUI();
    void HideAllImages();

    // What the hints show.
    engine::Ref<engine::ui::Text> instructionText;
    engine::Ref<engine::SceneObject> rotationClip;
    engine::Ref<engine::SceneObject> scaleClip;
    engine::Ref<engine::SceneObject> findAPlaneClip;
    engine::Ref<engine::SceneObject> tapToPlaceClip;
    engine::Ref<engine::SceneObject> findImageClip;
    engine::Ref<engine::SceneObject> findBodyClip;
    engine::Ref<engine::SceneObject> findObjectClip;
    engine::Ref<engine::SceneObject> findFaceClip;
    // The plate under the text, faded with it at its own opacity, so the
    // white line reads over a bright room.
    engine::Ref<engine::ui::Graphic> instructionPlate;
    // The picture now shown; none between hints.
    engine::Ref<engine::ui::Graphic> rawImage;

    // The fades.
    float fadeOnDuration { 1.0f };
    float fadeOffDuration { 0.5f };
    engine::ui::Color alphaWhite { 1.0f, 1.0f, 1.0f, 0.0f };
    engine::ui::Color white { 1.0f, 1.0f, 1.0f, 1.0f };
    bool FadeOnRequested() const { return fadeOn; }
    bool Tweening() const { return tweening; }

protected:
    void Start() override;
    void Update() override;

private:
    // Puts one hint up: `picture` alone among the pictures, and its text.
    void ShowHint(const engine::Ref<engine::SceneObject>& picture, const std::string& text);
    void ApplyColor(engine::ui::Color color);

    engine::ui::Color targetColor { 1.0f, 1.0f, 1.0f, 1.0f };
    engine::ui::Color startColor { 1.0f, 1.0f, 1.0f, 0.0f };
    float plateAlpha { 1.0f };
    bool fadeOn { false };
    bool fadeOff { false };
    bool tweening { false };
    bool usingARKitCoaching { false };
    float tweenTime { 0.0f };
    float tweenDuration { 1.0f };
};

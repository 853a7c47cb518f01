#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"

namespace engine {
class SceneObject;
}

namespace Orvalis {

// Scrolls an environment towards the viewer and loops it between two marker
// points, so a short stretch of scenery passes the portal without end. The
// speed controls are meant for buttons bound in the scene.
//
// The markers move with the environment. Once the respawn marker has passed
// behind the portal the environment jumps back to where it began, and when
// scrolling backwards the starting marker passing in front sends it the
// other way.
class EnvScrolling : public engine::Component {
public:
    void FasterSpeed();
    void SlowerSpeed();
    void StopSpeed();
    void PlaySpeed();
    virtual void ReverseSpeed();
    virtual void SetSpeed(float value);
    virtual void SetOffset(float value);

    float speedEnvScrolling { 0.0f }; // units per second
    float maxSpeedReached { 0.0f };
    float maxScrollingSpeed { 30.0f };
    // Raised by the speed buttons, not by SetSpeed.
    engine::Event<> onSpeedChange;
    bool isSpeedReversed { false };
    engine::Ref<engine::SceneObject> startingPoint;
    engine::Ref<engine::SceneObject> respawnPoint;
    engine::Ref<engine::SceneObject> portal;
    float startingZ { 0.0f };
    float respawnZ { 0.0f };
    float horizontalOffset { 0.0f };
    float startingX { 0.0f };

protected:
    void Start() override;
    void Update() override;

private:
    float Clamped(float speed) const;
};

}

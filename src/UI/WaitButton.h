#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

#include <memory>

namespace engine {
class Material;
class SceneObject;
}

// A dwell confirmation: a ring that empties over `waitTime` seconds in front
// of a target, then announces that the wait has ended. It follows a scene
// object, or stays at a fixed pose, and can be stopped at any time.
//
// The wait runs on unscaled time and checks itself at the end of each frame,
// so a `Hide` takes effect only then: until that frame ends the wait still
// counts as running and a new `Display` is ignored.
class WaitButton : public engine::Component {
public:
    using WaitEnded = engine::Event<>;

    // Both do nothing while a wait runs.
    void Display(engine::SceneObject& displayTarget);
    void Display(engine::Vec3 position, engine::Quat rotation);
    // Stops the wait without raising waitEnded.
    void Hide();
    // Whether the ring's object is shown.
    bool IsDisplayed() const;

    // Raised when a wait runs to its end. Listeners may hide or destroy the button.
    WaitEnded waitEnded;

    // The ring's object, shown while a wait runs.
    engine::Ref<engine::SceneObject> ui;
    // The ring's material (a float "_Angle" from 361, full, down to 0, empty),
    // taken at creation from the renderer at RingPath.
    std::shared_ptr<engine::Material> mat;
    // Kept for scenes that set it; nothing reads it.
    bool showRecenter { false };
    float waitTime { 2.0f };
    bool stop { false };
    bool isRunning { false };
    engine::Ref<engine::SceneObject> target;
    // The fixed pose used without a target; the zero vector means no pose.
    engine::Vec3 positionTarget { 0.0f };
    engine::Quat rotationTarget { 1.0f, 0.0f, 0.0f, 0.0f };

    static constexpr const char* RingPath = "Wait/tr/path";
    // How far the ring sits in front of its target, towards the viewer.
    static constexpr float FrontOffset = 0.05f;

protected:
    void Awake() override;
    void FixedUpdate() override;
    void OnDisable() override;

private:
    void StartWait();
    engine::Routine Wait();
    void EndWait();
};

#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/SceneObject.h"

#include <functional>
#include <optional>

namespace engine::ui {
class Image;
class Slider;
}

// What a clickable asks of the hand: who asked (hotspots leave it empty),
// how long the hand must dwell, and the action to run.
struct HandAction {
    engine::Ref<engine::SceneObject> sender;
    float validationTime { 1.0f };
    std::function<void()> ev;
};

// Clicking with a tracked hand in the headset role: the hand dwells in a
// clickable while a slider fills, the action runs when the dwell time is
// reached, a repeat within `debounceTime` is refused (saying so when it
// comes more than half a second after the last click), and a confirmation
// image fills at three units a second.
//
//   state     | enters (AddAction)            | stays (AddTime)          | leaves (RemoveAction)
//   idle      | pending, or refused if quick  | nothing                  | slider 0
//   pending   | restarts the dwell from 0     | slider = dwell ÷ needed  | slider 0, stays pending
//   validated | (back to idle at once)        |                          |
class HandInteraction : public engine::Component {
public:
    static constexpr float FillRate = 3.0f;
    static constexpr float ShownTime = 0.5f;

    void AddAction(HandAction action);
    // The time given is not used: the frame's time is.
    void AddTime(float time);
    void RemoveAction();
    bool HasPendingAction() const { return handAction.has_value(); }

    std::optional<HandAction> handAction;
    engine::Ref<engine::ui::Slider> slider;
    engine::Ref<engine::SceneObject> tooQuickUI;
    float stayTime { 0.0f };
    engine::Ref<engine::SceneObject> lastSender;
    // Game time of the last click; far in the past at first, so the first click is never refused.
    float lastActionTime { -1000.0f };
    engine::Ref<engine::ui::Image> validUI;
    float debounceTime { 1.5f };

protected:
    void Start() override;
    void Update() override;

private:
    engine::Routine ShowTooQuick();
    engine::Routine Confirm();

    engine::RoutineHandle tooQuickRoutine;
    engine::RoutineHandle confirmRoutine;
};

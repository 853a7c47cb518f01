/*
 * Gives a test an animator that remembers which trigger was fired last. The code under test fires
 * the triggers, frames let the transitions run, State() reads the result, and Forget() resets the
 * probe between two checks.
 */
#pragma once

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/SceneObject.h"
#include "engine/testing/TestDriver.h"

#include <memory>
#include <string>

namespace uitest {

// An animator whose state names the last trigger it took: "Opened" after
// "Open", "Closed" after "Close", "Idle" until either (or after Forget).
struct TriggerProbe {
    engine::Animator* animator { nullptr };

    explicit TriggerProbe(engine::SceneObject& object)
    {
        auto controller = std::make_shared<engine::AnimatorController>();
        controller->AddParameter("Open", engine::AnimatorController::ParameterType::Trigger);
        controller->AddParameter("Close", engine::AnimatorController::ParameterType::Trigger);
        auto& layer = controller->AddLayer("Base");
        layer.AddState("Idle");
        layer.AddState("Opened");
        layer.AddState("Closed");
        // Leaving from "Any" lets a Close follow an Open directly, without a return to Idle.
        layer.AddTransition("Any", "Opened", "Open");
        layer.AddTransition("Any", "Closed", "Close");
        animator = &object.AddComponent<engine::Animator>();
        animator->SetController(controller);
    }

    std::string State() const
    {
        for (const char* name : { "Idle", "Opened", "Closed" }) {
            if (animator->GetCurrentAnimatorStateInfo(0).IsName(name)) {
                return name;
            }
        }
        // Reached when the current state is none of the three.
        return "?";
    }
    void Forget()
    {
        // Pending triggers go first; one left set would pull the animator out of Idle at its next
        // update.
        animator->ResetTrigger("Open");
        animator->ResetTrigger("Close");
        animator->Play("Idle", 0);
    }
};

}

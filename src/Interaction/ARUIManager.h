#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"

#include <deque>
#include <functional>

namespace engine {
class AROcclusionManager;
class ARPlaneManager;
class SceneObject;
}

class ARUXAnimationManager;

// The AR onboarding hints: a queue of steps, each an instruction to show and
// a goal that ends it. A step's instruction shows until its goal is reached,
// then fades out, and the next step follows once the fade has completed.
// Each enabling rebuilds the queue from the three configured steps.
//
// | frame              | shown step | queue        | processing |
// |--------------------|------------|--------------|------------|
// | enabled            | -          | 1, 2, 3      | no         |
// | next frame         | 1 fades in | 2, 3         | yes        |
// | goal 1 reached     | 1 fades out| 2, 3         | yes        |
// | fade-out completes | -          | 2, 3         | no         |
// | next frame         | 2 fades in | 3            | yes        |
//
// A step whose goal is already reached when it comes up shows nothing; the
// next one is taken on the following frame.
class ARUIManager : public engine::Component {
public:
    enum class InstructionUI {
        CrossPlatformFindAPlane = 0,
        FindAFace = 1,
        FindABody = 2,
        FindAnImage = 3,
        FindAnObject = 4,
        ARKitCoachingOverlay = 5,
        TapToPlace = 6,
        ValidatePosition = 7,
        RotateObject = 8,
        ScaleObject = 9,
        None = 10,
    };
    enum class InstructionGoals {
        FoundAPlane = 0,
        FoundMultiplePlanes = 1,
        FoundAFace = 2,
        FoundABody = 3,
        FoundAnImage = 4,
        FoundAnObject = 5,
        PlacedAnObject = 6,
        PositionValidated = 7,
        RotationValidated = 8,
        ScaleValidated = 9,
        None = 10,
    };
    struct UXHandle {
        InstructionUI InstructionalUI { InstructionUI::None };
        InstructionGoals Goal { InstructionGoals::None };
    };

    void AddToQueue(UXHandle handle) { uxOrderedQueue.push_back(handle); }
    // Counts as an object placed, as the tap-to-place component's event does.
    void TestFlipPlacementBool() { placedObject = true; }
    // End of the current step's fade-out.
    void FadeComplete() { processingInstructions = false; }
    bool ProcessingInstructions() const { return processingInstructions; }
    const UXHandle& CurrentHandle() const { return currentHandle; }
    size_t QueuedSteps() const { return uxOrderedQueue.size(); }

    // The three steps.
    InstructionUI instructionalUI { InstructionUI::CrossPlatformFindAPlane };
    InstructionGoals instructionalGoal { InstructionGoals::FoundAPlane };
    InstructionUI secondaryInstructionUI { InstructionUI::TapToPlace };
    InstructionGoals secondaryGoal { InstructionGoals::PlacedAnObject };
    InstructionUI thirdInstructionUI { InstructionUI::TapToPlace };
    InstructionGoals thirdGoal { InstructionGoals::PlacedAnObject };
    // Shows the plane hint where the platform coaching overlay is asked for.
    bool coachingOverlayFallback { false };

    // Where the trackers live, and who shows the hints.
    engine::Ref<engine::SceneObject> origin;
    engine::Ref<engine::ARPlaneManager> planeManager;
    engine::Ref<ARUXAnimationManager> animationManager;
    engine::Ref<engine::AROcclusionManager> occlusionManager;

    // Goals that the scene sets.
    bool isUseRotation { false };
    bool isUseScale { false };
    bool isPositionValidated { false };

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    std::function<bool()> GetGoal(InstructionGoals goal);
    void ShowInstruction(InstructionUI instruction);
    bool PlanesAtLeast(int count) const;

    std::function<bool()> goalReached;
    std::deque<UXHandle> uxOrderedQueue;
    UXHandle currentHandle;
    bool processingInstructions { false };
    bool placedObject { false };
    bool fadedOff { false };
    engine::Connection fadeConnection;
    engine::Connection placedConnection;
};

/*
 * Drives the hint steps by polling: Update takes a step from the queue, shows its hint and asks
 * its goal again on later frames. Once the goal holds, Update requests the fade-out, and the
 * world's fade event clears processingInstructions, which lets a later Update take the next step.
 * OnEnable connects that event and the placement event and refills the queue, and OnDisable undoes
 * the connections.
 */
#include "Interaction/ARUIManager.h"

#include "AppManagement/AppUIManager.h"
#include "Interaction/ARUXAnimationManager.h"
#include "Interaction/PlaceObjectsOnPlane.h"

#include "engine/ar/ARPlaneManager.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

void ARUIManager::OnEnable()
{
    // Old connections go first, so enabling again does not leave two handlers for one event.
    fadeConnection.Disconnect();
    placedConnection.Disconnect();
    fadeConnection = ARUXAnimationManager::onFadeOffComplete(GetWorld()).Add(this, [this] { FadeComplete(); });
    placedConnection = PlaceObjectsOnPlane::onPlacedObject(GetWorld()).Add(this, [this] { placedObject = true; });
    // A plane manager that is already set is kept; the origin is searched only when there is none.
    if (auto* o = origin.Get(); o && !planeManager.Get()) {
        planeManager = o->GetComponent<engine::ARPlaneManager>();
    }
    uxOrderedQueue.clear();
    processingInstructions = false;
    AddToQueue({ instructionalUI, instructionalGoal });
    AddToQueue({ secondaryInstructionUI, secondaryGoal });
    AddToQueue({ thirdInstructionUI, thirdGoal });
}

// Both handlers go, so a disabled or destroyed manager hears neither the
// fades nor the taps. A hint still up fades away: leaving AR must not leave
// it over the studio.
void ARUIManager::OnDisable()
{
    fadeConnection.Disconnect();
    placedConnection.Disconnect();
    // fadedOff is tested so that a hint already on its way out is not told to fade again. The fade
    // handler is disconnected by now, which is why processingInstructions is cleared by hand
    // below.
    if (auto* animations = animationManager.Get(); animations && processingInstructions && !fadedOff) {
        animations->FadeOffCurrentUI();
    }
    processingInstructions = false;
}

void ARUIManager::Update()
{
    if (!processingInstructions && !uxOrderedQueue.empty()) {
        currentHandle = uxOrderedQueue.front();
        uxOrderedQueue.pop_front();
        goalReached = GetGoal(currentHandle.Goal);
        // This test can use up a placement. With the default steps and outside ScanObject mode, a
        // tap made before step 2 comes up skips that step, and step 3 still waits for a tap of its
        // own.
        if (goalReached()) {
            return;
        }
        ShowInstruction(currentHandle.InstructionalUI);
        fadedOff = false;
        processingInstructions = true;
        return;
    }
    // Once fadedOff is set the goal is not asked again, so an object placed during the fade-out
    // stays recorded for the next step.
    if (processingInstructions && !fadedOff && goalReached && goalReached()) {
        fadedOff = true;
        if (auto* animations = animationManager.Get()) {
            animations->FadeOffCurrentUI();
        }
    }
}

bool ARUIManager::PlanesAtLeast(int count) const
{
    auto* planes = planeManager.Get();
    // Without a plane manager the goal counts as not reached, even for a count of zero.
    return planes && planes->TrackableCount() >= count;
}

// Returns a test instead of a result, so each call reads the state of that moment.
std::function<bool()> ARUIManager::GetGoal(InstructionGoals goal)
{
    switch (goal) {
    case InstructionGoals::FoundAPlane:
        return [this] { return PlanesAtLeast(1); };
    case InstructionGoals::FoundMultiplePlanes:
        return [this] { return PlanesAtLeast(2); };
    case InstructionGoals::PlacedAnObject:
        // Reading the flag clears it: a placement counts for one test only.
        // Measuring an object places no car: the step counts as done there.
        return [this] {
            // In ScanObject mode the second half is not evaluated, and placedObject keeps its
            // value.
            const auto* ui = AppUIManager::instance();
            return (ui && ui->mode == AppUIManager::ScanObject) || std::exchange(placedObject, false);
        };
    case InstructionGoals::PositionValidated:
        return [this] { return isPositionValidated; };
    case InstructionGoals::RotationValidated:
        return [this] { return isUseRotation; };
    case InstructionGoals::ScaleValidated:
        return [this] { return isUseScale; };
    default:
        // The simulated session tracks no faces, bodies, images or objects.
        return [] { return false; };
    }
}

// Only the display is chosen here. An instruction that shows nothing, such as None or the coaching
// overlay without its fallback, still leaves its step waiting for the goal.
void ARUIManager::ShowInstruction(InstructionUI instruction)
{
    auto* a = animationManager.Get();
    if (!a) {
        return;
    }
    switch (instruction) {
    case InstructionUI::CrossPlatformFindAPlane:
        a->ShowCrossPlatformFindAPlane();
        break;
    case InstructionUI::FindAFace:
        a->ShowFindFace();
        break;
    case InstructionUI::FindABody:
        a->ShowFindBody();
        break;
    case InstructionUI::FindAnImage:
        a->ShowFindImage();
        break;
    case InstructionUI::FindAnObject:
        a->ShowFindObject();
        break;
    case InstructionUI::ARKitCoachingOverlay:
        if (coachingOverlayFallback) {
            a->ShowCrossPlatformFindAPlane();
        }
        break;
    case InstructionUI::TapToPlace:
        a->ShowTapToPlace();
        break;
    case InstructionUI::ValidatePosition:
        a->ShowValidatePosition();
        break;
    case InstructionUI::RotateObject:
        a->ShowRotation();
        break;
    case InstructionUI::ScaleObject:
        a->ShowScale();
        break;
    case InstructionUI::None:
        break;
    }
}

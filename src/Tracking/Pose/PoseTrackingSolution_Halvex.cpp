/*
 * Connects a pose detector to one landmark handler. Play starts the current image source and then
 * the detector, whose results reach the handler through OnResult, while Pause, Resume and Stop are
 * passed on to the detector and do nothing without one.
 */
#include "Tracking/Pose/PoseTrackingSolution_Halvex.h"

#include "Tracking/Pose/ImageSource.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

namespace Pose {

void PoseTrackingSolution_Halvex::SetDebugUI(bool on)
{
    debugUI_ = on;
    if (auto* overlay = debugUIObj.Get()) {
        overlay->SetActive(on);
    }
}

bool PoseTrackingSolution_Halvex::Play()
{
    auto source = ImageSourceProvider::Of(GetWorld()).currentSource;
    engine::Log::Info("[PoseTrackingSolution] using image source " + (source ? source->SourceName() : std::string()));
    // The source is started first, so a missing or failing one leaves the detector unstarted.
    if (!source || !source->Play()) {
        engine::Log::Error("[PoseTrackingSolution] Failed to start ImageSource, exiting...");
        return false;
    }
    if (!detector) {
        engine::Log::Error("[PoseTrackingSolution] no detector to run");
        return false;
    }
    // The callback holds a bare `this`, so the detector must be stopped before this component
    // goes; OnDestroy sees to it.
    return detector->Start([this](const PoseLandmarkerResult& r) { OnResult(r); });
}

void PoseTrackingSolution_Halvex::Pause()
{
    if (detector) {
        detector->SetPaused(true);
    }
}

void PoseTrackingSolution_Halvex::Resume()
{
    if (detector) {
        detector->SetPaused(false);
    }
}

void PoseTrackingSolution_Halvex::Stop()
{
    if (detector) {
        detector->Stop();
    }
}

// A frame without a person raises nothing: the hub keeps its last sample
// and the player update's time-out applies.
void PoseTrackingSolution_Halvex::OnResult(const PoseLandmarkerResult& result) const
{
    // With two people in the frame, only poses[0] is passed on.
    if (!result.poses.empty() && normalizedLandmarksReceived) {
        normalizedLandmarksReceived(result.poses.front());
    }
}

}

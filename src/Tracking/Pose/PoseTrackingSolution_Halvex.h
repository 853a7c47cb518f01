#pragma once

#include "Tracking/Pose/PoseDetector.h"

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

#include <functional>
#include <memory>

namespace engine {
class SceneObject;
}

namespace Pose {

// Runs the body-pose detector on the current camera source and hands the
// first pose of each result to its handler. Play starts the source and the
// detector; Stop stops both; it stops when destroyed.
//
// WARNING: the handlers run on the detector's thread. Set them before Play.
class PoseTrackingSolution_Halvex : public engine::Component {
public:
    using NormalizedLandmarksReceived = std::function<void(const NormalizedLandmarks&)>;

    // The detector task this solution owns.
    std::unique_ptr<PoseDetector> detector;
    NormalizedLandmarksReceived normalizedLandmarksReceived;

    engine::Ref<engine::SceneObject> debugUIObj;
    engine::Vec3 skeletonDisplayScale { 1.0f };

    bool debugUI() const { return debugUI_; }
    void SetDebugUI(bool on);

    // False, with a log line, when the source or the detector cannot start.
    bool Play();
    void Pause();
    void Resume();
    void Stop();
    bool IsPlaying() const { return detector && detector->IsRunning(); }

    // The detector's result handler (on its thread).
    void OnResult(const PoseLandmarkerResult& result) const;

protected:
    void OnDestroy() override { Stop(); }

private:
    bool debugUI_ { true };
};

}

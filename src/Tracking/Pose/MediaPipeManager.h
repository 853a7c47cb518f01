#pragma once

#include "Tracking/HalvexPortal/Scripts/Data/SkeletonData.h"
#include "Tracking/Pose/PoseDetector.h"

#include "AppManagement/Singleton.h"

#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/ScreenSize.h"

#include <functional>
#include <mutex>
#include <optional>

namespace engine {
class Scene;
class SceneObject;
}

namespace Orvalis {
class HalvexPortalConfig;
class HalvexPortalNetwork;
}

namespace Pose {

class InclinationFromGyro;
class PoseTrackingSolution_Halvex;

// The camera pose tracker: the detector's nose and wrists become a head and
// two hands in the portal's frame, handed to the tracking hub as system 0,
// sensor 0, where the player update moves the eye cameras with them.
//
// Threads: the detector calls LandmarksReceived on its own thread, which
// only copies the few values the mapping needs into the pending slot under
// one lock (the newest sample wins). The per-frame step takes the slot and
// applies it on the main thread, so the hub is touched by the main thread
// alone.
class MediaPipeManager : public Singleton<MediaPipeManager> {
public:
    using SolutionTemplate = std::function<engine::SceneObject&(engine::World&)>;

    // Scene data.
    // Builds the pose solution's object; its PoseTrackingSolution_Halvex
    // becomes `solution`.
    SolutionTemplate solutionTemplate;
    engine::Ref<InclinationFromGyro> realtimeInclinationManager;

    // Found by the search routine.
    engine::Ref<Orvalis::HalvexPortalNetwork> halvexNetwork;
    engine::Ref<Orvalis::HalvexPortalConfig> halvexConfig;
    engine::Ref<PoseTrackingSolution_Halvex> solution;

    // What is handed to the hub.
    Orvalis::SystemsMap trackersInfo;
    std::shared_ptr<Orvalis::BodyDataInfo> dataInfo { std::make_shared<Orvalis::BodyDataInfo>() };

    // From body tracker 0 of "Orvalis.config".
    int mediaPipeCameraID { 0 };
    int mediaPipeCameraResolutionWidth { 0 };
    int mediaPipeCameraResolutionHeight { 0 };
    float mediaPipeCameraHorizontalFOV { 0.0f };
    float mediaPipeCameraVerticalFOV { 0.0f };
    int mediaPipeModelComplexity { 0 };
    float mediaPipeSmoothFactor { 0.0f };
    float trackerAngle { 0.0f }; // degrees
    float trackerPitch { 0.0f }; // degrees; the live pitch where a gyroscope has one
    float trackerOffsetX { 0.0f };
    float trackerOffsetY { 0.0f };
    float trackerOffsetZ { 0.0f };
    float trackerAreaWidth { 0.0f };
    float trackerAreaDepth { 0.0f };
    float trackerAreaHorizontalOffset { 0.0f };

    // Mapping, metres.
    float zPos { -1.5f };
    engine::Vec3 headOffset { 0.0f, -0.2f, 0.0f };
    float movementScaleX { 1.0f };
    float movementScaleY { 0.0f };
    float yMiddleScreen { 0.0f };
    std::optional<engine::ScreenOrientation> currentOrientation;

    // Reads tracker 0 of "Orvalis.config" (writing the standard one when
    // none exists); always true.
    bool CheckConfig();
    // Builds the solution and starts the routines that find the hub, the
    // set-up component and the camera.
    void Init();
    void InstantiateElements();
    // The detector's result handler: any thread.
    void LandmarksReceived(const NormalizedLandmarks& landmarks);
    void TransformMediaPipeToPortal(float& x, float& y, float& z, bool applyPitch) const;
    void TransformPortalToMediaPipe(float& x, float& y, float& z) const;
    void ApplySmoothFilter(float& x, float& y, float& z, float previousX, float previousY, float previousZ) const;
    static float MediaPipeConvertX(float x, float) { return x; }
    static float MediaPipeConvertY(float y, float) { return y; }

    void DisplayDebugUI();
    void HideDebugUI();
    void SwapDebugUI();

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    // The values a sample carries from the detector's thread.
    struct PendingSample {
        engine::Vec2 nose { 0.0f }, leftWrist { 0.0f }, rightWrist { 0.0f };
        float leftPresence { 0.0f }, rightPresence { 0.0f };
    };

    void OnSceneLoaded(engine::Scene& scene);
    void ApplySample(const PendingSample& sample);
    engine::Routine SearchComponents();
    engine::Routine WaitForCamera();

    std::mutex pendingMutex_;
    std::optional<PendingSample> pending_;
    engine::ScopedConnection sceneLoaded_;
    engine::RoutineHandle searchRoutine_;
    engine::RoutineHandle cameraRoutine_;
};

}

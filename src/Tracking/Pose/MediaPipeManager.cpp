/*
 * Carries body landmarks from the pose solution to the portal network. Start reads the settings
 * and listens for loaded scenes; each one leads to Init, which creates the solution and starts two
 * routines, one finding the network and config components, the other starting the camera.
 * Landmarks arrive through a callback that keeps just the latest sample under a mutex. Update
 * takes that sample on the main thread, and ApplySample turns it into head and hand positions in
 * the tracker record given to the network.
 */
#include "Tracking/Pose/MediaPipeManager.h"

#include "Tracking/HalvexPortal/Scripts/Config/HalvexPortalConfig.h"
#include "Tracking/HalvexPortal/Scripts/Data/AppConfiguration.h"
#include "Tracking/HalvexPortal/Scripts/Data/PortalConfiguration.h"
#include "Tracking/HalvexPortal/Scripts/Network/HalvexPortalNetwork.h"
#include "Tracking/Pose/ImageSource.h"
#include "Tracking/Pose/InclinationFromGyro.h"
#include "Tracking/Pose/PoseTrackingSolution_Halvex.h"

#include "BootOrganizer/Voxel/LogFormat.h" // shortest decimal text

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

#include <cmath>

namespace Pose {

namespace {

using Packing::Voxel::LogFormat::Text;
using Orvalis::HalvexPortalConfig;

constexpr const char* Degree = "\xEF\xBF\xBD"; // U+FFFD, as the device's logs print the degree sign

void Info(const std::string& line) { engine::Log::Info(line); }

}

void MediaPipeManager::Start()
{
    const std::string folder = HalvexPortalConfig::GetOrvalisConfigFolderPath();
    // The file name is appended directly, so the folder has to end with a separator. Zero or a
    // negative setting switches MediaPipe off.
    const bool useMediaPipe = Orvalis::Data::AppConfiguration::UseMediaPipe(folder + "App.config") > 0;
    Info(std::string("[MediaPipeManager] : useMediaPipe = ") + (useMediaPipe ? "True" : "False"));
    // Runs before the switch is acted on, so a missing Orvalis.config is generated even when
    // MediaPipe is off.
    CheckConfig();
    if (!useMediaPipe) {
        GetWorld().Destroy(Owner());
        return;
    }
    sceneLoaded_ = GetWorld().Scenes().sceneLoaded.Add(this, [this](engine::Scene& scene) { OnSceneLoaded(scene); });
    dataInfo->sensorId = 0;
    dataInfo->bodyData = std::make_shared<Orvalis::SkeletonData>();
    auto system = std::make_shared<Orvalis::SystemData>();
    // The system entry refers to the same dataInfo that ApplySample updates, so trackersInfo is
    // built once here and needs no rebuilding for each sample.
    system->bodies.push_back(dataInfo);
    trackersInfo = { { 0, system } };
}

// Copies the first body tracker's settings into the manager's fields. The result is true on every
// path, so it does not tell whether settings were read; without a readable config or a tracker the
// fields keep their earlier values.
bool MediaPipeManager::CheckConfig()
{
    const std::string folder = HalvexPortalConfig::GetOrvalisConfigFolderPath();
    Info("[MediaPipeManager] : Searching Orvalis.config in folder " + folder);
    std::string path = HalvexPortalConfig::FindOrvalisConfFile(folder);
    if (path.empty()) {
        engine::Log::Error("[MediaPipeManager] : No Orvalis.config file in folder! Generate a standard one!");
        Orvalis::Data::PortalConfiguration::GenerateStdConfig(folder + "Orvalis.config");
        // Searching again after generating confirms that the file is there. If it is not, the path
        // stays empty and no config is read.
        path = HalvexPortalConfig::FindOrvalisConfFile(folder);
    }
    Info("Loading Orvalis.config file from path:" + path);
    auto config = path.empty() ? std::nullopt : Orvalis::Data::PortalConfiguration::GetConfig(path);
    if (!config || !config->BodyTrackers || config->BodyTrackers->empty()) {
        return true;
    }
    const auto& t = config->BodyTrackers->front();
    mediaPipeCameraResolutionWidth = t.MediaPipeCameraResolutionWidth;
    mediaPipeCameraResolutionHeight = t.MediaPipeCameraResolutionHeight;
    mediaPipeCameraHorizontalFOV = t.MediaPipeCameraHorizontalFOV;
    mediaPipeCameraVerticalFOV = t.MediaPipeCameraVerticalFOV;
    mediaPipeModelComplexity = t.MediaPipeModelComplexity;
    mediaPipeSmoothFactor = t.MediaPipeSmoothFactor;
    mediaPipeCameraID = t.MediaPipeCameraId;
    trackerAngle = t.Angle;
    trackerPitch = t.Pitch;
    trackerOffsetX = t.OffsetX;
    trackerOffsetY = t.OffsetY;
    trackerOffsetZ = t.OffsetZ;
    trackerAreaWidth = t.TrackingAreaWidth;
    trackerAreaDepth = t.TrackingAreaDepth;
    trackerAreaHorizontalOffset = t.TrackingAreaHorizontalOffset;
    Info("[MediaPipeManager] : trackerAngle = " + Text(trackerAngle) + " trackerPitch=" + Text(trackerPitch) + " OffsetX : "
        + Text(trackerOffsetX) + " OffsetY : " + Text(trackerOffsetY) + " OffsetZ : " + Text(trackerOffsetZ) + " Area : "
        + Text(trackerAreaWidth) + "m x " + Text(trackerAreaDepth) + "m - offset X = " + Text(trackerAreaHorizontalOffset));
    Info("[MediaPipeManager] : Using Device ID=" + std::to_string(mediaPipeCameraID) + " resolution="
        + std::to_string(mediaPipeCameraResolutionWidth) + "x" + std::to_string(mediaPipeCameraResolutionHeight) + " FOV="
        + Text(mediaPipeCameraHorizontalFOV) + Degree + " x " + Text(mediaPipeCameraVerticalFOV) + Degree
        + " Model=" + std::to_string(mediaPipeModelComplexity) + " Smooth Factor=" + Text(mediaPipeSmoothFactor));
    return true;
}

void MediaPipeManager::OnSceneLoaded(engine::Scene&)
{
    Info("MediaPipeManager Scene Loaded");
    Init();
}

void MediaPipeManager::Init()
{
    Info("[MediaPipeManager] Init MediaPipeManager");
    InstantiateElements();
    // Init runs for each loaded scene, so the routines of an earlier one are stopped first;
    // otherwise two searches or two camera waits could run side by side. The solution is created
    // before them because WaitForCamera plays it.
    StopRoutine(searchRoutine_);
    StopRoutine(cameraRoutine_);
    searchRoutine_ = StartRoutine(SearchComponents());
    cameraRoutine_ = StartRoutine(WaitForCamera());
}

void MediaPipeManager::InstantiateElements()
{
    if (!solutionTemplate) {
        engine::Log::Error("[MediaPipeManager] : no solution template");
        return;
    }
    engine::SceneObject& object = solutionTemplate(GetWorld());
    solution = object.GetComponent<PoseTrackingSolution_Halvex>();
    if (auto* s = solution.Get()) {
        // The callback captures this manager, which is why OnDestroy stops the solution before the
        // manager goes away.
        s->normalizedLandmarksReceived = [this](const NormalizedLandmarks& l) { LandmarksReceived(l); };
    }
    Info("[MediaPipeManager] : Solution instantiated");
}

// Each pass searches once and waits, so a find is confirmed a frame later.
engine::Routine MediaPipeManager::SearchComponents()
{
    // Cleared first so that the search looks in the present scene instead of ending at once on the
    // component found earlier.
    halvexNetwork = nullptr;
    while (!halvexNetwork) {
        halvexNetwork = GetWorld().FindObjectOfType<Orvalis::HalvexPortalNetwork>();
        co_await engine::EndOfFrame {};
    }
    Info("[MediaPipeManager] Network component found");
    halvexConfig = nullptr;
    while (!halvexConfig) {
        halvexConfig = GetWorld().FindObjectOfType<HalvexPortalConfig>();
        co_await engine::EndOfFrame {};
    }
    Info("[MediaPipeManager] Config component found");
}

engine::Routine MediaPipeManager::WaitForCamera()
{
    Info("[MediaPipeManager] Waiting for Image Sources availability & Bootstrap finished ...");
    while (true) {
        if (auto source = ImageSourceProvider::Of(GetWorld()).currentSource) {
            const auto names = source->SourceCandidateNames();
            // The index comes from the config file and is checked before it is used on the name
            // list.
            const bool known = mediaPipeCameraID >= 0 && mediaPipeCameraID < static_cast<int>(names.size());
            Info("[MediaPipeManager] Camera name = " + (known ? names[static_cast<size_t>(mediaPipeCameraID)] : std::string()));
            // The camera has to be selected before Play, which fails on a source without a current
            // one. An unknown index is logged and the routine ends: it waits for a source to
            // appear, not for a better index.
            if (known && source->SelectSource(mediaPipeCameraID)) {
                if (auto* s = solution.Get()) {
                    s->Play();
                }
            } else {
                engine::Log::Error("[MediaPipeManager] camera index " + std::to_string(mediaPipeCameraID) + " is not one of the source's cameras");
            }
            co_return;
        }
        co_await engine::EndOfFrame {};
    }
}

void MediaPipeManager::LandmarksReceived(const NormalizedLandmarks& landmarks)
{
    // Index 16 is the highest one read below, so at least 17 landmarks are needed; shorter lists
    // are dropped.
    if (landmarks.size() <= 16) {
        return;
    }
    PendingSample s;
    s.nose = { landmarks[0].x, landmarks[0].y };
    s.leftWrist = { landmarks[15].x, landmarks[15].y };
    s.rightWrist = { landmarks[16].x, landmarks[16].y };
    // A missing presence counts as no confidence: 0, not 1.
    s.leftPresence = landmarks[15].presence.value_or(0.0f);
    s.rightPresence = landmarks[16].presence.value_or(0.0f);
    // The sample is built before the lock, which therefore covers only the copy. A sample that
    // Update has not yet taken is overwritten, so a slow frame skips old positions instead of
    // queueing them.
    std::lock_guard lock(pendingMutex_);
    pending_ = s;
}

void MediaPipeManager::Update()
{
    // Refreshed before the sample is applied, because TransformMediaPipeToPortal picks its axes by
    // this orientation.
    currentOrientation = engine::ScreenSize::Of(GetWorld()).Orientation();
    std::optional<PendingSample> sample;
    {
        std::lock_guard lock(pendingMutex_);
        // The swap leaves pending_ empty, so a sample is applied once, and the lock is released
        // before the longer work starts.
        sample.swap(pending_);
    }
    if (sample) {
        ApplySample(*sample);
    }
}

// NOTE: the sample is dated when the main thread takes it, at most a frame
// after it arrived: the world's clock is main-thread state.
void MediaPipeManager::ApplySample(const PendingSample& sample)
{
    // Comes before the config check, so the measured pitch replaces the configured one even while
    // the config component is still being searched for.
    if (auto* gyro = realtimeInclinationManager.Get(); gyro && gyro->isAvailable()) {
        trackerPitch = gyro->inclinationDeg;
    }
    HalvexPortalConfig* config = halvexConfig.Get();
    // Until SearchComponents has found the config, samples are dropped without dating or sending
    // anything.
    if (!config) {
        return;
    }
    if (!config->screenSafeAreas.empty()) {
        const auto& area = config->screenSafeAreas.front();
        // Halfway between corners A and C: heights of 1.0 and 2.0 give 1.5. Without a safe area
        // the earlier value stays.
        yMiddleScreen = area.A.y + (area.C.y - area.A.y) * 0.5f;
    }
    dataInfo->lastUpdate = GetWorld().GetClock().Now();
    // A new skeleton for each sample, so whoever still holds the previous one does not see it
    // change halfway.
    auto s = std::make_shared<Orvalis::SkeletonData>();
    const auto place = [&](Orvalis::SkeletonJoint& joint, engine::Vec2 at, float confidence) {
        float x = at.x, y = at.y, z = 0.0f;
        TransformMediaPipeToPortal(x, y, z, true);
        joint.position = { x, y, z };
        joint.confidence = confidence;
    };
    // The sample carries no presence for the nose, so the head gets full confidence. Its offset is
    // added after the transform, in portal coordinates.
    place(*s->head, sample.nose, 1.0f);
    s->head->position += headOffset;
    place(*s->rightHand, sample.rightWrist, sample.rightPresence);
    place(*s->leftHand, sample.leftWrist, sample.leftPresence);
    dataInfo->bodyData = s;
    // Without the network component the record is still updated, only not sent.
    if (auto* hub = halvexNetwork.Get()) {
        hub->SetAsExternalDataSource();
        hub->SetTrackersInfo(trackersInfo);
    }
}

void MediaPipeManager::TransformMediaPipeToPortal(float& x, float& y, float& z, bool) const
{
    // Depth is a fixed plane: whatever z comes in is overwritten.
    z = zPos;
    const bool landscape = currentOrientation == engine::ScreenOrientation::LandscapeLeft
        || currentOrientation == engine::ScreenOrientation::LandscapeRight;
    // Outside the landscape orientations the image's axes are swapped. Both are read into u and v
    // first, since x and y are overwritten below.
    const float u = landscape ? x : y;
    const float v = landscape ? y : x;
    x = (u - 0.5f) * movementScaleX;
    // Image y grows downwards, hence 0.5 - v. In landscape the point (0.75, 0.25) lands at 0.25 *
    // movementScaleX and a quarter of movementScaleY above the middle; the image centre lands at 0
    // and yMiddleScreen.
    y = yMiddleScreen + movementScaleY * (0.5f - v);
}

// Shifts the point by the tracker offsets, turns it by the angle in the x-z plane, then by the
// pitch in the y-z plane, and mirrors x last. The order matters, since an offset applied later
// would not be turned. With zero offsets and pitch and an angle of 90, (1, 0, 0) becomes (0, 0,
// 1).
void MediaPipeManager::TransformPortalToMediaPipe(float& x, float& y, float& z) const
{
    x += trackerOffsetX;
    y -= trackerOffsetY;
    z -= trackerOffsetZ;
    const float a = trackerAngle * 0.017453292f;
    const float x1 = x * std::cos(a) - z * std::sin(a);
    const float z1 = x * std::sin(a) + z * std::cos(a);
    const float p = -trackerPitch * 0.017453292f;
    const float y2 = y * std::cos(p) - z1 * std::sin(p);
    const float z2 = y * std::sin(p) + z1 * std::cos(p);
    x = -x1;
    y = y2;
    z = z2;
}

// Blends in place, with the factor as the weight of px, py and pz. At 0.75, px = 4 and x = 8 give
// 3 + 2 = 5; a factor of 0 keeps the incoming value, and 1 replaces it entirely.
void MediaPipeManager::ApplySmoothFilter(float& x, float& y, float& z, float px, float py, float pz) const
{
    const float f = mediaPipeSmoothFactor;
    x = f * px + (1.0f - f) * x;
    y = f * py + (1.0f - f) * y;
    z = f * pz + (1.0f - f) * z;
}

void MediaPipeManager::DisplayDebugUI()
{
    if (auto* s = solution.Get()) {
        s->SetDebugUI(true);
    }
}

void MediaPipeManager::HideDebugUI()
{
    if (auto* s = solution.Get()) {
        s->SetDebugUI(false);
    }
}

void MediaPipeManager::SwapDebugUI()
{
    if (auto* s = solution.Get()) {
        s->SetDebugUI(!s->debugUI());
    }
}

// The source belongs to the world's provider, so it is only stopped, while the solution's object
// is destroyed along with the manager. The solution can be null here, for instance when MediaPipe
// was off. The base class comes last.
void MediaPipeManager::OnDestroy()
{
    Info("[MediaPipeManager] : Destroy ALL!");
    if (auto source = ImageSourceProvider::Of(GetWorld()).currentSource) {
        source->Stop();
    }
    if (auto* s = solution.Get()) {
        s->Stop();
        GetWorld().Destroy(s->Owner());
    }
    Singleton<MediaPipeManager>::OnDestroy();
}

}

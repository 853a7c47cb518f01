#pragma once

#include "Tracking/HalvexPortal/Scripts/Data/SkeletonData.h"
#include "Tracking/HalvexPortal/Scripts/Tracking/BodyTrackerConfig.h"

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/render/Color.h"

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

namespace engine {
class SceneObject;
}

namespace Orvalis {

class HalvexPortalConfig;
class HalvexPortalNetwork;

// Moves the player skeleton (the children of "Player" under the portal
// root) from the tracking hub's bodies. Each frame it picks the body that
// drives this portal, optionally extrapolates it to the present, and places
// every joint object at the body's joint in the component's frame. The head
// object is the one the portal's cyclop follows, so this is what moves the
// eye cameras with the viewer. After 15 s without a new sample it shows the
// hub's standing body; it fades a warning in when the viewer comes close.
//
// Positions are metres in the component's frame: x right, y up, the viewer
// at negative z and the screen near z = 0.
class HalvexPortalUpdatePlayerFromTracking : public engine::Component {
public:
    using TimePoint = std::chrono::system_clock::time_point;

    // Which tracked body drives the player.
    enum class TrackingRef {
        SinglePlayer = 0, // the body nearest the screen
        MedianPlayer = 1, // head at the mean of all heads, the rest from the nearest
        SplitScreenLeftPlayer = 2, // the nearest body with its head at x < 0
        SplitScreenRightPlayer = 3, // the nearest body with its head at x >= 0
    };
    // The joint whose depth drives the distance warning.
    enum class WarningRef { Head = 0, Torso = 1 };

    // Without a new sample for this long the standing body takes over.
    static constexpr std::chrono::seconds FallbackDelay { 15 };
    // Extrapolation never reaches further than this past its newest sample,
    // so a viewer who is lost does not drift away at their last speed.
    static constexpr std::chrono::milliseconds MaxExtrapolation { 100 };

    // Added to the head position; shared by every portal.
    static inline glm::vec3 headOffset { 0.0f };

    // Hub and selection.
    engine::Ref<HalvexPortalNetwork> tracker;
    int userID { 0 };
    // Key of this system in the hub's dictionaries.
    int systemID { 0 };
    bool useSensorId { false };
    int sensorID { 0 };
    TrackingRef trackingMode { TrackingRef::SinglePlayer };
    bool estimatePlayerHeadOrientationFromKinect { false };

    // The skeleton objects; an unset one is looked up under "Player" each frame.
    engine::Ref<engine::SceneObject> player, head, torso, neck, spineBase, spineShoulder;
    engine::Ref<engine::SceneObject> leftElbow, leftHandTip, leftHand, leftLegAnkle, leftLegFoot, leftLegHip, leftLegKnee;
    engine::Ref<engine::SceneObject> leftShoulder, leftThumb, leftWrist;
    engine::Ref<engine::SceneObject> rightElbow, rightHandTip, rightHand, rightLegAnkle, rightLegFoot, rightLegHip, rightLegKnee;
    engine::Ref<engine::SceneObject> rightShoulder, rightThumb, rightWrist;

    // Distance warning.
    // The distance-warning object; its renderer's material colour is faded.
    engine::Ref<engine::SceneObject> warningObject;
    bool disableWarning { false };
    // Depth, metres, at which the distance warning is fully shown.
    float warningZStart { -0.3f };
    WarningRef warningRef { WarningRef::Head };
    engine::Color originalColor { 1, 1, 1, 1 };

    bool freezeTracking { false };
    bool freezeHeadTracking { false };

    // State of the last update.
    glm::vec3 headLocal { 0.0f };
    glm::vec3 torsoLocal { 0.0f };
    std::vector<std::shared_ptr<BodyDataInfo>> myCurrentBodies;
    TimePoint lastBodyUpdate { TimePoint::min() };
    std::shared_ptr<BodyDataInfo> interpolatedBody;

    // Set by the portal set-up.
    // The installation's body trackers; nothing when the configuration has none.
    std::optional<std::vector<Orvalis::Tracking::BodyTrackerConfig>> trackerList;
    // The widest wall of this system, metres.
    float wallWidth { 0.0f };
    engine::Ref<HalvexPortalConfig> _config;

    // Extrapolation and third person.
    bool useLocalExtrapolation { true };
    bool isThirdPerson { false };
    // Depth of the third-person plane, metres.
    float thirdPersonPosition { -1.5f };
    // Lateral movement factor of the third-person view.
    float movementExtrapolation { 1.0f };

    // Fills myCurrentBodies from the hub (the standing body when stale).
    void UpdateBodies();
    // Places the skeleton from body `playerID` (-1: only the warning and the
    // local head and torso are refreshed).
    void UpdateBodyPositions(int playerID, glm::vec3 headMedian);
    void UpdateBodyPositionsThirdPerson(int playerID, glm::vec3 headMedian);
    void manageWarningFader();

    // Reads the extrapolation settings of "App.config"'s [General].
    void GetLocalExtrapolationSetting();

    void FreezeTracking(bool value, bool resetDefaultPosition, bool onlyHead);
    void ResetToDefaultPosition();
    glm::vec3 OffsetToSafeAreaCenter() const;
    void GetConfigObject();
    const std::vector<std::shared_ptr<BodyDataInfo>>& GetCurrentBodies() const { return myCurrentBodies; }

    // Index of the body with the largest head z (the first wins ties); 0 when none.
    int GetNearestGuyId() const;
    int GetNearestGuyFromScreenId() const { return GetNearestGuyId(); }
    int GetGuyFromNearestSensorId() const;
    int findSimilarBodyPosition(int sourceID) const;
    static void InterpolateJoint(glm::vec3 lastPos, glm::vec3 currentPos, glm::vec3& estimatedPos, float coef);
    glm::vec3 ForceToPortalPlane(glm::vec3 input) const { return { input.x, input.y, thirdPersonPosition }; }

protected:
    void Start() override;
    void Update() override;

private:
    // The tracker in trackerList at `sensorId`, or none.
    const Orvalis::Tracking::BodyTrackerConfig* TrackerAt(int sensorId) const;
    int ChoosePlayer(glm::vec3& headMedian) const;
    std::shared_ptr<BodyDataInfo> Extrapolate(const BodyDataInfo& body, size_t index, TimePoint now);
    void FindSkeletonObjects();
    // The head and torso in the component's frame, then the warning; also
    // when no body was placed.
    void RefreshLocalPoses();
    // Each set skeleton object but the head with its joint of `body`.
    template<typename F>
    void ForEachJoint(const SkeletonData& body, F&& place);
};

}

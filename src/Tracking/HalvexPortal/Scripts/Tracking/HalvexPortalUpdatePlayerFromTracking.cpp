/*
 * Turns the hub's tracked bodies into the pose of a skeleton of scene objects, once a frame.
 * Update refills myCurrentBodies, has ChoosePlayer pick an index into it and hands that index to
 * the first- or third-person placing method, so an index is good only until the next refill.
 * Tracked positions are local to the owner and pass through its transform into world space. Both
 * placing methods end in RefreshLocalPoses, which also drives the warning fader. When the tracking
 * system is unknown or its data is too old, one standard body stands in.
 */
#include "Tracking/HalvexPortal/Scripts/Tracking/HalvexPortalUpdatePlayerFromTracking.h"

#include "Tracking/HalvexPortal/Scripts/Config/HalvexPortalConfig.h"
#include "Tracking/HalvexPortal/Scripts/Data/AppConfiguration.h"
#include "Tracking/HalvexPortal/Scripts/Network/HalvexPortalNetwork.h"

#include "BootOrganizer/Voxel/LogFormat.h" // shortest decimal text

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/MeshRenderer.h"

#include <algorithm>

namespace Orvalis {

namespace {

using Self = HalvexPortalUpdatePlayerFromTracking;
using ObjectField = engine::Ref<engine::SceneObject> Self::*;
using JointField = std::shared_ptr<SkeletonJoint> SkeletonData::*;

constexpr const char* LogPrefix = "[HalvexPortalUpdatePlayerFromTracking] : ";

// Ties an object field to its scene path and its joint, so that one table serves both finding and
// placing. A new joint needs a row here and an entry in AllJoints; without the latter an
// extrapolated body would keep that joint's default position.
struct SkeletonLink {
    ObjectField object;
    const char* path;
    JointField joint;
};

// The skeleton objects but the head, in the order they are placed.
constexpr SkeletonLink Links[] {
    { &Self::neck, "Player/PlayerNeck", &SkeletonData::neck },
    { &Self::spineShoulder, "Player/PlayerSpineShoulder", &SkeletonData::spineShoulder },
    { &Self::torso, "Player/PlayerTorso", &SkeletonData::torso },
    { &Self::spineBase, "Player/PlayerSpineBase", &SkeletonData::spineBase },
    { &Self::leftElbow, "Player/PlayerLeftElbow", &SkeletonData::leftElbow },
    { &Self::leftShoulder, "Player/PlayerLeftShoulder", &SkeletonData::leftShoulder },
    { &Self::rightElbow, "Player/PlayerRightElbow", &SkeletonData::rightElbow },
    { &Self::rightShoulder, "Player/PlayerRightShoulder", &SkeletonData::rightShoulder },
    { &Self::rightHand, "Player/PlayerRightHand", &SkeletonData::rightHand },
    { &Self::rightHandTip, "Player/PlayerRightHandTip", &SkeletonData::rightHandTip },
    { &Self::rightWrist, "Player/PlayerRightWrist", &SkeletonData::rightWrist },
    { &Self::rightThumb, "Player/PlayerRightThumb", &SkeletonData::rightThumb },
    { &Self::leftHand, "Player/PlayerLeftHand", &SkeletonData::leftHand },
    { &Self::leftHandTip, "Player/PlayerLeftHandTip", &SkeletonData::leftHandTip },
    { &Self::leftThumb, "Player/PlayerLeftThumb", &SkeletonData::leftThumb },
    { &Self::leftWrist, "Player/PlayerLeftWrist", &SkeletonData::leftWrist },
    { &Self::leftLegHip, "Player/PlayerLeftHip", &SkeletonData::leftLegHip },
    { &Self::leftLegKnee, "Player/PlayerLeftKnee", &SkeletonData::leftLegKnee },
    { &Self::leftLegFoot, "Player/PlayerLeftFoot", &SkeletonData::leftLegFoot },
    { &Self::leftLegAnkle, "Player/PlayerLeftAnkle", &SkeletonData::leftLegAnkle },
    { &Self::rightLegHip, "Player/PlayerRightHip", &SkeletonData::rightLegHip },
    { &Self::rightLegKnee, "Player/PlayerRightKnee", &SkeletonData::rightLegKnee },
    { &Self::rightLegFoot, "Player/PlayerRightFoot", &SkeletonData::rightLegFoot },
    { &Self::rightLegAnkle, "Player/PlayerRightAnkle", &SkeletonData::rightLegAnkle },
};

// Every joint of a skeleton, for the extrapolation.
constexpr JointField AllJoints[] {
    &SkeletonData::head, &SkeletonData::rightHand, &SkeletonData::rightHandTip, &SkeletonData::rightWrist,
    &SkeletonData::rightThumb, &SkeletonData::leftHand, &SkeletonData::leftHandTip, &SkeletonData::leftWrist,
    &SkeletonData::leftThumb, &SkeletonData::leftElbow, &SkeletonData::rightElbow, &SkeletonData::spineShoulder,
    &SkeletonData::rightShoulder, &SkeletonData::leftShoulder, &SkeletonData::torso, &SkeletonData::neck,
    &SkeletonData::spineBase, &SkeletonData::leftLegHip, &SkeletonData::leftLegKnee, &SkeletonData::leftLegAnkle,
    &SkeletonData::leftLegFoot, &SkeletonData::rightLegHip, &SkeletonData::rightLegKnee, &SkeletonData::rightLegAnkle,
    &SkeletonData::rightLegFoot,
};

// Follows both pointers unchecked: a body in the lists must have its data and a head joint.
glm::vec3 HeadOf(const BodyDataInfo& body) { return body.bodyData->head->position; }

}

void HalvexPortalUpdatePlayerFromTracking::Start()
{
    GetConfigObject();
    GetLocalExtrapolationSetting();
    myCurrentBodies.clear();
    if (auto* warning = warningObject.Get()) {
        if (auto* renderer = warning->GetComponent<engine::MeshRenderer>(); renderer && renderer->GetMaterial()) {
            // Kept for its red, green and blue; the fader overwrites the alpha.
            originalColor = renderer->GetMaterial()->GetMainColor();
        }
    }
}

void HalvexPortalUpdatePlayerFromTracking::GetLocalExtrapolationSetting()
{
    const std::string folder = HalvexPortalConfig::GetOrvalisConfigFolderPath();
    // Joined as it stands, so the folder path has to end in a separator.
    const std::string file = folder + "App.config";
    engine::Log::Info(LogPrefix + std::string("Searching for ini file : ") + file);
    // The setting is a number, and zero or less means off. Even when on, UpdateBodies extrapolates
    // only if the tracker list asks for interpolation too.
    useLocalExtrapolation = Data::AppConfiguration::UseLocalExtrapolation(file) > 0;
    // Has no part in the extrapolation over time: it is the factor by which the third-person view
    // stretches the torso's sideways position.
    movementExtrapolation = Data::AppConfiguration::MovementExtrapolation(file);
    engine::Log::Info(LogPrefix + std::string("useLocalExtrapolation = ") + (useLocalExtrapolation ? "True" : "False"));
    engine::Log::Info(LogPrefix + std::string("MovementExtrapolation = ") + Packing::Voxel::LogFormat::Text(movementExtrapolation));
}

// Called from Update as well as Start, so a config object that turns up later is still found; once
// found it is not searched for again.
void HalvexPortalUpdatePlayerFromTracking::GetConfigObject()
{
    if (!_config) {
        _config = GetWorld().FindObjectOfType<HalvexPortalConfig>();
    }
}

void HalvexPortalUpdatePlayerFromTracking::FindSkeletonObjects()
{
    engine::SceneObject& self = Owner();
    const auto find = [&](ObjectField field, const char* path) {
        // A reference set in the scene wins; the path under the owner is tried only for an empty
        // one, again each frame until it is found.
        if (!(this->*field)) {
            this->*field = self.Find(path);
        }
    };
    find(&Self::player, "Player");
    find(&Self::head, "Player/PlayerHead");
    for (const SkeletonLink& link : Links) {
        find(link.object, link.path);
    }
}

void HalvexPortalUpdatePlayerFromTracking::Update()
{
    GetConfigObject();
    if (!tracker) {
        tracker = GetComponent<HalvexPortalNetwork>();
    }
    FindSkeletonObjects();
    // While frozen, the objects, the local poses and the warning all stay as they were; only the
    // references above are still looked up.
    if (freezeTracking) {
        return;
    }
    UpdateBodies();
    // Without a hub, or when the sensor filter lets no body through but the last sample is still
    // recent, the skeleton keeps its pose.
    if (myCurrentBodies.empty()) {
        return;
    }
    glm::vec3 headMedian { 0.0f };
    // May be -1 in the split-screen modes, when nobody stands on this half. The placing methods
    // check the range and then just refresh the local poses.
    const int p = ChoosePlayer(headMedian);
    if (isThirdPerson) {
        UpdateBodyPositionsThirdPerson(p, headMedian);
    } else {
        UpdateBodyPositions(p, headMedian);
    }
}

// Takes the sensor id as an index into trackerList, not as a match for the records' SensorId. An
// id outside the list gives null, which callers must check.
const Orvalis::Tracking::BodyTrackerConfig* HalvexPortalUpdatePlayerFromTracking::TrackerAt(int sensorId) const
{
    if (!trackerList || sensorId < 0 || sensorId >= static_cast<int>(trackerList->size())) {
        return nullptr;
    }
    return &(*trackerList)[static_cast<size_t>(sensorId)];
}

// Returns an index into myCurrentBodies. The caller passes headMedian in as zero, because the
// median mode adds to it and the other modes leave it alone.
int HalvexPortalUpdatePlayerFromTracking::ChoosePlayer(glm::vec3& headMedian) const
{
    switch (trackingMode) {
    case TrackingRef::SinglePlayer:
        return GetNearestGuyId();
    case TrackingRef::MedianPlayer: {
        for (const auto& body : myCurrentBodies) {
            headMedian += HeadOf(*body);
        }
        // This is the mean: heads at x -1.0 and 0.5 give -0.25. Update has already turned back on
        // an empty list, which would divide by zero here. Only the head uses the result; the other
        // joints follow the nearest body.
        headMedian /= static_cast<float>(myCurrentBodies.size());
        return GetNearestGuyId();
    }
    case TrackingRef::SplitScreenLeftPlayer:
    case TrackingRef::SplitScreenRightPlayer: {
        const bool left = trackingMode == TrackingRef::SplitScreenLeftPlayer;
        // With fewer than two trackers a single sensor serves both halves, so the head's side
        // alone decides.
        const bool checkTracker = trackerList && trackerList->size() >= 2;
        int p = -1;
        float nearest = -1000.0f;
        for (size_t i = 0; i < myCurrentBodies.size(); ++i) {
            const BodyDataInfo& body = *myCurrentBodies[i];
            const glm::vec3 h = HeadOf(body);
            // A head at exactly x = 0 belongs to the right half. Written as negations, the tests
            // also drop a position that is not a number.
            if (left ? !(h.x < 0.0f) : !(h.x >= 0.0f)) {
                continue;
            }
            // A body whose sensor the tracker list does not know is no one's.
            if (checkTracker) {
                const auto* t = TrackerAt(body.sensorId);
                // The offset has the opposite sign to the side it serves: the left half, where x
                // is negative, takes sensors with a positive OffsetX. A sensor at exactly 0 serves
                // neither half.
                if (!t || (left ? !(t->OffsetX > 0.0f) : !(t->OffsetX < 0.0f))) {
                    continue;
                }
            }
            if (h.z > nearest) {
                nearest = h.z;
                p = static_cast<int>(i);
            }
        }
        return p;
    }
    }
    return 0;
}

// The greatest z counts as nearest, and on a tie the earlier body wins. An empty list also gives
// 0, so callers must rule that out before using the index.
int HalvexPortalUpdatePlayerFromTracking::GetNearestGuyId() const
{
    int index = 0;
    float nearest = -1000.0f;
    for (size_t i = 0; i < myCurrentBodies.size(); ++i) {
        if (const float z = HeadOf(*myCurrentBodies[i]).z; z > nearest) {
            nearest = z;
            index = static_cast<int>(i);
        }
    }
    return index;
}

int HalvexPortalUpdatePlayerFromTracking::GetGuyFromNearestSensorId() const
{
    if (!trackerList) {
        return GetNearestGuyFromScreenId();
    }
    int index = 0;
    float nearest = 1000.0f;
    for (size_t i = 0; i < myCurrentBodies.size(); ++i) {
        const BodyDataInfo& body = *myCurrentBodies[i];
        const auto* t = TrackerAt(body.sensorId);
        if (!t) {
            continue;
        }
        const glm::vec3 h = HeadOf(body);
        // Offsets are added because they run opposite to the tracked axes: a head at x = -1 with
        // an OffsetX of 1 is level with its sensor.
        const float dx = h.x + t->OffsetX;
        const float dz = h.z + t->OffsetZ;
        // Compares squared distances, so the starting limit of 1000 is about 31.6 units. If no
        // body comes closer or has a known sensor, index 0 is returned.
        if (const float d = dx * dx + dz * dz; d < nearest) {
            nearest = d;
            index = static_cast<int>(i);
        }
    }
    return index;
}

// Looks for the same person as seen by another sensor: a head less than 0.4 from the source's.
// With several matches the last in the list is returned, not the closest; with none, or a bad
// index, -1.
int HalvexPortalUpdatePlayerFromTracking::findSimilarBodyPosition(int sourceID) const
{
    if (sourceID < 0 || sourceID >= static_cast<int>(myCurrentBodies.size())) {
        return -1;
    }
    const BodyDataInfo& source = *myCurrentBodies[static_cast<size_t>(sourceID)];
    int found = -1;
    for (size_t i = 0; i < myCurrentBodies.size(); ++i) {
        const BodyDataInfo& other = *myCurrentBodies[i];
        if (static_cast<int>(i) != sourceID && other.sensorId != source.sensorId
            && glm::distance(HeadOf(other), HeadOf(source)) < 0.4f) {
            found = static_cast<int>(i);
        }
    }
    return found;
}

void HalvexPortalUpdatePlayerFromTracking::InterpolateJoint(glm::vec3 lastPos, glm::vec3 currentPos, glm::vec3& estimatedPos, float coef)
{
    // Carries the last movement on in a straight line: from 1.0 to 1.2 with a coef of 0.5 gives
    // 1.3, and a coef of 0 gives the current position.
    estimatedPos = currentPos + (currentPos - lastPos) * coef;
}

// Shifts sideways only, to the middle of the first safe area; height and depth stay 0. Without a
// config or a safe area there is no shift.
glm::vec3 HalvexPortalUpdatePlayerFromTracking::OffsetToSafeAreaCenter() const
{
    const HalvexPortalConfig* config = _config.Get();
    if (!config || config->screenSafeAreas.empty()) {
        return glm::vec3 { 0.0f };
    }
    return { config->screenSafeAreas.front().localCenter.x, 0.0f, 0.0f };
}

// Builds a new record, so the hub's own sample is not altered. The index must be the body's place
// in the hub's unfiltered list, because the previous sample is looked up by that same place.
std::shared_ptr<BodyDataInfo> HalvexPortalUpdatePlayerFromTracking::Extrapolate(const BodyDataInfo& body, size_t index, TimePoint now)
{
    using Ms = std::chrono::duration<float, std::milli>;
    // The body keeps its sample's time, so a lost viewer still reaches the
    // fall-back, and without a previous sample it stays where it was seen.
    auto e = std::make_shared<BodyDataInfo>();
    e->sensorId = body.sensorId;
    e->lastUpdate = body.lastUpdate;
    interpolatedBody = e;
    const BodyDataInfo* previous = nullptr;
    if (HalvexPortalNetwork* hub = tracker.Get(); hub && hub->prevBodyInfo) {
        // The previous sample may hold fewer bodies, for instance when someone has just stepped
        // in; then there is no movement to carry on.
        if (auto it = hub->prevBodyInfo->find(systemID); it != hub->prevBodyInfo->end() && index < it->second->bodies.size()) {
            previous = it->second->bodies[index].get();
        }
    }
    float coef = 0.0f;
    if (previous) {
        const float span0 = Ms(body.lastUpdate - previous->lastUpdate).count();
        // A clock behind the sample counts as no time passed, and a long gap is capped, so joints
        // don't fly off while samples are missing.
        const float span1 = Ms(std::clamp<TimePoint::duration>(now - body.lastUpdate, TimePoint::duration::zero(),
                                   std::chrono::duration_cast<TimePoint::duration>(MaxExtrapolation)))
                                .count();
        // Samples 40 ms apart with 20 ms gone since the newer one give 0.5. Two samples with the
        // same time give 0 rather than a division by zero.
        coef = span0 > 0.0f ? span1 / span0 : 0.0f;
    }
    for (JointField joint : AllJoints) {
        const glm::vec3 current = (body.bodyData.get()->*joint)->position;
        const glm::vec3 last = previous ? (previous->bodyData.get()->*joint)->position : current;
        InterpolateJoint(last, current, (e->bodyData.get()->*joint)->position, coef);
    }
    return e;
}

// Refills myCurrentBodies from the hub's entry for systemID, filtered by sensor and extrapolated
// where asked. Without a hub it leaves the list empty; with one, an unknown system or overdue data
// yields a single standard body.
void HalvexPortalUpdatePlayerFromTracking::UpdateBodies()
{
    myCurrentBodies.clear();
    HalvexPortalNetwork* hub = tracker.Get();
    if (!hub) {
        return;
    }
    glm::vec3 offset { 0.0f };
    if (trackingMode == TrackingRef::SplitScreenLeftPlayer) {
        // The middle of the left half: a wall 4 wide reaches from -2 to 2, so its halves centre on
        // -1 and 1.
        offset.x = -wallWidth / 4.0f;
    } else if (trackingMode == TrackingRef::SplitScreenRightPlayer) {
        offset.x = wallWidth / 4.0f;
    }
    int defaultSensor = 0;
    bool interpolation = false;
    if (trackerList) {
        for (const auto& t : *trackerList) {
            if ((t.OffsetX > 0.0f && trackingMode == TrackingRef::SplitScreenLeftPlayer)
                || (t.OffsetX < 0.0f && trackingMode == TrackingRef::SplitScreenRightPlayer)) {
                // Picks the sensor that serves this half, by the same opposite signs as in
                // ChoosePlayer; the last match in the list wins.
                defaultSensor = t.SensorId;
            }
            interpolation = t.Interpolation;
        }
    }
    const bool extrapolate = interpolation && useLocalExtrapolation;
    const TimePoint now = GetWorld().GetClock().Now();
    const auto standing = [&] { return hub->GetStdBody(offset + OffsetToSafeAreaCenter(), defaultSensor); };

    auto it = hub->trackersInfo ? hub->trackersInfo->find(systemID) : SystemsMap::const_iterator {};
    // The null test has to come first: without a map the iterator is a blank one that must not be
    // compared.
    if (!hub->trackersInfo || it == hub->trackersInfo->end()) {
        myCurrentBodies.push_back(standing());
        return;
    }
    const auto& bodies = it->second->bodies;
    for (size_t i = 0; i < bodies.size(); ++i) {
        const auto& b = bodies[i];
        if (useSensorId && b->sensorId != sensorID) {
            continue;
        }
        // The index counts skipped bodies too, as Extrapolate requires. Without extrapolation the
        // list shares the hub's own record, so code that reads myCurrentBodies must not modify it.
        myCurrentBodies.push_back(extrapolate ? Extrapolate(*b, i, now) : b);
    }
    for (const auto& b : myCurrentBodies) {
        const float x = HeadOf(*b).x;
        // Someone on the other half must not keep this half from falling back to the standard
        // body.
        if ((trackingMode == TrackingRef::SplitScreenRightPlayer && x < 0.0f)
            || (trackingMode == TrackingRef::SplitScreenLeftPlayer && x > 0.0f)) {
            continue;
        }
        // The newest time is kept across frames, so an empty list this frame does not trigger the
        // fallback at once; the delay runs from the last body seen.
        lastBodyUpdate = std::max(lastBodyUpdate, b->lastUpdate);
    }
    if (lastBodyUpdate < now - FallbackDelay) {
        myCurrentBodies.clear();
        myCurrentBodies.push_back(standing());
    }
}

// Visits the joints in the order of Links and skips those without a scene object. The head is not
// among them, so both placing methods handle it themselves.
template<typename F>
void HalvexPortalUpdatePlayerFromTracking::ForEachJoint(const SkeletonData& body, F&& place)
{
    for (const SkeletonLink& link : Links) {
        if (engine::SceneObject* object = (this->*link.object).Get()) {
            place(*object, (body.*link.joint)->position);
        }
    }
}

void HalvexPortalUpdatePlayerFromTracking::UpdateBodyPositions(int p, glm::vec3 headMedian)
{
    const engine::Transform& frame = Owner().GetTransform();
    if (p >= 0 && p < static_cast<int>(myCurrentBodies.size())) {
        const SkeletonData& body = *myCurrentBodies[static_cast<size_t>(p)]->bodyData;
        userID = body.userId;
        if (engine::SceneObject* h = head.Get(); h && !freezeHeadTracking) {
            // In the median mode only the head moves to the shared point; the remaining joints
            // still come from body p.
            const glm::vec3 at = trackingMode == TrackingRef::MedianPlayer ? headMedian : body.head->position;
            h->GetTransform().SetPosition(frame.TransformPoint(at + headOffset));
        }
        ForEachJoint(body, [&](engine::SceneObject& o, glm::vec3 at) { o.GetTransform().SetPosition(frame.TransformPoint(at)); });
        engine::SceneObject* l = leftShoulder.Get();
        engine::SceneObject* r = rightShoulder.Get();
        // Has to follow the placing above, since it reads the shoulders' new world positions.
        if (estimatePlayerHeadOrientationFromKinect && l && r && head) {
            glm::vec3 d = l->GetTransform().Position() - r->GetTransform().Position();
            // Shoulders at one point would normalise to no valid direction; the zero vector fails
            // the next test, and the head keeps its turn.
            d = glm::length(d) < 1e-5f ? glm::vec3 { 0.0f } : glm::normalize(d);
            if (glm::dot(d, d) >= 9.9999994e-11f) {
                // d runs from the right shoulder to the left. Looking along it faces the head
                // sideways, and the quarter turn swings it square to the shoulders when the owner
                // stands upright.
                head->GetTransform().SetRotation(
                    engine::Math::LookRotation(d, engine::Math::Up) * engine::Math::AngleAxis(90.0f, frame.Up()));
            }
        }
    }
    RefreshLocalPoses();
}

// Takes the head's height and sideways position from tracking but sets its depth from
// thirdPersonPosition. Once the joints are placed, the torso's sideways position is stretched and
// the others are shifted to match.
void HalvexPortalUpdatePlayerFromTracking::UpdateBodyPositionsThirdPerson(int p, glm::vec3 headMedian)
{
    const engine::Transform& frame = Owner().GetTransform();
    if (p >= 0 && p < static_cast<int>(myCurrentBodies.size())) {
        const SkeletonData& body = *myCurrentBodies[static_cast<size_t>(p)]->bodyData;
        userID = body.userId;
        if (engine::SceneObject* h = head.Get(); h && !freezeHeadTracking) {
            const glm::vec3 at = trackingMode == TrackingRef::MedianPlayer
                ? glm::vec3 { headMedian.x + headOffset.x, headMedian.y + headOffset.y, thirdPersonPosition + headOffset.z }
                : glm::vec3 { body.head->position.x + headOffset.x, body.head->position.y + headOffset.y, thirdPersonPosition };
            h->GetTransform().SetPosition(frame.TransformPoint(at));
        }
        ForEachJoint(body, [&](engine::SceneObject& o, glm::vec3 at) {
            o.GetTransform().SetPosition(frame.TransformPoint(ForceToPortalPlane(at)));
        });
        // Stretch the torso's sideways movement and carry the whole body with it.
        if (engine::SceneObject* t = torso.Get()) {
            engine::Transform& tt = t->GetTransform();
            const glm::vec3 before = tt.LocalPosition();
            // With a factor of 1.5 a torso at x = 0.5 goes to 0.75, and the shift for the rest is
            // 0.25. A factor of 1 moves nothing.
            tt.SetLocalPosition({ before.x * movementExtrapolation, before.y, before.z });
            const glm::vec3 shift = tt.LocalPosition() - before;
            // The shift is in the torso's parent space, so it fits objects under that same parent,
            // as the paths in Links give.
            const auto move = [&](engine::SceneObject& o) { o.GetTransform().SetLocalPosition(o.GetTransform().LocalPosition() + shift); };
            if (head) {
                move(*head);
            }
            ForEachJoint(body, [&](engine::SceneObject& o, glm::vec3) {
                // The torso has already moved; shifting it again would double its step.
                if (&o != t) {
                    move(o);
                }
            });
        }
    }
    RefreshLocalPoses();
}

// Turns the placed world positions back into the owner's space, so it must run after placing. It
// also runs when no body was placed, which keeps the warning up to date.
void HalvexPortalUpdatePlayerFromTracking::RefreshLocalPoses()
{
    const engine::Transform& frame = Owner().GetTransform();
    if (head) {
        headLocal = frame.InverseTransformPoint(head->GetTransform().Position()) + headOffset;
    }
    if (torso) {
        torsoLocal = frame.InverseTransformPoint(torso->GetTransform().Position());
    }
    if (warningObject) {
        manageWarningFader();
    }
}

void HalvexPortalUpdatePlayerFromTracking::manageWarningFader()
{
    engine::SceneObject* warning = warningObject.Get();
    auto* renderer = warning ? warning->GetComponent<engine::MeshRenderer>() : nullptr;
    if (!renderer) {
        return;
    }
    if (disableWarning) {
        renderer->SetEnabled(false);
        return;
    }
    const float z = warningRef == WarningRef::Head ? headLocal.z : torsoLocal.z;
    // Ramps up over the last half unit before warningZStart. With a start of 2.0, z = 1.5 gives 0,
    // z = 1.75 gives 0.25 and so an alpha of 0.5, and z = 2.0 or more gives full alpha.
    const float a = std::clamp(z - (warningZStart - 0.5f), 0.0f, 0.5f);
    renderer->SetEnabled(a > 0.0f);
    originalColor.a = 2.0f * a;
    if (auto material = renderer->GetMaterial()) {
        material->SetMainColor(originalColor);
    }
}

// The head and the whole body have separate flags. A call with onlyHead sets the head's flag and
// always lifts the full freeze; a call without it leaves the head's flag as it was, so a frozen
// head must be released with onlyHead.
void HalvexPortalUpdatePlayerFromTracking::FreezeTracking(bool value, bool resetDefaultPosition, bool onlyHead)
{
    freezeTracking = value && !onlyHead;
    if (value && resetDefaultPosition) {
        // Comes before the head's flag is set, so a head that was free until now still moves to
        // the default position before it is held.
        ResetToDefaultPosition();
    }
    if (onlyHead) {
        freezeHeadTracking = value;
    }
    if (!value) {
        // Drops the old bodies; the next Update fills the list again before it is used.
        myCurrentBodies.clear();
    }
}

// Poses the skeleton on a standard body at once, without waiting for Update. The pose lasts while
// tracking is frozen; otherwise the next Update with a body replaces it.
void HalvexPortalUpdatePlayerFromTracking::ResetToDefaultPosition()
{
    myCurrentBodies.clear();
    if (!tracker) {
        tracker = GetComponent<HalvexPortalNetwork>();
    }
    if (HalvexPortalNetwork* hub = tracker.Get()) {
        myCurrentBodies.push_back(hub->GetStdBody(OffsetToSafeAreaCenter(), 0));
    }
    // Index 0 is the standard body just added. Without a hub the list is empty, and the call only
    // refreshes the local poses and the warning.
    UpdateBodyPositions(0, glm::vec3 { 0.0f });
}

}

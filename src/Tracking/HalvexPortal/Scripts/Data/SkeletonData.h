#pragma once

#include <glm/vec3.hpp>

#include <array>
#include <chrono>
#include <map>
#include <memory>
#include <vector>

namespace Orvalis::Network::NetworkData {
struct BodyTrackerData;
}

namespace Orvalis {

// One joint of a tracked body, in metres in the portal's frame.
struct SkeletonJoint {
    glm::vec3 position { 0.0f };
    float confidence { 0.0f };
};

// One tracked body of 25 joints. A copy is a new skeleton that shares its
// source's joint objects: every producer builds a new skeleton per sample and
// never edits the joints of one it handed over, so sharing them is safe.
struct SkeletonData {
    SkeletonData();

    int userId { 0 };
    glm::vec3 headInTrackerRef { 0.0f };
    std::shared_ptr<SkeletonJoint> head, rightHand, rightHandTip, rightWrist, rightThumb;
    std::shared_ptr<SkeletonJoint> leftHand, leftHandTip, leftWrist, leftThumb;
    std::shared_ptr<SkeletonJoint> leftElbow, rightElbow, spineShoulder, rightShoulder, leftShoulder;
    std::shared_ptr<SkeletonJoint> torso, neck, spineBase;
    std::shared_ptr<SkeletonJoint> leftLegHip, leftLegKnee, leftLegAnkle, leftLegFoot;
    std::shared_ptr<SkeletonJoint> rightLegHip, rightLegKnee, rightLegAnkle, rightLegFoot;

    // A new skeleton from the control centre's body record, values as they are.
    static SkeletonData ConvertNetworkDataToSkeleton(const Network::NetworkData::BodyTrackerData& data);
};

// One tracked body as the hub stores it.
struct BodyDataInfo {
    using TimePoint = std::chrono::system_clock::time_point;

    BodyDataInfo();
    // A copy holds a skeleton copy of the source's skeleton (sharing its joints).
    BodyDataInfo(const BodyDataInfo& other);
    BodyDataInfo& operator=(const BodyDataInfo& other);

    int sensorId { 0 };
    std::shared_ptr<SkeletonData> bodyData;
    TimePoint lastUpdate;
};

// The bodies of one tracking system, in the order they arrived.
struct SystemData {
    SystemData() = default;
    // A copy holds a BodyDataInfo copy of each source body, in the same order.
    SystemData(const SystemData& other);
    SystemData& operator=(const SystemData& other);

    // The index of the first body of `sensorId` whose skeleton's user is
    // `bodyId`; -1 when there is none, and always -1 for sensor -1.
    int IsBodyExists(int bodyId, int sensorId) const;

    std::vector<std::shared_ptr<BodyDataInfo>> bodies;
};

// The tracked bodies per tracking system. A published map is never edited:
// a writer builds a new one and publishes it whole.
using SystemsMap = std::map<int, std::shared_ptr<const SystemData>>;

}

// The same records with array positions, as the control-centre protocol
// side holds them.
namespace Orvalis::Tracking {

struct SkeletonJoint {
    std::array<float, 3> position { 0.0f, 0.0f, 0.0f };
    float confidence { 0.0f };
};

// A copy keeps its own user id and head array and shares the source's joints.
struct SkeletonData {
    SkeletonData();

    int userId { 0 };
    std::array<float, 3> headInTrackerRef { 0.0f, 0.0f, 0.0f };
    std::shared_ptr<SkeletonJoint> head, rightHand, rightHandTip, rightWrist, rightThumb;
    std::shared_ptr<SkeletonJoint> leftHand, leftHandTip, leftWrist, leftThumb;
    std::shared_ptr<SkeletonJoint> leftElbow, rightElbow, spineShoulder, rightShoulder, leftShoulder;
    std::shared_ptr<SkeletonJoint> torso, neck, spineBase;
    std::shared_ptr<SkeletonJoint> leftLegHip, leftLegKnee, leftLegAnkle, leftLegFoot;
    std::shared_ptr<SkeletonJoint> rightLegHip, rightLegKnee, rightLegAnkle, rightLegFoot;

    static SkeletonData ConvertNetworkDataToSkeleton(const Network::NetworkData::BodyTrackerData& data);
};

}

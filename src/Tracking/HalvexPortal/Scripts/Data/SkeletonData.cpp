/*
 * Turns network body records into skeletons of two parallel families, one with vector positions
 * and one with array positions, and defines how tracked bodies are copied and looked up. A single
 * table of member pointers drives both the constructors, which allocate the joints, and the shared
 * conversion, which fills them. Copying works level by level: a system copies its body entries, an
 * entry copies its skeleton, and the skeleton copy shares the joint objects.
 */
#include "Tracking/HalvexPortal/Scripts/Data/SkeletonData.h"

#include "Tracking/HalvexPortal/Scripts/Network/NetworkData.h"

namespace Orvalis {

namespace {

using Network::NetworkData::BodyData;
using Network::NetworkData::JointData;

// Each skeleton joint with the network joint it is read from, in the order of
// declaration; the twin family's joints follow the same order.
struct JointLink {
    std::shared_ptr<SkeletonJoint> SkeletonData::*skeleton;
    JointData BodyData::*network;
    std::shared_ptr<Tracking::SkeletonJoint> Tracking::SkeletonData::*twin;
};

#define VORDI_JOINT(field, name) { &SkeletonData::field, &BodyData::name, &Tracking::SkeletonData::field }

// The constructors allocate just the joints listed here, so a joint field without a row stays
// null. The size must match the number of rows: a missing row would leave null member pointers at
// the end, which the loops would then follow.
constexpr std::array<JointLink, 25> JointLinks { {
    VORDI_JOINT(head, Head),
    VORDI_JOINT(rightHand, RightHand),
    VORDI_JOINT(rightHandTip, RightHandTip),
    VORDI_JOINT(rightWrist, RightWrist),
    VORDI_JOINT(rightThumb, RightThumb),
    VORDI_JOINT(leftHand, LeftHand),
    VORDI_JOINT(leftHandTip, LeftHandTip),
    VORDI_JOINT(leftWrist, LeftWrist),
    VORDI_JOINT(leftThumb, LeftThumb),
    VORDI_JOINT(leftElbow, LeftElbow),
    VORDI_JOINT(rightElbow, RightElbow),
    VORDI_JOINT(spineShoulder, SpineShoulder),
    VORDI_JOINT(rightShoulder, RightShoulder),
    VORDI_JOINT(leftShoulder, LeftShoulder),
    VORDI_JOINT(torso, Torso),
    VORDI_JOINT(neck, Neck),
    VORDI_JOINT(spineBase, SpineBase),
    VORDI_JOINT(leftLegHip, LeftLegHip),
    VORDI_JOINT(leftLegKnee, LeftLegKnee),
    VORDI_JOINT(leftLegAnkle, LeftLegAnkle),
    VORDI_JOINT(leftLegFoot, LeftLegFoot),
    VORDI_JOINT(rightLegHip, RightLegHip),
    VORDI_JOINT(rightLegKnee, RightLegKnee),
    VORDI_JOINT(rightLegAnkle, RightLegAnkle),
    VORDI_JOINT(rightLegFoot, RightLegFoot),
} };

#undef VORDI_JOINT

// Either family from the network record, values as they are.
template<typename Skeleton, typename Joint>
Skeleton Convert(const Network::NetworkData::BodyTrackerData& data, std::shared_ptr<Joint> Skeleton::*JointLink::*family)
{
    // The constructor has already allocated a joint for each row, so the loop can dereference them
    // without a check. They are new objects, and filling them touches no other skeleton.
    Skeleton skeleton;
    skeleton.userId = data.bodyData.bodyId;
    // Three values in braces fit both the vector and the array type, which lets one template serve
    // both families.
    skeleton.headInTrackerRef = { data.headInTrackerRefX, data.headInTrackerRefY, data.headInTrackerRefZ };
    for (const JointLink& link : JointLinks) {
        const JointData& joint = data.bodyData.*link.network;
        // The family argument picks a column of the table: for &JointLink::twin, link.*family is
        // link.twin, which then selects the array-based joint in the skeleton.
        Joint& target = *(skeleton.*(link.*family));
        target.position = { joint.X, joint.Y, joint.Z };
        target.confidence = joint.Confidence;
    }
    return skeleton;
}

}

SkeletonData::SkeletonData()
{
    for (const JointLink& link : JointLinks) {
        this->*link.skeleton = std::make_shared<SkeletonJoint>();
    }
}

SkeletonData SkeletonData::ConvertNetworkDataToSkeleton(const Network::NetworkData::BodyTrackerData& data)
{
    return Convert(data, &JointLink::skeleton);
}

BodyDataInfo::BodyDataInfo()
    : bodyData(std::make_shared<SkeletonData>())
    , lastUpdate(std::chrono::system_clock::now())
{
}

// The source's bodyData must not be null, since it is dereferenced to make the new skeleton.
BodyDataInfo::BodyDataInfo(const BodyDataInfo& other)
    : sensorId(other.sensorId)
    , bodyData(std::make_shared<SkeletonData>(*other.bodyData))
    , lastUpdate(other.lastUpdate)
{
}

BodyDataInfo& BodyDataInfo::operator=(const BodyDataInfo& other)
{
    if (this != &other) {
        sensorId = other.sensorId;
        bodyData = std::make_shared<SkeletonData>(*other.bodyData);
        lastUpdate = other.lastUpdate;
    }
    return *this;
}

SystemData::SystemData(const SystemData& other)
{
    bodies.reserve(other.bodies.size());
    for (const auto& body : other.bodies) {
        bodies.push_back(std::make_shared<BodyDataInfo>(*body));
    }
}

SystemData& SystemData::operator=(const SystemData& other)
{
    if (this != &other) {
        // The full copy is built before the old bodies are replaced, so an allocation that throws
        // midway leaves this object as it was.
        SystemData copy(other);
        bodies = std::move(copy.bodies);
    }
    return *this;
}

int SystemData::IsBodyExists(int bodyId, int sensorId) const
{
    if (sensorId == -1) {
        return -1;
    }
    // With bodies (sensor 1, user 7) and (sensor 2, user 7), asking for user 7 on sensor 2 gives
    // 1. Entries and their skeletons must not be null.
    for (size_t i = 0; i < bodies.size(); ++i) {
        if (bodies[i]->sensorId == sensorId && bodies[i]->bodyData->userId == bodyId) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

namespace Tracking {

SkeletonData::SkeletonData()
{
    for (const JointLink& link : JointLinks) {
        // In this namespace SkeletonJoint names the array-based type, the one the twin pointers
        // refer to.
        this->*link.twin = std::make_shared<SkeletonJoint>();
    }
}

SkeletonData SkeletonData::ConvertNetworkDataToSkeleton(const Network::NetworkData::BodyTrackerData& data)
{
    return Convert(data, &JointLink::twin);
}

}

}

#include "Tracking/HalvexPortal/Scripts/Data/SkeletonData.h"

#include "Tracking/HalvexPortal/Scripts/Network/NetworkData.h"

namespace Orvalis {

namespace {

using Network::NetworkData::BodyData;
using Network::NetworkData::JointData;

// Each skeleton joint with the network joint it is read from.
struct JointLink {
    std::shared_ptr<SkeletonJoint> SkeletonData::*skeleton;
    JointData BodyData::*network;
};

constexpr std::array<JointLink, 25> JointLinks { {
    { &SkeletonData::head, &BodyData::Head },
    { &SkeletonData::rightHand, &BodyData::RightHand },
    { &SkeletonData::rightHandTip, &BodyData::RightHandTip },
    { &SkeletonData::rightWrist, &BodyData::RightWrist },
    { &SkeletonData::rightThumb, &BodyData::RightThumb },
    { &SkeletonData::leftHand, &BodyData::LeftHand },
    { &SkeletonData::leftHandTip, &BodyData::LeftHandTip },
    { &SkeletonData::leftWrist, &BodyData::LeftWrist },
    { &SkeletonData::leftThumb, &BodyData::LeftThumb },
    { &SkeletonData::leftElbow, &BodyData::LeftElbow },
    { &SkeletonData::rightElbow, &BodyData::RightElbow },
    { &SkeletonData::spineShoulder, &BodyData::SpineShoulder },
    { &SkeletonData::rightShoulder, &BodyData::RightShoulder },
    { &SkeletonData::leftShoulder, &BodyData::LeftShoulder },
    { &SkeletonData::torso, &BodyData::Torso },
    { &SkeletonData::neck, &BodyData::Neck },
    { &SkeletonData::spineBase, &BodyData::SpineBase },
    { &SkeletonData::leftLegHip, &BodyData::LeftLegHip },
    { &SkeletonData::leftLegKnee, &BodyData::LeftLegKnee },
    { &SkeletonData::leftLegAnkle, &BodyData::LeftLegAnkle },
    { &SkeletonData::leftLegFoot, &BodyData::LeftLegFoot },
    { &SkeletonData::rightLegHip, &BodyData::RightLegHip },
    { &SkeletonData::rightLegKnee, &BodyData::RightLegKnee },
    { &SkeletonData::rightLegAnkle, &BodyData::RightLegAnkle },
    { &SkeletonData::rightLegFoot, &BodyData::RightLegFoot },
} };

}

SkeletonData::SkeletonData()
{
    for (const JointLink& link : JointLinks) {
        this->*link.skeleton = std::make_shared<SkeletonJoint>();
    }
}

SkeletonData SkeletonData::ConvertNetworkDataToSkeleton(const Network::NetworkData::BodyTrackerData& data)
{
    SkeletonData skeleton;
    skeleton.userId = data.bodyData.bodyId;
    skeleton.headInTrackerRef = { data.headInTrackerRefX, data.headInTrackerRefY, data.headInTrackerRefZ };
    for (const JointLink& link : JointLinks) {
        const JointData& joint = data.bodyData.*link.network;
        SkeletonJoint& target = *(skeleton.*link.skeleton);
        target.position = { joint.X, joint.Y, joint.Z };
        target.confidence = joint.Confidence;
    }
    return skeleton;
}

BodyDataInfo::BodyDataInfo()
    : bodyData(std::make_shared<SkeletonData>())
    , lastUpdate(std::chrono::system_clock::now())
{
}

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
    for (size_t i = 0; i < bodies.size(); ++i) {
        if (bodies[i]->sensorId == sensorId && bodies[i]->bodyData->userId == bodyId) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

}

/*
 * Links the app to a control-centre client. Sends and subscriptions are handed straight to the
 * client, while its option, coin and body data are copied into public fields at each physics step.
 * Bodies reach trackersInfo either from the client or through SetTrackersInfo, and
 * useExternalDataSource keeps the physics step from overwriting the latter. AttachClient has to
 * come before Init, the sends and the subscriptions, because what is asked for without a client is
 * dropped, not queued.
 */
#include "Tracking/HalvexPortal/Scripts/Network/HalvexPortalNetwork.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace Orvalis {

// Readers that come before the first step find an empty set.
HalvexPortalNetwork::HalvexPortalNetwork()
    : trackersInfo(std::make_shared<SystemsMap>())
    , prevBodyInfo(std::make_shared<SystemsMap>())
{
}

HalvexPortalNetwork::~HalvexPortalNetwork() = default;

// The port and address are only logged and stored; the client is not given them here.
void HalvexPortalNetwork::Init(int newPort, const std::string& newIpAddress)
{
    engine::Log::Info("[HalvexPortalNetwork] Init HalvexPortal network on port:" + std::to_string(newPort) + " and ip:" + newIpAddress);
    port = newPort;
    ipAddress = newIpAddress;
    if (client) {
        client->SendGameState(Network::NetworkData::AppState::CONNECTED);
        trackersInfo = client->SystemsTrackersInfo();
    }
}

// Replacing a client destroys the previous one, and handlers subscribed on it do not carry over.
void HalvexPortalNetwork::AttachClient(std::unique_ptr<ControlCentreClient> newClient) { client = std::move(newClient); }

// An attached client decides alone: while its link is down the answer is false, even with
// useExternalDataSource set.
bool HalvexPortalNetwork::IsConnected() const { return client ? client->IsConnected() : useExternalDataSource; }

void HalvexPortalNetwork::copyDataFromClient()
{
    if (client) {
        // Shares the client's map instead of copying it. prevBodyInfo is not touched on this path.
        trackersInfo = client->SystemsTrackersInfo();
    }
}

void HalvexPortalNetwork::AcknowledgeOption()
{
    if (client) {
        client->AcknowledgeOption();
    }
}

namespace {

// Builds a new map with a new SystemData for each entry, so replacing entries in the source later
// does not show in the copy. Each entry is dereferenced, so the source must hold no null system.
std::shared_ptr<const SystemsMap> CopyOf(const SystemsMap& source)
{
    auto copy = std::make_shared<SystemsMap>();
    for (const auto& [id, system] : source) {
        (*copy)[id] = std::make_shared<const SystemData>(*system);
    }
    return copy;
}

}

void HalvexPortalNetwork::SetTrackersInfo(const SystemsMap& info)
{
    // Both copies are finished before either member changes. An exception while copying therefore
    // leaves the old pair in place, and `info` may even refer to one of the two current maps,
    // which the assignments below could otherwise destroy before it was read.
    auto previous = CopyOf(*trackersInfo);
    auto current = CopyOf(info);
    prevBodyInfo = std::move(previous);
    trackersInfo = std::move(current);
}

// NOTE: the hips and legs stand at o.z + h.z, not at the head's depth: for a
// zero offset both are -1.7, for o.z = -1 the legs are a metre behind.
std::shared_ptr<BodyDataInfo> HalvexPortalNetwork::GetStdBody(glm::vec3 o, int sensorId) const
{
    auto body = std::make_shared<BodyDataInfo>();
    body->sensorId = sensorId;
    SkeletonData& s = *body->bodyData;
    // o.y is the height of the feet and the head stands 1.7 above it. For o = (1, 0, 0) the head
    // is at (1, 1.7, -1.7) and the left hand at (0.6, 1.2, -1.7).
    const glm::vec3 h { o.x, o.y + 1.7f, o.z - 1.7f };
    s.head->position = h;
    s.neck->position = { h.x, h.y - 0.15f, h.z };
    s.leftHand->position = { o.x - 0.4f, o.y + 1.2f, h.z };
    s.rightHand->position = { o.x + 0.4f, o.y + 1.2f, h.z };
    // Wrists, tips and thumbs are placed relative to the hands, so the hands must be set first.
    // With a zero offset the left hand has x = -0.4, its wrist -0.3, and its tip and thumb, which
    // share one position, -0.43.
    const glm::vec3 l = s.leftHand->position;
    const glm::vec3 r = s.rightHand->position;
    s.leftWrist->position = { l.x + 0.1f, l.y, l.z };
    s.rightWrist->position = { r.x - 0.1f, r.y, r.z };
    s.leftHandTip->position = s.leftThumb->position = { l.x - 0.03f, l.y + 0.03f, l.z + 0.03f };
    s.rightHandTip->position = s.rightThumb->position = { r.x + 0.03f, r.y + 0.03f, r.z + 0.03f };
    s.leftElbow->position = { o.x - 0.3f, o.y + 1.4f, h.z };
    s.rightElbow->position = { o.x + 0.3f, o.y + 1.4f, h.z };
    s.leftShoulder->position = { h.x - 0.2f, o.y + 1.5f, h.z };
    s.rightShoulder->position = { h.x + 0.2f, o.y + 1.5f, h.z };
    s.spineShoulder->position = { h.x, o.y + 1.5f, h.z };
    s.torso->position = { h.x, o.y + 1.2f, h.z };
    s.spineBase->position = { h.x, o.y + 0.9f, h.z };
    const float hipZ = o.z + h.z;
    // Each leg is a straight vertical line: its four joints share x and z and differ only in
    // height, from 0.8 at the hip down to o.y at the foot.
    const auto leg = [&](SkeletonJoint& hip, SkeletonJoint& knee, SkeletonJoint& ankle, SkeletonJoint& foot, float x) {
        hip.position = { x, o.y + 0.8f, hipZ };
        knee.position = { x, o.y + 0.5f, hipZ };
        ankle.position = { x, o.y + 0.1f, hipZ };
        foot.position = { x, o.y, hipZ };
    };
    leg(*s.leftLegHip, *s.leftLegKnee, *s.leftLegAnkle, *s.leftLegFoot, o.x - 0.25f);
    leg(*s.rightLegHip, *s.rightLegKnee, *s.rightLegAnkle, *s.rightLegFoot, o.x + 0.25f);
    body->lastUpdate = GetWorld().GetClock().Now();
    return body;
}

void HalvexPortalNetwork::SendGameState(Network::NetworkData::AppState state)
{
    // Forward runs the lambda before it returns, so capturing the arguments by reference is enough
    // here and in the forwarders below.
    Forward([&](ControlCentreClient& c) { c.SendGameState(state); });
}

void HalvexPortalNetwork::SendPaymentRequest(Network::NetworkData::AskPaymentType type, int valueInCents)
{
    Forward([&](ControlCentreClient& c) { c.SendPaymentRequest(type, valueInCents); });
}

void HalvexPortalNetwork::SendActivateCoins(bool activate)
{
    Forward([&](ControlCentreClient& c) { c.SendActivateCoins(activate); });
}

void HalvexPortalNetwork::SendSensorInfo(int SystemID, int SensorID, float x, float y, float z, float angle, float pitch)
{
    Forward([&](ControlCentreClient& c) { c.SendSensorInfo(SystemID, SensorID, x, y, z, angle, pitch); });
}

void HalvexPortalNetwork::SendSessionInfo(const std::string& app, const std::string& scene, int price, int nbPlayers,
    std::chrono::system_clock::time_point date)
{
    Forward([&](ControlCentreClient& c) { c.SendSessionInfo(app, scene, price, nbPlayers, date); });
}

void HalvexPortalNetwork::SendWebPOSTData(const std::string& phpFile, const std::string& json)
{
    Forward([&](ControlCentreClient& c) { c.SendWebPOSTData(phpFile, json); });
}

void HalvexPortalNetwork::SendSessionEndInfo(int bonus, Network::NetworkData::SessionExitState exitState)
{
    Forward([&](ControlCentreClient& c) { c.SendSessionEndInfo(bonus, exitState); });
}

void HalvexPortalNetwork::SendTickets(int playerId, int nbTickets)
{
    Forward([&](ControlCentreClient& c) { c.SendTickets(playerId, nbTickets); });
}

void HalvexPortalNetwork::SendSystemOrder(Network::NetworkData::SystemOrder order)
{
    Forward([&](ControlCentreClient& c) { c.SendSystemOrder(order); });
}

// Amber comes before white here, while DMXRGBWAUVData stores white first. All six channels are
// uint8_t, so the compiler will not notice a swap.
void HalvexPortalNetwork::SendDMXRGBWAUVInfo(int device, uint8_t red, uint8_t green, uint8_t blue, uint8_t amber, uint8_t white, uint8_t uv)
{
    Forward([&](ControlCentreClient& c) { c.SendDMXRGBWAUVInfo(device, red, green, blue, amber, white, uv); });
}

void HalvexPortalNetwork::SubscribeToCoinsEvents(decltype(ControlCentreClient::newCoins)::Handler handler)
{
    // The handler is moved into the client's own event, so the subscription belongs to that
    // client. Without one the handler is discarded, and attaching a client later does not bring it
    // back.
    Forward([&](ControlCentreClient& c) { c.newCoins.Add(std::move(handler)); });
}

void HalvexPortalNetwork::SubscribeToSwipeEvents(decltype(ControlCentreClient::swipe)::Handler handler)
{
    Forward([&](ControlCentreClient& c) { c.swipe.Add(std::move(handler)); });
}

void HalvexPortalNetwork::SubscribeToCBPaymentEvents(decltype(ControlCentreClient::cbPayment)::Handler handler)
{
    Forward([&](ControlCentreClient& c) { c.cbPayment.Add(std::move(handler)); });
}

void HalvexPortalNetwork::SubscribeToOptionEvents(decltype(ControlCentreClient::newOption)::Handler handler)
{
    Forward([&](ControlCentreClient& c) { c.newOption.Add(std::move(handler)); });
}

void HalvexPortalNetwork::SubscribeToTicketsUsedEvents(decltype(ControlCentreClient::ticketsUsed)::Handler handler)
{
    Forward([&](ControlCentreClient& c) { c.ticketsUsed.Add(std::move(handler)); });
}

void HalvexPortalNetwork::SubscribeToExteriorConnectionStateEvents(
    decltype(ControlCentreClient::newExteriorConnectionState)::Handler handler)
{
    Forward([&](ControlCentreClient& c) { c.newExteriorConnectionState.Add(std::move(handler)); });
}

void HalvexPortalNetwork::FixedUpdate()
{
    // Without a client the copied fields keep their last values.
    if (!client) {
        return;
    }
    // Fetched once into a local, so the test and the log line use the same text. An error does not
    // end the step; the copies below still happen.
    if (std::string error = client->GetErrorMessage(); !error.empty()) {
        engine::Log::Error("[HalvexPortalNetwork] : " + error);
    }
    // Options and coins come from the client even when the bodies have another source; the flag
    // below guards the bodies only.
    currentOption = client->currentOption;
    currentCoinsValue = client->currentCoinsValue;
    currentOptionValue = client->currentOptionValue;
    if (!useExternalDataSource) {
        copyDataFromClient();
    }
}

void HalvexPortalNetwork::OnDisable()
{
    if (client) {
        // The client is stopped but not released, so later calls on the hub still reach it.
        client->Stop();
    }
}

}

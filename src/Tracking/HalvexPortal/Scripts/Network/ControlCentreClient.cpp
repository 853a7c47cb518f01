/*
 * Turns calls of the app into typed records for the control centre, and turns received messages
 * into stored values and events. Outgoing calls fill one record and pass through SendRecord.
 * Incoming messages start with a four-byte type that selects the record to read; its values are
 * stored where the hub polls them, then the matching event is raised on the same thread. Tracked
 * bodies take a longer path: they are mirrored, converted and merged into a copy of the current
 * map, which then replaces the published one under a lock.
 */
#include "Tracking/HalvexPortal/Scripts/Network/ControlCentreClient.h"

#include <algorithm>
#include <iostream>

namespace Orvalis {

namespace ND = Network::NetworkData;

// Start is called here and not by the base constructor, since virtual calls made during base
// construction would not reach this class's overrides.
ControlCentreClient::ControlCentreClient(int port, std::string ip, std::string name, Options options, Clock clock)
    : Network::Client(port, std::move(ip), std::move(name), std::move(options))
    , clock_(clock ? std::move(clock) : Clock([] { return std::chrono::system_clock::now(); }))
    , systemsTrackersInfo_(std::make_shared<SystemsMap>())
{
    // The map exists before the check thread can connect and decode.
    Start();
}

// Stop runs while the events, the map and the overrides of this class still exist; in the base
// destructor they would already be gone.
ControlCentreClient::~ControlCentreClient() { Stop(); }

template<typename T>
void ControlCentreClient::SendRecord(ND::MessageType type, const T& record)
{
    SendMsg(type, ND::getBytesFromData(record));
}

void ControlCentreClient::SendGameState(ND::AppState state) { SendRecord(ND::MessageType::GameState, ND::GameStateData { state }); }

void ControlCentreClient::SendPing(int frame) { SendRecord(ND::MessageType::Ping, ND::PingData { frame }); }

void ControlCentreClient::SendPaymentRequest(ND::AskPaymentType type, int valueInCents)
{
    SendRecord(ND::MessageType::AskPayment, ND::AskPaymentData { type, valueInCents });
}

void ControlCentreClient::SendActivateCoins(bool activate)
{
    SendRecord(ND::MessageType::ActivateCoins, ND::ActivateCoinsData { activate ? 1 : 0 });
}

void ControlCentreClient::SendTickets(int playerId, int nbTickets)
{
    SendRecord(ND::MessageType::Tickets, ND::TicketsData { playerId, nbTickets });
}

void ControlCentreClient::SendSessionInfo(const std::string& app, const std::string& scene, int price, int nbPlayers,
    std::chrono::system_clock::time_point date)
{
    ND::SessionData record;
    record.sysId = 0;
    // Unlike in SendWebPOSTData, a text that had to be cut is not logged here.
    ND::SetText(record.app, app);
    ND::SetText(record.scene, scene);
    record.price = price;
    record.nbPlayers = nbPlayers;
    record.date = ND::ToOleDate(date);
    SendRecord(ND::MessageType::Session, record);
}

void ControlCentreClient::SendSessionEndInfo(int bonus, ND::SessionExitState exitState)
{
    SendRecord(ND::MessageType::SessionEnd, ND::SessionEndData { 0, exitState, bonus });
}

void ControlCentreClient::SendSensorInfo(int SystemID, int SensorID, float x, float y, float z, float angle, float pitch)
{
    // The values are matched to the fields by position. Several neighbours share a type, so
    // reordering the record would still compile and send them in the wrong places.
    SendRecord(ND::MessageType::UpdateSensor, ND::UpdateSensorData { SystemID, SensorID, x, y, z, angle, pitch });
}

void ControlCentreClient::SendSystemOrder(ND::SystemOrder order) { SendRecord(ND::MessageType::SystemOrder, ND::SystemOrderData { order }); }

void ControlCentreClient::SendDMXRGBWAUVInfo(int device, uint8_t red, uint8_t green, uint8_t blue, uint8_t amber, uint8_t white, uint8_t uv)
{
    // The record holds white before amber; the arguments give amber first.
    ND::DMXRGBWAUVData record;
    // Assigning by field name keeps the channels apart; they share one type, so a swap in a brace
    // list would go unnoticed.
    record.device = device;
    record.red = red;
    record.green = green;
    record.blue = blue;
    record.white = white;
    record.amber = amber;
    record.uv = uv;
    SendRecord(ND::MessageType::DMXRGBWAUV, record);
}

void ControlCentreClient::SendWebPOSTData(const std::string& phpFile, const std::string& json)
{
    ND::WebPOSTData record;
    if (ND::SetText(record.phpFile, phpFile)) {
        Log("WebPOST file name cut to " + std::to_string(sizeof record.phpFile - 1) + " bytes", Log::LogLevel::Warning);
    }
    if (ND::SetText(record.json, json)) {
        Log("WebPOST json of " + std::to_string(json.size()) + " bytes cut to " + std::to_string(sizeof record.json - 1) + " bytes",
            Log::LogLevel::Warning);
    }
    SendRecord(ND::MessageType::WebPOST, record);
}

void ControlCentreClient::NewConnectionReady(Network::Connection& connection)
{
    std::cout << "Connection is ready to use with :" << connection.Name() << std::endl;
}

void ControlCentreClient::DecodeMessage(const std::string&, std::vector<uint8_t> message)
{
    // Stays -1 when the message is too short to hold a type.
    int32_t type = -1;
    if (message.size() >= sizeof type) {
        std::memcpy(&type, message.data(), sizeof type);
    }
    // A record shorter than its size reads as all zero.
    std::span<const uint8_t> body = message.size() >= 4 ? std::span<const uint8_t>(message).subspan(4) : std::span<const uint8_t>();
    auto read = [&]<typename T>(T record) {
        ND::GetDataFromBytes(body, record);
        return record;
    };

    switch (static_cast<ND::MessageType>(type)) {
    case ND::MessageType::Option: {
        auto record = read(ND::OptionData {});
        // Stored before the event, so a handler that reads the fields finds the new option.
        // AcknowledgeOption later clears the option but leaves its value.
        currentOption = record.option;
        currentOptionValue = record.value;
        newOption.Invoke(record.option, record.value);
        break;
    }
    case ND::MessageType::Coin: {
        auto record = read(ND::CoinData {});
        // The fields add up over messages while the event carries the amounts of this one: 5 coins
        // and then 3 leave 8 here and raise events with 5 and 3. Each addition is one atomic step,
        // so a change from another thread is not lost.
        currentCoinsValue += record.coinsValue;
        currentTokensValue += record.tokens;
        newCoins.Invoke(record.coinsValue, record.tokens);
        break;
    }
    case ND::MessageType::ExteriorConnectionState: {
        auto r = read(ND::ExteriorConnectionStateData {});
        ProjectorFlags power {};
        ProjectorFlags stereo {};
        ProjectorLamps lamps {};
        const ND::bool32* powerFields = &r.projector0_PowState;
        const ND::bool32* stereoFields = &r.projector0_3DState;
        const int32_t* lampFields = &r.projector0_LampState;
        // Keeps the index inside the five slots: a count of 7 fills five, a negative one none.
        // Slots past the count stay false or 0, and the event passes the count on as received.
        int filled = std::clamp(r.nbProjectors, 0, 5);
        for (int i = 0; i < filled; ++i) {
            power[i] = powerFields[i] != 0;
            stereo[i] = stereoFields[i] != 0;
            lamps[i] = lampFields[i];
        }
        newExteriorConnectionState.Invoke(r.internetState != 0, r.isUseCB != 0, r.cbState != 0, r.isUseCoin != 0, r.coinState != 0,
            r.isUseSwipe != 0, r.swipeState != 0, r.trackerState != 0, r.isTrackerFreezed != 0, r.nbProjectors, power, stereo, lamps);
        break;
    }
    case ND::MessageType::Body:
        UpdateBodyData(read(ND::BodyTrackerData {}));
        break;
    case ND::MessageType::CBPayment:
        cbPayment.Invoke(read(ND::CBPaymentData {}).valueInCents);
        break;
    case ND::MessageType::Swipe: {
        auto record = read(ND::SwipeData {});
        swipe.Invoke(record.playerId, record.value);
        break;
    }
    case ND::MessageType::TicketsCredited: {
        auto record = read(ND::TicketsCreditedData {});
        ticketsUsed.Invoke(record.playerId, record.value);
        break;
    }
    default:
        // A type without a case raises no event and returns before the message is counted.
        SetErrorMessage("");
        return;
    }
    ++nbMessages;
}

void ControlCentreClient::UpdateBodyData(ND::BodyTrackerData data)
{
    // The record was taken by value, so mirroring changes this copy alone. It has to come before
    // the conversion below, which builds the skeleton from these joints.
    ND::JointData* joints = data.bodyData.Joints();
    for (int i = 0; i < ND::BodyData::JointCount; ++i) {
        joints[i].X = -joints[i].X;
    }
    auto now = clock_();
    auto body = std::make_shared<BodyDataInfo>();
    body->sensorId = data.sensorId;
    body->bodyData = std::make_shared<SkeletonData>(SkeletonData::ConvertNetworkDataToSkeleton(data));
    body->lastUpdate = now;

    // Only the reading thread writes the map, so the one it read stays the newest.
    std::shared_ptr<const SystemsMap> published = SystemsTrackersInfo();
    // Copying the map copies only pointers to its systems, which readers of the old map still
    // share. The changed system is therefore built as a new object, and its bodies are replaced,
    // not edited.
    auto working = std::make_shared<SystemsMap>(*published);
    auto system = std::make_shared<SystemData>();
    if (auto found = working->find(data.systemId); found != working->end()) {
        system->bodies = found->second->bodies;
    }
    // A body is matched by user and sensor together, so one user seen by two sensors has two
    // entries.
    int index = system->IsBodyExists(body->bodyData->userId, body->sensorId);
    if (index < 0) {
        system->bodies.push_back(body);
    } else {
        system->bodies[static_cast<size_t>(index)] = body;
    }
    // A body exactly 500 ms old stays, one of 501 ms goes; the body just stored has age 0 and
    // survives. Only this record's system is swept, the others keep their bodies until one arrives
    // for them.
    std::erase_if(system->bodies, [&](const std::shared_ptr<BodyDataInfo>& b) { return now - b->lastUpdate > BodyLifetime; });
    (*working)[data.systemId] = std::move(system);

    // Only the pointer swap needs the lock. The old map is still held by published, which is
    // released after the lock, so freeing it does not hold up readers.
    std::lock_guard lock(bodiesMutex_);
    systemsTrackersInfo_ = std::move(working);
}

std::shared_ptr<const SystemsMap> ControlCentreClient::SystemsTrackersInfo() const
{
    std::lock_guard lock(bodiesMutex_);
    return systemsTrackersInfo_;
}

}

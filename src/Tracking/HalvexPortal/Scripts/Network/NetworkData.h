#pragma once

#include "Tracking/HalvexPortal/Scripts/Data/SkeletonData.h"

#include <bit>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

// The records of the control-centre protocol, laid out byte for byte as they
// travel: little-endian, each field aligned to its own size, each record padded
// to a multiple of its largest field. The C++ structs below have exactly that
// layout on the targets we build for, which the static_asserts pin down, so a
// record goes on the wire with one copy.
namespace Orvalis::Network::NetworkData {

static_assert(std::endian::native == std::endian::little, "records are copied as they lie in memory");

enum class DataType : int32_t { Message = 0, Ping = 1, Pong = 2, Greeting = 3, Undefined = 4 };

enum class MessageType : int32_t {
    Kinect = 0,
    Tracker = 1,
    Option = 2,
    GameState = 3,
    Ping = 4,
    LaunchGame = 5,
    StopGame = 6,
    Coin = 7,
    HandGesture = 8,
    Gesture = 9,
    AskPayment = 10,
    ExteriorConnectionState = 11,
    RawBody = 12,
    Body = 13,
    TrackerConfig = 14,
    ActivateCoins = 15,
    CBPayment = 16,
    Swipe = 17,
    ComputerStop = 18,
    Tickets = 19,
    TicketsCredited = 20,
    Session = 21,
    SessionEnd = 22,
    UpdateSensor = 23,
    SystemOrder = 24,
    TrackerStatus = 25,
    DMXRGBWAUV = 26,
    WebPOST = 27,
};

enum class AppState : int32_t { DISCONNECTED = 0, CONNECTED = 1, WAITINGFORPLAYERS = 2, RUNNING = 3, CONTINUE = 4 };
enum class AskPaymentType : int32_t { CB = 0, Coins = 1 };
enum class SessionExitState : int32_t { Ok = 0, Continue = 1, StopBeforeEnd = 2 };
enum class SystemOrder : int32_t { SLEEP = 0, AWAKE = 1 };
enum class TrackerType : int32_t { ART = 0, IOTracker = 1 };
enum class Hand : int32_t { Left = 0, Right = 1 };
enum class HandGesture : int32_t { Unknown = 0, NotTracked = 1, Open = 2, Closed = 3, Lasso = 4 };
enum class TrackingConfidence : int32_t { Low = 0, High = 1 };
enum class Gestures : int32_t {
    JoinedHands = 0,
    WaveRight = 1,
    WaveLeft = 2,
    Menu = 3,
    SwipeLeft = 4,
    SwipeRight = 5,
    EasySwipeLeft = 6,
    EasySwipeRight = 7,
    SwipeUp = 8,
    SwipeDown = 9,
    ZoomIn = 10,
    ZoomOut = 11,
};

// 1 for true, 0 for false; a reader takes any non-zero value as true.
using bool32 = int32_t;

struct GameStateData {
    AppState appState { AppState::DISCONNECTED };
};

struct PingData {
    int32_t frame { 0 };
};

struct OptionData {
    int32_t option { 0 };
    int32_t padding { 0 };
    double value { 0 };
};

struct CoinData {
    int32_t coinsValue { 0 };
    int32_t tokens { 0 };
};

struct ActivateCoinsData {
    bool32 activate { 0 };
};

struct AskPaymentData {
    AskPaymentType type { AskPaymentType::CB };
    int32_t valueInCents { 0 };
};

struct CBPaymentData {
    int32_t valueInCents { 0 };
};

struct SwipeData {
    int32_t playerId { 0 };
    int32_t value { 0 };
};

struct TicketsData {
    int32_t playerId { 0 };
    int32_t nbTickets { 0 };
};

struct TicketsCreditedData {
    int32_t playerId { 0 };
    int32_t value { 0 };
};

struct SystemOrderData {
    SystemOrder order { SystemOrder::SLEEP };
};

struct DMXRGBWAUVData {
    int32_t device { 0 };
    uint8_t red { 0 };
    uint8_t green { 0 };
    uint8_t blue { 0 };
    uint8_t white { 0 };
    uint8_t amber { 0 };
    uint8_t uv { 0 };
    uint8_t padding[2] {};
};

struct UpdateSensorData {
    int32_t SystemID { 0 };
    int32_t SensorID { 0 };
    float x { 0 };
    float y { 0 };
    float z { 0 };
    float angle { 0 };
    float pitch { 0 };
};

struct SessionData {
    int32_t sysId { 0 };
    char app[256] {};
    char scene[256] {};
    int32_t price { 0 };
    int32_t nbPlayers { 0 };
    int32_t padding { 0 };
    // OLE Automation date: days since 30 December 1899, the fraction is the time of day.
    double date { 0 };
};

struct SessionEndData {
    int32_t sysId { 0 };
    SessionExitState exitState { SessionExitState::Ok };
    int32_t bonus { 0 };
};

struct WebPOSTData {
    char phpFile[256] {};
    char json[4096] {};
};

struct TrackerStatusData {
    int32_t sensorId { 0 };
    char status[256] {};
};

struct LaunchGameData {
    char game[256] {};
    char arguments[256] {};
};

struct TrackerData {
    TrackerType type { TrackerType::ART };
    int32_t bodyId { 0 };
    float x { 0 }, y { 0 }, z { 0 }, h { 0 }, p { 0 }, r { 0 };
};

struct HandGestureData {
    Hand hand { Hand::Left };
    HandGesture state { HandGesture::Unknown };
    TrackingConfidence confidence { TrackingConfidence::Low };
};

struct GestureData {
    Gestures gesture { Gestures::JoinedHands };
};

struct ExteriorConnectionStateData {
    bool32 internetState { 0 };
    bool32 isUseCB { 0 };
    bool32 cbState { 0 };
    bool32 isUseCoin { 0 };
    bool32 coinState { 0 };
    bool32 isUseSwipe { 0 };
    bool32 swipeState { 0 };
    bool32 trackerState { 0 };
    bool32 isTrackerFreezed { 0 };
    int32_t nbProjectors { 0 };
    bool32 projector0_PowState { 0 }, projector1_PowState { 0 }, projector2_PowState { 0 }, projector3_PowState { 0 }, projector4_PowState { 0 };
    bool32 projector0_3DState { 0 }, projector1_3DState { 0 }, projector2_3DState { 0 }, projector3_3DState { 0 }, projector4_3DState { 0 };
    int32_t projector0_LampState { 0 }, projector1_LampState { 0 }, projector2_LampState { 0 }, projector3_LampState { 0 }, projector4_LampState { 0 };
};

// One joint of a network body: its network name followed by X, Y, Z and Confidence.
struct JointData {
    float X { 0 };
    float Y { 0 };
    float Z { 0 };
    float Confidence { 0 };
};

struct BodyData {
    int32_t bodyId { 0 };
    JointData Head, Neck, RightThumb, RightHandTip, RightHand, RightWrist, RightElbow, RightShoulder;
    JointData LeftThumb, LeftHandTip, LeftHand, LeftWrist, LeftElbow, LeftShoulder;
    JointData SpineShoulder, Torso, SpineBase;
    JointData LeftLegHip, LeftLegKnee, LeftLegAnkle, LeftLegFoot;
    JointData RightLegHip, RightLegKnee, RightLegAnkle, RightLegFoot;

    // The 25 joints in record order.
    static constexpr int JointCount = 25;
    JointData* Joints() { return &Head; }
    const JointData* Joints() const { return &Head; }
};

struct KinectJoint {
    float X { 0 };
    float Y { 0 };
    float Z { 0 };
};

struct KinectTrackerData {
    int32_t bodyId { 0 };
    KinectJoint trackerHead, trackerRightHand, trackerLeftHand, trackerLeftElbow, trackerRightElbow, trackerRightShoulder, trackerLeftShoulder;
    KinectJoint trackerTorso, trackerLeftLegHip, trackerLeftLegKnee, trackerLeftLegFoot, trackerRightLegHip, trackerRightLegKnee, trackerRightLegFoot;
};

struct BodyTrackerData {
    int32_t systemId { 0 };
    int32_t sensorId { 0 };
    int32_t nbTrackedBody { 0 };
    float headInTrackerRefX { 0 };
    float headInTrackerRefY { 0 };
    float headInTrackerRefZ { 0 };
    BodyData bodyData;

    // The record as a skeleton of the protocol side's twin family.
    ::Orvalis::Tracking::SkeletonData ConvertNetworkDataToSkeleton() const
    {
        return ::Orvalis::Tracking::SkeletonData::ConvertNetworkDataToSkeleton(*this);
    }
};

// The layouts as they travel: sizes and the offsets that padding could move.
static_assert(sizeof(GameStateData) == 4);
static_assert(sizeof(PingData) == 4);
static_assert(sizeof(OptionData) == 16 && offsetof(OptionData, value) == 8);
static_assert(sizeof(CoinData) == 8 && offsetof(CoinData, tokens) == 4);
static_assert(sizeof(ActivateCoinsData) == 4);
static_assert(sizeof(AskPaymentData) == 8 && offsetof(AskPaymentData, valueInCents) == 4);
static_assert(sizeof(CBPaymentData) == 4);
static_assert(sizeof(SwipeData) == 8 && offsetof(SwipeData, value) == 4);
static_assert(sizeof(TicketsData) == 8 && offsetof(TicketsData, nbTickets) == 4);
static_assert(sizeof(TicketsCreditedData) == 8 && offsetof(TicketsCreditedData, value) == 4);
static_assert(sizeof(SystemOrderData) == 4);
static_assert(sizeof(DMXRGBWAUVData) == 12 && offsetof(DMXRGBWAUVData, red) == 4 && offsetof(DMXRGBWAUVData, white) == 7
    && offsetof(DMXRGBWAUVData, amber) == 8 && offsetof(DMXRGBWAUVData, uv) == 9);
static_assert(sizeof(UpdateSensorData) == 28 && offsetof(UpdateSensorData, x) == 8 && offsetof(UpdateSensorData, pitch) == 24);
static_assert(sizeof(SessionData) == 536 && offsetof(SessionData, app) == 4 && offsetof(SessionData, scene) == 260
    && offsetof(SessionData, price) == 516 && offsetof(SessionData, nbPlayers) == 520 && offsetof(SessionData, date) == 528);
static_assert(sizeof(SessionEndData) == 12 && offsetof(SessionEndData, exitState) == 4 && offsetof(SessionEndData, bonus) == 8);
static_assert(sizeof(WebPOSTData) == 4352 && offsetof(WebPOSTData, json) == 256);
static_assert(sizeof(TrackerStatusData) == 260 && offsetof(TrackerStatusData, status) == 4);
static_assert(sizeof(LaunchGameData) == 512 && offsetof(LaunchGameData, arguments) == 256);
static_assert(sizeof(TrackerData) == 32 && offsetof(TrackerData, x) == 8 && offsetof(TrackerData, r) == 28);
static_assert(sizeof(HandGestureData) == 12 && offsetof(HandGestureData, confidence) == 8);
static_assert(sizeof(GestureData) == 4);
static_assert(sizeof(ExteriorConnectionStateData) == 100 && offsetof(ExteriorConnectionStateData, isTrackerFreezed) == 32
    && offsetof(ExteriorConnectionStateData, nbProjectors) == 36 && offsetof(ExteriorConnectionStateData, projector0_PowState) == 40
    && offsetof(ExteriorConnectionStateData, projector0_3DState) == 60 && offsetof(ExteriorConnectionStateData, projector0_LampState) == 80
    && offsetof(ExteriorConnectionStateData, projector4_LampState) == 96);
static_assert(sizeof(BodyData) == 404 && offsetof(BodyData, Head) == 4 && offsetof(BodyData, Neck) == 20
    && offsetof(BodyData, RightLegFoot) == 4 + 16 * 24);
static_assert(sizeof(KinectTrackerData) == 172 && offsetof(KinectTrackerData, trackerRightLegFoot) == 4 + 12 * 13);
static_assert(sizeof(BodyTrackerData) == 428 && offsetof(BodyTrackerData, headInTrackerRefX) == 12
    && offsetof(BodyTrackerData, headInTrackerRefZ) == 20 && offsetof(BodyTrackerData, bodyData) == 24);

template<typename T>
concept Record = std::is_trivially_copyable_v<T> && std::is_standard_layout_v<T>;

// A new byte array of the record's size holding its layout.
template<Record T>
std::vector<uint8_t> getBytesFromData(const T& record)
{
    std::vector<uint8_t> bytes(sizeof(T));
    std::memcpy(bytes.data(), &record, sizeof(T));
    return bytes;
}

// Reads the record's size in bytes from the start of `bytes` into `record`;
// with too few bytes the record is left as it was and the answer is false.
template<Record T>
bool GetDataFromBytes(std::span<const uint8_t> bytes, T& record)
{
    if (bytes.size() < sizeof(T)) {
        return false;
    }
    std::memcpy(&record, bytes.data(), sizeof(T));
    return true;
}

// A message as a Message frame carries it: the int32 message type, then the record's bytes.
std::vector<uint8_t> BuildMessage(MessageType type, std::span<const uint8_t> record);

template<Record T>
std::vector<uint8_t> BuildMessage(MessageType type, const T& record)
{
    return BuildMessage(type, getBytesFromData(record));
}

// Writes `text` into a text field of N bytes: cut to N - 1 bytes, a zero byte
// after it and zeros to the end. True when the text had to be cut.
bool SetText(std::span<char> field, std::string_view text);

// The text of a field, up to its first zero byte (or its whole length).
std::string GetText(std::span<const char> field);

// The date-time as an OLE Automation date, taken as given (no time-zone
// change): 1899-12-30 00:00 is 0, and the fraction is the time of day.
double ToOleDate(std::chrono::system_clock::time_point date);

}

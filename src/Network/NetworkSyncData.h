#pragma once

#include "engine/core/Math.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// The sync message format shared by the tablet and the headset. A message is
// a 4-byte message type followed by exactly one fixed-layout record; both
// devices run this code, so writer and reader always agree on the layout.
//
// Wire encodings, all little-endian whatever the host:
// - integer, enumeration value: signed 32-bit;
// - flag: 32-bit, written 1 or 0, read as true when not 0;
// - real: IEEE 754 single precision;
// - vector: three reals x, y, z; rotation: four reals x, y, z, w;
// - text: 64 bytes of UTF-8, at most 63 of text, a zero byte, then zeros.
//
// Decoding reads peer data: every read is bounded by the buffer, a payload
// shorter than its record decodes to the all-zero record (the receiver then
// acts on that record, for example it ignores an empty car id), and bytes
// after the record are ignored.
class NetworkSyncData {
public:
    using Bytes = std::vector<std::uint8_t>;
    using ByteView = std::span<const std::uint8_t>;

    // Width of every text field on the wire, its zero byte included.
    static constexpr std::size_t TextSize = 64;
    // Width of the message type in front of every message.
    static constexpr std::size_t HeaderSize = 4;

    // Enumerations. The values are the wire integers.
    enum class MessageType : std::int32_t {
        HEADSETPOS = 0,
        AXS = 1,
        USP = 2,
        CAR = 3,
        CARPOS = 4,
        ROOTPOS = 5,
        CARCONFIG = 6,
        CARANIMATION = 7,
        RESETPOS = 8, // header only
        TRUNKDEMO = 9,
        DRIVERVIEW = 10, // header only
        NORMALVIEW = 11, // header only
        ACTIVATEUSP = 12,
        MENU = 13,
        DEVICE = 14,
        CUSTOMIZEUI = 15,
        AXSUI = 16,
        VERSIONMENU = 17,
        OBJECT = 18,
        LANGUAGE = 19,
        PATH = 20,
        ANIMATION = 21,
        VIDEO = 22,
        PASSTROUGH = 23, // opaque bytes of any length
        UNKNOWN = 24, // never sent
    };

    // The screen shown on the device that sends MENU.
    enum class MenuType : std::int32_t {
        CARSELECT = 0,
        VERSIONSELECT = 1,
        USP = 2,
        AXS = 3,
        CUSTOMIZE = 4,
        BOOT = 5,
        VIEW = 6,
        SETTINGS = 7,
        SETTINGS_REGIONALS = 8,
        SETTINGS_COUNTRY = 9,
        SETTINGS_LANGUAGE = 10,
    };

    // The configurator tab shown. NOTE: its order differs from the
    // configurator panel's own tab enumeration; the screens map one onto the other.
    enum class CustomizeSubMenuType : std::int32_t {
        ENGINE = 0,
        COLOR = 1,
        UPHOLSTERY = 2,
        WHEEL = 3,
        PACKS = 4,
    };

    enum class PathActionType : std::int32_t {
        UPDATE = 0,
        CLEAR = 1,
    };

    // Records. Fields are laid out in declaration order with no gaps; `Size`
    // is the record's width on the wire. Integer fields that hold an
    // enumeration value keep the raw wire integer, so a value a peer sends
    // outside the enumeration reaches the receiver unchanged for it to judge.

    // World poses of the headset wearer's head and hands.
    struct HeadsetData {
        static constexpr std::size_t Size = 84;
        engine::Vec3 position { 0.0f };
        engine::Quat rotation { 0.0f, 0.0f, 0.0f, 0.0f };
        engine::Vec3 rightHandPosition { 0.0f };
        engine::Quat rightHandRotation { 0.0f, 0.0f, 0.0f, 0.0f };
        engine::Vec3 leftHandPosition { 0.0f };
        engine::Quat leftHandRotation { 0.0f, 0.0f, 0.0f, 0.0f };
        bool operator==(const HeadsetData&) const = default;
    };

    struct CarAXSData {
        static constexpr std::size_t Size = 8;
        // Index in the current car's accessory list.
        std::int32_t id { 0 };
        bool activated { false };
        bool operator==(const CarAXSData&) const = default;
    };

    struct CarUSPData {
        static constexpr std::size_t Size = 4;
        // Index of the selling point to open.
        std::int32_t id { 0 };
        bool operator==(const CarUSPData&) const = default;
    };

    struct CarData {
        static constexpr std::size_t Size = 64;
        std::string carId;
        bool operator==(const CarData&) const = default;
    };

    // The current car's pose relative to its parent.
    struct CarPosData {
        static constexpr std::size_t Size = 28;
        engine::Vec3 position { 0.0f };
        engine::Quat rotation { 0.0f, 0.0f, 0.0f, 0.0f };
        bool operator==(const CarPosData&) const = default;
    };

    // The showroom content root's world pose.
    struct RootPosData {
        static constexpr std::size_t Size = 28;
        engine::Vec3 position { 0.0f };
        engine::Quat rotation { 0.0f, 0.0f, 0.0f, 0.0f };
        bool operator==(const RootPosData&) const = default;
    };

    struct CarCustomizeData {
        static constexpr std::size_t Size = 448;
        std::string versionID;
        std::string upholsteryID;
        std::string wheelsID;
        // Each pack id followed by ";"; empty when no pack is chosen.
        std::string packsIDs;
        std::string engineID;
        std::string colorMainId;
        // Empty for a single-tone paint.
        std::string colorSecondaryId;
        bool operator==(const CarCustomizeData&) const = default;
    };

    // The animator trigger just fired on the car body.
    struct CarAnimationData {
        static constexpr std::size_t Size = 64;
        std::string trigger;
        bool operator==(const CarAnimationData&) const = default;
    };

    struct CarTrunkDemoData {
        static constexpr std::size_t Size = 4;
        // Index of the trunk demo shown; -1 when the trunk view is reset.
        std::int32_t demoId { 0 };
        bool operator==(const CarTrunkDemoData&) const = default;
    };

    struct ActivateUSPData {
        static constexpr std::size_t Size = 4;
        // Selling-point markers shown.
        bool activate { false };
        bool operator==(const ActivateUSPData&) const = default;
    };

    // Where the sender's floating menu is and which screen it shows.
    struct MenuData {
        static constexpr std::size_t Size = 108;
        engine::Vec3 position { 0.0f }; // world
        engine::Quat rotation { 0.0f, 0.0f, 0.0f, 0.0f }; // world
        engine::Vec3 scale { 0.0f }; // local
        // A MenuType value.
        std::int32_t currentMenu { 0 };
        // The car whose versions the version chooser shows; empty otherwise.
        std::string carId;
        bool operator==(const MenuData&) const = default;
    };

    struct DeviceData {
        static constexpr std::size_t Size = 4;
        // Battery charge in percent (see BatteryPercent); -100 when unknown.
        std::int32_t battery { 0 };
        bool operator==(const DeviceData&) const = default;
    };

    struct CustomizeUIData {
        static constexpr std::size_t Size = 4;
        // A CustomizeSubMenuType value.
        std::int32_t currentMenu { 0 };
        bool operator==(const CustomizeUIData&) const = default;
    };

    struct AXSUIData {
        static constexpr std::size_t Size = 4;
        // The accessories panel shows the interior tab (false: exterior).
        bool interior { false };
        bool operator==(const AXSUIData&) const = default;
    };

    struct VersionMenuData {
        static constexpr std::size_t Size = 4;
        bool open { false };
        bool operator==(const VersionMenuData&) const = default;
    };

    // One mirrored scene object.
    struct ObjectData {
        static constexpr std::size_t Size = 108;
        engine::Vec3 position { 0.0f }; // world
        engine::Quat rotation { 0.0f, 0.0f, 0.0f, 0.0f }; // world
        engine::Vec3 scale { 0.0f }; // local
        bool isActive { false };
        // The key by which the receiver finds its copy of the object.
        std::string name;
        bool operator==(const ObjectData&) const = default;
    };

    struct LanguageData {
        static constexpr std::size_t Size = 4;
        // A TranslationManager::Language value.
        std::int32_t languageId { 0 };
        bool operator==(const LanguageData&) const = default;
    };

    struct PathData {
        static constexpr std::size_t Size = 4;
        // A PathActionType value.
        std::int32_t action { 0 };
        bool operator==(const PathData&) const = default;
    };

    struct AnimationData {
        static constexpr std::size_t Size = 128;
        // The scene object whose animator is triggered.
        std::string objectName;
        std::string animationTrigger;
        bool operator==(const AnimationData&) const = default;
    };

    struct VideoData {
        static constexpr std::size_t Size = 68;
        std::string videoClipName;
        bool loop { false };
        bool operator==(const VideoData&) const = default;
    };

    // Message header.
    // The type as 4 bytes, then `message` unchanged. Header-only types
    // (RESETPOS, DRIVERVIEW, NORMALVIEW) pass an empty message.
    static Bytes AddMessageType(MessageType type, ByteView message);
    // The integer in bytes 0-3, which may name no type (24, 99, -1: the
    // receiver ignores those); nothing, with a log line, when the message is
    // shorter than its type.
    static std::optional<std::int32_t> GetMessageType(ByteView message);
    // Bytes 4 to the end; nothing, with a log line, when the message is
    // shorter than its type.
    static std::optional<Bytes> RemoveHeaderToMessage(ByteView message);

    // Encoders: exactly the record's Size bytes. Texts past 63 bytes of
    // UTF-8 (or 63 UTF-16 code units) are cut on a whole character.
    static Bytes getBytesFromData(const HeadsetData& data);
    static Bytes getBytesFromData(const CarAXSData& data);
    static Bytes getBytesFromData(const CarUSPData& data);
    static Bytes getBytesFromData(const CarData& data);
    static Bytes getBytesFromData(const CarPosData& data);
    static Bytes getBytesFromData(const RootPosData& data);
    static Bytes getBytesFromData(const CarCustomizeData& data);
    static Bytes getBytesFromData(const CarAnimationData& data);
    static Bytes getBytesFromData(const CarTrunkDemoData& data);
    static Bytes getBytesFromData(const ActivateUSPData& data);
    static Bytes getBytesFromData(const MenuData& data);
    static Bytes getBytesFromData(const DeviceData& data);
    static Bytes getBytesFromData(const CustomizeUIData& data);
    static Bytes getBytesFromData(const AXSUIData& data);
    static Bytes getBytesFromData(const VersionMenuData& data);
    static Bytes getBytesFromData(const ObjectData& data);
    static Bytes getBytesFromData(const LanguageData& data);
    static Bytes getBytesFromData(const PathData& data);
    static Bytes getBytesFromData(const AnimationData& data);
    static Bytes getBytesFromData(const VideoData& data);

    // Decoders: `data` is reset to the all-zero record, then filled from the
    // first Size bytes. False, with a log line, when fewer than Size bytes
    // are given; `data` then stays all zero. Bytes past Size are ignored.
    // Invalid UTF-8 in a text reads as replacement characters.
    static bool GetDataFromBytes(ByteView bytes, HeadsetData& data);
    static bool GetDataFromBytes(ByteView bytes, CarAXSData& data);
    static bool GetDataFromBytes(ByteView bytes, CarUSPData& data);
    static bool GetDataFromBytes(ByteView bytes, CarData& data);
    static bool GetDataFromBytes(ByteView bytes, CarPosData& data);
    static bool GetDataFromBytes(ByteView bytes, RootPosData& data);
    static bool GetDataFromBytes(ByteView bytes, CarCustomizeData& data);
    static bool GetDataFromBytes(ByteView bytes, CarAnimationData& data);
    static bool GetDataFromBytes(ByteView bytes, CarTrunkDemoData& data);
    static bool GetDataFromBytes(ByteView bytes, ActivateUSPData& data);
    static bool GetDataFromBytes(ByteView bytes, MenuData& data);
    static bool GetDataFromBytes(ByteView bytes, DeviceData& data);
    static bool GetDataFromBytes(ByteView bytes, CustomizeUIData& data);
    static bool GetDataFromBytes(ByteView bytes, AXSUIData& data);
    static bool GetDataFromBytes(ByteView bytes, VersionMenuData& data);
    static bool GetDataFromBytes(ByteView bytes, ObjectData& data);
    static bool GetDataFromBytes(ByteView bytes, LanguageData& data);
    static bool GetDataFromBytes(ByteView bytes, PathData& data);
    static bool GetDataFromBytes(ByteView bytes, AnimationData& data);
    static bool GetDataFromBytes(ByteView bytes, VideoData& data);

    // The DEVICE percent of a platform battery level in [0, 1]: level x 100
    // in single precision, rounded half to even (0.125 gives 12). The
    // platform's "no level" (-1) gives -100, and so does a reading that is no
    // level at all (not finite, or outside [-1, 1]).
    static std::int32_t BatteryPercent(float level);
};

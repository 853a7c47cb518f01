/*
 * Checks the wire format of the network messages from both ends. A record is encoded with
 * getBytesFromData, gets its 4-byte type from AddMessageType, is split again with GetMessageType
 * and RemoveHeaderToMessage, and is decoded by GetDataFromBytes. Typed tests run each record of a
 * sample table through that path, through short payloads and through overlong ones. Messages
 * written out by hand then pin the byte layout, since a round trip alone would accept an encoder
 * and a decoder that share a mistake. The remaining cases cover texts, values outside the sender's
 * range and the battery percentage, with log lines read from a world that belongs to the test.
 */
#include "Network/NetworkSyncData.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

using D = NetworkSyncData;
using Bytes = D::Bytes;
using Type = D::MessageType;

// A world of its own, so that the log lines of a case can be read.
class SyncDataTest : public ::testing::Test {
protected:
    // Capture must be on before the first call, as the refusals are checked through the log. The
    // echo is off because many cases provoke those messages on purpose.
    SyncDataTest()
    {
        world.GetLog().SetCapture(true);
        world.GetLog().SetEchoToStderr(false);
    }

    bool Logged(const std::string& fragment) { return world.GetLog().Contains(fragment); }
    // Holds only while nothing at all has been logged since the test began or since the last
    // ClearCaptured.
    bool NothingLogged() { return world.GetLog().CapturedLines().empty(); }

    engine::World world;
    // The functions under test take no world, so this scope makes the one above current for them.
    // It is declared after the world and therefore ends before it.
    engine::World::Scope scope { world };
};

// Sets the components by name, so the tests do not depend on the order of the members in Quat or
// on its constructors.
engine::Quat Q(float x, float y, float z, float w)
{
    engine::Quat q;
    q.x = x;
    q.y = y;
    q.z = z;
    q.w = w;
    return q;
}

// Reads at most TextSize bytes, so a field with no zero in it does not run on into the next one.
// The caller must make sure that a whole field lies at the offset.
std::string Text(const Bytes& bytes, std::size_t offset)
{
    const char* at = reinterpret_cast<const char*>(bytes.data() + offset);
    return std::string(at, strnlen(at, D::TextSize));
}

// Bytes as they appear on the wire, written out by hand.
Bytes LE(std::uint32_t v)
{
    // Built with shifts, so the result is the same on a machine of either byte order. For example
    // 7 gives 07 00 00 00 and 0x7FFFFFFF gives FF FF FF 7F.
    return { static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v >> 16),
        static_cast<std::uint8_t>(v >> 24) };
}
// Single-precision floats with the lowest byte first: 1.0 is 0x3F800000, so 3F comes last. They
// are spelled out instead of copied from a float, so they hold the wire order and not that of the
// machine.
const Bytes One = { 0x00, 0x00, 0x80, 0x3F }; // 1.0f
const Bytes Two = { 0x00, 0x00, 0x00, 0x40 }; // 2.0f
const Bytes Three = { 0x00, 0x00, 0x40, 0x40 }; // 3.0f
const Bytes Four = { 0x00, 0x00, 0x80, 0x40 }; // 4.0f
const Bytes Half = { 0x00, 0x00, 0x00, 0x3F }; // 0.5f

// Joins the parts in the order given and adds no padding, so an expected message is exactly as
// long as the pieces listed.
Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const auto& p : parts) {
        out.insert(out.end(), p.begin(), p.end());
    }
    return out;
}

// Fills the field with zeros up to TextSize. A text of that length or more would leave no closing
// zero, so callers pass short ones; "k" becomes one byte and 63 zeros.
Bytes TextField(const std::string& text)
{
    Bytes out(text.begin(), text.end());
    out.resize(D::TextSize, 0);
    return out;
}

// --- Every record: its wire size and type from the message table, and a
// sample with every field set to something other than zero.

template<typename R>
struct Sample;

// The three poses have different values, so a hand swapped with the head or with the other hand
// changes the result.
template<>
struct Sample<D::HeadsetData> {
    static constexpr Type type = Type::HEADSETPOS;
    // Three poses of 28 bytes each: 12 for the position and 16 for the rotation.
    static constexpr std::size_t wireSize = 84;
    static D::HeadsetData Make()
    {
        return { { 1, 2, 3 }, Q(0.1f, 0.2f, 0.3f, 0.9f), { -4, 5.5f, 6 }, Q(-0.5f, 0.5f, 0.5f, 0.5f), { 7, -8, 9.25f },
            Q(0, 0, -1, 0) };
    }
};
template<>
struct Sample<D::CarAXSData> {
    static constexpr Type type = Type::AXS;
    // The flag takes four bytes on the wire, like the integer before it, hence 8 and not 5.
    static constexpr std::size_t wireSize = 8;
    static D::CarAXSData Make() { return { 7, true }; }
};
template<>
struct Sample<D::CarUSPData> {
    static constexpr Type type = Type::USP;
    static constexpr std::size_t wireSize = 4;
    static D::CarUSPData Make() { return { 12 }; }
};
template<>
struct Sample<D::CarData> {
    static constexpr Type type = Type::CAR;
    // One text field of 64 bytes, whatever the length of the name in it.
    static constexpr std::size_t wireSize = 64;
    static D::CarData Make() { return { "vordi_aster_e" }; }
};
template<>
struct Sample<D::CarPosData> {
    static constexpr Type type = Type::CARPOS;
    static constexpr std::size_t wireSize = 28;
    // 0.7071068 in y and w is a quarter turn about the Y axis, a rotation with values that are not
    // round numbers.
    static D::CarPosData Make() { return { { 0.5f, 0, -2 }, Q(0, 0.7071068f, 0, 0.7071068f) }; }
};
template<>
struct Sample<D::RootPosData> {
    static constexpr Type type = Type::ROOTPOS;
    // Same layout as CarPosData, so only the message type tells the two apart. The bytes of one
    // decode as the other without a complaint.
    static constexpr std::size_t wireSize = 28;
    static D::RootPosData Make() { return { { -1, 1.5f, 3 }, Q(0.5f, 0.5f, -0.5f, 0.5f) }; }
};
template<>
struct Sample<D::CarCustomizeData> {
    static constexpr Type type = Type::CARCONFIG;
    // Seven text fields of 64 bytes each.
    static constexpr std::size_t wireSize = 448;
    static D::CarCustomizeData Make()
    {
        // The packs travel as one text with semicolons in it, and the separators have to come back
        // as well. The accented colour names check that characters outside ASCII survive the trip.
        return { "intens", "uph_black", "wheel_18", "pack_city;pack_winter;", "E1T", "blanc nacré", "noir étoilé" };
    }
};
template<>
struct Sample<D::CarAnimationData> {
    static constexpr Type type = Type::CARANIMATION;
    static constexpr std::size_t wireSize = 64;
    static D::CarAnimationData Make() { return { "OpenDoorFL" }; }
};
template<>
struct Sample<D::CarTrunkDemoData> {
    static constexpr Type type = Type::TRUNKDEMO;
    static constexpr std::size_t wireSize = 4;
    // A negative id, so that a decoder that lost the sign would be noticed.
    static D::CarTrunkDemoData Make() { return { -1 }; }
};
template<>
struct Sample<D::ActivateUSPData> {
    static constexpr Type type = Type::ACTIVATEUSP;
    // A lone flag still fills four bytes.
    static constexpr std::size_t wireSize = 4;
    static D::ActivateUSPData Make() { return { true }; }
};
template<>
struct Sample<D::MenuData> {
    static constexpr Type type = Type::MENU;
    // 12 for the position, 16 for the rotation, 12 for the scale, 4 for the menu and 64 for the
    // text.
    static constexpr std::size_t wireSize = 108;
    static D::MenuData Make()
    {
        // The record holds the menu as a plain integer, so the enumeration value has to be cast.
        // This is also what lets unlisted values through in a later test.
        return { { 0.2f, 1.4f, 0.8f }, Q(0, 1, 0, 0), { 0.001f, 0.001f, 0.001f },
            static_cast<std::int32_t>(D::MenuType::SETTINGS_LANGUAGE), "vordi_nova" };
    }
};
template<>
struct Sample<D::DeviceData> {
    static constexpr Type type = Type::DEVICE;
    static constexpr std::size_t wireSize = 4;
    static D::DeviceData Make() { return { 87 }; }
};
template<>
struct Sample<D::CustomizeUIData> {
    static constexpr Type type = Type::CUSTOMIZEUI;
    static constexpr std::size_t wireSize = 4;
    static D::CustomizeUIData Make() { return { static_cast<std::int32_t>(D::CustomizeSubMenuType::PACKS) }; }
};
template<>
struct Sample<D::AXSUIData> {
    static constexpr Type type = Type::AXSUI;
    static constexpr std::size_t wireSize = 4;
    static D::AXSUIData Make() { return { true }; }
};
template<>
struct Sample<D::VersionMenuData> {
    static constexpr Type type = Type::VERSIONMENU;
    static constexpr std::size_t wireSize = 4;
    static D::VersionMenuData Make() { return { true }; }
};
template<>
struct Sample<D::ObjectData> {
    static constexpr Type type = Type::OBJECT;
    // The same size as MenuData, with the flag at byte 40 where the menu number would be. The
    // length check cannot tell these two records apart, only the type can.
    static constexpr std::size_t wireSize = 108;
    static D::ObjectData Make() { return { { 3, 2, 1 }, Q(0.1f, -0.1f, 0.2f, 0.97f), { 2, 2, 2 }, true, "Luggage_03" }; }
};
template<>
struct Sample<D::LanguageData> {
    static constexpr Type type = Type::LANGUAGE;
    static constexpr std::size_t wireSize = 4;
    static D::LanguageData Make() { return { 24 }; }
};
template<>
struct Sample<D::PathData> {
    static constexpr Type type = Type::PATH;
    static constexpr std::size_t wireSize = 4;
    static D::PathData Make() { return { static_cast<std::int32_t>(D::PathActionType::CLEAR) }; }
};
template<>
struct Sample<D::AnimationData> {
    static constexpr Type type = Type::ANIMATION;
    // Two text fields. The sample gives them different texts, so that swapping them would show.
    static constexpr std::size_t wireSize = 128;
    static D::AnimationData Make() { return { "Garage_Door", "Open" }; }
};
template<>
struct Sample<D::VideoData> {
    static constexpr Type type = Type::VIDEO;
    // The text field comes first and the flag follows at byte 64.
    static constexpr std::size_t wireSize = 68;
    static D::VideoData Make() { return { "intro_nova", true }; }
};

// Gives each record type the fixture's own world and log. The class adds nothing itself; the
// record comes in as TypeParam.
template<typename R>
class SyncRecordTest : public SyncDataTest { };

using AllRecords = ::testing::Types<D::HeadsetData, D::CarAXSData, D::CarUSPData, D::CarData, D::CarPosData,
    D::RootPosData, D::CarCustomizeData, D::CarAnimationData, D::CarTrunkDemoData, D::ActivateUSPData, D::MenuData,
    D::DeviceData, D::CustomizeUIData, D::AXSUIData, D::VersionMenuData, D::ObjectData, D::LanguageData, D::PathData,
    D::AnimationData, D::VideoData>;
// A new record is tested only once it is in this list. It also needs a Sample specialisation,
// because the general template is declared without a body and the build stops without one.
TYPED_TEST_SUITE(SyncRecordTest, AllRecords);

TYPED_TEST(SyncRecordTest, MessageRoundTripKeepsEveryField)
{
    using S = Sample<TypeParam>;
    // The sample has no field left at zero. The target below starts out all zero, so a field that
    // either side forgets makes the final comparison fail.
    const TypeParam sent = S::Make();
    const Bytes record = D::getBytesFromData(sent);
    EXPECT_EQ(record.size(), S::wireSize) << "the record is exactly its agreed size";
    // Size is checked apart from the encoder's output, since the two could drift away from each
    // other and other code may rely on the constant.
    EXPECT_EQ(TypeParam::Size, S::wireSize) << "the published size is the agreed one";

    const Bytes message = D::AddMessageType(S::type, record);
    // For HeadsetData this is 4 + 84 = 88 bytes.
    EXPECT_EQ(message.size(), 4 + S::wireSize) << "a message is the 4-byte type and the record";
    EXPECT_EQ(D::GetMessageType(message), static_cast<std::int32_t>(S::type)) << "the type reads back";
    const auto payload = D::RemoveHeaderToMessage(message);
    // Fatal, because the payload is dereferenced just below and an empty optional must not be.
    ASSERT_TRUE(payload.has_value()) << "a full message has a payload";

    TypeParam received {};
    EXPECT_TRUE(D::GetDataFromBytes(*payload, received)) << "a full record decodes";
    EXPECT_EQ(received, sent) << "every field survives the trip";
    // The this-> is needed because the base class depends on the template parameter, so the plain
    // name would not be found.
    EXPECT_TRUE(this->NothingLogged()) << "a good message logs nothing";
}

TYPED_TEST(SyncRecordTest, ZeroRecordEncodesToZeros)
{
    // This also fixes the default rotation at four zeros: an identity rotation would put 1.0 into
    // w and its bytes would not be zero. The offset test further down depends on this.
    const Bytes record = D::getBytesFromData(TypeParam {});
    EXPECT_EQ(record, Bytes(Sample<TypeParam>::wireSize, 0)) << "the all-zero record is all zero bytes";
}

TYPED_TEST(SyncRecordTest, ShortPayloadReadsAsTheZeroRecord)
{
    using S = Sample<TypeParam>;
    // A valid record is cut short, so that the length is the only thing to refuse.
    const Bytes full = D::getBytesFromData(S::Make());
    // An exact-size heap copy, so that a read past its end is caught by the sanitizer build.
    for (std::size_t size : { std::size_t { 0 }, std::size_t { 3 }, S::wireSize - 1 }) {
        // For HeadsetData the lengths are 0, 3 and 83. For a 4-byte record the last one is 3
        // again, the longest that is still too short.
        const Bytes cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(size));
        // Starts from the full sample, so a decoder that returned early and left old values in
        // place would fail the comparison with the zero record.
        TypeParam received = S::Make();
        // Without this the line from the previous length would still be in the log and could hide
        // a missing one.
        this->world.GetLog().ClearCaptured();
        EXPECT_FALSE(D::GetDataFromBytes(cut, received)) << size << " bytes are refused";
        EXPECT_EQ(received, TypeParam {}) << size << " bytes leave the record all zero, whatever it held";
        EXPECT_TRUE(this->Logged("needs " + std::to_string(S::wireSize) + " bytes, got " + std::to_string(size)))
            << "the refusal names both sizes";
    }
}

TYPED_TEST(SyncRecordTest, BytesAfterTheRecordAreIgnored)
{
    using S = Sample<TypeParam>;
    Bytes longer = D::getBytesFromData(S::Make());
    // The filler is not zero, so a decoder that measured from the end of the payload, or read too
    // far, would pick up 0xAB bytes.
    longer.insert(longer.end(), 1000, 0xAB);
    TypeParam received {};
    EXPECT_TRUE(D::GetDataFromBytes(longer, received)) << "a longer payload still holds the record";
    EXPECT_EQ(received, S::Make()) << "the trailing bytes change nothing";
}

// --- Golden messages, written out by hand from the layout.

TEST_F(SyncDataTest, MenuMessageMatchesItsLayoutByteForByte)
{
    // The fields get small round values that have a constant above. The expected bytes come from
    // the layout and not from the encoder, which makes them a check on the encoder.
    D::MenuData menu;
    menu.position = { 1, 2, 3 };
    menu.rotation = Q(1, 2, 3, 4);
    menu.scale = { 0.5f, 0.5f, 0.5f };
    menu.currentMenu = static_cast<std::int32_t>(D::MenuType::VERSIONSELECT);
    menu.carId = "nova";
    const Bytes expected = Cat({ { 0x0D, 0x00, 0x00, 0x00 }, // MENU
        One, Two, Three, // position
        One, Two, Three, Four, // rotation x y z w
        Half, Half, Half, // scale
        { 0x01, 0x00, 0x00, 0x00 }, // VERSIONSELECT
        TextField("nova") });
    // 4 + 12 + 16 + 12 + 4 + 64 = 112. This tests the hand-written side first, so a slip in the
    // list above does not look like an encoder error.
    ASSERT_EQ(expected.size(), 112u) << "a MENU message is 112 bytes";
    EXPECT_EQ(D::AddMessageType(Type::MENU, D::getBytesFromData(menu)), expected) << "MENU bytes as laid out";

    D::MenuData back;
    // The record starts after the four type bytes, and the decoder is fed the hand-written bytes
    // instead of the encoder's own output.
    EXPECT_TRUE(D::GetDataFromBytes(Bytes(expected.begin() + 4, expected.end()), back)) << "the golden record decodes";
    EXPECT_EQ(back, menu) << "and reads as the record that was written";
}

TEST_F(SyncDataTest, SmallMessagesMatchTheirLayout)
{
    // The messages are encoded while the table is built, so the loop below only has to compare
    // them.
    struct Case {
        const char* what;
        Bytes actual;
        Bytes expected;
    };
    // Negative numbers travel in two's complement with the lowest byte first: -100 is 0xFFFFFF9C
    // and goes out as 9C FF FF FF. RESETPOS, DRIVERVIEW and NORMALVIEW carry no record, so their
    // whole message is the 4-byte type.
    const Case cases[] = {
        { "AXS 7 on", D::AddMessageType(Type::AXS, D::getBytesFromData(D::CarAXSData { 7, true })),
            { 0x01, 0, 0, 0, 0x07, 0, 0, 0, 0x01, 0, 0, 0 } },
        { "DEVICE without a level", D::AddMessageType(Type::DEVICE, D::getBytesFromData(D::DeviceData { -100 })),
            { 0x0E, 0, 0, 0, 0x9C, 0xFF, 0xFF, 0xFF } },
        { "TRUNKDEMO reset", D::AddMessageType(Type::TRUNKDEMO, D::getBytesFromData(D::CarTrunkDemoData { -1 })),
            { 0x09, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF } },
        { "VERSIONMENU open", D::AddMessageType(Type::VERSIONMENU, D::getBytesFromData(D::VersionMenuData { true })),
            { 0x11, 0, 0, 0, 0x01, 0, 0, 0 } },
        { "RESETPOS", D::AddMessageType(Type::RESETPOS, {}), { 0x08, 0, 0, 0 } },
        { "DRIVERVIEW", D::AddMessageType(Type::DRIVERVIEW, {}), { 0x0A, 0, 0, 0 } },
        { "NORMALVIEW", D::AddMessageType(Type::NORMALVIEW, {}), { 0x0B, 0, 0, 0 } },
        { "VIDEO looped", D::AddMessageType(Type::VIDEO, D::getBytesFromData(D::VideoData { "clip", true })),
            Cat({ { 0x16, 0, 0, 0 }, TextField("clip"), { 0x01, 0, 0, 0 } }) },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.actual, c.expected) << c.what;
    }
}

// Each field alone, at its offset: a swapped or shifted field shows here even
// when encoder and decoder agree with each other.
TEST_F(SyncDataTest, EveryFieldSitsAtItsOffset)
{
    // Each case sets a single field and leaves the rest at zero, so every byte that is not zero
    // belongs to the field under test.
    struct Case {
        const char* field;
        std::function<Bytes()> encode;
        std::size_t offset;
        Bytes expected;
    };
    const Bytes vector123 = Cat({ One, Two, Three });
    // Four different values, so an order other than x, y, z, w shows up.
    const Bytes rotation1234 = Cat({ One, Two, Three, Four });
    const Bytes int7 = LE(7);
    const Bytes flagOn = LE(1);
    auto text = TextField("k");
    // clang-format off
    const std::vector<Case> cases = {
        { "HeadsetData.position", [] { D::HeadsetData d; d.position = { 1, 2, 3 }; return D::getBytesFromData(d); }, 0, vector123 },
        { "HeadsetData.rotation", [] { D::HeadsetData d; d.rotation = Q(1, 2, 3, 4); return D::getBytesFromData(d); }, 12, rotation1234 },
        { "HeadsetData.rightHandPosition", [] { D::HeadsetData d; d.rightHandPosition = { 1, 2, 3 }; return D::getBytesFromData(d); }, 28, vector123 },
        { "HeadsetData.rightHandRotation", [] { D::HeadsetData d; d.rightHandRotation = Q(1, 2, 3, 4); return D::getBytesFromData(d); }, 40, rotation1234 },
        { "HeadsetData.leftHandPosition", [] { D::HeadsetData d; d.leftHandPosition = { 1, 2, 3 }; return D::getBytesFromData(d); }, 56, vector123 },
        { "HeadsetData.leftHandRotation", [] { D::HeadsetData d; d.leftHandRotation = Q(1, 2, 3, 4); return D::getBytesFromData(d); }, 68, rotation1234 },
        { "CarAXSData.id", [] { D::CarAXSData d; d.id = 7; return D::getBytesFromData(d); }, 0, int7 },
        { "CarAXSData.activated", [] { D::CarAXSData d; d.activated = true; return D::getBytesFromData(d); }, 4, flagOn },
        { "CarUSPData.id", [] { return D::getBytesFromData(D::CarUSPData { 7 }); }, 0, int7 },
        { "CarData.carId", [] { return D::getBytesFromData(D::CarData { "k" }); }, 0, text },
        { "CarPosData.position", [] { D::CarPosData d; d.position = { 1, 2, 3 }; return D::getBytesFromData(d); }, 0, vector123 },
        { "CarPosData.rotation", [] { D::CarPosData d; d.rotation = Q(1, 2, 3, 4); return D::getBytesFromData(d); }, 12, rotation1234 },
        { "RootPosData.position", [] { D::RootPosData d; d.position = { 1, 2, 3 }; return D::getBytesFromData(d); }, 0, vector123 },
        { "RootPosData.rotation", [] { D::RootPosData d; d.rotation = Q(1, 2, 3, 4); return D::getBytesFromData(d); }, 12, rotation1234 },
        { "CarCustomizeData.versionID", [] { D::CarCustomizeData d; d.versionID = "k"; return D::getBytesFromData(d); }, 0, text },
        { "CarCustomizeData.upholsteryID", [] { D::CarCustomizeData d; d.upholsteryID = "k"; return D::getBytesFromData(d); }, 64, text },
        { "CarCustomizeData.wheelsID", [] { D::CarCustomizeData d; d.wheelsID = "k"; return D::getBytesFromData(d); }, 128, text },
        { "CarCustomizeData.packsIDs", [] { D::CarCustomizeData d; d.packsIDs = "k"; return D::getBytesFromData(d); }, 192, text },
        { "CarCustomizeData.engineID", [] { D::CarCustomizeData d; d.engineID = "k"; return D::getBytesFromData(d); }, 256, text },
        { "CarCustomizeData.colorMainId", [] { D::CarCustomizeData d; d.colorMainId = "k"; return D::getBytesFromData(d); }, 320, text },
        { "CarCustomizeData.colorSecondaryId", [] { D::CarCustomizeData d; d.colorSecondaryId = "k"; return D::getBytesFromData(d); }, 384, text },
        { "CarAnimationData.trigger", [] { return D::getBytesFromData(D::CarAnimationData { "k" }); }, 0, text },
        { "CarTrunkDemoData.demoId", [] { return D::getBytesFromData(D::CarTrunkDemoData { 7 }); }, 0, int7 },
        { "ActivateUSPData.activate", [] { return D::getBytesFromData(D::ActivateUSPData { true }); }, 0, flagOn },
        { "MenuData.position", [] { D::MenuData d; d.position = { 1, 2, 3 }; return D::getBytesFromData(d); }, 0, vector123 },
        { "MenuData.rotation", [] { D::MenuData d; d.rotation = Q(1, 2, 3, 4); return D::getBytesFromData(d); }, 12, rotation1234 },
        { "MenuData.scale", [] { D::MenuData d; d.scale = { 1, 2, 3 }; return D::getBytesFromData(d); }, 28, vector123 },
        { "MenuData.currentMenu", [] { D::MenuData d; d.currentMenu = 7; return D::getBytesFromData(d); }, 40, int7 },
        { "MenuData.carId", [] { D::MenuData d; d.carId = "k"; return D::getBytesFromData(d); }, 44, text },
        { "DeviceData.battery", [] { return D::getBytesFromData(D::DeviceData { 7 }); }, 0, int7 },
        { "CustomizeUIData.currentMenu", [] { return D::getBytesFromData(D::CustomizeUIData { 7 }); }, 0, int7 },
        { "AXSUIData.interior", [] { return D::getBytesFromData(D::AXSUIData { true }); }, 0, flagOn },
        { "VersionMenuData.open", [] { return D::getBytesFromData(D::VersionMenuData { true }); }, 0, flagOn },
        { "ObjectData.position", [] { D::ObjectData d; d.position = { 1, 2, 3 }; return D::getBytesFromData(d); }, 0, vector123 },
        { "ObjectData.rotation", [] { D::ObjectData d; d.rotation = Q(1, 2, 3, 4); return D::getBytesFromData(d); }, 12, rotation1234 },
        { "ObjectData.scale", [] { D::ObjectData d; d.scale = { 1, 2, 3 }; return D::getBytesFromData(d); }, 28, vector123 },
        { "ObjectData.isActive", [] { D::ObjectData d; d.isActive = true; return D::getBytesFromData(d); }, 40, flagOn },
        { "ObjectData.name", [] { D::ObjectData d; d.name = "k"; return D::getBytesFromData(d); }, 44, text },
        { "LanguageData.languageId", [] { return D::getBytesFromData(D::LanguageData { 7 }); }, 0, int7 },
        { "PathData.action", [] { return D::getBytesFromData(D::PathData { 7 }); }, 0, int7 },
        { "AnimationData.objectName", [] { D::AnimationData d; d.objectName = "k"; return D::getBytesFromData(d); }, 0, text },
        { "AnimationData.animationTrigger", [] { D::AnimationData d; d.animationTrigger = "k"; return D::getBytesFromData(d); }, 64, text },
        { "VideoData.videoClipName", [] { D::VideoData d; d.videoClipName = "k"; return D::getBytesFromData(d); }, 0, text },
        { "VideoData.loop", [] { D::VideoData d; d.loop = true; return D::getBytesFromData(d); }, 64, flagOn },
    };
    // clang-format on
    for (const auto& c : cases) {
        const Bytes record = c.encode();
        // Fatal, since the copy below would otherwise write past the end of the expected bytes.
        // The last text of ObjectData just fits: 44 + 64 = 108.
        ASSERT_LE(c.offset + c.expected.size(), record.size()) << c.field << " lies inside its record";
        // Starts all zero and receives only the field's own bytes. Comparing the whole record thus
        // catches a field at the wrong place and also one that spills into its neighbours.
        Bytes expected(record.size(), 0);
        std::copy(c.expected.begin(), c.expected.end(), expected.begin() + static_cast<std::ptrdiff_t>(c.offset));
        EXPECT_EQ(record, expected) << c.field << " is written at byte " << c.offset << " and nothing else moves";
    }
}

// --- Message header.

TEST_F(SyncDataTest, TypeGoesFirstAndTheBytesFollowUnchanged)
{
    // Five bytes are no MENU record, and AddMessageType still takes them: it does not compare the
    // length with the type. The closing zero checks that the bytes are not handled as text.
    const Bytes record { 0xDE, 0xAD, 0xBE, 0xEF, 0x00 };
    const Bytes message = D::AddMessageType(Type::MENU, record);
    // The extra parentheses keep the commas inside the braces from being read as macro arguments.
    EXPECT_EQ(message, (Bytes { 0x0D, 0, 0, 0, 0xDE, 0xAD, 0xBE, 0xEF, 0x00 })) << "0D 00 00 00, then the bytes";
    // RemoveHeaderToMessage returns an optional, and this comparison holds only when it has a
    // value. In the next check an empty payload is therefore different from a refusal.
    EXPECT_EQ(D::RemoveHeaderToMessage(message), record) << "stripping the header gives the bytes back";
    EXPECT_EQ(D::RemoveHeaderToMessage(D::AddMessageType(Type::RESETPOS, {})), Bytes {})
        << "a header-only message has an empty payload";
}

TEST_F(SyncDataTest, PasstroughCarriesOpaqueBytesOfAnyLength)
{
    // More than 65535 bytes, so a length kept in 16 bits somewhere on the way would cut the data.
    Bytes blob(70000);
    for (std::size_t i = 0; i < blob.size(); ++i) {
        // 31 is odd, so the values run through all 256 bytes before they repeat: 0, 31, 62 and so
        // on, with 279 wrapping to 23 at index 9. A shifted or dropped block changes the
        // comparison.
        blob[i] = static_cast<std::uint8_t>(i * 31);
    }
    const Bytes message = D::AddMessageType(Type::PASSTROUGH, blob);
    EXPECT_EQ(message.size(), 4 + blob.size()) << "4 + n bytes";
    // Written as a number, so that inserting a value earlier in the enumeration is noticed; both
    // ends have to agree on it.
    EXPECT_EQ(D::GetMessageType(message), 23) << "PASSTROUGH is 23";
    EXPECT_EQ(D::RemoveHeaderToMessage(message), blob) << "the opaque bytes come back untouched";
}

TEST_F(SyncDataTest, TypesThatNameNoRecordReadAsTheirRawValue)
{
    struct Case {
        Bytes message;
        std::int32_t type;
    };
    // The type is a signed integer, so four FF bytes give -1, and 80 in the last byte gives the
    // smallest value. The 99 case has one byte more, which does not affect its type.
    const Case cases[] = {
        { { 0x18, 0, 0, 0 }, 24 }, // UNKNOWN
        { { 0x63, 0, 0, 0, 0x01 }, 99 },
        { { 0xFF, 0xFF, 0xFF, 0xFF }, -1 },
        { { 0x00, 0x00, 0x00, 0x80 }, std::numeric_limits<std::int32_t>::min() },
        { { 0xFF, 0xFF, 0xFF, 0x7F }, std::numeric_limits<std::int32_t>::max() },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(D::GetMessageType(c.message), c.type) << "the receiver decides what to do with " << c.type;
    }
}

TEST_F(SyncDataTest, MessageShorterThanItsTypeIsRefused)
{
    // Covers the lengths 0 to 3; four bytes are the shortest message that is accepted.
    for (std::size_t size = 0; size < 4; ++size) {
        const Bytes message(size, 0x01);
        // Each length has to log its own line, so the previous one is removed first.
        world.GetLog().ClearCaptured();
        EXPECT_EQ(D::GetMessageType(message), std::nullopt) << size << " bytes carry no type";
        // No value at all, in contrast to the empty payload of a message that is only a header.
        EXPECT_EQ(D::RemoveHeaderToMessage(message), std::nullopt) << size << " bytes have no payload";
        EXPECT_TRUE(Logged("[NetworkSyncData] GetMessageType: message of " + std::to_string(size)
            + " bytes is shorter than its 4-byte type"))
            << "the refusal is logged with the size";
    }
}

// --- Texts.

TEST_F(SyncDataTest, TextsAreCutToFitTheirField)
{
    // A field has 64 bytes, but the sender fills at most 63 so that a zero closes the text. A
    // character is kept whole or dropped: 60 + 4 bytes would be 64 and loses the last character,
    // while 59 + 4 = 63 just fits.
    struct Case {
        const char* what;
        std::string text;
        std::string wire; // the bytes before the field's first zero
    };
    // Eighty bytes in all. A cut at 63 would leave half a character, so the text ends at 62 bytes,
    // which is 31 characters.
    std::string e40;
    for (int i = 0; i < 40; ++i) {
        e40 += "\xC3\xA9"; // é, two bytes
    }
    // The text with a NUL inside is built with its length of 5, because the constructor would
    // otherwise stop at the NUL itself. The literals are split before "b" because b is a hex digit
    // and would be taken into the escape.
    const Case cases[] = {
        { "63 ASCII characters fit", std::string(63, 'a'), std::string(63, 'a') },
        { "a 64th character is cut", std::string(64, 'b'), std::string(63, 'b') },
        { "40 two-byte characters keep 31 of them", e40, e40.substr(0, 62) },
        { "a four-byte character that would cross byte 63 is dropped whole",
            std::string(60, 'c') + "\xF0\x9F\x9A\x97", std::string(60, 'c') },
        { "a four-byte character that fits is kept", std::string(59, 'c') + "\xF0\x9F\x9A\x97",
            std::string(59, 'c') + "\xF0\x9F\x9A\x97" },
        { "text stops at its first NUL", std::string("ab\0cd", 5), "ab" },
        { "bad UTF-8 of ours becomes U+FFFD", "a\xFF" "b", "a\xEF\xBF\xBD" "b" },
        { "empty stays empty", "", "" },
    };
    for (const auto& c : cases) {
        const Bytes record = D::getBytesFromData(D::CarData { c.text });
        // Fatal, because Text reads up to 64 bytes from the record.
        ASSERT_EQ(record.size(), 64u) << c.what << ": never past the field";
        EXPECT_EQ(Text(record, 0), c.wire) << c.what;
        // The expected text has at most 63 bytes, so at least one byte is left to check. Without
        // this, stray bytes after the closing zero would go unnoticed, as Text stops there.
        EXPECT_TRUE(std::all_of(record.begin() + static_cast<std::ptrdiff_t>(c.wire.size()), record.end(),
            [](std::uint8_t b) { return b == 0; }))
            << c.what << ": a zero byte follows the text, then zeros";
        D::CarData back;
        ASSERT_TRUE(D::GetDataFromBytes(record, back)) << c.what;
        // Compared with the wire text and not with the original: what was cut or replaced on the
        // way out does not come back.
        EXPECT_EQ(back.carId, c.wire) << c.what << ": reads back as what was written";
    }
}

TEST_F(SyncDataTest, PeerTextsAreReadUpToTheirFirstZero)
{
    // The field is given as raw bytes, because our own encoder would not produce most of these.
    struct Case {
        const char* what;
        Bytes field;
        std::string text;
    };
    Bytes garbageAfterZero = TextField("ab");
    // TextField left a zero at byte 2, and the filling starts at 3, so that zero still ends the
    // text.
    std::fill(garbageAfterZero.begin() + 3, garbageAfterZero.end(), 'z');
    Bytes truncatedSequence = TextField("a");
    // The byte after it is still zero, so the two-byte character has no second half.
    truncatedSequence[1] = 0xC3; // lead byte of a two-byte character, cut by the zero
    Bytes stray = TextField("");
    stray[0] = 0x80; // continuation byte with no lead
    stray[1] = 'x';
    Bytes encodedSurrogate = TextField("");
    // Decoders commonly turn each of these three bytes into a U+FFFD of its own, and the expected
    // text below has three of them.
    encodedSurrogate[0] = 0xED; // U+D800 in UTF-8 form, not a character
    encodedSurrogate[1] = 0xA0;
    encodedSurrogate[2] = 0x80;
    // A peer may fill all 64 bytes, one more than our sender uses, and the reader then stops at
    // the end of the field instead of looking for a zero beyond it.
    const Case cases[] = {
        { "64 bytes and no zero: all 64 are text", Bytes(64, 'x'), std::string(64, 'x') },
        { "what follows the first zero is ignored", garbageAfterZero, "ab" },
        { "a cut sequence reads as U+FFFD", truncatedSequence, "a\xEF\xBF\xBD" },
        { "a stray continuation byte reads as U+FFFD", stray, "\xEF\xBF\xBD" "x" },
        { "an encoded surrogate reads as replacement characters", encodedSurrogate,
            "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD" },
    };
    for (const auto& c : cases) {
        D::CarData car;
        // Malformed text does not make the record fail. It is repaired while being read, and only
        // a short payload is refused.
        EXPECT_TRUE(D::GetDataFromBytes(c.field, car)) << c.what;
        EXPECT_EQ(car.carId, c.text) << c.what;
    }
}

// --- Peer values outside what we send.

TEST_F(SyncDataTest, FlagIsTrueForAnyNonZeroValue)
{
    // 0x100 and 0x80000000 have a zero in their lowest byte, so a reader that looked at the first
    // byte alone would call them false.
    for (std::uint32_t value : { 1u, 2u, 0x100u, 0x80000000u, 0xFFFFFFFFu }) {
        D::VersionMenuData menu;
        EXPECT_TRUE(D::GetDataFromBytes(LE(value), menu)) << "four bytes hold the flag";
        EXPECT_TRUE(menu.open) << value << " reads as true";
    }
    // Starts as true, so the false below has to come from the decoder and not from the default.
    D::VersionMenuData closed { true };
    EXPECT_TRUE(D::GetDataFromBytes(LE(0), closed)) << "four bytes hold the flag";
    EXPECT_FALSE(closed.open) << "0 reads as false";
}

TEST_F(SyncDataTest, IntegersOutsideTheirEnumerationArriveUnchanged)
{
    D::MenuData menu;
    Bytes record = D::getBytesFromData(D::MenuData {});
    const Bytes huge = LE(0x7FFFFFFF);
    // currentMenu lies at byte 40, after 12 + 16 + 12 bytes of position, rotation and scale.
    std::copy(huge.begin(), huge.end(), record.begin() + 40);
    ASSERT_TRUE(D::GetDataFromBytes(record, menu)) << "a full record decodes";
    EXPECT_EQ(menu.currentMenu, std::numeric_limits<std::int32_t>::max()) << "the receiver sees the raw menu value";

    D::PathData path;
    // 0xFFFFFFF6 is 10 below 2 to the power of 32, so as a signed integer it reads as -10.
    ASSERT_TRUE(D::GetDataFromBytes(LE(0xFFFFFFF6), path)) << "a full record decodes";
    EXPECT_EQ(path.action, -10) << "the receiver sees the raw action";
}

TEST_F(SyncDataTest, RealsKeepTheirBitsEvenWhenNotFinite)
{
    D::CarPosData pose;
    // One special value per axis, so each is judged by itself.
    pose.position = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -0.0f };
    D::CarPosData back;
    ASSERT_TRUE(D::GetDataFromBytes(D::getBytesFromData(pose), back)) << "a full record decodes";
    // NaN is not equal even to itself, so comparing the records with == would fail here although
    // the value arrived.
    EXPECT_TRUE(std::isnan(back.position.x)) << "NaN arrives as NaN for the receiver to judge";
    EXPECT_TRUE(std::isinf(back.position.y)) << "infinity arrives as infinity";
    // -0 compares equal to 0, so only the sign bit can show that the sign was kept.
    EXPECT_TRUE(std::signbit(back.position.z)) << "-0 keeps its sign";
}

TEST_F(SyncDataTest, PayloadOfAnotherTypeIsRefusedWhenTooShort)
{
    struct Case {
        const char* what;
        // Each case decodes into a different record type, so the call is wrapped to give the table
        // a single signature.
        std::function<bool(const Bytes&)> decode;
        Bytes payload;
    };
    // The lengths decide: CAR has 64 bytes where MENU needs 108, HEADSETPOS 84 where OBJECT needs
    // 108, and DEVICE 4 where AXS needs 8.
    const Case cases[] = {
        { "a CAR payload read as MENU",
            [](const Bytes& b) {
                D::MenuData d;
                return D::GetDataFromBytes(b, d);
            },
            D::getBytesFromData(D::CarData { "nova" }) },
        { "a HEADSETPOS payload read as OBJECT",
            [](const Bytes& b) {
                D::ObjectData d;
                return D::GetDataFromBytes(b, d);
            },
            D::getBytesFromData(Sample<D::HeadsetData>::Make()) },
        { "a DEVICE payload read as AXS",
            [](const Bytes& b) {
                D::CarAXSData d;
                return D::GetDataFromBytes(b, d);
            },
            D::getBytesFromData(D::DeviceData { 50 }) },
    };
    for (const auto& c : cases) {
        // This works only in the direction of too few bytes. A longer payload of another type
        // would be accepted, as its extra bytes are ignored, so a receiver has to choose the
        // record by the message type.
        EXPECT_FALSE(c.decode(c.payload)) << c.what;
    }
}

TEST_F(SyncDataTest, CustomizeDataFromAHundredBytesIsSevenEmptyTexts)
{
    D::CarCustomizeData config = Sample<D::CarCustomizeData>::Make();
    // 100 bytes hold the whole first text and part of the second. Neither is kept: a record is
    // read completely or not at all.
    EXPECT_FALSE(D::GetDataFromBytes(Bytes(100, 'a'), config)) << "100 of 448 bytes are refused";
    EXPECT_EQ(config, D::CarCustomizeData {}) << "all seven texts read as empty";
    EXPECT_TRUE(Logged("[NetworkSyncData] CarCustomizeData needs 448 bytes, got 100; read as an empty record"))
        << "the refusal names the record";
}

// --- Battery.

TEST(NetworkSyncDataBattery, PercentIsRoundedHalfToEven)
{
    // The level is a fraction from 0 to 1 and the percentage is what DeviceData carries. -100
    // stands for a level that cannot be given as a percentage.
    struct Case {
        float level;
        std::int32_t percent;
    };
    // 0.125 and 0.375 are exact in binary, so these really are ties; rounding halves upwards would
    // give 13 for the first. 3e9 times 100 is far above the largest 32-bit integer, and converting
    // such a float is undefined in C++, so it has to be caught before the conversion. The same
    // goes for NaN and infinity.
    const Case cases[] = {
        { 0.125f, 12 }, // 12.5 goes to the even 12
        { 0.375f, 38 }, // 37.5 goes to the even 38
        { 0.0f, 0 },
        { 1.0f, 100 },
        { 0.873f, 87 },
        { -1.0f, -100 }, // the platform has no level
        { std::numeric_limits<float>::quiet_NaN(), -100 },
        { std::numeric_limits<float>::infinity(), -100 },
        { 3e9f, -100 },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(D::BatteryPercent(c.level), c.percent) << "level " << c.level;
    }
}

}

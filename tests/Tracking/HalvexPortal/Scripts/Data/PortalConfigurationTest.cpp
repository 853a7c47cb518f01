/*
 * Exercises PortalConfiguration as an XML document: round trips, text layout, defaults, fallbacks
 * and failures. Records go out through SetConfig or ToXml and come back through GetConfig, while
 * WriteText and ReadText bypass the class so that a test can plant damaged bytes or inspect what
 * was written. Where GetConfig would hide a detail by filling in defaults, the tests parse the
 * text with pugixml directly. A failed read or write shows up twice, as an empty or false result
 * and as a log line.
 */
#include "Tracking/HalvexPortal/Scripts/Data/PortalConfiguration.h"

#include "engine/platform/DeviceInfo.h"
#include "engine/testing/TestDriver.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <fstream>
#include <sstream>

namespace {

using Orvalis::Data::Channel;
using Orvalis::Data::DMXDevice;
using Orvalis::Data::PortalConfiguration;
using Orvalis::Data::Wall;
using Orvalis::Tracking::BodyTrackerConfig;
namespace fs = std::filesystem;

struct PortalConfigurationTest : ::testing::Test {
    engine::TestDriver d;
    fs::path file { d.DataFolder() / "Orvalis.config" };

    PortalConfigurationTest()
    {
        // The standard record carries the machine's host name in its tracker, so a scripted name
        // lets the test expect "portal-host" on whatever machine it runs.
        auto info = std::make_shared<engine::ScriptedDeviceInfo>();
        info->name = "portal-host";
        d.world.SetService<engine::DeviceInfo>(info);
    }

    void WriteText(const std::string& text) const
    {
        // The stream closes when the function returns, so the bytes are in the file before a test
        // reads it. Truncating matters when the new text is shorter than the old one.
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << text;
    }

    std::string ReadText() const
    {
        // Binary mode lets the result be compared byte for byte with what WriteText was given. A
        // file that cannot be opened yields an empty string.
        std::ifstream in(file, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    static std::optional<PortalConfiguration> FromText(const std::string& xml)
    {
        // Goes through the stream overload of GetConfig, so no file is involved.
        std::istringstream in(xml);
        return PortalConfiguration::GetConfig(in);
    }
};

// Every field away from its default, with values that need all nine digits.
PortalConfiguration EveryFieldSet()
{
    // Round trips compare whole records, so a field that writer and reader both skip is noticed
    // only if it is set here to something other than its default. A field added to the record
    // needs a line here for the same reason.
    PortalConfiguration c;
    BodyTrackerConfig t;
    t.Type = "MEDIAPIPE";
    t.SystemId = 3;
    t.SensorId = 4;
    t.Angle = 1.0000001f;
    t.Pitch = -12.5f;
    t.OffsetX = 0.1f;
    t.OffsetY = 1.7f;
    t.OffsetZ = -0.3f;
    t.TrackingAreaWidth = 2.5f;
    t.TrackingAreaDepth = 1.5f;
    t.TrackingAreaHorizontalOffset = 0.25f;
    t.Interpolation = true;
    t.MacAdressForUDP = "aa:bb:cc:dd:ee:ff";
    // The angle brackets and the ampersand have to be escaped in XML, and the quotes must come
    // through unchanged, so this name tests the writer's escaping.
    t.ComputerNameForUDP = "rig <&> \"one\"";
    t.MediaPipeCameraId = 1;
    t.MediaPipeCameraResolutionWidth = 1280;
    t.MediaPipeCameraResolutionHeight = 720;
    t.MediaPipeCameraHorizontalFOV = 70.42f;
    t.MediaPipeCameraVerticalFOV = 43.3f;
    t.MediaPipeModelComplexity = 2;
    // Stored as about 0.123456791. Seven digits, 0.1234568, would read back as a different float,
    // so this value needs the longer form.
    t.MediaPipeSmoothFactor = 0.123456789f;
    // A tracker left at its defaults follows the filled one, so the list has to keep both its
    // length and its order.
    BodyTrackerConfig empty;
    c.BodyTrackers = std::vector<BodyTrackerConfig> { t, empty };
    c.BodyTrackerComPort = 7;
    c.IpClientAdress = "10.0.0.2";
    c.GameCommunicationPort = 8123;
    c.ManageProjectors = true;
    c.BankMode = 2;
    c.BankCOMPort = "COM9";
    c.UseCoins = true;
    c.Swipe = { true, true, "COM3", 51, 11, 2 };
    // The second device has no text, which must stay absent inside a list item just as it does at
    // the top level.
    c.DMXDevices = std::vector<DMXDevice> { { 1, 14, "PAR" }, { 2, 15, std::nullopt } };
    c.PortalScreenPosX = -1920;
    c.PortalScreenPosY = 10;
    c.PortalScreenWidth = 3840;
    c.PortalScreenHeight = 2160;
    c.Wall1 = Wall { 1, "Front", -0.85f, 0.8f, 0.0f, 0.85f, 0.8f, 0.0f, -0.85f, 1.8f, 0.0f };
    // The empty name must not turn into an absent one. 1e-7 would round to zero if decimals were
    // written with, say, six fixed places.
    c.Wall2 = Wall { 2, "", 1e-7f, -2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f, 9.0f };
    c.Wall4 = Wall { 4, "Floor", 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f, 9.5f };
    c.Channel1 = Channel { "Left", "Front", 0.0f, 0.5f, 0.0f, 1.0f, 1 };
    c.Channel3 = Channel { std::nullopt, "Floor", 0.25f, 0.5f, 0.125f, 0.75f, 3 };
    c.InterocularDistance = -0.0635f;
    c.SideBySide = true;
    c.Anaglyph = true;
    c.AnaglyphRedGain = 1.1f;
    c.AnaglyphRedGamma = 0.9f;
    c.AnaglyphRedCompensation = -0.2f;
    c.AnaglyphCyanGain = 1.2f;
    c.AnaglyphCyanGamma = 0.8f;
    c.AnaglyphCyanCompensation = -0.3f;
    c.AnaglyphBlackDepth = 0.02f;
    c.UseIndividualDisplays = true;
    c.StartDisplay = 2;
    c.DisplayRotationOffset = 90.0f;
    c.ConvergenceFix = 0.01f;
    // False because the default is true; leaving it true would not show that the flag is written
    // and read.
    c.AutoHideClient = false;
    c.StopTime = "22:30";
    c.IsStopKeyActivated = true;
    c.WebUpdateDomain = "https://updates.test/Brickmoor_Hub";
    // The empty second string must survive as an item, so the list has to come back with two
    // entries and not one.
    c.Apps = std::vector<std::string> { "Showroom", "" };
    c.OrvalisGUIHost = "gui.local";
    c.ClientStandAlone = true;
    c.ExePathForStandAlone = "/opt/portal/app";
    c.CoinsRecordFile = "coins.txt";
    c.ControlScreenPosY = 5;
    c.ControlScreenPosX = 6;
    c.ControlScreenWidth = 800;
    c.ControlScreenHeight = 600;
    c.MediaFolder = "Media";
    c.AppFolder = "MyApps";
    // A list that is present but empty still gets its own element, so it counts among the 66 that
    // the layout test expects.
    c.I18Ntags = std::vector<std::string> {};
    c.PayModel = "FREE";
    c.SupervisionCommunicationPort = 8002;
    c.DisplaySupervision = true;
    c.UpdateServerPort = 65001;
    c.UpdateServerAddress = "10.0.0.3";
    c.AdministratorPassword = "s3cret";
    c.WindowWidth = 1024;
    c.WindowHeight = 768;
    c.WindowX = 1;
    c.WindowY = 2;
    c.WaitPanelX = 3;
    c.WaitPanelY = 4;
    c.WaitPanelWidth = 5;
    c.WaitPanelHeight = 6;
    return c;
}

// The body goes in unescaped, so a caller can pass several elements, or deliberately bad ones,
// under a correct root.
std::string Document(const std::string& body)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<PortalConfiguration>" + body + "</PortalConfiguration>\n";
}

}

TEST_F(PortalConfigurationTest, WrittenRecordsReadBackEqualInEveryField)
{
    struct Case {
        const char* name;
        PortalConfiguration record;
    };
    const Case cases[] = {
        { "fresh record", PortalConfiguration {} },
        { "every field set", EveryFieldSet() },
        { "standard record", PortalConfiguration::StdConfig() },
        { "sample record", PortalConfiguration::SampleConfig() },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each round writes over the document of the round before, so a leftover from a longer
        // record would show up as a failed read or an unequal field.
        ASSERT_TRUE(PortalConfiguration::SetConfig(file, c.record)) << "the document is written";
        auto back = PortalConfiguration::GetConfig(file);
        ASSERT_TRUE(back.has_value()) << "the written document reads back";
        EXPECT_TRUE(*back == c.record) << "every field reads back to the value written";
    }
    // Standing after the loop, this covers the writes and reads of all four records at once.
    EXPECT_FALSE(d.world.GetLog().Contains("[PortalConfiguration]")) << "good documents log nothing";
}

// An absent value has no element in the document, while an empty one has an element with no
// content. The first half writes a fresh record to show the absent side, the second sets one list
// and one string to empty to show the other.
TEST_F(PortalConfigurationTest, AbsentStringsAndListsStayAbsentWhileEmptyOnesStayEmpty)
{
    ASSERT_TRUE(PortalConfiguration::SetConfig(file, PortalConfiguration {}));
    auto fresh = PortalConfiguration::GetConfig(file);
    ASSERT_TRUE(fresh.has_value());
    EXPECT_FALSE(fresh->BodyTrackers.has_value()) << "no tracker list is read as no list, not an empty one";
    EXPECT_FALSE(fresh->Apps.has_value()) << "no app list stays absent";
    EXPECT_FALSE(fresh->MediaFolder.has_value()) << "no media folder stays absent";
    EXPECT_FALSE(fresh->Wall1.name.has_value()) << "a wall without a name stays without one";
    // The search text stops after the element's name, so it would match an opening tag as well as
    // a self-closed one.
    EXPECT_EQ(ReadText().find("<Apps"), std::string::npos) << "an absent list is left out of the document";
    EXPECT_EQ(ReadText().find("<MediaFolder"), std::string::npos) << "an absent string is left out of the document";
    EXPECT_NE(ReadText().find("<OrvalisGUIHost"), std::string::npos) << "an empty string (not an absent one) is written";

    PortalConfiguration c;
    c.Apps = std::vector<std::string> {};
    c.MediaFolder = "";
    ASSERT_TRUE(PortalConfiguration::SetConfig(file, c));
    auto back = PortalConfiguration::GetConfig(file);
    ASSERT_TRUE(back.has_value());
    ASSERT_TRUE(back->Apps.has_value()) << "an empty list is written and read back as present";
    EXPECT_TRUE(back->Apps->empty()) << "an empty list reads back empty";
    // An optional without a value never equals one that holds an empty string, so merging the two
    // states fails here.
    EXPECT_EQ(back->MediaFolder, std::optional<std::string>("")) << "an empty string reads back empty, not absent";
}

TEST_F(PortalConfigurationTest, DecimalsAreWrittenInTheShortestFormThatReadsBackExactly)
{
    struct Case {
        float value;
        const char* text;
    };
    // Seven digits are enough for the first four values. The fifth is stored as about 1.00000012;
    // seven digits would give 1, which is another float, so nine are written. One third is stored
    // as about 0.333333343, and 0.3333333 reads back as a different float too.
    const Case cases[] = {
        { 0.065f, "0.065" },
        { -0.149f, "-0.149" },
        { 0.0133f, "0.0133" },
        { 180.0f, "180" },
        { 1.0000001f, "1.00000012" },
        { 1.0f / 3.0f, "0.333333343" },
    };
    for (const auto& c : cases) {
        PortalConfiguration record;
        record.InterocularDistance = c.value;
        pugi::xml_document doc;
        // Parsed with pugixml and not with GetConfig, because the spelling of the number is under
        // test and a float would no longer show it.
        ASSERT_TRUE(doc.load_string(PortalConfiguration::ToXml(record).c_str()));
        EXPECT_STREQ(doc.child("PortalConfiguration").child("InterocularDistance").text().get(), c.text)
            << "the text of " << c.value << " keeps 7 digits unless 9 are needed to read it back";
    }
}

TEST_F(PortalConfigurationTest, DocumentHoldsTheRootThenEveryFieldInOrder)
{
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(PortalConfiguration::ToXml(EveryFieldSet()).c_str()));
    pugi::xml_node root = doc.document_element();
    EXPECT_STREQ(root.name(), "PortalConfiguration") << "the root element";
    EXPECT_STREQ(root.attribute("xmlns:xsi").value(), "http://www.w3.org/2001/XMLSchema-instance") << "the schema-instance namespace";
    int count = 0;
    // With its default options pugixml drops comments and text made only of white space, so
    // indentation between the elements does not add to the count.
    for (auto e : root.children()) {
        (void)e;
        ++count;
    }
    // Optional strings and lists have an element only when set, so the full count needs all of
    // them filled in. Walls and channels are written regardless: Wall3 is not set in EveryFieldSet
    // and still counts as one. A field added to the record changes this number.
    EXPECT_EQ(count, 66) << "a record with every string and list set writes all 66 elements";
    EXPECT_STREQ(root.first_child().name(), "BodyTrackers") << "the trackers come first";
    EXPECT_STREQ(root.last_child().name(), "WaitPanelHeight") << "the waiting panel's height comes last";
    // These two orders differ from the usual X, Y, width, height. next_sibling gives the element
    // directly after, so swapping the pair or putting another element between them fails.
    EXPECT_STREQ(root.child("ControlScreenPosY").next_sibling().name(), "ControlScreenPosX") << "Y comes before X for the control screen";
    EXPECT_STREQ(root.child("Channel1").child("viewportW").next_sibling().name(), "viewportY") << "channel viewports run X, W, Y, H";
    auto tracker = root.child("BodyTrackers").child("BodyTrackerConfig");
    EXPECT_STREQ(tracker.first_child().name(), "Type") << "tracker items are named after their record";
    EXPECT_STREQ(root.child("Apps").first_child().name(), "string") << "string list items are named \"string\"";
    EXPECT_STREQ(root.child("DMXDevices").first_child().name(), "DMXDevice") << "lighting devices are named after their record";
}

TEST_F(PortalConfigurationTest, RootOnlyDocumentReadsAsTheConstructorDefaults)
{
    auto c = FromText(Document(""));
    ASSERT_TRUE(c.has_value()) << "an empty root is a valid document";
    EXPECT_TRUE(*c == PortalConfiguration {}) << "every field keeps its default";
    // The comparison above holds whatever the defaults are, so some of them are pinned to literal
    // values from here on.
    EXPECT_FLOAT_EQ(c->InterocularDistance, 0.065f) << "the eye separation default";
    EXPECT_EQ(c->StopTime, "-1") << "the stop time default";
    EXPECT_EQ(c->Swipe.comPort, "COM5") << "the swiper port default";
    EXPECT_EQ(c->Swipe.ticketsDelayHighLow, 50) << "the swiper high-low delay default";
    EXPECT_EQ(c->Swipe.ticketsDelayLowHigh, 10) << "the swiper low-high delay default";
    EXPECT_TRUE(c->AutoHideClient) << "the control centre hides its client by default";
}

TEST_F(PortalConfigurationTest, ElementsReadInAnyOrderAndUnknownOnesAreSkipped)
{
    // Elements are matched by name and not by position: Wall1 has Cz ahead of name and Ax. Future,
    // Extra and Comment belong to no field and are passed over together with their content, so a
    // file with additional elements can still be read.
    auto c = FromText(Document("<Future><Deep>1</Deep></Future>"
                               "<StartDisplay> 3 </StartDisplay>"
                               "<Wall1><Cz>2.5</Cz><name>Side</name><Extra>x</Extra><Ax>+1</Ax></Wall1>"
                               "<BodyTrackers><Comment/><BodyTrackerConfig><Pitch>5</Pitch><Type>VRPN</Type></BodyTrackerConfig></BodyTrackers>"
                               "<Anaglyph>1</Anaglyph>"
                               "<InterocularDistance>6.5E-2</InterocularDistance>"));
    ASSERT_TRUE(c.has_value()) << "a document in another order with extra elements reads";
    EXPECT_EQ(c->StartDisplay, 3) << "white space around a number is allowed";
    EXPECT_EQ(c->Wall1.name, std::optional<std::string>("Side")) << "a nested field out of order";
    EXPECT_FLOAT_EQ(c->Wall1.Cz, 2.5f) << "a nested decimal";
    EXPECT_FLOAT_EQ(c->Wall1.Ax, 1.0f) << "a leading plus sign";
    ASSERT_TRUE(c->BodyTrackers.has_value());
    ASSERT_EQ(c->BodyTrackers->size(), 1u) << "only BodyTrackerConfig items are trackers";
    EXPECT_EQ((*c->BodyTrackers)[0].Type, std::optional<std::string>("VRPN")) << "the tracker's kind";
    EXPECT_FLOAT_EQ((*c->BodyTrackers)[0].Pitch, 5.0f) << "the tracker's pitch";
    EXPECT_TRUE(c->Anaglyph) << "\"1\" is true";
    EXPECT_FLOAT_EQ(c->InterocularDistance, 0.065f) << "an exponent form";
}

TEST_F(PortalConfigurationTest, StandardDocumentDescribesTheOneScreenInstallation)
{
    // The standard record is checked through the file, so the values below have passed both the
    // writer and the reader.
    ASSERT_TRUE(PortalConfiguration::GenerateStdConfig(file)) << "the standard document is written";
    auto c = PortalConfiguration::GetConfig(file);
    ASSERT_TRUE(c.has_value()) << "the standard document reads back";

    ASSERT_TRUE(c->BodyTrackers.has_value());
    ASSERT_EQ(c->BodyTrackers->size(), 1u) << "one tracker";
    const BodyTrackerConfig& t = c->BodyTrackers->front();
    EXPECT_EQ(t.Type, std::optional<std::string>("NUITRACK")) << "the tracker kind";
    EXPECT_FLOAT_EQ(t.Angle, 180.0f) << "the tracker faces the viewer";
    EXPECT_FLOAT_EQ(t.Pitch, 10.0f) << "the tracker's pitch";
    EXPECT_FLOAT_EQ(t.OffsetY, 1.8f) << "the tracker's height";
    EXPECT_FLOAT_EQ(t.TrackingAreaWidth, 3.0f) << "tracking area width";
    EXPECT_FLOAT_EQ(t.TrackingAreaDepth, 2.0f) << "tracking area depth";
    EXPECT_TRUE(t.Interpolation) << "interpolation on";
    EXPECT_EQ(t.MacAdressForUDP, std::optional<std::string>("")) << "an empty, present MAC address";
    EXPECT_EQ(t.ComputerNameForUDP, std::optional<std::string>("portal-host")) << "the machine's host name";
    EXPECT_EQ(t.MediaPipeCameraId, 2) << "device camera 2";
    EXPECT_EQ(t.MediaPipeCameraResolutionWidth, 640) << "camera width";
    EXPECT_EQ(t.MediaPipeCameraResolutionHeight, 360) << "camera height";
    EXPECT_FLOAT_EQ(t.MediaPipeCameraHorizontalFOV, 87.0f) << "horizontal field of view";
    EXPECT_FLOAT_EQ(t.MediaPipeCameraVerticalFOV, 58.0f) << "vertical field of view";
    EXPECT_FLOAT_EQ(t.MediaPipeSmoothFactor, 0.4f) << "smoothing";

    // The nine decimals are three corners A, B and C. A to B runs from -0.605 to 0.605, which is
    // 1.21 wide, and A to C rises from 0.94 to 1.625, which is 0.685 high. The extra parentheses
    // are needed because the preprocessor would otherwise split the braced list at its commas into
    // several macro arguments.
    EXPECT_EQ(c->Wall1, (Wall { 0, "FrontWall", -0.605f, 0.94f, 0.0f, 0.605f, 0.94f, 0.0f, -0.605f, 1.625f, 0.0f }))
        << "a 1.21 m x 0.685 m screen 0.94 m above the floor in the plane z = 0";
    EXPECT_EQ(c->Channel1, (Channel { "Front", "FrontWall", 0.0f, 1.0f, 0.0f, 1.0f, 0 })) << "one channel covering the screen";
    for (const Wall* w : { &c->Wall2, &c->Wall3, &c->Wall4 }) {
        EXPECT_EQ(*w, Wall {}) << "the other walls are zero and unnamed";
    }
    for (const Channel* ch : { &c->Channel2, &c->Channel3, &c->Channel4 }) {
        EXPECT_EQ(*ch, Channel {}) << "the other channels are zero and unnamed";
    }
    // The same size as the constructor's 0.065 with the opposite sign, so the standard record and
    // a default one must not be mixed up.
    EXPECT_FLOAT_EQ(c->InterocularDistance, -0.065f) << "the standard eye separation is negative";
    EXPECT_EQ(c->StartDisplay, 1) << "the portal starts on display 1";
    EXPECT_TRUE(c->UseIndividualDisplays) << "individual displays";
    EXPECT_EQ(c->GameCommunicationPort, 8001) << "control-centre port";
    EXPECT_EQ(c->PortalScreenWidth, 1920) << "portal window width";
    EXPECT_EQ(c->PortalScreenHeight, 1080) << "portal window height";
    EXPECT_EQ(c->BodyTrackerComPort, -1) << "no tracker COM port";
    EXPECT_EQ(c->AppFolder, std::optional<std::string>("Apps")) << "app folder";
    EXPECT_EQ(c->SupervisionCommunicationPort, 8000) << "supervision port";
    EXPECT_EQ(c->UpdateServerPort, 65000) << "update server port";
    EXPECT_EQ(c->UpdateServerAddress, std::optional<std::string>("127.0.0.1")) << "update server address";
    // The standard record starts from the constructor's values; this check and the next two cover
    // fields that it leaves as they were.
    EXPECT_EQ(c->IpClientAdress, "127.0.0.1") << "the constructor's client address";
    EXPECT_EQ(c->BankCOMPort, "COM1") << "the constructor's bank port";
    EXPECT_FLOAT_EQ(c->AnaglyphRedCompensation, -0.149f) << "the constructor's anaglyph tuning";

    // GetConfig gives a missing element its default, so it cannot tell a default that was written
    // from one that was left out. The raw document can.
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file(file.c_str()));
    pugi::xml_node root = doc.document_element();
    EXPECT_TRUE(root.child("Wall3").child("Cz")) << "unused walls are still written in full";
    // In pugixml a missing child is a null node that tests false, and asking a null node for a
    // child gives another null node. The check on Cz above therefore matters: it shows that Wall3
    // itself is there and only its name is missing.
    EXPECT_FALSE(root.child("Wall3").child("name")) << "an unused wall's absent name is left out";
    EXPECT_TRUE(root.child("Channel4").child("screen")) << "unused channels are still written in full";
    EXPECT_FALSE(root.child("DMXDevices")) << "no lighting list";
    EXPECT_FALSE(root.child("Apps")) << "no app list";
    EXPECT_TRUE(root.child("Swipe").child("comPort")) << "the swiper's defaults are written";
}

TEST_F(PortalConfigurationTest, DamagedFilesAreReportedAndGiveTheStandardValues)
{
    // A complete document to damage: cut at half its length, it ends with the root element still
    // open.
    const std::string good = PortalConfiguration::ToXml(PortalConfiguration::StdConfig());
    struct Case {
        const char* name;
        std::string content;
        const char* logged;
    };
    // Each expected text begins the reason in the log line: the path of elements below the root,
    // then the rejected text in quotes. List items carry an index from zero, so the bad angle in
    // the second tracker is reported under BodyTrackerConfig[1]. The junk row passes its length of
    // 16 because the literal holds zero bytes, at which a plain C string would end. 99999999999 is
    // beyond 2147483647, the limit of a signed 32-bit integer.
    const Case cases[] = {
        { "empty file", "", "not well-formed XML" },
        { "cut off half way", good.substr(0, good.size() / 2), "not well-formed XML" },
        { "binary junk", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), "not well-formed XML" },
        { "another document", "<?xml version=\"1.0\"?><AppConfiguration/>", "the root element is not PortalConfiguration" },
        { "word for a number", Document("<StartDisplay>two</StartDisplay>"), "StartDisplay: \"two\" is not a whole number" },
        { "number out of range", Document("<GameCommunicationPort>99999999999</GameCommunicationPort>"), "GameCommunicationPort: \"99999999999\"" },
        { "fraction for a whole number", Document("<BankMode>1.5</BankMode>"), "BankMode: \"1.5\"" },
        { "decimal comma", Document("<Wall1><Ax>-0,605</Ax></Wall1>"), "Wall1/Ax: \"-0,605\" is not a finite decimal number" },
        { "not a number", Document("<InterocularDistance>NaN</InterocularDistance>"), "InterocularDistance: \"NaN\"" },
        { "infinite corner", Document("<Wall1><Cy>INF</Cy></Wall1>"), "Wall1/Cy: \"INF\"" },
        { "empty number", Document("<Channel1><viewportW/></Channel1>"), "Channel1/viewportW: \"\"" },
        { "yes for a flag", Document("<SideBySide>yes</SideBySide>"), "SideBySide: \"yes\" is not true or false" },
        { "bad value in a tracker",
            Document("<BodyTrackers><BodyTrackerConfig/><BodyTrackerConfig><Angle>left</Angle></BodyTrackerConfig></BodyTrackers>"),
            "BodyTrackers/BodyTrackerConfig[1]/Angle: \"left\"" },
        { "elements inside a value", Document("<StopTime><x/></StopTime>"), "StopTime: holds elements where a value was expected" },
    };
    const PortalConfiguration standard = PortalConfiguration::StdConfig();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row has to produce its own messages, so those of the rows before it are dropped.
        d.world.GetLog().ClearCaptured();
        WriteText(c.content);
        // This result and its log line are checked before GetConfigOrStd runs, so the reason is
        // known to come from GetConfig itself.
        EXPECT_FALSE(PortalConfiguration::GetConfig(file).has_value()) << "a damaged document gives no record";
        EXPECT_TRUE(d.world.GetLog().Contains("[PortalConfiguration] : Cannot read " + file.string() + " : " + c.logged))
            << "the log names the file and the fault";
        EXPECT_TRUE(PortalConfiguration::GetConfigOrStd(file) == standard) << "the fallback read gives the standard values";
        EXPECT_TRUE(d.world.GetLog().Contains("[PortalConfiguration] : Damaged configuration at " + file.string() + ", using the standard configuration"))
            << "the fallback is reported";
        // The fallback exists only in memory. Neither read writes the standard document over the
        // damaged one, so its content can still be recovered.
        EXPECT_EQ(ReadText(), c.content) << "a damaged file is left as it was";
    }
}

TEST_F(PortalConfigurationTest, MissingFileGivesNothingSilentlyAndTheFallbackGivesTheStandardValues)
{
    EXPECT_FALSE(PortalConfiguration::GetConfig(file).has_value()) << "no file, no record";
    // Checked before GetConfigOrStd is called, so the silence is established for GetConfig alone.
    EXPECT_FALSE(d.world.GetLog().Contains("[PortalConfiguration]")) << "a missing file is not an error";
    EXPECT_TRUE(PortalConfiguration::GetConfigOrStd(file) == PortalConfiguration::StdConfig()) << "the fallback gives the standard values";
    // Comes last so that it covers both reads above.
    EXPECT_FALSE(fs::exists(file)) << "reading never creates the file";
}

TEST_F(PortalConfigurationTest, WritingReplacesTheFileWholeAndAFailedWriteKeepsTheOldOne)
{
    PortalConfiguration first;
    first.StartDisplay = 1;
    ASSERT_TRUE(PortalConfiguration::SetConfig(file, first));
    PortalConfiguration second;
    second.StartDisplay = 2;
    ASSERT_TRUE(PortalConfiguration::SetConfig(file, second)) << "an existing file is overwritten";
    EXPECT_EQ(PortalConfiguration::GetConfig(file)->StartDisplay, 2) << "the new document replaced the old";
    // The document is first written under the file's name with .tmp added and then renamed over
    // the target, so a successful write must leave nothing under that name.
    EXPECT_FALSE(fs::exists(fs::path(file.string() + ".tmp"))) << "no temporary file is left behind";

    // A folder in the way of the temporary file makes the write fail before the rename.
    fs::create_directory(file.string() + ".tmp");
    // Taken before the third write, so it holds the second document, with StartDisplay at 2, for
    // the comparison after the failure.
    const std::string before = ReadText();
    PortalConfiguration third;
    third.StartDisplay = 3;
    EXPECT_FALSE(PortalConfiguration::SetConfig(file, third)) << "the write reports its failure";
    EXPECT_TRUE(d.world.GetLog().Contains("[PortalConfiguration] : Cannot write " + file.string())) << "the failure is logged";
    EXPECT_EQ(ReadText(), before) << "the old document is untouched";

    // SetConfig does not create the parent folder; it returns false like any other failed write.
    EXPECT_FALSE(PortalConfiguration::SetConfig(d.DataFolder() / "missing" / "Orvalis.config", first)) << "a missing folder fails";
}

TEST_F(PortalConfigurationTest, ThePasswordNeverReachesTheLog)
{
    PortalConfiguration c;
    c.AdministratorPassword = "hunter2-secret";
    ASSERT_TRUE(PortalConfiguration::SetConfig(file, c));
    // 24 is the length of the closing tag searched for below, so the cut falls directly after it
    // and the damaged text still holds the whole password element.
    std::string text = ReadText();
    // Damage the document after the password so the read fails and reports.
    WriteText(text.substr(0, text.find("</AdministratorPassword>") + 24) + "<WindowX>wide</WindowX>");
    EXPECT_FALSE(PortalConfiguration::GetConfig(file).has_value());
    // All captured lines are searched and not just the read error, so a password in a message from
    // the earlier write would be caught as well.
    for (const auto& line : d.world.GetLog().CapturedLines()) {
        EXPECT_EQ(line.find("hunter2-secret"), std::string::npos) << "the administrator password is never logged: " << line;
    }
}

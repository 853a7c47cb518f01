/*
 * Checks that one App.config can be read in two ways: as an XML record through GetConfig, and as
 * INI text through static lookups that fetch single keys from a [General] section. Each test puts
 * the file into the state it needs, calls AppConfiguration with its path and compares the result
 * with known values, so the tests can run in any order. Faulty documents are judged by the log as
 * well as by the empty result.
 */
#include "Tracking/HalvexPortal/Scripts/Data/AppConfiguration.h"

#include "engine/testing/TestDriver.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

using Orvalis::Data::AppConfiguration;
using Orvalis::Data::ButtonDescription;
using Orvalis::Data::ButtonType;
namespace fs = std::filesystem;

// The trailing newline matters: text appended to this constant starts on a line of its own, so
// [General] stands as a section header. NearPlane differs from its 0.01 default and FarPlane is
// left out, so one document shows both a value read and a default kept.
constexpr const char* XmlOnly = R"(<?xml version="1.0" encoding="utf-8"?>
<AppConfiguration xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" xmlns:xsd="http://www.w3.org/2001/XMLSchema">
  <Name>Vordi</Name>
  <NearPlane>0.05</NearPlane>
</AppConfiguration>
)";

struct AppConfigurationTest : ::testing::Test {
    // Must stay above file, whose initialiser asks d for the data folder; members are built in
    // declaration order.
    engine::TestDriver d;
    fs::path file { d.DataFolder() / "App.config" };

    AppConfigurationTest() { d.world.GetLog().SetCapture(true); }

    // The temporary stream closes at the end of the statement, so the text is complete before the
    // next read. Binary mode keeps the line ends as given.
    void Write(const std::string& text) const { std::ofstream(file, std::ios::binary | std::ios::trunc) << text; }
};

}

TEST_F(AppConfigurationTest, IniLookupsReadSectionGeneralAroundTheXml)
{
    struct Case {
        const char* name;
        std::optional<std::string> text; // nothing: no file
        int useMediaPipe;
        int useLocalExtrapolation;
        float movementExtrapolation;
    };
    // Keys that are missing or hold words come back as 1, 1 and 1.0. In the second row
    // "UseLocalExtrapolation = 2" gives 2: the spaces around the equals sign do no harm and the
    // number is not reduced to a flag.
    const Case cases[] = {
        { "a plain XML document", std::string(XmlOnly), 1, 1, 1.0f },
        { "a General section after the XML",
            std::string(XmlOnly) + "[General]\nUseMediaPipe=0\nUseLocalExtrapolation = 2\nMovementExtrapolation=0.25\n", 0, 2, 0.25f },
        // The parser takes an indented line after a key as more of its value.
        { "indented XML lines after the keys",
            std::string("[General]\nUseMediaPipe=0\n") + XmlOnly + "UseLocalExtrapolation=0\n  <Version>2</Version>\n", 0, 0, 1.0f },
        { "keys of another section", std::string(XmlOnly) + "[Other]\nUseMediaPipe=0\nMovementExtrapolation=3\n", 1, 1, 1.0f },
        { "values that are not numbers", "[General]\nUseMediaPipe=yes\nUseLocalExtrapolation=1x\nMovementExtrapolation=fast\n", 1, 1, 1.0f },
        { "an empty file", std::string(), 1, 1, 1.0f },
        { "no file", std::nullopt, 1, 1, 1.0f },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the previous row's file, so the row without text really runs with no file.
        // Removing a file that is not there is no error.
        fs::remove(file);
        if (c.text) {
            Write(*c.text);
        }
        EXPECT_EQ(AppConfiguration::UseMediaPipe(file), c.useMediaPipe) << "UseMediaPipe";
        EXPECT_EQ(AppConfiguration::UseLocalExtrapolation(file), c.useLocalExtrapolation) << "UseLocalExtrapolation";
        EXPECT_FLOAT_EQ(AppConfiguration::MovementExtrapolation(file), c.movementExtrapolation) << "MovementExtrapolation";
        EXPECT_EQ(fs::exists(file), c.text.has_value()) << "a lookup never creates the file";
    }
}

TEST_F(AppConfigurationTest, AbsentElementsKeepTheirDefaults)
{
    Write("<AppConfiguration/>");
    auto root = AppConfiguration::GetConfig(file);
    ASSERT_TRUE(root) << "a root-only document reads";
    EXPECT_EQ(*root, AppConfiguration {}) << "a root-only document gives the constructor's record";
    EXPECT_FLOAT_EQ(root->NearPlane, 0.01f) << "NearPlane default";
    EXPECT_FLOAT_EQ(root->FarPlane, 2000.0f) << "FarPlane default";
    EXPECT_FLOAT_EQ(root->DistanceWarning, -1.0f) << "DistanceWarning default";

    // Here some elements are present and FarPlane is not, so defaults must be kept element by
    // element and not just for an empty root.
    Write(XmlOnly);
    auto c = AppConfiguration::GetConfig(file);
    ASSERT_TRUE(c) << "the XML document reads";
    EXPECT_EQ(c->Name, std::optional<std::string>("Vordi")) << "Name read";
    EXPECT_FLOAT_EQ(c->NearPlane, 0.05f) << "NearPlane read";
    EXPECT_FLOAT_EQ(c->FarPlane, 2000.0f) << "an absent FarPlane keeps its default";
}

TEST_F(AppConfigurationTest, OneFileServesTheXmlReaderAndTheLookups)
{
    Write(std::string(XmlOnly) + "[General]\nUseMediaPipe=0\n");
    auto c = AppConfiguration::GetConfig(file);
    ASSERT_TRUE(c) << "the INI lines after the document do not spoil the XML reading";
    EXPECT_FLOAT_EQ(c->NearPlane, 0.05f) << "NearPlane read";
    EXPECT_EQ(AppConfiguration::UseMediaPipe(file), 0) << "and the lookup sees the section";
}

TEST_F(AppConfigurationTest, WrittenRecordsReadBackEqualWithButtonsAndAbsentStrings)
{
    AppConfiguration c;
    // The items differ in which optional string is absent: the first has nullopt then an empty
    // string, the second has text then nullopt. A reader that merged absent with empty would fail
    // the comparison below.
    c.ButtonsDescriptions = std::vector<ButtonDescription> {
        { "Speed", std::nullopt, "", 0.5f, 4.0f, 0.25f, 2, ButtonType::Spin },
        { "Name", "Player", std::nullopt, 0.0f, 0.0f, 0.0f, 0, ButtonType::Text },
    };
    c.Name = "Vordi";
    c.Arguments = "";
    c.IsControlPanelUsed = true;
    c.MaxPlayers = 2;
    c.NearPlane = 0.1f;
    c.DistanceWarning = -0.3f;
    c.FarPlane = 500.0f;
    c.GameScreenResX = 1920;
    c.GameScreenResY = 1080;
    ASSERT_TRUE(AppConfiguration::SetConfig(file, c)) << "the record is written";
    auto back = AppConfiguration::GetConfig(file);
    ASSERT_TRUE(back) << "the written document reads";
    EXPECT_EQ(*back, c) << "every field reads back as written, absent strings absent and empty ones empty";

    // A round trip would still pass if writer and reader shared a wrong form, so the text itself
    // is checked too.
    std::string text = AppConfiguration::ToXml(c);
    EXPECT_NE(text.find("<type>Spin</type>"), std::string::npos) << "the button type is written by name";
    EXPECT_EQ(text.find("<ImageFolder"), std::string::npos) << "an absent string is left out";
}

TEST_F(AppConfigurationTest, DocumentsThatAreNoAppConfigurationGiveNothingWithAReason)
{
    struct Case {
        const char* name;
        std::string text;
        const char* reason;
    };
    const Case cases[] = {
        { "an empty file", "", "not well-formed XML" },
        { "another record", "<PortalConfiguration/>", "the root element is not AppConfiguration" },
        { "a button type of no name", "<AppConfiguration><ButtonsDescriptions><ButtonDescription><type>Slider</type></ButtonDescription></ButtonsDescriptions></AppConfiguration>", "names no value" },
        { "a number that does not parse", "<AppConfiguration><FarPlane>far</FarPlane></AppConfiguration>", "FarPlane" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, a line logged for an earlier row could satisfy the checks below.
        d.world.GetLog().ClearCaptured();
        Write(c.text);
        EXPECT_FALSE(AppConfiguration::GetConfig(file)) << "nothing is read";
        EXPECT_TRUE(d.world.GetLog().Contains(std::string("[AppConfiguration] : Cannot read ") + file.string()))
            << "an error line names the file";
        EXPECT_TRUE(d.world.GetLog().Contains(c.reason)) << "and says why";
    }
}

/*
 * Pins down what the analytics manager sends and logs, and how the file sink writes it. The
 * fixture tests swap in an in-memory recorder, start the manager with one step and then compare
 * recorded events with expected ones. The rounding tests call WholeSeconds directly. The file test
 * installs no sink of its own and reads the events back from disk, and the lifecycle test reloads
 * a scene to count app-open events. Stepping the driver before looking matters, because the
 * app-open event is recorded only once the manager has started.
 */
#include "AppManagement/Analytics.h"
#include "AppManagement/AnalyticsRecorder.h"
#include "AppManagement/FileAnalyticsSink.h"

#include "engine/testing/TestDriver.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

using namespace engine;

namespace {

AnalyticsParameter S(std::string name, std::string value) { return { std::move(name), std::move(value) }; }
AnalyticsParameter I(std::string name, int64_t value) { return { std::move(name), value }; }

// Renders an event as one line for failure messages, keeping the parameter order: a
// `BootOrganizer` event reads `BootOrganizer{BootCar="aster";BootCarNbLuggages=7;}`. Quotes mark
// strings, so 7 and "7" can be told apart.
std::string Describe(const AnalyticsEvent& e)
{
    std::string out = e.name + "{";
    for (const auto& p : e.params) {
        out += p.name + "=";
        if (const auto* s = std::get_if<std::string>(&p.value)) {
            out += "\"" + *s + "\"";
        } else {
            // Whatever is not a string must be an int64_t here; std::get throws on another
            // alternative.
            out += std::to_string(std::get<int64_t>(p.value));
        }
        out += ";";
    }
    return out + "}";
}

// A world whose analytics go to an in-memory recorder, with the manager
// started (so its app-open event is already recorded).
class AnalyticsTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The sink goes in before the manager exists, so that even its first event lands in the
        // recorder.
        recorder = &driver.world.SetService<AnalyticsSink>(std::make_shared<AnalyticsRecorder>());
        // The recorder is registered as the sink service; keep its concrete type for reading.
        analytics = &driver.world.CreateObject("Analytics").AddComponent<Analytics>();
        // Runs the manager's start, which the tests rely on for the app-open event.
        driver.Step();
    }

    // Declared first and so destroyed last: the two pointers below refer to objects that live in
    // this driver's world.
    TestDriver driver;
    AnalyticsSink* recorder { nullptr };
    Analytics* analytics { nullptr };
    // The cast is unchecked and holds only because SetUp creates the service as an
    // AnalyticsRecorder. Returning a reference lets a test clear the list as well as read it.
    std::vector<AnalyticsEvent>& Events() { return static_cast<AnalyticsRecorder*>(recorder)->events; }
};

}

TEST_F(AnalyticsTest, StartLogsTheAppOpenEvent)
{
    // Fatal on purpose: calling front() on an empty list is undefined.
    ASSERT_FALSE(Events().empty()) << "an event before the first frame";
    EXPECT_EQ(Events().front(), (AnalyticsEvent { "app_open", {} })) << "the service's standard app-open event, without parameters";
}

// Table test with one row per operation: the call to make, the exact event it must send and the
// log line it must write. A new operation on the manager needs a new row here, since nothing else
// in this test would notice it.
TEST_F(AnalyticsTest, EveryOperationSendsItsEventAndParametersInOrder)
{
    struct Case {
        std::function<void(Analytics&)> call;
        AnalyticsEvent expected;
        std::string logLine; // "" when the operation writes none
    };
    // The timed rows also show the rounding of seconds: 2.5 is sent as 2, 3.5 as 4, 4.49 as 4 and
    // 12.5 as 12. Parameter names differ from event to event, even for the same car id, so they
    // must be matched literally. The MR link row passes two arguments but expects only the headset
    // code in the event.
    const std::vector<Case> cases = {
        { [](Analytics& a) { a.AddStartScreen(); }, { "StartScreen", {} }, "Analytics: Start screen event" },
        { [](Analytics& a) { a.AddSettingsEvent(); }, { "Settings", {} }, "Analytics: Settings event" },
        { [](Analytics& a) { a.AddCameraPermissionGrantedEvent(); }, { "CameraPermissionGranted", {} }, "Analytics: CameraPermissionGranted event" },
        { [](Analytics& a) { a.AddCameraPermissionRefusedEvent(); }, { "CameraPermissionRefused", {} }, "Analytics: CameraPermissionRefused event" },
        { [](Analytics& a) { a.AddCameraPermissionGoToSettingsEvent(); }, { "CameraPermissionGoToSettings", {} },
            "Analytics: CameraPermissionGoToSettings event" },
        { [](Analytics& a) { a.AddMainSceneEvent(); }, { "LaunchMainScene", {} }, "Analytics: LaunchMainScene event" },
        { [](Analytics& a) { a.AddTranslationsLoaded(2.5f); }, { "TranslationsLoaded", { I("TranslationsLoadTime", 2) } },
            "Analytics: TranslationsLoaded event logged " },
        { [](Analytics& a) { a.AddColorsLoaded(3.5f); }, { "ColorsLoaded", { I("ColorsLoadTime", 4) } }, "Analytics: ColorsLoaded event logged " },
        { [](Analytics& a) { a.AddCatalogLoaded(4.49f); }, { "CatalogLoaded", { I("CatalogLoadTime", 4) } }, "Analytics: Catalog loaded event logged " },
        { [](Analytics& a) { a.AddInitRegionalsEvent("FR", "French"); },
            { "RegionalsEventInit", { S("RegionalCountryInit", "FR"), S("RegionalLanguageInit", "French") } },
            "Analytics: Regional selected at start eventFR/French" },
        { [](Analytics& a) { a.AddRegionalsEvent("DE", "German"); }, { "RegionalsEvent", { S("RegionalCountry", "DE"), S("RegionalLanguage", "German") } },
            "Analytics: Regional selected eventDE/German" },
        { [](Analytics& a) { a.AddValidLegals(); }, { "ValidLegals", {} }, "Analytics: Valid legals event" },
        { [](Analytics& a) { a.AddFirstDisplayCarList(); }, { "FirstDisplayCarList", {} }, "Analytics: First Display car list event" },
        { [](Analytics& a) { a.AddCarEvent("aster", "Aster GT"); }, { "Car", { S("CarId", "aster"), S("CarDefinition", "Aster GT") } },
            "Analytics: Car event logged for (aster) - Aster GT" },
        { [](Analytics& a) { a.AddCarCustomizeMenuEvent("aster"); }, { "CustomizeMenu", { S("CarCustomizeMenuId", "aster") } },
            "Analytics: Car CustomizeMenu event logged for (aster)" },
        { [](Analytics& a) { a.AddCarChangeVersionEvent("aster", "Aster S"); },
            { "CarChangeVersion", { S("CarChangeVersionId", "aster"), S("CarChangeVersionDefinition", "Aster S") } },
            "Analytics: Car ChangeVersion event logged for (aster) - Aster S" },
        { [](Analytics& a) { a.AddCarChangeColorEvent("aster", "red/black"); },
            { "CarChangeColorEvent", { S("CarChangeColorId", "aster"), S("CarChangeColor", "red/black") } },
            "Analytics: Car Changecolor event logged for (aster)" },
        { [](Analytics& a) { a.AddCarChangeEngineEvent("aster", "E1"); },
            { "CarChangeEngineEvent", { S("CarChangeEngineId", "aster"), S("CarChangeEngine", "E1") } },
            "Analytics: Car Change Engine event logged for (aster)" },
        { [](Analytics& a) { a.AddCarChangeOptionEvent("aster", "P1"); },
            { "CarChangeOptionEvent", { S("CarChangeOptionId", "aster"), S("CarChangeOption", "P1") } },
            "Analytics: Car Change Option event logged for (aster)" },
        { [](Analytics& a) { a.AddCarChangeUpholsteryEvent("aster", "U1"); },
            { "CarChangeUpholstery", { S("CarChangeUpholsteryId", "aster"), S("CarChangeUpholstery", "U1") } },
            "Analytics: Car ChangeUpholstery event logged for (aster)" },
        { [](Analytics& a) { a.AddCarChangeWheelsEvent("aster", "W1"); },
            { "CarChangeWheels", { S("CarChangeWheelsId", "aster"), S("CarChangeWheels", "W1") } }, "Analytics: Car wheels event logged for (aster)" },
        { [](Analytics& a) { a.AddOpenUrlEvent("", "https://vordi.example/"); }, { "OpenUrl", { S("CarName", ""), S("URL", "https://vordi.example/") } },
            "" },
        { [](Analytics& a) { a.AddSnapshotEvent("aster"); }, { "Snapshot", { S("SnapshotCarId", "aster") } }, "" },
        { [](Analytics& a) { a.AddDownloadEvent("aster"); }, { "CarDownload", { S("Name", "aster") } }, "" },
        { [](Analytics& a) { a.AddDownloadedEvent("aster", 12.5f); }, { "CarDownloaded", { I("CarDownloadedTime", 12) } }, "" },
        { [](Analytics& a) { a.AddUSPMenuEvent("aster"); }, { "USPMenu", { S("USPMenuCarName", "aster") } }, "" },
        { [](Analytics& a) { a.AddUSPEvent("aster", "Boot"); }, { "CarDisplayUSP", { S("USPCarName", "aster"), S("USPItemName", "Boot") } }, "" },
        { [](Analytics& a) { a.AddShareMenuEvent("aster"); }, { "ShareMenu", { S("ShareMenuCarName", "aster") } }, "" },
        { [](Analytics& a) { a.AddAXSMenuEvent("aster"); }, { "AXSMenu", { S("AXSMenuCarName", "aster") } }, "" },
        { [](Analytics& a) { a.AddAXSEvent("aster", "Roof box"); }, { "CarDisplayAXS", { S("AXSCarName", "aster"), S("AXSItemName", "Roof box") } }, "" },
        { [](Analytics& a) { a.AddAnimationEvent("aster", "Driving"); },
            { "CarAnimation", { S("AnimationCarName", "aster"), S("AnimationName", "Driving") } }, "" },
        { [](Analytics& a) { a.AddBootOrganizerMenuEvent("aster"); }, { "BootOrganizerMenu", { S("BootMenuCar", "aster") } }, "" },
        { [](Analytics& a) { a.AddBootOrganizerDemoEvent("aster", "[DEMO_GOLF]"); },
            { "BootOrganizerDemo", { S("BootDemoCar", "aster"), S("BootDemoName", "[DEMO_GOLF]") } }, "" },
        { [](Analytics& a) { a.AddBootOrganizerEvent("aster", 7); }, { "BootOrganizer", { S("BootCar", "aster"), I("BootCarNbLuggages", 7) } }, "" },
        { [](Analytics& a) { a.AddAskConfiguratorEvent("aster"); }, { "AskConfigurator", { S("AskConfiguratorCarName", "aster") } }, "" },
        { [](Analytics& a) { a.AddAskConfiguratorPDFEvent("aster"); }, { "AskConfiguratorPDF", { S("AskConfiguratorCarName", "aster") } }, "" },
        { [](Analytics& a) { a.AddOpenConfiguratorEvent(); }, { "OpenConfigurator", {} }, "" },
        { [](Analytics& a) { a.AddConfiguratorLinkReadyEvent("aster", "cfg/1"); },
            { "ConfiguratorLinkReady", { S("OpenConfiguratorCarName", "aster"), S("OpenConfiguratorCarURL", "cfg/1") } }, "" },
        { [](Analytics& a) { a.AddConfigurationCodeEvent("aster", "ABC123"); },
            { "ConfigurationCode", { S("ConfigurationCodeCar", "aster"), S("ConfigurationCodeValue", "ABC123") } }, "" },
        { [](Analytics& a) { a.AddConfigurationPriceEvent("aster", "25000 EUR"); },
            { "ConfigurationPrice", { S("ConfigurationPriceCar", "aster"), S("ConfigurationPriceValue", "25000 EUR") } }, "" },
        { [](Analytics& a) { a.AddConfigurationPDFReadyEvent("aster", "https://vordi.example/a.pdf"); },
            { "ConfigurationPDFReady", { S("ConfigurationPDFCar", "aster"), S("ConfigurationPDFCode", "https://vordi.example/a.pdf") } }, "" },
        { [](Analytics& a) { a.AddOpenConfiguratorPDFEvent(); }, { "OpenConfigurationPDF", {} }, "" },
        { [](Analytics& a) { a.AddRealScaleEvent(); }, { "RealScaleButton", {} }, "" },
        { [](Analytics& a) { a.AddDriverViewEvent(); }, { "DriverViewButton", {} }, "" },
        { [](Analytics& a) { a.AddNormalViewEvent(); }, { "NormalViewButton", {} }, "" },
        { [](Analytics& a) { a.CarPlacedOnPlane(); }, { "CarPlacedOnPlane", {} }, "" },
        { [](Analytics& a) { a.AddMRLinkEvent("H-42", "Living room"); }, { "MRLinkConnection", { S("MRLinkHeadsetCode", "H-42") } }, "" },
        { [](Analytics& a) { a.AddBackTo3DEvent(); }, { "BackTo3D", {} }, "" },
        { [](Analytics& a) { a.AddActivateAREvent(); }, { "ActivateAR", {} }, "" },
    };
    for (const auto& c : cases) {
        // All rows share one manager and one recorder. Clearing both records before the call drops
        // the app-open event and the previous row's output, so the checks below see only this
        // operation.
        Events().clear();
        driver.world.GetLog().ClearCaptured();
        c.call(*analytics);
        // Guards the index on the next line and catches an operation that sends nothing or sends
        // twice. Being fatal, it also ends the loop, so rows after a failing one are not run.
        ASSERT_EQ(Events().size(), 1u) << "one event for " << c.expected.name;
        EXPECT_EQ(Events()[0], c.expected) << "sent " << Describe(Events()[0]) << ", expected " << Describe(c.expected);
        const auto lines = driver.world.GetLog().CapturedLines();
        // The two branches differ in strictness. A row without a log line demands that nothing at
        // all was logged, while a row with one only needs that line to be among those captured.
        if (c.logLine.empty()) {
            EXPECT_TRUE(lines.empty()) << c.expected.name << " writes no log line";
        } else {
            // Compares whole lines, not fragments, so the trailing space in lines such as
            // `Analytics: ColorsLoaded event logged ` is part of what is checked.
            EXPECT_TRUE(std::find(lines.begin(), lines.end(), c.logLine) != lines.end())
                << c.expected.name << " logs \"" << c.logLine << "\"";
        }
    }
}

// Ties go to the even neighbour: 0.5 gives 0, 1.5 and 2.5 both give 2, and 3.5 gives 4. Rounding
// halves upwards would turn 2.5 into 3, and cutting off the fraction would turn 3.5 into 3, so
// either change fails here.
TEST(AnalyticsWholeSeconds, RoundsHalvesToEven)
{
    // The halves are exactly representable as floats, so they are true ties; 2.49 and 2.51 check
    // that values on either side still go to the nearest whole number.
    const std::pair<float, int64_t> cases[] = {
        { 2.5f, 2 }, { 3.5f, 4 }, { 0.5f, 0 }, { 1.5f, 2 }, { 2.49f, 2 }, { 2.51f, 3 }, { 0.0f, 0 }, { 120.0f, 120 },
    };
    for (auto& [seconds, expected] : cases) {
        EXPECT_EQ(Analytics::WholeSeconds(seconds), expected) << seconds << " s";
    }
}

TEST(AnalyticsWholeSeconds, NonFiniteTimesAreSentAsZero)
{
    TestDriver driver;
    // 1e30 is finite but far above the int64_t maximum of about 9.2e18. Converting such a value, a
    // NaN or an infinity to an integer is undefined in C++, so each must be caught beforehand.
    for (float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 1e30f }) {
        EXPECT_EQ(Analytics::WholeSeconds(bad), 0) << "a time of " << bad << " never reaches the integer conversion";
    }
}

// Runs without a recorder, so the events take the world's own route to `analytics.jsonl`. The
// three calls cover an event without parameters, one mixing a string and an integer, and one whose
// text can't be copied into JSON as it is.
TEST(FileAnalyticsSinkTest, WritesOneJsonLinePerEventInTheDataFolder)
{
    TestDriver driver;
    driver.world.CreateObject("Analytics").AddComponent<Analytics>();
    driver.Step();
    auto* analytics = Analytics::instance();
    ASSERT_NE(analytics, nullptr);
    analytics->AddStartScreen();
    analytics->AddBootOrganizerEvent("aster", 3);
    // The byte 0xFF can't occur in valid UTF-8, and a bare quote would end the JSON string early.
    analytics->AddCarEvent("bad\xff", "Aster \"GT\"");

    // The driver is still alive here, so the test also requires each event to be readable from the
    // file straight after its call, without waiting for shutdown.
    std::ifstream in(driver.DataFolder() / "analytics.jsonl");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    ASSERT_EQ(lines.size(), 4u) << "app_open and three events";
    EXPECT_EQ(lines[0], R"({"event":"app_open","params":{}})") << "app-open first";
    EXPECT_EQ(lines[1], R"({"event":"StartScreen","params":{}})") << "an event without parameters";
    EXPECT_EQ(lines[2], R"({"event":"BootOrganizer","params":{"BootCar":"aster","BootCarNbLuggages":3}})") << "parameters in order, integers as numbers";
    // An ordinary literal rather than a raw one, because the replacement character is spelled out
    // as its UTF-8 bytes EF BF BD, and a raw string would keep those escapes as text.
    EXPECT_EQ(lines[3], "{\"event\":\"Car\",\"params\":{\"CarId\":\"bad\xEF\xBF\xBD\",\"CarDefinition\":\"Aster \\\"GT\\\"\"}}")
        << "bad UTF-8 becomes U+FFFD and quotes are escaped";
}

TEST(AnalyticsLifecycle, ReloadedFirstSceneSendsNoSecondAppOpen)
{
    TestDriver driver;
    // The recorder is a service of the world, not part of the scene, so this reference and the
    // events in it outlast the reload.
    auto& recorder = static_cast<AnalyticsRecorder&>(driver.world.SetService<AnalyticsSink>(std::make_shared<AnalyticsRecorder>()));
    // Each load of the scene runs this builder, so the second load creates another Analytics
    // beside whatever survived the first.
    driver.world.Scenes().Register(0, "Splash", [](Scene& s) { s.Create("Analytics").AddComponent<Analytics>(); });
    driver.world.Scenes().LoadScene(0);
    // Lets the first copy start and send its event before the scene is loaded again.
    driver.Step();
    driver.world.Scenes().LoadScene(0);
    // Gives the second copy frames in which to start; counting straight after the load could miss
    // an event it sends late.
    driver.Step(2);
    ASSERT_NE(Analytics::instance(), nullptr) << "the first copy stays";
    // Counts by name instead of checking the list's size, so other events would not disturb the
    // result.
    const auto opens = std::count_if(recorder.events.begin(), recorder.events.end(), [](const AnalyticsEvent& e) { return e.name == "app_open"; });
    EXPECT_EQ(opens, 1) << "one app-open event for the whole run";
}

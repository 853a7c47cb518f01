/*
 * Exercises the client that sends car configurations to a PHP proxy, and checks the JSON it sends,
 * the events it raises and the lines it logs. Most tests follow one path: set the reply, listen to
 * an event, start a request, then step the world until the event arrives or a limit passes.
 * Replies come from a real HTTP server in process, so the transport is covered as well as the
 * parsing. The server calls the reply function on its own threads while the test steps the world,
 * so a reply has to be set before the request it serves. Tests of request bodies and of web
 * addresses need no reply.
 */
#include "ConfiguratorFixture.h"

#include "AppManagement/AppManager.h"
#include "Vehicles/CarAXSManager.h"
#include "Vehicles/CarConfiguratorApi.h"
#include "Vehicles/Content/ContentServerSettings.h"

#include "InProcessServer.h"

#include "engine/net/HttpClient.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using configurator_test::ConfiguratorFixture;
using Json = nlohmann::json;

// A configured test car, an application state in a chosen country, and a proxy
// in process whose answer to each action a test sets.
struct ConfiguratorApiFixture : ConfiguratorFixture {
    AppManager* app { nullptr };
    CarConfiguratorApi* api { nullptr };
    engine::testing::InProcessServer proxy;
    // Called for each POST with the parsed body. With none set, the route leaves the response
    // without content.
    std::function<void(const Json&, httplib::Response&)> answer;
    std::mutex bodiesMutex;
    // Raw request texts in order of arrival. Nothing clears them, so a count covers the whole
    // test, across all its requests.
    std::vector<std::string> bodies;

    ConfiguratorApiFixture()
    {
        app = &d.world.CreateObject("AppManager").AddComponent<AppManager>();
        SetCountry("uk");
        SetUpCar();
        // SetUpCar has to come before this line and the one that takes the manager, because both
        // references are made from what the base fixture holds at that moment.
        app->currentCar = engine::Ref<CarAnimated>(car);
        api = &d.world.CreateObject("Proxy client").AddComponent<CarConfiguratorApi>();
        api->carConfigurationManager = engine::Ref<CarConfiguratorManager>(manager);
        proxy.Routes().Post("/quorvel_api_proxy.php", [this](const httplib::Request& request, httplib::Response& response) {
            {
                // httplib runs handlers on its worker threads, so two overlapping requests could
                // otherwise append at the same time. The lock ends before the answer is called, so
                // an answer that sleeps does not hold up the recording of another request.
                std::lock_guard lock(bodiesMutex);
                bodies.push_back(request.body);
            }
            // With exceptions turned off, text that is not JSON gives a discarded value instead of
            // throwing inside the handler.
            const auto body = Json::parse(request.body, nullptr, false);
            if (answer) {
                answer(body, response);
            }
        });
        // The world's client keeps its connection open: a short keep-alive lets the server stop soon.
        proxy.Routes().set_keep_alive_timeout(1);
        // A constructor cannot use the fatal ASSERT macros, which return from the function, so a
        // failed start is reported here and the set-up goes on.
        EXPECT_TRUE(proxy.Start()) << "the proxy in process should listen";
        auto* world = &d.world;
        // The client passes its work to this function, which puts it on the world's queue. A test
        // therefore has to keep stepping the world to see a result; sleeping alone would not
        // deliver one.
        d.world.SetService<engine::HttpClient>(std::make_shared<engine::HttpClient>([world](auto f) { world->Queue().Post(std::move(f)); }));
        // The address comes from the proxy after it has started, so that the settings point the
        // client at the server that is listening.
        d.world.SetService<ContentServerSettings>(std::make_shared<ContentServerSettings>(ContentServerSettings { proxy.Url("") }));
    }

    // Writes one country under the lower-case key of its name and selects it by index 0. A second
    // call replaces the same entry, so a test can change the ISO code halfway; the code is stored
    // in the letter case given.
    void SetCountry(const std::string& iso)
    {
        app->countriesNames = { "Testland" };
        app->countryInfos["testland"] = CountryInfo("Testland", iso, { "fr-FR" });
        app->currentCountry = 0;
    }

    // Replies with the JSON text `text` to "getPDF", and with a link and a code before it.
    void AnswerPdf(std::string text, int status = 200)
    {
        // The status applies to "getPDF" alone: with 500, the link and code steps still get 200,
        // so the failure falls on the last step. The text also goes to any action other than the
        // two named below.
        answer = [text = std::move(text), status](const Json& body, httplib::Response& response) {
            const std::string action = body.value("action", "");
            response.status = action == "getPDF" ? status : 200;
            if (action == "generateLink") {
                response.set_content(R"({"success":true,"url":"https://cfg.example/c/1"})", "application/json");
            } else if (action == "getConfigCode") {
                response.set_content(R"({"success":true,"code":"CODE1"})", "application/json");
            } else {
                response.set_content(text, "application/json");
            }
        };
    }

    // Steps the world until the condition holds and tells whether it did so within the limit. A
    // condition that is always false turns this into a plain wait of the full limit, which is how
    // tests show that nothing more arrives.
    bool StepFor(std::chrono::milliseconds limit, const std::function<bool()>& until)
    {
        return d.StepUntilWithin(until, limit);
    }
};

// Compares the bodies as text, because nlohmann::json sorts its keys by default and a parsed
// comparison would not notice a changed order. The fixture's country "uk" is expected as "GB".
TEST_F(ConfiguratorApiFixture, RequestBodiesCarryTheirMembersInOrder)
{
    const std::string language = app->GetLanguageCode();
    // The link and the code reach the body only for actions that use them: "getPDF" carries both,
    // "getPrice" the link, "getCarFromCode" the code, and "generateLink" neither, since it
    // describes the car itself.
    const struct {
        const char* action;
        std::string link, code, expected;
    } cases[] = {
        { "generateLink", "", "",
            R"({"action":"generateLink","adminCode":"ADM1","versionID":"hyline 145","engineID":")" + manager->currentEngineID
                + R"(","colorCode":")" + manager->currentDicoColor + R"(","wheelsEquipmentCode":"","upholsteryID":"UP1","packsIDs":[],"axsList":[],"language":")"
                + language + R"(","country":"GB","brand":"VORDI","carId":"vordi_test"})" },
        { "getConfigCode", "https://cfg.example/c/1", "",
            R"({"action":"getConfigCode","configUrl":"https://cfg.example/c/1","language":")" + language + R"("})" },
        { "getPDF", "https://cfg.example/c/1", "CODE1",
            R"({"action":"getPDF","configUrl":"https://cfg.example/c/1","code":"CODE1","language":")" + language + R"("})" },
        { "getPrice", "https://cfg.example/c/1", "",
            R"({"action":"getPrice","configUrl":"https://cfg.example/c/1","language":")" + language + R"("})" },
        { "getCarFromCode", "", "CODE1", R"({"action":"getCarFromCode","code":"CODE1","language":")" + language + R"("})" },
    };
    // The expected texts are built from these same values. If one were empty on both sides, the
    // comparison would still pass and prove little.
    EXPECT_FALSE(language.empty()) << "the application state should give a language";
    EXPECT_FALSE(manager->currentEngineID.empty()) << "the test car should have an engine";
    for (const auto& c : cases) {
        EXPECT_EQ(api->RequestBody(c.action, c.link, c.code), c.expected) << c.action << " should be compact JSON with its members in order";
    }
}

TEST_F(ConfiguratorApiFixture, CountryAndWheelEquipmentFollowTheConfiguration)
{
    SetCountry("FR");
    auto body = Json::parse(api->RequestBody("generateLink"));
    EXPECT_EQ(body["country"], "FR") << "a country other than the UK is sent as it is";
    SetCountry("Uk");
    body = Json::parse(api->RequestBody("generateLink"));
    EXPECT_EQ(body["country"], "GB") << "the UK in any letter case is sent as GB";

    // The 18-inch wheel's condition names ALU18; sold as an option it becomes the wheel equipment code.
    for (auto& equipment : manager->importerData.versions[0].engines[0].equipments) {
        if (equipment.code == "ALU18") {
            equipment.type = "OPTION";
        }
    }
    manager->currentEngineID = "E1";
    manager->currentWheelsID = "W18";
    body = Json::parse(api->RequestBody("generateLink"));
    EXPECT_EQ(body["wheelsEquipmentCode"], "ALU18") << "an optional equipment of the wheel's condition is its code";
    // Only the wheel changes here. ALU18 is still an option, so the empty code comes from the
    // wheel and not from the equipment.
    manager->currentWheelsID = "W17";
    body = Json::parse(api->RequestBody("generateLink"));
    EXPECT_EQ(body["wheelsEquipmentCode"], "") << "a wheel without conditions has no equipment code";
}

// Lets the link and code steps succeed and breaks the PDF reply in a different way each time.
// Whatever the fault, listeners get exactly one pair of empty strings, so a screen waiting for the
// PDF is not left hanging.
TEST_F(ConfiguratorApiFixture, PdfFaultsDeliverEmptyStrings)
{
    // The HTTP 500 case carries a body that would otherwise be valid, which shows that the status
    // alone is enough to fail. In "success as text" the string "true" does not count as the
    // boolean, and as the reply has no error text, the logged line ends after the colon.
    const struct {
        const char* name;
        std::string reply;
        int status;
        const char* logged;
    } cases[] = {
        { "success false", R"({"success":false,"error":"no such car"})", 200, "[CarConfigApi] Proxy error (quorvel_api_proxy.php): no such car" },
        { "HTTP 500", R"({"success":true,"pdfUrl":"https://x/a.pdf"})", 500, "[CarConfigApi] Proxy response: " },
        { "not JSON", "<html>oops</html>", 200, "[CarConfigApi] Cannot parse proxy response: " },
        { "missing pdfUrl", R"({"success":true})", 200, "[CarConfigApi] No pdfUrl in proxy response" },
        { "empty pdfUrl", R"({"success":true,"pdfUrl":""})", 200, "[CarConfigApi] No pdfUrl in proxy response" },
        { "number for pdfUrl", R"({"success":true,"pdfUrl":12})", 200, "[CarConfigApi] No pdfUrl in proxy response" },
        { "success as text", R"({"success":"true","pdfUrl":"https://x/a.pdf"})", 200, "[CarConfigApi] Proxy error (quorvel_api_proxy.php): " },
        { "not http", R"({"success":true,"pdfUrl":"file:///etc/passwd"})", 200, "[CarConfigApi] PDF address is not http or https" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AnswerPdf(c.reply, c.status);
        std::vector<std::pair<std::string, std::string>> got;
        // The handler fills the list by reference. Locals are destroyed in reverse order, so the
        // connection declared after the list goes first.
        engine::ScopedConnection listening = api->onPDFReady.Add([&](std::string code, std::string url) { got.emplace_back(code, url); });
        api->GetPDF();
        EXPECT_TRUE(StepFor(std::chrono::seconds(10), [&] { return !got.empty(); })) << "a failed PDF request should still answer";
        // Fatal, because the next line reads the first element.
        ASSERT_EQ(got.size(), 1u) << "one answer per request";
        EXPECT_EQ(got[0], std::make_pair(std::string {}, std::string {})) << "a failure gives two empty strings";
        EXPECT_TRUE(Logged(c.logged)) << "the failure should be logged as " << c.logged;
    }
}

TEST_F(ConfiguratorApiFixture, PdfWithoutCodeInReplyGivesTheCodeSent)
{
    // This reply has no "code" member. The CODE1 expected below is the one the proxy gave to
    // "getConfigCode" and the client then sent with "getPDF".
    AnswerPdf(R"({"success":true,"pdfUrl":"https://cfg.example/a.pdf"})");
    std::vector<std::pair<std::string, std::string>> got;
    engine::ScopedConnection listening = api->onPDFReady.Add([&](std::string code, std::string url) { got.emplace_back(code, url); });
    api->GetPDF();
    ASSERT_TRUE(StepFor(std::chrono::seconds(10), [&] { return !got.empty(); })) << "the PDF request should answer";
    EXPECT_EQ(got[0], std::make_pair(std::string("CODE1"), std::string("https://cfg.example/a.pdf"))) << "the code sent stands in for a missing one";
}

// Runs three requests on one client, and the lists keep growing between them: the second link is
// therefore awaited as a size of 2, and the progress is compared before the second request adds to
// it.
TEST_F(ConfiguratorApiFixture, LinkFailuresAndStatusSequence)
{
    std::vector<std::string> links;
    std::vector<float> progress;
    engine::ScopedConnection l = api->onConfigurationLinkAvailable.Add([&](std::string url) { links.push_back(url); });
    engine::ScopedConnection s = api->onStatusUpdate.Add([&](float value, std::string) { progress.push_back(value); });

    answer = [](const Json&, httplib::Response& response) { response.set_content(R"({"success":true,"url":"https://cfg.example/c/9"})", "application/json"); };
    api->GetConfiguratorLink();
    ASSERT_TRUE(StepFor(std::chrono::seconds(10), [&] { return !links.empty(); })) << "the link request should answer";
    EXPECT_EQ(links[0], "https://cfg.example/c/9") << "the link reaches the screen";
    EXPECT_EQ(progress, (std::vector<float> { 0.0f, 0.1f, 1.0f, 1.0f })) << "a plain link request reports start, sending and done twice";

    answer = [](const Json&, httplib::Response& response) { response.set_content(R"({"success":true,"url":""})", "application/json"); };
    api->GetConfiguratorLink();
    ASSERT_TRUE(StepFor(std::chrono::seconds(10), [&] { return links.size() == 2; })) << "an empty link still answers";
    EXPECT_EQ(links[1], "") << "an empty url is a failure";
    EXPECT_TRUE(Logged("[CarConfigApi] Proxy returned empty URL")) << "the empty url is logged";

    // A failed price raises nothing.
    bool priced = false;
    engine::ScopedConnection p = api->onPriceReady.Add([&](std::string) { priced = true; });
    // The answer with the empty url is still in place, so the price request meets the same failure
    // as the link request before it.
    api->GetPrice();
    // The two link requests account for the first two bodies, so a third shows that the price
    // request has reached the proxy.
    StepFor(std::chrono::milliseconds(1500), [&] { return Logged("[CarConfigApi] Proxy returned empty URL") && bodies.size() >= 3 && !api->generateLinkRoutine.IsRunning(); });
    EXPECT_FALSE(priced) << "a failed price request raises no event";
}

// Makes two requests overlap so that the replies come back in the opposite order: the first is
// held for 800 ms while the second is answered at once.
TEST_F(ConfiguratorApiFixture, StaleReplyNeverReachesTheLaterRequest)
{
    std::atomic<int> served { 0 };
    answer = [&](const Json&, httplib::Response& response) {
        // The first request is answered late, after the second one.
        if (served.fetch_add(1) == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(800));
            response.set_content(R"({"success":true,"url":"https://cfg.example/stale"})", "application/json");
            return;
        }
        response.set_content(R"({"success":true,"url":"https://cfg.example/fresh"})", "application/json");
    };
    std::vector<std::string> links;
    engine::ScopedConnection l = api->onConfigurationLinkAvailable.Add([&](std::string url) { links.push_back(url); });
    api->GetConfiguratorLink();
    // Waiting for the arrival fixes which request counts as the first. Without it the second could
    // reach the proxy earlier and take the slow reply.
    ASSERT_TRUE(StepFor(std::chrono::seconds(5), [&] { return served.load() == 1; })) << "the first request should reach the proxy";
    api->GetConfiguratorLink();
    ASSERT_TRUE(StepFor(std::chrono::seconds(10), [&] { return !links.empty(); })) << "the second request should answer";
    // Long enough for the late reply to arrive and be delivered.
    StepFor(std::chrono::milliseconds(1500), [] { return false; });
    EXPECT_EQ(links, (std::vector<std::string> { "https://cfg.example/fresh" })) << "only the later request's own reply is delivered";
    // Fatal, because the next line reads through the optional.
    ASSERT_TRUE(api->_proxyResult.has_value()) << "the later reply is kept";
    EXPECT_EQ(api->_proxyResult->at("url"), "https://cfg.example/fresh") << "the late reply does not overwrite the kept one";
}

TEST_F(ConfiguratorApiFixture, CancelDuringPdfStopsEverything)
{
    std::atomic<bool> held { false };
    answer = [&](const Json& body, httplib::Response& response) {
        // Set before the sleep, so the test cancels while the reply is still about 300 ms away.
        held = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        // One text serves both later steps, with "code" for the second and "pdfUrl" for the third.
        // If the cancel had no effect, the chain could run to a successful PDF.
        response.set_content(body.value("action", "") == "generateLink" ? R"({"success":true,"url":"https://cfg.example/c/1"})" : R"({"success":true,"code":"C","pdfUrl":"https://x/a.pdf"})",
            "application/json");
    };
    int updates = 0;
    bool pdf = false;
    engine::ScopedConnection s = api->onStatusUpdate.Add([&](float, std::string) { ++updates; });
    engine::ScopedConnection r = api->onPDFReady.Add([&](std::string, std::string) { pdf = true; });
    api->GetPDF();
    ASSERT_TRUE(StepFor(std::chrono::seconds(5), [&] { return held.load(); })) << "the request should be under way";
    api->Cancel();
    // Counted after the cancel, so an update raised by the cancel itself would not fail the test,
    // but a later one would.
    const int before = updates;
    // Three replies held for 300 ms each take about 900 ms, so a chain that had kept running would
    // have time to show itself within 1500 ms.
    StepFor(std::chrono::milliseconds(1500), [] { return false; });
    EXPECT_EQ(updates, before) << "no status update follows a cancel";
    EXPECT_FALSE(pdf) << "no PDF result follows a cancel";
}

TEST(CarConfiguratorApiUrl, OnlyWebAddressesMayBeOpened)
{
    const struct {
        const char* url;
        bool openable;
    } cases[] = {
        { "https://cfg.example/a.pdf", true }, { "HTTP://cfg.example/", true }, { "http://", false }, { "https://", false },
        { "file:///etc/passwd", false }, { "javascript:alert(1)", false }, { "", false }, { "httpx://a", false },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CarConfiguratorApi::IsOpenableUrl(c.url), c.openable) << c.url;
    }
}

}

TEST_F(ConfiguratorApiFixture, TheLinkListsTheAccessoriesThatHaveAnObject)
{
    auto& accessories = d.world.CreateObject("Accessories").AddComponent<CarAXSManager>();
    // The number stands for three states: 1 is an active object, 0 an inactive one, and -1 leaves
    // the accessory with no object, which keeps it out of the list.
    for (const auto& [reference, shown] : std::vector<std::pair<std::string, int>> { { "AX-ON", 1 }, { "AX-OFF", 0 }, { "AX-NO-OBJECT", -1 } }) {
        CarAXS axs;
        axs.reference = reference;
        if (shown >= 0) {
            auto& object = car->Owner().CreateChild(reference);
            object.SetActive(shown == 1);
            axs.obj = &object;
        }
        accessories.axsList.push_back(std::move(axs));
    }
    // The body is built from the car, so the accessories have to be attached to it before the
    // request is made.
    car->carAXSManager = &accessories;
    const auto body = Json::parse(api->RequestBody("generateLink"));
    // Both sides are parsed, so the order of members within an accessory does not matter, but the
    // order of the accessories does.
    EXPECT_EQ(body["axsList"], Json::parse(R"([{"reference":"AX-ON","active":true},{"reference":"AX-OFF","active":false}])"))
        << "each accessory with an object, in list order, on when its object is active";
}

TEST_F(ConfiguratorApiFixture, ACodeGivesBackTheConfigurationTheProxyKeeps)
{
    // The expected values are filled by position, with the engine before the colour, although the
    // replies name the colour first. Without a "configuration" object the last four stay empty.
    // The last case has a usable version, yet the wrong type of "adminId" empties the whole
    // result.
    const struct {
        const char* name;
        std::string reply;
        CarConfiguratorManager::LinkedConfiguration expected;
    } cases[] = {
        { "the whole configuration",
            R"({"success":true,"adminId":"ADM1","versionLabel":"hyline 145","colorCode":"red_r1","engineCode":"E2",
               "configuration":{"wheelsEquipmentCode":"ALU18","upholsteryID":"UP1","packsIDs":["PK1",3],
               "axsList":[{"reference":"AX1","active":true},{"reference":"AX2"}]}})",
            { "ADM1", "hyline 145", "E2", "red_r1", "ALU18", "UP1", { "PK1" }, { { "AX1", true } } } },
        { "the four members alone", R"({"success":true,"adminId":"ADM1","versionLabel":"hyline 145","colorCode":"red_r1","engineCode":"E2"})",
            { "ADM1", "hyline 145", "E2", "red_r1", "", "", {}, {} } },
        { "an unknown code", R"({"success":false,"error":"unknown configuration code"})", {} },
        { "a number for the admin code", R"({"success":true,"adminId":1,"versionLabel":"hyline 145"})", {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        answer = [&c](const Json&, httplib::Response& response) { response.set_content(c.reply, "application/json"); };
        std::vector<CarConfiguratorManager::LinkedConfiguration> got;
        engine::ScopedConnection listening = api->onCarConfigurationFromCode.Add([&](const CarConfiguratorManager::LinkedConfiguration& r) { got.push_back(r); });
        api->GetCarConfigFromCode("C0DE");
        ASSERT_TRUE(StepFor(std::chrono::seconds(10), [&] { return !got.empty(); })) << "the lookup should answer";
        EXPECT_EQ(got[0].adminCode, c.expected.adminCode) << "an empty admin code stands for a failure";
        EXPECT_EQ(got[0].versionID, c.expected.versionID);
        EXPECT_EQ(got[0].engineID, c.expected.engineID);
        EXPECT_EQ(got[0].colorCode, c.expected.colorCode);
        EXPECT_EQ(got[0].wheelsEquipmentCode, c.expected.wheelsEquipmentCode);
        EXPECT_EQ(got[0].upholsteryID, c.expected.upholsteryID);
        // The reply lists "PK1" and the number 3, and only "PK1" remains; the rest of the
        // configuration is still accepted.
        EXPECT_EQ(got[0].packsIDs, c.expected.packsIDs) << "a pack that is not text is left out";
        EXPECT_EQ(got[0].accessories, c.expected.accessories) << "an accessory without its flag is left out";
        // The answer refers to a case held by this test, while the fixture lives longer than the
        // test body, so the reference is dropped before the cases go away.
        answer = nullptr;
    }
}

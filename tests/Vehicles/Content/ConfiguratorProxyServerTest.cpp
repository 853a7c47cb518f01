// The content server playing the configurator proxy: deterministic answers
// to the five actions, its PDFs, refusals of malformed requests and its faults.
#include "../../engine/net/ContentServerProcess.h"

#include "AppManagement/Utils/PriceFormatter.h"
#include "Vehicles/CarConfiguratorManager.h"

#include "engine/net/HttpClient.h"
#include "engine/testing/TestDriver.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <signal.h>
#include <string>
#include <utility>

namespace {

using Json = nlohmann::json;
namespace fs = std::filesystem;

// Version 1 costs 20000 with engine E1 (21000); pack PK1 800, paint QNC 650.
constexpr const char* kOffer = R"({ "label": "Car", "adminCode": "ADM1", "versions": [
  { "label": "Édition Sport", "code": "", "price": 20000, "currency": "EUR",
    "engines": [ { "code": "E1", "price": 21000, "equipments": [ { "code": "PK1", "type": "PACK", "price": 800 } ] } ],
    "colors": [ { "code": "QNC", "price": 650 }, { "code": "R1", "price": 0 } ],
    "wheels": [ { "code": "W17", "price": 0 } ],
    "upholsteries": [ { "code": "UP1", "price": 0 } ], "axs": [] } ] })";

// Creates missing parent folders and replaces any earlier content. The temporary stream closes
// within the statement, so the file can be read or renamed straight afterwards.
void WriteFile(const fs::path& file, const std::string& bytes)
{
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

// A content server over a folder holding one offer, and a world's HTTP client.
class ConfiguratorProxyServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        base_ = d.DataFolder() / "proxy-server";
        WriteFile(base_ / "root/cars_configs/car01/car01_FR_fr.json", kOffer);
        // The faults file exists, with no fault in it, before the server is given its path.
        SetFaults("{}");
        ASSERT_EQ(server_.Start(base_ / "root", base_ / "requests.log", base_ / "faults.json"), "") << "the content server should start";
        auto* world = &d.world;
        // What the client hands over is posted to the world's queue and runs when the world is
        // stepped. A test must therefore wait through `WaitDone`; blocking the thread would keep
        // the reply from arriving.
        client_ = std::make_shared<engine::HttpClient>([world](auto f) { world->Queue().Post(std::move(f)); });
    }

    void TearDown() override
    {
        // The client is released first, so it no longer exists when the server is told to stop.
        // GoogleTest runs `TearDown` even after a fatal failure in `SetUp`, hence the check that a
        // server is running at all.
        client_.reset();
        if (server_.IsRunning()) {
            EXPECT_EQ(server_.Stop(SIGTERM), 0) << "the content server exits cleanly";
        }
    }

    std::string Url(const std::string& path) const { return server_.GetBaseUrl() + path; }

    // Replaces the faults file in one step, so the server never reads half of it.
    void SetFaults(const std::string& json)
    {
        // Written under another name in the same folder and then renamed: a rename there swaps the
        // file in one go, whereas writing in place would expose a half-written one.
        WriteFile(base_ / "faults.json.new", json);
        fs::rename(base_ / "faults.json.new", base_ / "faults.json");
    }

    // Steps the world until the reply is in, for 15 seconds at most, so a silent server fails the
    // test instead of hanging it.
    bool WaitDone(const std::shared_ptr<engine::HttpRequest>& request)
    {
        return d.StepUntilWithin([&] { return request->IsDone(); }, std::chrono::seconds(15));
    }

    // Returns a fresh copy on each call, so a test can spoil or alter one member freely. The
    // values match `kOffer`: "edition sport" is the cleaned form of "Édition Sport", and the paint
    // code carries the offer's QNC between car id and colour name. Accessory AX1 is inactive and
    // not in the offer, so it adds nothing to the price.
    static Json Configuration()
    {
        return Json::parse(R"({"action":"generateLink","adminCode":"ADM1","versionID":"edition sport","engineID":"E1",
            "colorCode":"car01_qnc_grey","wheelsEquipmentCode":"","upholsteryID":"UP1","packsIDs":["PK1"],
            "axsList":[{"reference":"AX1","active":false}],"language":"fr","country":"FR","brand":"VORDI","carId":"car01"})");
    }

    // Gives back the status and raw text without judging them, which lets the tests for refusals
    // and faults share it with `PostJson`.
    std::pair<long, std::string> Post(const std::string& body)
    {
        auto request = client_->Post(Url("/quorvel_api_proxy.php"), body, "application/json");
        EXPECT_TRUE(WaitDone(request)) << "the proxy should answer";
        return { request->GetResponseCode(), request->GetText() };
    }

    // Members are destroyed in reverse order, so the driver, whose world the client posts to and
    // whose data folder holds `base_`, goes last.
    engine::TestDriver d;
    fs::path base_;
    engine::testing::ContentServerProcess server_;
    std::shared_ptr<engine::HttpClient> client_;

    // For well-formed requests only. A proxy error such as an unknown link also comes with status
    // 200 and passes here; a malformed request gets 400 and has to go through `Post`.
    Json PostJson(const Json& body)
    {
        auto [status, text] = Post(body.dump());
        EXPECT_EQ(status, 200) << "a valid request is answered with 200: " << text;
        // With exceptions turned off, text that is not JSON gives a discarded value instead of
        // throwing at this point.
        return Json::parse(text, nullptr, false);
    }

    std::string Link()
    {
        return PostJson(Configuration()).value("url", "");
    }

    // Builds the request for an action that starts from an existing link. Without a code the
    // member is left out altogether, which the malformed "PDF without code" case relies on.
    static Json Follow(const char* action, const std::string& link, const std::string& code = {})
    {
        Json body { { "action", action }, { "configUrl", link } };
        if (!code.empty()) {
            body["code"] = code;
        }
        body["language"] = "fr";
        return body;
    }
};

TEST_F(ConfiguratorProxyServerTest, TheFiveActionsAnswerFromTheConfiguration)
{
    const std::string link = Link();
    // `rfind` with position 0 looks only at the start of the string, so this is a prefix test.
    ASSERT_EQ(link.rfind("?configuration=", 0), 0u) << "the link is the query that reopens the configuration on the product page: " << link;
    EXPECT_EQ(Link(), link) << "the same configuration gets the same link";
    Json other = Configuration();
    other["colorCode"] = "car01_r1_red";
    EXPECT_NE(PostJson(other).value("url", ""), link) << "another configuration gets another link";

    const std::string code = PostJson(Follow("getConfigCode", link)).value("code", "");
    EXPECT_FALSE(code.empty()) << "the link has a code";
    // The code has to be the tail of the link. The tail is cut by the code's own length, so the
    // test fixes neither its length nor its alphabet.
    EXPECT_EQ(link.substr(link.size() - code.size()), code) << "the link names its code";

    // The engine's price takes the place of the version's 20000 instead of being added to it:
    // 21000 + 800 + 650 = 22450. The wheels and upholstery in the offer cost 0.
    EXPECT_EQ(PostJson(Follow("getPrice", link)).value("price", ""), "22450EUR") << "engine 21000 + pack 800 + paint 650";

    // This action takes the code alone and no link, so `Follow` does not fit.
    const Json car = PostJson(Json { { "action", "getCarFromCode" }, { "code", code }, { "language", "fr" } });
    EXPECT_EQ(car.value("adminId", ""), "ADM1") << "the code gives back the configuration";
    EXPECT_EQ(car.value("versionLabel", ""), "edition sport") << "the code gives back the version";
    EXPECT_EQ(car.value("colorCode", ""), "car01_qnc_grey") << "the code gives back the paint";
    EXPECT_EQ(car.value("engineCode", ""), "E1") << "the code gives back the engine";
    EXPECT_EQ(car["configuration"]["packsIDs"], Json::array({ "PK1" })) << "the whole configuration is kept";

    const Json pdf = PostJson(Follow("getPDF", link, code));
    EXPECT_EQ(pdf.value("code", ""), code) << "the PDF reply repeats the code";
    const std::string pdfUrl = pdf.value("pdfUrl", "");
    ASSERT_EQ(pdfUrl.rfind(Url("/configurator-pdf/"), 0), 0u) << "the PDF is served by the server: " << pdfUrl;
    auto get = client_->Get(pdfUrl);
    ASSERT_TRUE(WaitDone(get) && get->Succeeded()) << "the PDF is served: " << get->GetError();
    const std::string& bytes = get->GetText();
    EXPECT_EQ(bytes.substr(0, 5), "%PDF-") << "a PDF starts with its header";
    EXPECT_NE(bytes.find("%%EOF"), std::string::npos) << "and ends with its trailer";
    // The text is searched for in the raw bytes, so it is found only while the PDF's page content
    // is stored uncompressed.
    EXPECT_NE(bytes.find("Price: 22450EUR"), std::string::npos) << "the page states the price";
    EXPECT_EQ(get->GetResponseHeader("Content-Type").value_or(""), "application/pdf") << "served as a PDF";
}

TEST_F(ConfiguratorProxyServerTest, UnknownLinksAndCodesAreProxyErrors)
{
    const std::string link = Link();
    const std::string code = PostJson(Follow("getConfigCode", link)).value("code", "");
    // All four are well-formed, so they must be answered with a reason and not with 400. The
    // second holds a valid link behind a foreign address: links have to match whole, not merely be
    // contained. In the last the link is known but the code does not belong to it.
    const struct {
        const char* name;
        Json body;
    } cases[] = {
        { "unknown link", Follow("getConfigCode", "?configuration=NOPE") },
        { "link inside another address", Follow("getPrice", "https://elsewhere.example/" + link) },
        { "unknown code", Json { { "action", "getCarFromCode" }, { "code", "NOPE" }, { "language", "fr" } } },
        { "code of another link", Follow("getPDF", link, "NOPE") },
    };
    for (const auto& c : cases) {
        const Json reply = PostJson(c.body);
        // The default is true, so a reply without a `success` member fails the check too.
        EXPECT_EQ(reply.value("success", true), false) << c.name << " is answered with success false";
        EXPECT_FALSE(reply.value("error", "").empty()) << c.name << " says why";
    }

    // The offer is looked up by car, country and language: none of them may lead out of
    // the folder. This car id would reach base/cars_configs/car01_FR_fr.json.
    WriteFile(base_ / "cars_configs/car01_FR_fr.json", kOffer);
    // The path built from the car id passes through this folder before climbing out again with
    // "..". Without it the lookup would fail on a missing directory, and the test would pass
    // without showing that such an id is turned down.
    fs::create_directories(base_ / "cars_configs/car01");
    Json outside = Configuration();
    outside["carId"] = "../../cars_configs/car01";
    // Making the link still succeeds, as `PostJson` expects 200 for it; the offer is needed only
    // for the price. Were the planted file reached, the reply would carry a price, since the rest
    // of the configuration fits it.
    const Json reply = PostJson(Follow("getPrice", PostJson(outside).value("url", "")));
    EXPECT_EQ(reply.value("success", true), false) << "a car id that leaves the folder finds no offer";
}

TEST_F(ConfiguratorProxyServerTest, MalformedRequestsAre400)
{
    // Each variant starts from a valid configuration and breaks one member, so a 400 can only be
    // due to that member.
    Json noBrand = Configuration();
    noBrand.erase("brand");
    Json packsAsText = Configuration();
    packsAsText["packsIDs"] = "PK1";
    Json accessoryWithoutFlag = Configuration();
    accessoryWithoutFlag["axsList"] = Json::parse(R"([{"reference":"AX1"}])");
    Json numberForEngine = Configuration();
    numberForEngine["engineID"] = 1;
    // The last two cases also use a link or code the server has never issued. That alone would be
    // answered with 200 and an error, so the 400 shows that the shape of a request is judged
    // before its link or code is looked up.
    const struct {
        const char* name;
        std::string body;
    } cases[] = {
        { "not JSON", "action=generateLink" },
        { "an array", "[]" },
        { "no action", R"({"language":"fr"})" },
        { "unknown action", R"({"action":"deleteEverything","language":"fr"})" },
        { "missing member", noBrand.dump() },
        { "packs not an array", packsAsText.dump() },
        { "accessory without its flag", accessoryWithoutFlag.dump() },
        { "number for text", numberForEngine.dump() },
        { "PDF without code", Follow("getPDF", "x").dump() },
        { "no language", R"({"action":"getCarFromCode","code":"A"})" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Post(c.body).first, 400) << c.name << " should be refused";
    }
}

TEST_F(ConfiguratorProxyServerTest, FaultSwitchesBendTheNamedAction)
{
    // Fetched while no fault is set, so that it can serve as the reference inside the loop.
    const std::string link = Link();
    // Bodies are compared as whole strings, so member order and spacing count. The `replyMembers`
    // faults keep `success` true and spoil only the price: left out, blank, or a number where text
    // belongs.
    const struct {
        const char* name;
        const char* fault;
        long status;
        const char* expected; // the whole reply body, or empty to skip
    } cases[] = {
        { "success false", R"({"proxyFailure":true})", 200, R"({"success":false,"error":"the configurator refused the request"})" },
        { "HTTP 500", R"({"status":500})", 500, "" },
        { "not JSON", R"({"badBody":true})", 200, "#not-json#" },
        { "members missing", R"({"replyMembers":"missing"})", 200, R"({"success":true})" },
        { "members empty", R"({"replyMembers":"empty"})", 200, R"({"success":true,"price":""})" },
        { "numbers for text", R"({"replyMembers":"number"})", 200, R"({"success":true,"price":0})" },
        { "delayed", R"({"delayMs":200})", 200, R"({"success":true,"price":"22450EUR"})" },
    };
    for (const auto& c : cases) {
        // The key is the script path, "#" and the action, for example
        // {"/quorvel_api_proxy.php#getPrice":{"status":500}}. The whole file is replaced on each
        // pass, so faults do not pile up from case to case.
        SetFaults(std::string(R"({"/quorvel_api_proxy.php#getPrice":)") + c.fault + "}");
        const auto [status, body] = Post(Follow("getPrice", link).dump());
        EXPECT_EQ(status, c.status) << c.name;
        if (*c.expected) {
            EXPECT_EQ(body, c.expected) << c.name << " should shape the reply";
        }
        // Sends a generateLink request while the getPrice fault is still in force; it must give
        // both a 200 and the unchanged link.
        EXPECT_EQ(Link(), link) << c.name << ": a fault on one action leaves the others alone";
    }
    // A key without "#" and an action covers the whole script, so even generateLink now fails.
    SetFaults(R"({"/quorvel_api_proxy.php":{"status":503}})");
    EXPECT_EQ(Post(Configuration().dump()).first, 503) << "a fault on the script path bends every action";
}

// For the sample cars, a configuration with a priced paint and a pack costs
// online what the showroom states, once formatted the same way.
TEST_F(ConfiguratorProxyServerTest, OnlinePriceOfSampleConfigurationsIsTheLocalPrice)
{
    const struct {
        const char* carId;
        const char* version;
        const char* engine;
        const char* pack;
        const char* paint;
        const char* upholstery;
        const char* wheels;
    } cases[] = {
        { "Vordi_Terran_2025", "Hy-Line 145", "TER_H160", "TER_PACK_WINTER", "TERRAN_COPPER", "TER_UPH_CLOTH", "TER_WHL_17" },
        { "Vordi_Vela_Estate_2025", "Sport-Line 130", "VEL_D130", "VEL_PACK_FAMILY", "VELA_NORDIC_BLUE", "VEL_UPH_CLOTH", "VEL_WHL_17" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.carId);
        std::ifstream in(fs::path(VORDI_SOURCE_DIR) / "tools/contentgen/data/offers" / (std::string(c.carId) + ".json"), std::ios::binary);
        // The extra parentheses around the first iterator keep the line from being parsed as a
        // function declaration.
        const std::string offer((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_FALSE(offer.empty()) << "the sample offer is readable";
        const std::string file = std::string(c.carId) + "/" + c.carId + "_FR_fr.json";
        // The same bytes go to the server's root and to the data folder the manager reads, so both
        // sides price one and the same offer.
        WriteFile(base_ / "root/cars_configs" / file, offer);
        WriteFile(d.DataFolder() / "cars_configs" / file, offer);

        // A new manager for each car, so no selection is carried over from the previous pass.
        auto& manager = d.world.CreateObject("Configurator").AddComponent<CarConfiguratorManager>();
        manager.Init(c.carId, "FR_fr");
        // The selection is written straight into the fields once `Init` has loaded the offer;
        // pricing needs no car model. The version goes in cleaned form, and that same id is sent
        // to the server below.
        manager.currentVersionID = CarConfiguratorManager::CleanStrToLower(c.version);
        manager.currentEngineID = c.engine;
        manager.currentPacksIDs = { c.pack };
        manager.currentDicoColor = c.paint;
        manager.currentUpholsteryID = c.upholstery;
        manager.currentWheelsID = c.wheels;
        const std::string local = manager.GetPrice();

        // Members not overwritten here, such as language, country and the inactive accessory, keep
        // the values from `Configuration()`.
        Json body = Configuration();
        body["adminCode"] = manager.importerData.adminCode;
        body["versionID"] = manager.currentVersionID;
        body["engineID"] = c.engine;
        body["colorCode"] = c.paint;
        body["upholsteryID"] = c.upholstery;
        body["packsIDs"] = Json::array({ c.pack });
        body["carId"] = c.carId;
        const std::string link = PostJson(body).value("url", "");
        const std::string online = PostJson(Follow("getPrice", link)).value("price", "");
        // The proxy answers in the plain form "22450EUR" while `GetPrice` gives display text, so
        // the online price is formatted for fr-FR before the two strings are compared.
        EXPECT_EQ(Utils::PriceFormatter::FormatPrice(online, "fr-FR"), local) << "the online price " << online << " is the local one";
    }
}

}

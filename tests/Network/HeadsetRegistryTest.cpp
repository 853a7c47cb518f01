// The headset list and its merge rules, the backoffice record, and the three
// backoffice requests (id check, join code, registration) against the content
// server's registry, with its request log and fault switches.

#include "Network/HeadsetRegistry.h"

#include "../engine/net/ContentServerProcess.h"

#include "AppManagement/AppManager.h"

#include "engine/net/HttpClient.h"
#include "engine/testing/TestDriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

namespace fs = std::filesystem;

namespace {

// A headset as the LAN side knows it: local, with an address and the fixed port 7777, and no join
// code. Empty `code` or `device` arguments let a test choose which key the registry has to fall
// back to.
HeadsetLinkInfo Lan(const std::string& code, const std::string& device, const std::string& ip, const std::string& name = "")
{
    HeadsetLinkInfo info;
    info.name = name;
    info.linkCode = code;
    info.deviceId = device;
    info.isLocal = true;
    info.localIp = ip;
    info.localPort = 7777;
    return info;
}

// A headset as the backoffice knows it, with a join code and a last sighting but no LAN address.
// The device id is derived from the link code, so "K7" gives "D-K7". That differs from the "D1"
// the tests pass to Lan, so a merge of the two can only come from the link code.
HeadsetLinkInfo Backoffice(const std::string& code, const std::string& name, const std::string& relay)
{
    HeadsetLinkInfo info;
    info.name = name;
    info.linkCode = code;
    info.relayCode = relay;
    info.lastseen = "2026-12-01 10:00:00";
    info.deviceId = "D-" + code;
    return info;
}

// A world holding an HTTP client, an AppManager and the registry, with the registry's events
// recorded in vectors and a counter. Tests start a request, call RunUntil with a condition on
// those records, then inspect them. The records grow over the whole test and are never cleared
// here, so a test with several requests compares against an earlier count. `app` and `registry`
// point into `driver`'s world and are valid only as long as it lives.
struct RegistryWorld {
    RegistryWorld()
    {
        driver.world.GetLog().SetCapture(true);
        driver.world.GetLog().SetEchoToStderr(false);
        auto* world = &driver.world;
        // Whatever the client hands to this function goes to the world's queue, which is why a
        // test has to keep stepping the driver while it waits for a reply.
        driver.world.SetService<engine::HttpClient>(std::make_shared<engine::HttpClient>([world](auto f) { world->Queue().Post(std::move(f)); }));
        app = &driver.world.CreateObject("AppManager").AddComponent<AppManager>();
        registry = &driver.world.CreateObject("NetworkSync").AddComponent<HeadsetRegistry>();
        registry->onJoinCode.Add([this](HeadsetLinkInfo info) { joinCodes.push_back(info); });
        registry->onJoinCodeFailed.Add([this] { ++joinFailures; });
        registry->onRegistered.Add([this](HeadsetLinkInfo info) { registrations.push_back(info); });
    }

    // Steps frames a little apart, so that loopback replies arrive, until `done` holds.
    bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(15))
    {
        auto end = std::chrono::steady_clock::now() + limit;
        // The condition is tested before each step, so one that already holds returns at once
        // without advancing the world.
        while (std::chrono::steady_clock::now() < end) {
            if (done()) {
                return true;
            }
            driver.Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // One last look, for a condition that the final step before the limit made true.
        return done();
    }

    bool Logged(const std::string& fragment) { return driver.world.GetLog().Contains(fragment); }

    engine::TestDriver driver;
    AppManager* app { nullptr };
    HeadsetRegistry* registry { nullptr };
    std::vector<HeadsetLinkInfo> joinCodes;
    std::vector<HeadsetLinkInfo> registrations;
    int joinFailures { 0 };
};

}

TEST(HeadsetList, ALanHeadsetAndItsBackofficeEntryAreOne)
{
    // Both arrival orders must end in the same entry, since either source can report a headset
    // first. Each round gets a fresh driver, so nothing is left over from the other order.
    for (bool lanFirst : { true, false }) {
        engine::TestDriver driver;
        auto& registry = driver.world.CreateObject("NetworkSync").AddComponent<HeadsetRegistry>();
        if (lanFirst) {
            registry.UpsertLocalHeadset(Lan("K7", "D1", "10.0.0.5", "Lan name"));
            registry.MergeHeadsetInfo(Backoffice("K7", "Atelier", "RC1"));
        } else {
            registry.MergeHeadsetInfo(Backoffice("K7", "Atelier", "RC1"));
            registry.UpsertLocalHeadset(Lan("K7", "D1", "10.0.0.5", "Lan name"));
        }
        SCOPED_TRACE(lanFirst ? "LAN first" : "backoffice first");
        ASSERT_EQ(registry.headsetLinkInfos.size(), 1u) << "one entry per link code";
        const HeadsetLinkInfo& entry = registry.headsetLinkInfos[0];
        EXPECT_TRUE(entry.isLocal) << "the entry stays local";
        EXPECT_EQ(entry.localIp, "10.0.0.5") << "with the LAN address";
        EXPECT_EQ(entry.relayCode, "RC1") << "and the backoffice's join code";
        EXPECT_EQ(entry.lastseen, "2026-12-01 10:00:00") << "and its last sighting";
        EXPECT_EQ(entry.name, "Atelier") << "the backoffice name wins, and a LAN name never replaces a known one";
        HeadsetLinkInfo found;
        EXPECT_TRUE(registry.TryGetLocalHeadset("K7", found) && found.relayCode == "RC1") << "found as a local headset";
    }
}

TEST(HeadsetList, KeysFallBackToDeviceThenAddressAndEmptyKeysNeverMatch)
{
    engine::TestDriver driver;
    auto& registry = driver.world.CreateObject("NetworkSync").AddComponent<HeadsetRegistry>();
    const struct {
        HeadsetLinkInfo info;
        size_t sizeAfter;
        const char* why;
    } rows[] = {
        { Lan("", "", "10.0.0.5"), 1, "a codeless headset without id is keyed by address" },
        { Lan("", "", "10.0.0.5", "Named"), 1, "the same address is the same headset" },
        { Lan("", "", "10.0.0.6"), 2, "another address is another headset" },
        { Lan("", "D9", "10.0.0.7"), 3, "a device id keys it" },
        { Lan("", "D9", "10.0.0.8"), 3, "whatever its address" },
        { Lan("", "", ""), 4, "an empty key is appended" },
        { Lan("", "", ""), 5, "and appended again" },
    };
    for (const auto& row : rows) {
        registry.UpsertLocalHeadset(row.info);
        EXPECT_EQ(registry.headsetLinkInfos.size(), row.sizeAfter) << row.why;
    }
    EXPECT_EQ(registry.IndexOfHeadset(Lan("", "", "")), -1) << "an empty key is never found";
    EXPECT_EQ(registry.headsetLinkInfos[0].name, "Named") << "a LAN name fills an empty one";
    EXPECT_EQ(registry.headsetLinkInfos[2].localIp, "10.0.0.8") << "the latest address is kept";
    HeadsetLinkInfo found;
    EXPECT_FALSE(registry.TryGetLocalHeadset("nobody", found)) << "an unknown key is not found";
    EXPECT_TRUE(found.localIp.empty()) << "and leaves an empty entry";
}

TEST(HeadsetList, ADiscoveredServerBecomesALocalEntry)
{
    engine::TestDriver driver;
    auto& registry = driver.world.CreateObject("NetworkSync").AddComponent<HeadsetRegistry>();
    // The values are link code, name, address, port and device id, in that order. Port 7790
    // differs from the 7777 of Lan, so the check below shows that the announced port is carried
    // over.
    registry.OnLanServerDiscovered({ "K7", "Atelier", "10.0.0.5", 7790, "D1" });
    HeadsetLinkInfo found;
    ASSERT_TRUE(registry.TryGetLocalHeadset("K7", found)) << "the discovered headset is local";
    EXPECT_EQ(found.localPort, 7790) << "with its announced port";
    EXPECT_EQ(found.deviceId, "D1") << "and its device id";
    EXPECT_TRUE(found.relayCode.empty()) << "and no join code yet";
}

// Missing fields read as empty and unknown ones are ignored, so "{}" is a valid empty record. A
// number is taken as its text, 12 becoming "12", while an array in a text field, a top level that
// is no object, or cut-off JSON gives no record at all.
TEST(HeadsetRecord, BackofficeRepliesReadIntoRecords)
{
    const struct {
        const char* text;
        bool read;
        const char* linkCode;
        const char* deviceId;
    } rows[] = {
        { R"({"name":"A","relayCode":"R","linkCode":"K7","lastseen":"t","unityId":"D1"})", true, "K7", "D1" },
        { R"({"linkCode":"K7","deviceId":"X","extra":[1]})", true, "K7", "" }, // the id travels as unityId
        { R"({})", true, "", "" },
        { R"({"linkCode":12})", true, "12", "" },
        { R"({"linkCode":["K7"]})", false, "", "" },
        { "ERROR", false, "", "" },
        { "[1,2]", false, "", "" },
        { "", false, "", "" },
        { R"({"linkCode":"K7")", false, "", "" },
    };
    for (const auto& row : rows) {
        auto info = HeadsetLinkInfo::FromJson(row.text);
        ASSERT_EQ(info.has_value(), row.read) << "whether '" << row.text << "' is read";
        if (info) {
            EXPECT_EQ(info->linkCode, row.linkCode) << row.text;
            EXPECT_EQ(info->deviceId, row.deviceId) << row.text;
        }
    }
    HeadsetLinkInfo info = Backoffice("K7", "Atelier", "RC1");
    auto back = HeadsetLinkInfo::FromJson(info.ToJson());
    // Fatal, because the next line dereferences the optional.
    ASSERT_TRUE(back) << "a record written is read back";
    EXPECT_EQ(back->deviceId, info.deviceId) << "the device id round-trips through unityId";
}

// Runs the registry against a real content server process in a temporary folder of its own. The
// folder holds the served root, the request log that Posts counts in, and the fault file that
// SetFaults replaces while the server runs. Stopping the server and calling Start again keeps the
// folder, and with it whatever the server stored under the root.
class HeadsetRegistryServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::random_device random;
        // The random suffix keeps test processes running at the same time out of each other's
        // folders.
        base = fs::temp_directory_path() / ("vordi-registry-" + std::to_string(random()));
        fs::create_directories(base / "root");
        Start();
    }
    void TearDown() override
    {
        // The server stops before its folder is removed, so it is no longer writing there.
        server.Stop(SIGTERM);
        fs::remove_all(base);
    }
    void Start()
    {
        std::string error = server.Start(base / "root", base / "requests.log", base / "faults.json");
        // This assertion leaves only Start itself. When it fails during SetUp, GoogleTest skips
        // the test body as well.
        ASSERT_TRUE(error.empty()) << "the content server starts: " << error;
        // The trailing slash gives request paths such as "/bo//loadData.php", so fault keys and
        // log prefixes in these tests need the double slash too. The address is read from the
        // server after every start, not kept from an earlier one.
        world.registry->url = server.GetBaseUrl() + "/bo/";
    }
    void SetFaults(const std::string& json)
    {
        // The temporary stream is closed at the end of this statement, so the text is complete
        // before the rename puts it in place. The server therefore finds either the old faults or
        // the new ones, not a half-written file.
        std::ofstream(base / "faults.tmp") << json;
        fs::rename(base / "faults.tmp", base / "faults.json");
    }
    size_t Posts(const std::string& start)
    {
        auto lines = server.ReadLog();
        // rfind with position 0 matches only at the start of a line. A short prefix such as "POST
        // /bo//loadData.php" thus counts every request to that script, whatever form values
        // follow.
        return static_cast<size_t>(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(start, 0) == 0; }));
    }
    // Registers device `device` with join code `relayCode`; its record.
    HeadsetLinkInfo Register(const std::string& relayCode, const std::string& device)
    {
        // Earlier registrations stay in the vector, so the wait is for growth beyond this count
        // rather than for a non-empty vector.
        size_t before = world.registrations.size();
        world.registry->UpdateCodeOnServer(relayCode, device);
        EXPECT_TRUE(world.RunUntil([&] { return world.registrations.size() > before; })) << "the registration is confirmed";
        return world.registrations.empty() ? HeadsetLinkInfo {} : world.registrations.back();
    }

    fs::path base;
    engine::testing::ContentServerProcess server;
    RegistryWorld world;
};

TEST_F(HeadsetRegistryServer, ARegisteredJoinCodeIsFoundByItsLinkCodeWithFormValuesIntact)
{
    // The code holds the characters that form encoding gives a meaning: "&" separates fields, "="
    // separates name from value, "%" starts an escape and "+" stands for a space. Any of them sent
    // raw would change the value that arrives.
    HeadsetLinkInfo mine = Register("A&B=C %+", "D1");
    EXPECT_FALSE(mine.linkCode.empty()) << "the registry gives the headset a link code";
    EXPECT_EQ(mine.relayCode, "A&B=C %+") << "the join code is stored as sent";
    EXPECT_EQ(mine.deviceId, "D1") << "under the device id";
    EXPECT_TRUE(world.Logged("[Relay] UpdateCodeOnServer done!")) << "the registration is logged";
    EXPECT_EQ(Posts("POST /bo//updateData.php action=updateHeadsetMR&relayCode=A%26B%3DC%20%25%2B&unityID=D1"), 1u)
        << "one post to the script after a double slash, every value percent-encoded";

    world.registry->RequestJoinCode(mine.linkCode);
    ASSERT_TRUE(world.RunUntil([&] { return !world.joinCodes.empty(); })) << "the join code comes back";
    EXPECT_EQ(world.joinCodes[0].relayCode, "A&B=C %+") << "intact";
    EXPECT_EQ(Posts("POST /bo//loadData.php action=headsetInfo&code=" + mine.linkCode), 1u) << "the join-code request's form";

    HeadsetLinkInfo again = Register("R2", "D1");
    EXPECT_EQ(again.linkCode, mine.linkCode) << "a device keeps its link code when it registers again";
    EXPECT_EQ(again.relayCode, "R2") << "with its new join code";
}

TEST_F(HeadsetRegistryServer, ARegistrationIsStillAnsweredAfterARestart)
{
    HeadsetLinkInfo mine = Register("RC-before", "D1");
    // The exit status 0 shows an orderly shutdown, so the restart below begins from what the
    // server stored and not from a killed process.
    ASSERT_EQ(server.Stop(SIGTERM), 0) << "the server stops cleanly";
    Start();
    world.registry->RequestJoinCode(mine.linkCode);
    ASSERT_TRUE(world.RunUntil([&] { return !world.joinCodes.empty(); })) << "the join code is answered after the restart";
    EXPECT_EQ(world.joinCodes[0].relayCode, "RC-before") << "from the stored registration";
    // The second device checks that link codes given out before the restart are not handed out
    // again.
    EXPECT_EQ(Register("RC-other", "D2").linkCode == mine.linkCode, false) << "a new device gets another link code";
}

// The registry file holds every headset's join code: only its two scripts
// answer from it, and a plain GET of the file (or of its journal) finds nothing.
TEST_F(HeadsetRegistryServer, TheRegistryFileIsNeverServedAsContent)
{
    // Without a registration there would be no file to ask for, and the refusals below would prove
    // nothing.
    Register("RC-secret", "D1");
    ASSERT_TRUE(fs::exists(base / "root" / "registry.sqlite")) << "the registration made the registry file";
    auto* http = world.driver.world.GetService<engine::HttpClient>();
    for (const char* path : { "/registry.sqlite", "/registry.sqlite-journal", "/./registry.sqlite" }) {
        auto get = http->Get(server.GetBaseUrl() + path);
        ASSERT_TRUE(world.RunUntil([&] { return get->IsDone(); })) << path << " is answered";
        EXPECT_FALSE(get->Succeeded()) << path << " is refused";
        // Checked apart from the status, since a failed reply can still have a body.
        EXPECT_EQ(get->GetText().find("RC-secret"), std::string::npos) << path << " does not carry the join code";
    }
}

TEST_F(HeadsetRegistryServer, JoinCodeFailuresShowTheErrorAndJoinNothing)
{
    // One row for each way a request fails: a refusal in the body, an error status, a body that is
    // not JSON, and a late reply. The row with status 500 carries a complete record, so it passes
    // only if the status is judged before the body.
    const struct {
        const char* faults;
        const char* log;
    } rows[] = {
        { R"({"/bo//loadData.php": {"body": "ERROR"}})", "[Relay] UpdateCodeOnServer error when getting code  : ERROR" },
        { R"({"/bo//loadData.php": {"status": 500, "body": "{\"relayCode\":\"R\",\"linkCode\":\"K\"}"}})", "[Relay] UpdateCodeOnServer error  : " },
        { R"({"/bo//loadData.php": {"body": "<html>"}})", "[Relay] Can't convert json: <html>" },
        { R"({"/bo//loadData.php": {"delayMs": 4000}})", "[Relay] UpdateCodeOnServer error  : " },
    };
    // Shorter than the 4000 ms delay in the last row, so that request fails by timeout.
    world.registry->joinCodeTimeoutSeconds = 2;
    for (const auto& row : rows) {
        SetFaults(row.faults);
        int before = world.joinFailures;
        // Two rows expect the same log text, so a line left from an earlier row would satisfy a
        // later one.
        world.driver.world.GetLog().ClearCaptured();
        world.registry->RequestJoinCode("K");
        EXPECT_TRUE(world.RunUntil([&] { return world.joinFailures > before; })) << "the error panel is asked for: " << row.faults;
        EXPECT_TRUE(world.Logged(row.log)) << "the failure is logged: " << row.faults;
    }
    EXPECT_TRUE(world.joinCodes.empty()) << "no failure joins anything";

    // Faults are cleared so that the only cause left for the next failure is the stopped server.
    SetFaults("{}");
    server.Stop(SIGTERM);
    world.registry->RequestJoinCode("K");
    // Four rows failed once each, so the fifth failure belongs to this request. An exact count
    // also catches a row that reported its failure twice.
    EXPECT_TRUE(world.RunUntil([&] { return world.joinFailures == 5; })) << "a server that is gone is a failure too";
}

// Forgetting needs a successful, readable reply with an empty link code. The row with status 500
// sends that same empty link code, yet the id must stay, because a failing server says nothing
// about whether the headset exists. `kept` is about the stored ids and `listed` about the headset
// list; they differ in every row where the check could not get an answer.
TEST_F(HeadsetRegistryServer, TheIdCheckForgetsAnIdOnlyWhenTheRegistryNoLongerKnowsIt)
{
    const std::string known = Register("RC1", "D1").linkCode;
    const struct {
        const char* faults;
        const char* id;
        bool kept;
        bool listed;
        const char* why;
    } rows[] = {
        { "{}", "", true, true, "a known headset is listed with its join code" },
        { "{}", "MR999", false, false, "an unknown id is answered with no link code and forgotten" },
        { R"({"/bo//loadData.php": {"body": "ERROR"}})", "", true, false, "a refusal keeps the id" },
        { R"({"/bo//loadData.php": {"status": 500, "body": "{\"linkCode\":\"\"}"}})", "", true, false,
            "a failed reply with no link code keeps the id" },
        { R"({"/bo//loadData.php": {"body": "not json"}})", "", true, false, "an unreadable reply keeps the id" },
        { R"({"/bo//loadData.php": {"delayMs": 3600}})", "", true, false, "a reply after 3 s changes nothing" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.why);
        // An empty `id` stands for the registered headset, whose link code the server chooses at
        // run time and the table cannot hold.
        const std::string id = *row.id ? row.id : known;
        SetFaults(row.faults);
        // Ids and list are set anew for each row, as the row before may have removed an id or
        // added an entry.
        world.app->SaveMRHeadsetIDs({ "lan", id });
        size_t postsBefore = Posts("POST /bo//loadData.php");
        world.registry->headsetLinkInfos = { Lan("LAN1", "", "10.0.0.5"), Backoffice("OLD", "Stale", "RC0") };
        world.registry->CheckHeadsetIDs();
        // The flag must be set by the time the call returns; otherwise the wait below would end
        // before any reply.
        EXPECT_TRUE(world.registry->isCheckingID) << "the check runs";
        ASSERT_TRUE(world.RunUntil([&] { return !world.registry->isCheckingID; })) << "the check ends";

        auto ids = world.app->GetMRRelayHeadsetIDs();
        EXPECT_EQ(std::find(ids.begin(), ids.end(), id) != ids.end(), row.kept) << "whether the id is still stored";
        EXPECT_NE(std::find(ids.begin(), ids.end(), "lan"), ids.end()) << "the pseudo id stays";
        EXPECT_EQ(Posts("POST /bo//loadData.php"), postsBefore + 1) << "one request: \"lan\" is never looked up";
        HeadsetLinkInfo entry;
        // Only the link code matters in this lookup, so a record with an empty name and join code
        // is enough to search for "OLD".
        EXPECT_EQ(world.registry->IndexOfHeadset(Backoffice("OLD", "", "")), -1) << "backoffice entries are dropped first";
        EXPECT_TRUE(world.registry->TryGetLocalHeadset("LAN1", entry)) << "LAN entries stay";
        EXPECT_EQ(world.registry->IndexOfHeadset(Backoffice(id, "", "")) >= 0, row.listed) << "whether the headset is listed";
    }
}

TEST_F(HeadsetRegistryServer, FormValuesNeverReachTheRegistrysSqlText)
{
    // Pasted into an SQL statement, the quote would end the value and the rest would drop the
    // table. Reading the id back unchanged shows that it was handled as data.
    const std::string hostile = "D1'); DROP TABLE headsets; --";
    HeadsetLinkInfo first = Register("R' OR '1'='1", hostile);
    EXPECT_EQ(first.deviceId, hostile) << "the hostile device id is stored as a plain value";
    // This registration needs the table, so it would fail had the first one removed it.
    HeadsetLinkInfo second = Register("R2", "D2");
    EXPECT_FALSE(second.linkCode.empty()) << "the table is still there for the next device";

    // As SQL text this condition would be true for every row and return some headset's record. As
    // a plain value it equals no link code, so the reply is an empty record, which still arrives
    // through onJoinCode and counts as the first entry.
    world.registry->RequestJoinCode("x' OR '1'='1");
    ASSERT_TRUE(world.RunUntil([&] { return !world.joinCodes.empty(); })) << "a hostile code is answered";
    EXPECT_TRUE(world.joinCodes[0].linkCode.empty()) << "it matches no headset";
    world.registry->RequestJoinCode(first.linkCode);
    // The size is 2 because the empty answer above is already in the vector; the first device's
    // record is at index 1.
    ASSERT_TRUE(world.RunUntil([&] { return world.joinCodes.size() == 2; })) << "the first device is still registered";
    EXPECT_EQ(world.joinCodes[1].relayCode, "R' OR '1'='1") << "with its join code intact";
}

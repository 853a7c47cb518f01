// A tablet and a headset as two players, each in a network namespace of its
// own joined by a veth pair, with the content server beside the headset: the
// tablet finds the headset on the local network, joins it, picks a car and
// configures it, and the headset shows the same car in the same version and
// paint. Where namespaces cannot be made (no privilege, no `ip`), the test
// says so and skips.

#include "CatalogueScripts.h"
#include "ContentServerProcess.h"
#include "PlayerProcess.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <future>
#include <gtest/gtest.h>
#include <sched.h>
#include <string>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr const char* NamespacePrefix = "vordi-e2e-";
constexpr const char* Card = "MainCanvas/Catalogue/ChooseCarUI/MainUI/List/Cards/Vordi Terran";
constexpr const char* View = "MainCanvas/CarDisplay";
// The configurable car opens on the tablet in its last version with that
// version's paint, and on the headset in its first one: the tablet paints
// it after going to the first version and back to the last, so that the same
// version and paint on both devices means the choices went across.
constexpr const char* Paint = "TERRAN_GLACIER_WHITE";
constexpr const char* FirstVersion = "Hy-Line 145";
constexpr const char* LastVersion = "Édition Noire";

bool Shell(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

bool Has(const std::string& output, const std::string& fragment) { return output.find(fragment) != std::string::npos; }

// What follows `prefix` on the last line of `output` that holds it; empty when none does.
std::string LastAfter(const std::string& output, const std::string& prefix)
{
    const auto at = output.rfind(prefix);
    if (at == std::string::npos) {
        return {};
    }
    const auto from = at + prefix.size();
    return output.substr(from, output.find('\n', from) - from);
}

std::vector<std::string> In(const std::string& ns) { return { "/usr/sbin/ip", "netns", "exec", ns }; }

// Namespaces left by a run of this test that was killed before its clean-up
// (a time-out of the test runner): their owner's process is gone.
void RemoveOrphanNamespaces()
{
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/run/netns", ec)) {
        const std::string name = entry.path().filename().string();
        if (!name.starts_with(NamespacePrefix)) {
            continue;
        }
        const auto dash = name.rfind('-');
        const pid_t owner = static_cast<pid_t>(std::atol(name.c_str() + dash + 1));
        if (owner > 0 && kill(owner, 0) != 0 && errno == ESRCH) {
            Shell("ip netns del " + name);
        }
    }
}

// The link code the backoffice gives a headset it registers, asked from inside namespace `ns`; empty on failure.
std::string RegisterHeadset(const std::string& ns, const std::string& baseUrl, const std::string& device)
{
    std::string code;
    // A thread of its own enters the namespace, so the test's own thread stays where it is.
    std::thread([&] {
        const int target = open(("/run/netns/" + ns).c_str(), O_RDONLY | O_CLOEXEC);
        if (target < 0) {
            return;
        }
        const bool entered = setns(target, CLONE_NEWNET) == 0;
        close(target);
        if (!entered) {
            return;
        }
        httplib::Client backoffice(baseUrl);
        const auto reply = backoffice.Post("/bo/updateData.php", httplib::Params { { "action", "updateHeadsetMR" }, { "relayCode", "" }, { "unityID", device } });
        if (reply && reply->status == 200) {
            const auto record = nlohmann::json::parse(reply->body, nullptr, false);
            if (record.is_object() && record.contains("linkCode") && record["linkCode"].is_string()) {
                code = record["linkCode"].get<std::string>();
            }
        }
    }).join();
    return code;
}

// The headset: it waits for the car the tablet picks, for its title to name
// the tablet's version, then the tablet's versions there and back (a long
// title takes two lines), then stays up while the tablet's paint comes in.
std::string HeadsetScript(const fs::path& shots)
{
    const std::string title = std::string("wait-text ") + View + "/VersionMenu/Title ";
    return std::string(AcceptFirstRunScreens) + "wait-for " + View + "/Doors 90\n" + title + "60 " + LastVersion + "\n" + title + "60 "
        + FirstVersion + "\n" + title + "30 " + LastVersion + "\n" + "wait 8\nscreenshot " + (shots / "headset.png").string()
        + "\nwait 2\n";
}

// The tablet: the headset list shows the headset found on the local network,
// the tablet joins it, opens the configurable car, changes its version
// there and back, then paints it. Joining rebuilds the catalogue: its cards are tapped once rebuilt.
std::string TabletScript(const fs::path& shots)
{
    const std::string view = View;
    const std::string list = "MainCanvas/Sync/HeadsetList";
    const std::string panel = view + "/ConfiguratorPanel/MainUI";
    auto shot = [&](const char* name) { return "screenshot " + (shots / name).string() + "\n"; };
    return std::string(AcceptFirstRunScreens) + "wait-for MainCanvas/HeadsetIcon 10\ntap MainCanvas/HeadsetIcon\n"
        + "wait-for " + list + "/Rows/Headset0 20\n"
        // The backoffice's answer may list the headset before the local network finds it.
        + "wait-text " + list + "/Rows/Headset0/LocalTag/Label 20 Local\n" + shot("tablet-list.png")
        + "tap " + list + "/Rows/Headset0\ntap " + list + "/Connect\n"
        + "wait 3\nwait-for " + Card + " 30\ntap " + Card + "\n"
        + "wait-for " + view + "/ButtonBar/Toggle 60\n"
        // The headset tells a tablet that joined it its configuration some seconds later: the choices come after that.
        + "wait 5\n"
        + "tap " + view + "/VersionMenu/Toggle\nwait 0.5\ntap " + view + "/VersionMenu/Panel/List/" + FirstVersion + "\nwait 2\n"
        + "tap " + view + "/VersionMenu/Panel/List/" + LastVersion + "\nwait 0.5\n"
        + "tap " + view + "/VersionMenu/Toggle\nwait 1\n"
        + "tap " + view + "/ButtonBar/Toggle\ntap " + view + "/ButtonBar/Container/Colors\nwait 0.5\n"
        + "tap " + panel + "/MainButtons/Colors/Plate\nwait 0.5\ntap " + panel + "/Carousel/Elements/" + Paint + "/Plate\nwait 0.5\n"
        + "tap " + panel + "/Close\nwait 1\n" + shot("tablet.png");
}

class TwoDevices : public ::testing::Test {
protected:
    void SetUp() override
    {
        RemoveOrphanNamespaces();
        // Named after this process, so that runs side by side do not meet.
        const std::string tag = std::to_string(getpid());
        tablet = NamespacePrefix + std::string("tab-") + tag;
        headset = NamespacePrefix + std::string("mr-") + tag;
        const bool made = Shell("ip netns add " + tablet) && Shell("ip netns add " + headset)
            && Shell("ip -n " + tablet + " link add vt0 type veth peer name vm0 netns " + headset)
            && Shell("ip -n " + tablet + " addr add 10.78.0.1/24 dev vt0") && Shell("ip -n " + headset + " addr add 10.78.0.2/24 dev vm0")
            && Shell("ip -n " + tablet + " link set vt0 up") && Shell("ip -n " + headset + " link set vm0 up")
            && Shell("ip -n " + tablet + " link set lo up") && Shell("ip -n " + headset + " link set lo up");
        if (!made) {
            GTEST_SKIP() << "network namespaces cannot be made here (needs `ip netns` and the privilege to use it)";
        }
        folder = fs::temp_directory_path() / ("vordi-e2e-two-devices-" + tag);
        fs::remove_all(folder);
        fs::create_directories(folder);
        fs::remove_all(shots);
        fs::create_directories(shots);
    }
    // Runs after a failed or skipped set-up too: whatever was made goes.
    void TearDown() override
    {
        server.Stop(SIGTERM);
        for (const std::string& ns : { tablet, headset }) {
            Shell("ip netns del " + ns);
        }
        if (!folder.empty() && !HasFailure()) {
            fs::remove_all(folder);
        }
    }

    std::string tablet, headset;
    fs::path folder;
    // Kept after the run, to be looked at.
    const fs::path shots = fs::path(VORDI_BINARY_DIR) / "e2e-screenshots" / "two-devices";
    engine::testing::ContentServerProcess server;
};

}

TEST_F(TwoDevices, ATabletJoinsAHeadsetOnTheLocalNetworkAndTheHeadsetShowsTheCarAsTheTabletConfiguresIt)
{
    // The content server answers both devices at the headset's veth address.
    server.bindAddress = "10.78.0.2";
    server.launcher = In(headset);
    const auto started = server.Start(fs::path(VORDI_BINARY_DIR) / "content/sample", folder / "requests.log", {});
    ASSERT_TRUE(started.empty()) << started;

    // The headset announces on the LAN the link code the backoffice gave it, and the
    // tablet has stored that code: the list shows it as one row, found both ways.
    const std::string code = RegisterHeadset(headset, server.GetBaseUrl(), "two-devices-headset-" + std::to_string(getpid()));
    ASSERT_FALSE(code.empty()) << "the backoffice registers the headset";
    fs::create_directories(folder / "headset");
    std::ofstream(folder / "headset" / "prefs.json") << nlohmann::json { { "myLinkCode", code }, { "myHeadsetName", "Studio" } }.dump();

    std::ofstream(folder / "headset.script") << HeadsetScript(shots);
    std::ofstream(folder / "tablet.script") << TabletScript(shots);
    const std::vector<std::string> common { "--headless", "--size", "640x360", "--server", server.GetBaseUrl(), "--region", "FR", "--language", "en" };
    auto withRole = [&](std::vector<std::string> own) {
        own.insert(own.begin(), common.begin(), common.end());
        return own;
    };
    auto headsetRun = std::async(std::launch::async, [&] {
        return RunPlayer(withRole({ "--product-name", "VordiMR", "--data-dir", (folder / "headset").string(), "--script", (folder / "headset.script").string() }),
            180, In(headset));
    });
    auto tabletRun = std::async(std::launch::async, [&] {
        return RunPlayer(withRole({ "--data-dir", (folder / "tablet").string(), "--deeplink", "vordi://open?headsetID&" + code, "--script",
                             (folder / "tablet.script").string() }),
            180, In(tablet));
    });
    const auto t = tabletRun.get();
    const auto h = headsetRun.get();
    // Kept with the folder when the test fails.
    std::ofstream(folder / "tablet.log") << t.output;
    std::ofstream(folder / "headset.log") << h.output;
    EXPECT_EQ(t.exitCode, 0) << "the tablet's script runs through: " << t.output;
    EXPECT_EQ(h.exitCode, 0) << "the headset's script runs through: " << h.output;
    EXPECT_TRUE(Has(t.output, "[LANDiscovery] Recherche lancee sur 47777") && Has(t.output, "[LAN] Serveur trouve : ") && Has(t.output, "@ 10.78.0.2:7777"))
        << "the tablet looks for headsets on UDP 47777 and finds this one: " << t.output;
    EXPECT_TRUE(Has(t.output, "[NetworkRelay] Connexion LAN directe vers 10.78.0.2:7777")) << "the tablet joins it on 7777: " << t.output;
    EXPECT_TRUE(Has(t.output, "[AppUIManager] App Mode switched : RelayMR")) << "the tablet is linked: " << t.output;
    EXPECT_TRUE(Has(h.output, "[NetworkSync] New client connected")) << "the headset took the tablet on 7777: " << h.output;

    // The configuration the tablet sent last is the one the headset received last.
    const std::string sent = LastAfter(t.output, "[NetworkSync] Send car configuration: ");
    const std::string received = LastAfter(h.output, "[NetworkSync] Receive car configuration: ");
    EXPECT_TRUE(Has(sent, "version edition noire, paint " + std::string(Paint))) << "the tablet sends its chosen version and paint: " << t.output;
    EXPECT_EQ(received, sent) << "the headset gets the same version and paint: " << h.output;
    for (const char* shot : { "headset.png", "tablet-list.png", "tablet.png" }) {
        EXPECT_TRUE(fs::exists(shots / shot)) << shot << " is written";
    }
    std::cout << "[test] tablet " << t.seconds << " s, headset " << h.seconds << " s\n";
}

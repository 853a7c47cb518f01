// LANDiscovery through real interfaces: two network namespaces made for the
// test and joined by a veth pair, so that broadcasts, the interface list and
// the routes are real but never the machine's own. Where namespaces cannot be
// made (no privilege, no `ip`), the tests say so and skip.

#include "Network/LANDiscovery.h"

#include "engine/testing/TestDriver.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <sched.h>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

// True only when the shell command ends with status 0. Its output is thrown away, so the return
// value is the one sign of failure, and a missing `ip` program counts as a failure like any other.
bool Shell(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

// Runs `fn` with this thread inside namespace `name`; sockets it opens stay there.
bool InNamespace(const std::string& name, const std::function<void()>& fn)
{
    // A network namespace belongs to a thread, not to the whole process, hence `thread-self`. The
    // current one is opened before the switch because this descriptor is the way back after `fn`.
    int own = open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
    int target = open(("/run/netns/" + name).c_str(), O_RDONLY | O_CLOEXEC);
    // The checks stop at the first failure, so `setns` is tried only with both descriptors open,
    // and `fn` never runs in the wrong namespace: it either runs inside `name` or not at all.
    bool entered = own >= 0 && target >= 0 && setns(target, CLONE_NEWNET) == 0;
    if (entered) {
        fn();
        // The thread goes back at once, since the tests switch between nodes on this one thread. A
        // socket keeps the namespace it was created in, so those opened by `fn` are not affected.
        setns(own, CLONE_NEWNET);
    }
    // Either descriptor may be -1 when its open failed, for instance when the namespace does not
    // exist, so each is checked on its own before it is closed.
    for (int fd : { own, target }) {
        if (fd >= 0) {
            close(fd);
        }
    }
    return entered;
}

// One LANDiscovery in its own stepped world, tied to a namespace. Only the calls that open the
// socket go through InNamespace; everything else on the node runs in the test's usual namespace.
struct Node {
    explicit Node(const std::string& ns)
        : ns(ns)
    {
        driver.world.GetLog().SetCapture(true);
        driver.world.GetLog().SetEchoToStderr(false);
        discovery = &driver.world.CreateObject("LANDiscovery").AddComponent<LANDiscovery>();
        // The handler holds `this`, so a Node must stay where it was built: a copy would leave its
        // reports going to the first one's `found`.
        discovery->onServerFound.Add([this](LANDiscovery::DiscoveredServer s) { found.push_back(s); });
    }
    bool Serve(const std::string& code)
    {
        discovery->discoveryToken = code;
        discovery->serverName = "Atelier";
        discovery->deviceId = "D1";
        // Two things must hold: the thread got into the namespace, and the component really
        // listens afterwards. The second also catches a bind that failed inside it.
        return InNamespace(ns, [this] { discovery->StartListening(); }) && discovery->IsListening();
    }
    bool Browse(const std::string& filter)
    {
        return InNamespace(ns, [&] { discovery->StartBrowsing(filter); }) && discovery->IsBrowsing();
    }
    void StepFor(int frames)
    {
        // The sleep gives datagrams real time to cross between frames: 100 frames take at least
        // 300 ms. These frames run outside `ns`. The socket already opened still belongs to it,
        // but anything newly opened or listed here would be the machine's own.
        for (int i = 0; i < frames; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
            driver.Step();
        }
    }
    bool Logged(const std::string& fragment) { return driver.world.GetLog().Contains(fragment); }

    std::string ns;
    engine::TestDriver driver;
    LANDiscovery* discovery { nullptr };
    std::vector<LANDiscovery::DiscoveredServer> found;
};

class LANDiscoveryNamespaces : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps two runs at the same time apart, for example `vordi-tab-4242` and
        // `vordi-tab-4243`.
        const std::string tag = std::to_string(getpid());
        tablet = "vordi-tab-" + tag;
        headset = "vordi-mr-" + tag;
        isolated = "vordi-iso-" + tag;
        // The order matters: the namespaces must exist before the veth pair is put across them,
        // and the pair before its addresses. The chain stops at the first failure. The isolated
        // namespace gets nothing but loopback, so it has no route to any broadcast address.
        const bool made = Shell("ip netns add " + tablet) && Shell("ip netns add " + headset) && Shell("ip netns add " + isolated)
            && Shell("ip -n " + tablet + " link add vt0 type veth peer name vm0 netns " + headset)
            && Shell("ip -n " + tablet + " addr add 10.77.0.1/24 dev vt0") && Shell("ip -n " + headset + " addr add 10.77.0.2/24 dev vm0")
            && Shell("ip -n " + tablet + " link set vt0 up") && Shell("ip -n " + headset + " link set vm0 up")
            && Shell("ip -n " + tablet + " link set lo up") && Shell("ip -n " + headset + " link set lo up")
            && Shell("ip -n " + isolated + " link set lo up");
        if (!made) {
            GTEST_SKIP() << "network namespaces cannot be made here (needs `ip netns` and the privilege to use it)";
        }
    }
    void TearDown() override
    {
        // Googletest calls TearDown even after a skip in SetUp, so a setup that failed halfway is
        // cleaned up too. Deleting a name that was never made just fails quietly, and the veth
        // pair goes with its namespaces.
        for (const std::string& ns : { tablet, headset, isolated }) {
            Shell("ip netns del " + ns);
        }
    }

    std::string tablet, headset, isolated;
};

}

TEST_F(LANDiscoveryNamespaces, ABrowserFindsAHeadsetThroughTheRealInterfaceList)
{
    Node server(headset);
    ASSERT_TRUE(server.Serve("K7")) << "the headset listens in its namespace";
    Node client(tablet);
    ASSERT_TRUE(client.Browse("")) << "the tablet browses in its namespace";
    EXPECT_EQ(client.discovery->broadcastTargets, (std::vector<std::string> { "10.77.0.255", "255.255.255.255" }))
        << "the veth's directed broadcast, then the limited one; loopback is left out";
    EXPECT_NE(client.discovery->BoundPort(), client.discovery->discoveryPort) << "the request leaves from a port of its own";

    client.StepFor(100);
    ASSERT_EQ(client.found.size(), 1u) << "the headset is found, and reported once over many requests";
    EXPECT_EQ(client.found[0].ip, "10.77.0.2") << "at its veth address";
    EXPECT_EQ(client.found[0].linkCode, "K7") << "with its link code";
    EXPECT_TRUE(server.Logged("[LANDiscovery] Reponse a 10.77.0.1")) << "the reply went back to the request's source";
}

TEST_F(LANDiscoveryNamespaces, AFilteredBrowseIgnoresAHeadsetWithAnotherCode)
{
    Node server(headset);
    ASSERT_TRUE(server.Serve("K8")) << "the headset listens with code K8";
    Node client(tablet);
    ASSERT_TRUE(client.Browse("K7")) << "the tablet looks for K7";
    client.StepFor(60);
    EXPECT_TRUE(client.found.empty()) << "a headset with another code is not found";
    // The request names K7 while the server holds K8, so it is turned down on the answering side,
    // before the client's own filter has anything to check.
    EXPECT_FALSE(server.Logged("[LANDiscovery] Reponse a ")) << "it does not even answer";

    // Browsing starts again on the same node with no stop in between, so the new filter must
    // replace the old one. `found` was empty until here, which makes the count of 1 below belong
    // to this second browse.
    ASSERT_TRUE(client.Browse("K8")) << "the tablet looks for K8";
    client.StepFor(60);
    EXPECT_EQ(client.found.size(), 1u) << "the same headset is found by its own code";
}

TEST_F(LANDiscoveryNamespaces, WithoutARouteEveryRequestFails)
{
    Node client(isolated);
    ASSERT_TRUE(client.Browse("")) << "the socket opens without any route";
    // No frame has been stepped yet: the failure comes from the first request, which StartBrowsing
    // sends itself.
    EXPECT_TRUE(client.Logged("[LANDiscovery] Broadcast KO : ")) << "no request can leave";
    EXPECT_TRUE(client.discovery->broadcastTargets.empty()) << "the targets are dropped for the next request to rebuild";
}

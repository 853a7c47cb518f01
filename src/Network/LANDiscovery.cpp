/*
 * Finds headsets on the local network over UDP: a server answers request datagrams, and a browser
 * broadcasts requests and collects the replies. Starting either role opens a socket and a thread
 * that waits on it. The thread answers requests itself but queues the servers it finds, and Update
 * empties that queue on the main thread, where onServerFound is raised. Settings reach the thread
 * as a locked copy, refreshed before it starts and on each Update while the socket is open. Stop
 * ends the thread and closes the descriptors, and each start calls it first.
 */
#include "Network/LANDiscovery.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>


namespace {

// Has to be called right after the failure, because a later call such as close may change errno.
std::string ErrnoText() { return std::strerror(errno); }

std::string Dotted(const in_addr& address)
{
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &address, text, sizeof text);
    return text;
}

// The machine's IPv4 interface addresses.
bool ListMachineInterfaces(std::vector<LANDiscovery::InterfaceAddress>& out, std::string& error)
{
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) {
        error = ErrnoText();
        return false;
    }
    for (ifaddrs* it = list; it; it = it->ifa_next) {
        // The system may list interfaces without an address or mask, and lists other families too.
        // Passing only IPv4 entries makes the casts to sockaddr_in below valid.
        if (!it->ifa_addr || it->ifa_addr->sa_family != AF_INET || !it->ifa_netmask) {
            continue;
        }
        LANDiscovery::InterfaceAddress entry;
        entry.address = Dotted(reinterpret_cast<sockaddr_in*>(it->ifa_addr)->sin_addr);
        entry.mask = Dotted(reinterpret_cast<sockaddr_in*>(it->ifa_netmask)->sin_addr);
        entry.up = (it->ifa_flags & IFF_UP) != 0;
        entry.loopback = (it->ifa_flags & IFF_LOOPBACK) != 0;
        out.push_back(entry);
    }
    freeifaddrs(list);
    return true;
}

} // namespace

// Destroying a std::thread that is still joinable ends the program, so the thread is stopped
// first.
LANDiscovery::~LANDiscovery() { Stop(); }

// Lines go to this component's world even when a test calls in from outside a frame.
void LANDiscovery::Say(engine::LogLevel level, const std::string& line) { GetWorld().GetLog().Write(level, line); }

// Roles and the socket.

bool LANDiscovery::OpenSocket(int port, bool broadcast, std::string& error)
{
    // The members are assigned only once the socket and the pipe both exist. Each earlier failure
    // closes the local descriptor, so Stop has nothing half-open to deal with.
    int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = ErrnoText();
        return false;
    }
    int on = 1;
    // The system refuses to send to a broadcast address without this option. Only browsing needs
    // it, as a server replies to single senders.
    if (broadcast && setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0) {
        error = ErrnoText();
        close(fd);
        return false;
    }
    sockaddr_in local {};
    local.sin_family = AF_INET;
    local.sin_port = htons(static_cast<uint16_t>(port));
    if (inet_pton(AF_INET, bindAddress.c_str(), &local.sin_addr) != 1) {
        error = "adresse invalide " + bindAddress;
        close(fd);
        return false;
    }
    if (bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
        error = ErrnoText();
        close(fd);
        return false;
    }
    // For port 0 the system picks a free port during bind, so the actual number is read back from
    // the socket.
    socklen_t length = sizeof local;
    getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length);
    int pipeEnds[2];
    // Writing to this pipe lets Stop wake a thread that is blocked in poll.
    if (pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0) {
        error = ErrnoText();
        close(fd);
        return false;
    }
    socket_ = fd;
    boundPort_ = ntohs(local.sin_port);
    wakeRead_ = pipeEnds[0];
    wakeWrite_ = pipeEnds[1];
    // The descriptors, the identity, the stop flag and the world pointer must all be set before
    // the thread starts, as it uses them without waiting for anything.
    RefreshIdentity();
    stopping_ = false;
    threadWorld_ = &GetWorld();
    thread_ = std::thread([this] { ReceiveLoop(); });
    return true;
}

void LANDiscovery::StartListening()
{
    // Ending the earlier role first frees its port and keeps a single socket thread.
    Stop();
    isServer = true;
    Say(engine::LogLevel::Warning, "[LANDiscovery] MulticastLock indisponible : pas de verrou multicast sur cette plateforme");
    std::string error;
    if (!OpenSocket(discoveryPort, false, error)) {
        Say(engine::LogLevel::Error, "[LANDiscovery] StartListening KO : " + error);
        Stop();
        return;
    }
    isListening_ = true;
    Say(engine::LogLevel::Info, "[LANDiscovery] Serveur a l'ecoute sur " + std::to_string(discoveryPort) + " (linkCode=" + discoveryToken + ")");
}

// The filter replaces discoveryToken, which in the server role holds the server's own code.
// Earlier finds are kept, so a headset already reported is announced again only after
// ResetResults.
void LANDiscovery::StartBrowsing(const std::string& tokenFilter)
{
    Stop();
    discoveryToken = tokenFilter;
    isServer = false;
    std::string error;
    if (!OpenSocket(0, true, error)) {
        Say(engine::LogLevel::Error, "[LANDiscovery] StartBrowsing KO : " + error);
        Stop();
        return;
    }
    RefreshBroadcastTargets();
    // Zero is already due, so the next Update repeats the request sent below and only then starts
    // counting intervals.
    nextBroadcastTime = 0.0f;
    isBrowsing = true;
    SendDiscoveryRequest();
    Say(engine::LogLevel::Info, "[LANDiscovery] Recherche lancee sur " + std::to_string(discoveryPort)
        + (tokenFilter.empty() ? std::string(" (tous)") : " (cible=" + tokenFilter + ")"));
}

// The thread is woken and joined before the socket closes, so it never reads
// a descriptor that the system may already have handed to someone else.
void LANDiscovery::Stop()
{
    isBrowsing = false;
    isListening_ = false;
    if (thread_.joinable()) {
        // The flag is set before the byte is written, so the thread finds it set whether it is
        // woken by the pipe or just finishing a datagram.
        stopping_ = true;
        char byte = 1;
        if (write(wakeWrite_, &byte, 1) < 0) {
            Say(engine::LogLevel::Warning, "[LANDiscovery] Fermeture UDP : " + ErrnoText());
        }
        thread_.join();
    }
    if (socket_ >= 0 && close(socket_) != 0) {
        Say(engine::LogLevel::Warning, "[LANDiscovery] Fermeture UDP : " + ErrnoText());
    }
    // Setting each descriptor to -1 makes a second Stop harmless; a stale number could by then
    // belong to another open file.
    for (int* fd : { &wakeRead_, &wakeWrite_ }) {
        if (*fd >= 0) {
            close(*fd);
        }
        *fd = -1;
    }
    socket_ = -1;
    boundPort_ = 0;
}

void LANDiscovery::ResetResults()
{
    // This set is not used by the socket thread and needs no lock, unlike the pending queue.
    alreadyFound.clear();
    std::lock_guard<std::mutex> lock(pendingMutex_);
    pending_.clear();
}

std::string LANDiscovery::Key(const DiscoveredServer& server)
{
    // The order is the same as in HeadsetRegistry::HeadsetKey, so a server and the record made
    // from it get the same key.
    if (!server.linkCode.empty()) {
        return server.linkCode;
    }
    return server.deviceId.empty() ? server.ip : server.deviceId;
}

// Datagram texts.

bool LANDiscovery::RequestMatches(const std::string& text, const std::string& code)
{
    // A request without a colon is meant for any server. Otherwise the text after the first colon
    // must equal the code exactly: with the code "AB12", a request ending in ":AB1" gets no match.
    const std::string word = REQUEST;
    if (text.compare(0, word.size(), word) != 0) {
        return false;
    }
    size_t colon = text.find(':');
    return colon == std::string::npos || text.substr(colon + 1) == code;
}

// A "|" in the name would shift the fields after it, so it is dropped here.
std::string LANDiscovery::BuildReply(const std::string& code, const std::string& name, int port, const std::string& deviceId)
{
    std::string cleanName;
    for (char c : name) {
        if (c != '|') {
            cleanName += c;
        }
    }
    // ParseReply relies on this field order. Only the name is cleaned, so the code and the device
    // id must not contain a "|" themselves.
    return std::string(RESPONSE) + "|" + code + "|" + cleanName + "|" + std::to_string(port) + "|" + deviceId;
}

std::optional<LANDiscovery::DiscoveredServer> LANDiscovery::ParseReply(const std::string& text, const std::string& senderIp, int fallbackPort)
{
    const std::string word = RESPONSE;
    if (text.compare(0, word.size(), word) != 0) {
        return std::nullopt;
    }
    // Empty fields are kept so that positions hold: after the leading word, "|AB12||7777|d7" gives
    // AB12, an empty name, 7777 and d7 as fields 1 to 4.
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        size_t bar = text.find('|', start);
        fields.push_back(text.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos) {
            break;
        }
        start = bar + 1;
    }
    // Four fields are enough, since the device id is optional and stays empty when absent.
    if (fields.size() < 4) {
        return std::nullopt;
    }
    DiscoveredServer server;
    server.linkCode = fields[1];
    server.name = fields[2];
    server.ip = senderIp;
    server.port = fallbackPort;
    const std::string& portText = fields[3];
    // Nine digits at most always fit an int, so std::stoi cannot throw here. An empty, longer or
    // non-numeric port leaves the fallback in place.
    if (!portText.empty() && portText.size() <= 9 && portText.find_first_not_of("0123456789") == std::string::npos) {
        server.port = std::stoi(portText);
    }
    server.deviceId = fields.size() > 4 ? fields[4] : std::string();
    return server;
}

// Targets and requests.

std::vector<std::string> LANDiscovery::DirectedBroadcasts(const std::vector<InterfaceAddress>& interfaces)
{
    std::vector<std::string> targets;
    for (const InterfaceAddress& entry : interfaces) {
        in_addr address {};
        in_addr mask {};
        // A zero mask would produce the all-ones address, which RefreshBroadcastTargets adds by
        // itself.
        if (!entry.up || entry.loopback || inet_pton(AF_INET, entry.address.c_str(), &address) != 1
            || inet_pton(AF_INET, entry.mask.c_str(), &mask) != 1 || mask.s_addr == 0) {
            continue;
        }
        in_addr broadcast {};
        // Setting all the host bits gives the subnet's broadcast address. A last byte of 20 gives
        // 255 under a mask byte of 0, and 31 under 240. Both values are in network order, so no
        // conversion is needed.
        broadcast.s_addr = address.s_addr | ~mask.s_addr;
        std::string text = Dotted(broadcast);
        // Two interfaces on one subnet share a broadcast address, which should get the request
        // only once.
        if (std::find(targets.begin(), targets.end(), text) == targets.end()) {
            targets.push_back(text);
        }
    }
    return targets;
}

void LANDiscovery::RefreshBroadcastTargets()
{
    broadcastTargets.clear();
    // Fixed targets replace the computed list entirely, including the general broadcast address.
    if (!fixedTargets.empty()) {
        broadcastTargets = fixedTargets;
    } else {
        std::vector<InterfaceAddress> interfaces;
        std::string error;
        bool listed = listInterfaces ? listInterfaces(interfaces, error) : ListMachineInterfaces(interfaces, error);
        // A failed listing is not fatal, because the general broadcast address is still added
        // below.
        if (!listed) {
            Say(engine::LogLevel::Warning, "[LANDiscovery] Enumeration des interfaces : " + error);
        }
        broadcastTargets = DirectedBroadcasts(interfaces);
        if (std::find(broadcastTargets.begin(), broadcastTargets.end(), "255.255.255.255") == broadcastTargets.end()) {
            broadcastTargets.push_back("255.255.255.255");
        }
    }
    std::string line;
    for (const std::string& target : broadcastTargets) {
        line += (line.empty() ? "" : ", ") + target + ":" + std::to_string(discoveryPort);
    }
    Say(engine::LogLevel::Info, "[LANDiscovery] Cibles de broadcast : " + line);
}

void LANDiscovery::SendDiscoveryRequest()
{
    if (socket_ < 0 || isServer) {
        return;
    }
    if (broadcastTargets.empty()) {
        RefreshBroadcastTargets();
    }
    std::string text = discoveryToken.empty() ? std::string(REQUEST) : std::string(REQUEST) + ":" + discoveryToken;
    bool anySent = false;
    std::string lastError = "aucune cible";
    for (const std::string& target : broadcastTargets) {
        sockaddr_in to {};
        to.sin_family = AF_INET;
        to.sin_port = htons(static_cast<uint16_t>(discoveryPort));
        if (inet_pton(AF_INET, target.c_str(), &to.sin_addr) != 1) {
            lastError = "adresse invalide " + target;
            continue;
        }
        if (sendto(socket_, text.data(), text.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to) < 0) {
            lastError = ErrnoText();
            continue;
        }
        anySent = true;
    }
    if (!anySent) {
        Say(engine::LogLevel::Warning, "[LANDiscovery] Broadcast KO : " + lastError);
        // Clearing the list makes the next request enumerate the interfaces again, which picks up
        // a network that has changed. One successful target is enough to keep it.
        broadcastTargets.clear();
    }
}

// The socket thread.

void LANDiscovery::RefreshIdentity()
{
    // The thread reads this copy and not the public fields, which the main thread may change at
    // any time. A new server name thus takes effect with the next Update.
    std::lock_guard<std::mutex> lock(identityMutex_);
    identity_ = Identity { isServer, discoveryToken, serverName, serverPort, deviceId };
}

void LANDiscovery::ThreadLog(engine::LogLevel level, const std::string& line)
{
    threadWorld_->GetLog().Write(level, line);
}

// Waits without a timeout on both the socket and the wake pipe, so an idle thread uses no
// processor time and still stops promptly.
void LANDiscovery::ReceiveLoop()
{
    char buffer[2048];
    while (!stopping_) {
        pollfd fds[2] = { { socket_, POLLIN, 0 }, { wakeRead_, POLLIN, 0 } };
        if (poll(fds, 2, -1) < 0) {
            if (errno != EINTR) {
                ThreadLog(engine::LogLevel::Warning, "[LANDiscovery] Reception : " + ErrnoText());
            }
            continue;
        }
        if (stopping_ || (fds[1].revents & POLLIN)) {
            return;
        }
        // A pending socket error is read out by recvfrom too, so it cannot spin the loop.
        if (!(fds[0].revents & (POLLIN | POLLERR))) {
            continue;
        }
        sockaddr_in from {};
        socklen_t length = sizeof from;
        // A datagram longer than the buffer is cut to its size. Zero is a valid length for UDP, so
        // only a negative result is an error.
        ssize_t size = recvfrom(socket_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &length);
        if (size < 0) {
            ThreadLog(engine::LogLevel::Warning, "[LANDiscovery] Reception : " + ErrnoText());
            continue;
        }
        OnDatagram(std::string(buffer, static_cast<size_t>(size)), from);
    }
}

// Runs on the socket thread. The identity is copied and its lock released at once, so sending and
// logging do not hold up the main thread.
void LANDiscovery::OnDatagram(const std::string& text, const sockaddr_in& from)
{
    Identity me;
    {
        std::lock_guard<std::mutex> lock(identityMutex_);
        me = identity_;
    }
    std::string sender = Dotted(from.sin_addr);
    if (me.isServer) {
        if (!RequestMatches(text, me.token)) {
            return;
        }
        std::string reply = BuildReply(me.token, me.name, me.serverPort, me.deviceId);
        // The reply goes to the port the request came from, which is how it reaches a browser
        // whose port was chosen by the system.
        sendto(socket_, reply.data(), reply.size(), 0, reinterpret_cast<const sockaddr*>(&from), sizeof from);
        ThreadLog(engine::LogLevel::Info, "[LANDiscovery] Reponse a " + sender);
        return;
    }
    std::optional<DiscoveredServer> server = ParseReply(text, sender, me.serverPort);
    // With a filter set, another headset answering must not capture the tablet.
    if (!server || (!me.token.empty() && server->linkCode != me.token)) {
        return;
    }
    std::lock_guard<std::mutex> lock(pendingMutex_);
    pending_.push_back(*server);
}

// Per frame, on the main thread.

void LANDiscovery::ReportFound(const DiscoveredServer& server)
{
    // The insert both tests and marks the key, so each server is announced once however many
    // replies it sends. The role is tested first, so a reply left over from browsing is not marked
    // after a switch to server.
    if (isServer || !alreadyFound.insert(Key(server)).second) {
        return;
    }
    Say(engine::LogLevel::Info, "[LANDiscovery] Serveur trouve : " + server.name + " (" + server.linkCode + ") @ " + server.ip + ":" + std::to_string(server.port));
    onServerFound.Invoke(server);
}

void LANDiscovery::DrainPending()
{
    // The swap keeps the lock short and lets the listeners run without it. A listener may
    // therefore call ResetResults, which takes the same lock, or Stop, which waits for a thread
    // that may need it.
    std::deque<DiscoveredServer> batch;
    {
        std::lock_guard<std::mutex> lock(pendingMutex_);
        batch.swap(pending_);
    }
    for (const DiscoveredServer& server : batch) {
        ReportFound(server);
    }
}

void LANDiscovery::Update()
{
    if (socket_ >= 0) {
        RefreshIdentity();
    }
    // This runs even with the socket closed, so replies queued before Stop are still reported
    // unless ResetResults removed them.
    DrainPending();
    float now = GetWorld().GetTime().time();
    if (isBrowsing && now >= nextBroadcastTime) {
        // The next time counts from the current frame, so a long pause leads to one request and
        // not a burst.
        nextBroadcastTime = now + broadcastInterval;
        SendDiscoveryRequest();
    }
}

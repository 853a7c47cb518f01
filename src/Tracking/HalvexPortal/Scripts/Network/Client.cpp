/*
 * Runs a polling state machine on one thread: each cycle either looks for a server and connects,
 * or checks the existing link and drops it once closed. The connection pointer, server address and
 * error text are shared with callers under one mutex, which is released before network work
 * begins. Stopping is a flag that the waits here test, so they end early. Received messages and
 * the ready signal come back through two virtual methods.
 */
#include "Tracking/HalvexPortal/Scripts/Network/Client.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace Orvalis::Network {

namespace {

constexpr const char* Sender = "Network/Client";
// Blocking waits are cut into slices this long, so that Stop never waits on one.
constexpr std::chrono::milliseconds Slice { 50 };

// Accepts only dotted IPv4 text; a host name or empty text gives false. Port 0 leaves the choice
// of port to the system when binding.
bool ToAddress(const std::string& text, int port, sockaddr_in& address)
{
    address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    return inet_pton(AF_INET, text.c_str(), &address.sin_addr) == 1;
}

// Reads errno, so call it before another system call can overwrite it.
std::string ErrnoText() { return std::strerror(errno); }

}

// The address is copied into configuredIP_ before it is moved into serverIP_. That order comes
// from the member declarations in the class, not from this list, so reordering the members could
// leave configuredIP_ empty.
Client::Client(int newPort, std::string ip, std::string newName, Options options)
    : name(std::move(newName))
    , port(newPort)
    , options_(std::move(options))
    , configuredIP_(ip)
    , logTarget_(Log::LogManager::CurrentTarget())
    , serverIP_(std::move(ip))
{
    Log("Create " + name + " connexion " + configuredIP_ + " " + std::to_string(port), Log::LogLevel::Debug);
}

Client::~Client() { Stop(); }

// A second call while the thread is held does nothing. A call after Stop starts a thread that ends
// at once, because stopping_ is not reset.
void Client::Start()
{
    if (check_.joinable()) {
        return;
    }
    try {
        check_ = std::thread([this] { CheckLoop(); });
    } catch (const std::system_error& e) {
        Log(std::string("Connection Error: ") + e.what(), Log::LogLevel::Error);
        SetErrorMessage(std::string("Connection Error : ") + e.what());
    }
}

void Client::Stop()
{
    {
        // The flag is set under the mutex so that Pause cannot test it, miss the notify and then
        // sleep for its full interval.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    // A thread cannot join itself, hence the id test. Joining comes before taking connec_, so a
    // connection made in the last cycle is still found and shut below.
    if (check_.joinable() && check_.get_id() != std::this_thread::get_id()) {
        check_.join();
    }
    std::shared_ptr<Connection> connection;
    {
        std::lock_guard lock(mutex_);
        connection = std::move(connec_);
    }
    if (connection) {
        connection->StopNetwork();
    }
}

bool Client::IsConnected() const
{
    std::lock_guard lock(mutex_);
    return connec_ != nullptr;
}

std::string Client::GetServerIp() const
{
    std::lock_guard lock(mutex_);
    return serverIP_;
}

std::string Client::GetErrorMessage() const
{
    std::lock_guard lock(mutex_);
    return errorMessage_;
}

void Client::SetErrorMessage(std::string message)
{
    std::lock_guard lock(mutex_);
    errorMessage_ = std::move(message);
}

void Client::Log(const std::string& text, Log::LogLevel level) { Log::LogManager::log(logTarget_, Sender, text, level); }

// The local shared pointer keeps the connection alive if the check thread drops it meanwhile, and
// sending happens outside the lock. Without a connection the message is discarded silently.
void Client::SendMsg(NetworkData::MessageType type, std::span<const uint8_t> bytes)
{
    std::shared_ptr<Connection> connection;
    {
        std::lock_guard lock(mutex_);
        connection = connec_;
    }
    if (!connection) {
        return;
    }
    connection->SendMsg(NetworkData::BuildMessage(type, bytes));
}

void Client::NewConnectionReady(Connection& connection)
{
    Log("Connection is ready to use with :" + connection.Name(), Log::LogLevel::Debug);
}

// Base behaviour for clients that do not override it: the message is logged and discarded.
void Client::DecodeMessage(const std::string&, std::vector<uint8_t>) { Log("Bad Message type received!", Log::LogLevel::Warning); }

bool Client::Pause(std::chrono::milliseconds wait)
{
    std::unique_lock lock(mutex_);
    // wait_for returns the predicate's value, so a timeout gives true here and a stop gives false.
    // The predicate also absorbs spurious wake-ups.
    return !wake_.wait_for(lock, wait, [this] { return stopping_.load(); });
}

void Client::CheckLoop()
{
    while (!Stopping()) {
        CheckCycle();
        if (!Pause(options_.checkInterval)) {
            break;
        }
    }
}

// One step per cycle: after a drop, the new attempt waits for the next cycle, 2000 ms later by
// default.
void Client::CheckCycle()
{
    std::shared_ptr<Connection> connection;
    std::string address;
    {
        std::lock_guard lock(mutex_);
        connection = connec_;
        address = serverIP_;
    }
    if (!connection) {
        // Discovery runs only when no address was configured.
        if (address.empty() && configuredIP_.empty()) {
            // Discovery can take seconds, so it runs without the mutex and only the result is
            // stored under it. An empty result makes the next cycle search again.
            address = findServer(port);
            std::lock_guard lock(mutex_);
            serverIP_ = address;
        }
        if (!address.empty() && !Stopping()) {
            initSocket(address);
        }
        return;
    }
    if (connection->IsClosed()) {
        DropConnection();
    }
}

void Client::DropConnection()
{
    std::shared_ptr<Connection> connection;
    {
        std::lock_guard lock(mutex_);
        // Moving the pointer out makes IsConnected false at once, while the slower shutdown runs
        // after the lock is released.
        connection = std::move(connec_);
        // A configured address stays; a discovered one is looked for again.
        serverIP_ = configuredIP_;
    }
    if (connection) {
        std::string reason = connection->CloseReason();
        connection->StopNetwork();
        Log("Connection closed" + (reason.empty() ? std::string() : " : " + reason), Log::LogLevel::Debug);
    }
}

bool Client::initSocket(const std::string& address)
{
    sockaddr_in endpoint {};
    if (!ToAddress(address, port, endpoint)) {
        Log("Error whil trying to connect to server: bad address " + address, Log::LogLevel::Error);
        return false;
    }
    // Non-blocking mode makes connect return at once with EINPROGRESS, so the wait can be done by
    // poll below.
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        Log("Error whil trying to connect to server: " + ErrnoText(), Log::LogLevel::Error);
        return false;
    }
    std::string error;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&endpoint), sizeof endpoint) != 0) {
        if (errno != EINPROGRESS) {
            error = ErrnoText();
        } else {
            // The connect is awaited in slices, so that Stop does not wait for it.
            auto deadline = std::chrono::steady_clock::now() + options_.connectTimeout;
            // This text stands unless poll reports the socket ready. With the defaults, 3000 ms in
            // slices of 50 ms gives about 60 polls before giving up.
            error = "Timeout.";
            while (!Stopping() && std::chrono::steady_clock::now() < deadline) {
                pollfd p { fd, POLLOUT, 0 };
                int ready = ::poll(&p, 1, static_cast<int>(Slice.count()));
                if (ready > 0) {
                    int code = 0;
                    socklen_t length = sizeof code;
                    // Writable only means the attempt has ended; SO_ERROR tells how. Code 0 clears
                    // the error, while a refused connection leaves its text.
                    getsockopt(fd, SOL_SOCKET, SO_ERROR, &code, &length);
                    error = code == 0 ? "" : std::strerror(code);
                    break;
                }
            }
        }
    }
    // A connect that succeeded is also abandoned when the client is stopping. Until the Connection
    // is built, this function has to close the descriptor itself.
    if (!error.empty() || Stopping()) {
        ::close(fd);
        if (!error.empty()) {
            Log("Error whil trying to connect to server: " + error, Log::LogLevel::Error);
        }
        return false;
    }
    // The callbacks capture this client, so the connection must be stopped before the client is
    // destroyed. Both calls are virtual and reach a derived client's overrides.
    auto connection = std::make_shared<Connection>(
        fd, [this](const std::string& sender, std::vector<uint8_t> message) { DecodeMessage(sender, std::move(message)); },
        [this](Connection& ready) { NewConnectionReady(ready); }, options_.connection);
    std::lock_guard lock(mutex_);
    connec_ = std::move(connection);
    return true;
}

std::vector<std::string> Client::LocalAddresses() const
{
    if (!options_.bindAddresses.empty()) {
        return options_.bindAddresses;
    }
    std::vector<std::string> addresses;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) {
        return addresses;
    }
    for (ifaddrs* i = list; i; i = i->ifa_next) {
        // Interfaces may have no address, and the list holds other families too. Loopback is not
        // filtered out.
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET) {
            continue;
        }
        char text[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(i->ifa_addr)->sin_addr, text, sizeof text);
        addresses.emplace_back(text);
    }
    freeifaddrs(list);
    return addresses;
}

// Addresses are tried one after another, so three silent ones take about 9 seconds with the
// default wait of 3000 ms.
std::string Client::findServer(int serverPort)
{
    sockaddr_in target {};
    if (!ToAddress(options_.broadcastAddress, serverPort, target)) {
        return "";
    }
    for (const std::string& local : LocalAddresses()) {
        if (Stopping()) {
            return "";
        }
        sockaddr_in bindAddress {};
        if (!ToAddress(local, 0, bindAddress)) {
            continue;
        }
        int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        if (fd < 0) {
            continue;
        }
        int yes = 1;
        const uint8_t request = 1;
        std::string found;
        // The checks run in order and stop at the first failure, which moves on to the next local
        // address. Sending to a broadcast address is refused unless SO_BROADCAST is set first.
        if (::bind(fd, reinterpret_cast<sockaddr*>(&bindAddress), sizeof bindAddress) == 0
            && setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &yes, sizeof yes) == 0
            && ::sendto(fd, &request, 1, 0, reinterpret_cast<sockaddr*>(&target), sizeof target) == 1) {
            auto deadline = std::chrono::steady_clock::now() + options_.discoveryWait;
            while (found.empty() && !Stopping() && std::chrono::steady_clock::now() < deadline) {
                pollfd p { fd, POLLIN, 0 };
                if (::poll(&p, 1, static_cast<int>(Slice.count())) <= 0) {
                    continue;
                }
                uint8_t reply[512];
                sockaddr_in from {};
                socklen_t length = sizeof from;
                // The reply's content is ignored: the sender's address is the answer, and even an
                // empty datagram counts. A failed receive keeps waiting until the deadline.
                if (::recvfrom(fd, reply, sizeof reply, 0, reinterpret_cast<sockaddr*>(&from), &length) >= 0) {
                    char text[INET_ADDRSTRLEN] = {};
                    inet_ntop(AF_INET, &from.sin_addr, text, sizeof text);
                    found = text;
                }
            }
        }
        ::close(fd);
        if (!found.empty()) {
            Log("Found server Server: " + found, Log::LogLevel::Debug);
            return found;
        }
    }
    return "";
}

}

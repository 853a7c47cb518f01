/*
 * Runs one socket link on a thread of its own, started at the end of construction. Each cycle
 * first moves waiting bytes into the frame reader, then works through the frames they complete:
 * the greeting exchange comes first, and after it message frames go to the decode handler on that
 * same thread. Sends may come from other threads and take turns through one mutex, while a second
 * one guards the name and the close reason. Closing the link marks it and shuts the socket down;
 * the descriptor itself is released in the destructor.
 */
#include "Tracking/HalvexPortal/Scripts/Network/Connection.h"

#include <cerrno>
#include <cstring>
#include <iostream>
#include <sys/socket.h>
#include <unistd.h>

namespace Orvalis::Network {

Connection::Connection(int socket, DecodeMessageDelegate decode, NewConnectionReadyDelegate ready)
    : Connection(socket, std::move(decode), std::move(ready), Options {})
{
}

Connection::Connection(int socket, DecodeMessageDelegate decode, NewConnectionReadyDelegate ready, Options options)
    : socket_(socket)
    , options_(std::move(options))
    , decodeMessageDelegate_(std::move(decode))
    , newConnectionReadyDelegate_(std::move(ready))
    , reader_(options_.bodyTimeout)
{
    // Filled in before the thread starts, because the greeting reads options_ without a lock.
    if (options_.hostName.empty()) {
        options_.hostName = HostName();
    }
    // std::thread throws std::system_error when no thread can be started. The object is then still
    // built, but as a closed link, so the owner learns of it through IsClosed and not through an
    // exception.
    try {
        dataReceived_ = std::thread([this] { ReadLoop(); });
    } catch (const std::system_error& e) {
        std::cout << "Démarrage Thread" << e.what() << std::endl;
        Close("no reading thread");
    }
}

Connection::~Connection()
{
    StopNetwork();
    if (dataReceived_.joinable()) {
        // A handler on the reading thread may hold the last reference.
        if (dataReceived_.get_id() == std::this_thread::get_id()) {
            dataReceived_.detach();
        } else {
            // The thread has to be over before the descriptor is closed below, as it may still be
            // reading from it.
            dataReceived_.join();
        }
    }
    if (socket_ >= 0) {
        ::close(socket_);
    }
}

std::string Connection::HostName()
{
    char name[256] = {};
    // One byte less than the zeroed array is offered, so the name stays terminated even when it
    // fills the space.
    if (gethostname(name, sizeof name - 1) != 0) {
        return "localhost";
    }
    return name;
}

std::string Connection::Name() const
{
    std::lock_guard lock(mutex_);
    return name_;
}

std::string Connection::CloseReason() const
{
    std::lock_guard lock(mutex_);
    return closeReason_;
}

Connection::TimePoint Connection::Now() const { return options_.clock ? options_.clock() : std::chrono::steady_clock::now(); }

void Connection::StopNetwork()
{
    {
        // Set under the mutex the reading thread waits with, so the change cannot fall between its
        // test of stopping_ and its sleep, which would lose the wake-up.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    Close("");
}

void Connection::Close(const std::string& reason)
{
    // The first caller wins: StopNetwork after a framing fault leaves that fault's reason in
    // place.
    if (closed_.exchange(true)) {
        return;
    }
    {
        std::lock_guard lock(mutex_);
        closeReason_ = reason;
    }
    // NOTE: the descriptor stays open until the destructor, so that a send
    // racing with the shut-down never writes to a reused descriptor.
    if (socket_ >= 0) {
        ::shutdown(socket_, SHUT_RDWR);
    }
}

void Connection::ReadLoop()
{
    while (!stopping_ && !closed_) {
        ProcessReadyRead();
        std::unique_lock lock(mutex_);
        // Sleeps one cycle, or less when StopNetwork wakes it. The lock is taken after the
        // handlers have run, so they may call Name or CloseReason themselves.
        wake_.wait_for(lock, options_.cycle, [this] { return stopping_.load(); });
    }
}

bool Connection::ReadAvailable()
{
    uint8_t chunk[65536];
    // With no room left, recv would be asked for zero bytes and return 0, which is taken below for
    // the peer's close. What does not fit waits in the socket for a later cycle.
    while (reader_.Room() > 0) {
        ssize_t got = ::recv(socket_, chunk, std::min(sizeof chunk, reader_.Room()), MSG_DONTWAIT);
        if (got > 0) {
            reader_.Append(std::span<const uint8_t>(chunk, static_cast<size_t>(got)), Now());
            continue;
        }
        if (got == 0) {
            Close("closed by the peer");
            return false;
        }
        if (errno == EINTR) {
            continue;
        }
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            return true;
        }
        Close(std::string("read failed: ") + std::strerror(errno));
        return false;
    }
    return true;
}

void Connection::ProcessReadyRead()
{
    bool open = ReadAvailable();
    using NetworkData::DataType;

    if (state_ == ConnectionState::WaitingForGreeting) {
        reader_.DropUnmarked(Now());
        if (reader_.Buffered() < FrameReader::HeadSize) {
            if (open) {
                SendGreetingMessage();
            }
            return;
        }
        // A wrong first frame is refused on its head, without waiting for its body.
        if (auto type = reader_.PendingType(); type && *type != DataType::Greeting) {
            Close("first frame is not a greeting");
            return;
        }
        state_ = ConnectionState::ReadingGreeting;
    }

    FrameReader::Frame frame;
    // Frames buffered before the link closed are still delivered; a partial one left at the end
    // leaves the loop through Pending.
    while (!closed_ || reader_.Buffered() > 0) {
        FrameReader::Result result = reader_.Next(frame, Now());
        if (result == FrameReader::Result::Pending) {
            return;
        }
        if (result == FrameReader::Result::Broken) {
            Close(reader_.Error());
            return;
        }
        if (state_ == ConnectionState::ReadingGreeting) {
            if (frame.type != DataType::Greeting) {
                Close("first frame is not a greeting");
                return;
            }
            // Happens when the peer's greeting was already there on the first cycle, or when our
            // earlier tries failed.
            if (!isGreetingMessageSent_) {
                SendGreetingMessage();
            }
            std::string name(frame.body.begin(), frame.body.end());
            std::cout << "Client name: " << name << std::endl;
            {
                std::lock_guard lock(mutex_);
                name_ = name;
            }
            // Name and state are set before the handler runs, so it can call Name and SendMsg at
            // once.
            state_ = ConnectionState::ReadyForUse;
            if (newConnectionReadyDelegate_) {
                newConnectionReadyDelegate_(*this);
            }
            continue;
        }
        if (frame.type == DataType::Message && decodeMessageDelegate_) {
            decodeMessageDelegate_(Name(), std::move(frame.body));
        }
    }
}

void Connection::SendGreetingMessage()
{
    const std::string& host = options_.hostName;
    auto frame = FrameReader::BuildFrame(NetworkData::DataType::Greeting,
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(host.data()), host.size()));
    std::string error;
    std::lock_guard lock(sendMutex_);
    if (!closed_ && Send(socket_, frame, options_.sendTimeout, options_.sendRetryPause, error)) {
        isGreetingMessageSent_ = true;
    }
}

void Connection::SendMsg(std::span<const uint8_t> bytes)
{
    if (state_ != ConnectionState::ReadyForUse || closed_) {
        return;
    }
    auto frame = FrameReader::BuildFrame(NetworkData::DataType::Message, bytes);
    std::string error;
    // Held for the whole frame, so a slow send makes the other senders wait.
    std::lock_guard lock(sendMutex_);
    Send(socket_, frame, options_.sendTimeout, options_.sendRetryPause, error);
}

bool Connection::Send(int socket, std::span<const uint8_t> buffer, std::chrono::milliseconds timeout,
    std::chrono::milliseconds retryPause, std::string& error)
{
    auto start = std::chrono::steady_clock::now();
    size_t sent = 0;
    while (sent < buffer.size()) {
        // The limit covers the whole buffer, and progress does not renew it. It is tested before
        // each try, so 1000 ms with a 30 ms pause can last about 1030 ms.
        if (std::chrono::steady_clock::now() - start > timeout) {
            error = "Timeout.";
            return false;
        }
        ssize_t n = ::send(socket, buffer.data() + sent, buffer.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            sent += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // A full buffer clears in time; a dead socket does not, but retrying
        // it at once would spin, so both wait before the next try.
        error = n < 0 ? std::strerror(errno) : "nothing sent";
        std::this_thread::sleep_for(retryPause);
    }
    return true;
}

}

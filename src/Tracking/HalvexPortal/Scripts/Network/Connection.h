#pragma once

#include "Tracking/HalvexPortal/Scripts/Network/FrameReader.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace Orvalis::Network {

// One TCP link to the control centre: a reading thread that wakes every
// cycle, greets the peer until it greets back, then hands each message frame
// to its decode handler. Any framing fault shuts the link; the client's check
// thread then drops the connection and connects again.
//
// State table, per cycle of the reading thread:
//   WaitingForGreeting  no frame head yet         -> send our greeting again
//                       a head of another type    -> shut the link
//                       a greeting head           -> ReadingGreeting
//   ReadingGreeting     the greeting's body whole -> ReadyForUse, ready handler
//   ReadyForUse         each Message frame        -> decode handler
//                       Ping, Pong, Greeting      -> dropped
class Connection {
public:
    using TimePoint = FrameReader::TimePoint;
    using DecodeMessageDelegate = std::function<void(const std::string& sender, std::vector<uint8_t> message)>;
    using NewConnectionReadyDelegate = std::function<void(Connection& connection)>;

    enum class ConnectionState { WaitingForGreeting = 0, ReadingGreeting = 1, ReadyForUse = 2 };

    struct Options {
        std::chrono::milliseconds cycle { 10 };
        std::chrono::milliseconds bodyTimeout { 1000 };
        std::chrono::milliseconds sendTimeout { 1000 };
        // The pause between two tries of a send that did not go through.
        std::chrono::milliseconds sendRetryPause { 30 };
        // The name in our greeting; the host name when empty.
        std::string hostName;
        // The clock of the body time-out; the steady clock when empty.
        std::function<TimePoint()> clock;
    };

    // Takes the socket (closed by the destructor). Both handlers are set
    // before the reading thread starts; they run on that thread.
    Connection(int socket, DecodeMessageDelegate decode, NewConnectionReadyDelegate ready, Options options);
    Connection(int socket, DecodeMessageDelegate decode, NewConnectionReadyDelegate ready);
    ~Connection();

    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Sends a message frame once the link is ready; a failure is dropped.
    void SendMsg(std::span<const uint8_t> bytes);
    // Shuts the link both ways and ends the reading thread.
    void StopNetwork();

    ConnectionState State() const { return state_.load(); }
    // True once the link was shut, by either side or by a framing fault.
    bool IsClosed() const { return closed_.load(); }
    // The peer's host name from its greeting.
    std::string Name() const;
    int SocketObject() const { return socket_; }
    // Why the link was shut by this side, empty otherwise.
    std::string CloseReason() const;

    // Sends until `size` bytes went out or `timeout` passed; never raises SIGPIPE.
    static bool Send(int socket, std::span<const uint8_t> buffer, std::chrono::milliseconds timeout,
        std::chrono::milliseconds retryPause, std::string& error);

    static std::string HostName();

private:
    void ReadLoop();
    // One cycle: what has arrived, then the frames it completes.
    void ProcessReadyRead();
    bool ReadAvailable();
    void SendGreetingMessage();
    void Close(const std::string& reason);
    TimePoint Now() const;

    int socket_ { -1 };
    Options options_;
    DecodeMessageDelegate decodeMessageDelegate_;
    NewConnectionReadyDelegate newConnectionReadyDelegate_;
    FrameReader reader_;

    std::atomic<ConnectionState> state_ { ConnectionState::WaitingForGreeting };
    std::atomic<bool> closed_ { false };
    std::atomic<bool> stopping_ { false };
    bool isGreetingMessageSent_ { false };

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::string name_;
    std::string closeReason_;
    // Frames of two threads never interleave on the stream.
    std::mutex sendMutex_;

    std::thread dataReceived_;
};

}

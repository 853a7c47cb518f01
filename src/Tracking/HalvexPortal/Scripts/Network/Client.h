#pragma once

#include "Tracking/HalvexPortal/Scripts/Network/Connection.h"
#include "Tracking/HalvexPortal/Scripts/Tools/LogManager.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace Orvalis::Network {

// The portal app's end of the control-centre link. A check thread keeps one
// connection up for the client's life: it finds the control centre by a UDP
// broadcast on the game port when no address is configured, connects, watches
// the link and drops it once it is shut, then starts over. A configured
// address is kept across disconnections; only a discovered one is looked for
// again.
//
// A derived client calls `Start()` at the end of its constructor and `Stop()`
// at the start of its destructor, so the threads never call into a
// half-built or half-destroyed object.
class Client {
public:
    struct Options {
        // Where the discovery datagram goes (tests aim at loopback).
        std::string broadcastAddress { "255.255.255.255" };
        // The local addresses discovery binds to in turn; this machine's
        // IPv4 addresses when empty.
        std::vector<std::string> bindAddresses;
        std::chrono::milliseconds checkInterval { 2000 };
        std::chrono::milliseconds discoveryWait { 3000 };
        std::chrono::milliseconds connectTimeout { 3000 };
        Connection::Options connection;
    };

    Client(int port, std::string ip, std::string name, Options options);
    virtual ~Client();

    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    // Starts the check thread; a failure to start is logged and kept in the error message.
    void Start();
    // Shuts the link and ends every thread of the client.
    void Stop();

    // True while a connection exists.
    bool IsConnected() const;
    // Sends the message type, then `bytes`, when a connection is ready.
    void SendMsg(NetworkData::MessageType type, std::span<const uint8_t> bytes);

    int GetNbMessages() const { return nbMessages.load(); }
    std::string GetServerIp() const;
    std::string GetErrorMessage() const;

    // The address of the first control centre that answers the broadcast on
    // `port`, or empty; each local address waits `discoveryWait` for a reply.
    std::string findServer(int port);

protected:
    virtual void NewConnectionReady(Connection& connection);
    virtual void DecodeMessage(const std::string& sender, std::vector<uint8_t> message);

    void SetErrorMessage(std::string message);
    void Log(const std::string& text, Log::LogLevel level);

    std::atomic<int> nbMessages { 0 };
    std::string name;
    int port { 0 };

private:
    void CheckLoop();
    void CheckCycle();
    bool initSocket(const std::string& address);
    void DropConnection();
    // Waits up to `wait`, or less when the client stops; false once stopping.
    bool Pause(std::chrono::milliseconds wait);
    bool Stopping() const { return stopping_.load(); }
    std::vector<std::string> LocalAddresses() const;

    Options options_;
    std::string configuredIP_;
    Log::LogManager::Target logTarget_;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::shared_ptr<Connection> connec_;
    std::string serverIP_;
    std::string errorMessage_;
    std::atomic<bool> stopping_ { false };
    std::thread check_;
};

}

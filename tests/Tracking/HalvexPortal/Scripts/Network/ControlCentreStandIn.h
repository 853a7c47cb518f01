/*
 * Plays the server side of the link with two threads, one answering datagrams and one serving a
 * single TCP client at a time. Both wait in short polls, so they notice a stop or drop request
 * soon without being woken. The test talks to them through atomic flags and counters, and through
 * two lists guarded by one mutex. The sockets and the port are set before the threads start and
 * stay unchanged until both have ended.
 */
#pragma once

#include "Tracking/HalvexPortal/Scripts/Network/FrameReader.h"

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

// A control centre for tests, on 127.0.0.1 only: a UDP responder that
// answers every discovery datagram on the game port, and a TCP server on the
// same port that greets a client once the client greeted, then sends the
// scripted frames. It keeps the message frames it receives.
class ControlCentreStandIn {
public:
    using Bytes = std::vector<uint8_t>;
    using FrameReader = Orvalis::Network::FrameReader;

    ControlCentreStandIn()
    {
        // The TCP port picks the number; the UDP socket must get the same one.
        for (int attempt = 0; attempt < 20 && port_ == 0; ++attempt) {
            // Port 0 lets the system choose a free TCP port, which is then read back and requested
            // for UDP.
            int tcp = Open(SOCK_STREAM, 0);
            int chosen = LocalPort(tcp);
            int udp = Open(SOCK_DGRAM, chosen);
            if (udp >= 0) {
                listen(tcp, 4);
                tcp_ = tcp;
                udp_ = udp;
                port_ = chosen;
            } else {
                // That number is taken for UDP, so the TCP socket is given up and the next attempt
                // starts with a new number, up to 20 times.
                close(tcp);
            }
        }
        // Started last, so the threads can read port_, tcp_ and udp_ without a lock.
        udpThread_ = std::thread([this] { Answer(); });
        tcpThread_ = std::thread([this] { Serve(); });
    }

    ~ControlCentreStandIn()
    {
        // The order matters: the flag ends both loops, the joins wait for them, and only then are
        // the sockets closed that the loops were using.
        stopping_ = true;
        udpThread_.join();
        tcpThread_.join();
        close(udp_);
        close(tcp_);
    }

    int Port() const { return port_; }
    // Frames sent right after the stand-in's greeting.
    void Script(std::vector<Bytes> frames)
    {
        // Replaces the whole script. A link that has already been greeted does not get the new
        // one.
        std::lock_guard lock(mutex_);
        script_ = std::move(frames);
    }
    // Ends the current link from this side.
    void DropLink() { dropRequested_ = true; }

    int DiscoveryRequests() const { return discoveryRequests_.load(); }
    int Accepted() const { return accepted_.load(); }
    // Returns a copy made under the lock, so the caller can read it while more frames come in.
    std::vector<Bytes> Received()
    {
        std::lock_guard lock(mutex_);
        return received_;
    }

private:
    // Returns a socket bound to loopback, or -1 if the port cannot be bound. Port 0 asks for any
    // free one.
    static int Open(int type, int port)
    {
        int fd = socket(AF_INET, type, 0);
        int yes = 1;
        // Allows the port to be bound although closed connections of an earlier run still linger
        // on it.
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            close(fd);
            return -1;
        }
        return fd;
    }

    static int LocalPort(int fd)
    {
        sockaddr_in address {};
        socklen_t length = sizeof address;
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
        return ntohs(address.sin_port);
    }

    // Waits up to 20 ms, which sets how quickly the loops see their flags. It is also true when
    // the peer has hung up, and the recv that follows then reports the end.
    static bool Readable(int fd)
    {
        pollfd p { fd, POLLIN, 0 };
        return poll(&p, 1, 20) > 0;
    }

    void Answer()
    {
        while (!stopping_) {
            if (!Readable(udp_)) {
                continue;
            }
            uint8_t request[64];
            sockaddr_in from {};
            socklen_t length = sizeof from;
            // The content of the request is not looked at: any datagram with at least one byte is
            // counted and answered to its sender.
            if (recvfrom(udp_, request, sizeof request, 0, reinterpret_cast<sockaddr*>(&from), &length) > 0) {
                ++discoveryRequests_;
                const uint8_t reply = 2;
                sendto(udp_, &reply, 1, 0, reinterpret_cast<sockaddr*>(&from), length);
            }
        }
    }

    void Serve()
    {
        while (!stopping_) {
            if (!Readable(tcp_)) {
                continue;
            }
            int link = accept(tcp_, nullptr, nullptr);
            if (link < 0) {
                continue;
            }
            ++accepted_;
            // Clears a request meant for the previous link, which would otherwise end this one at
            // once.
            dropRequested_ = false;
            // Returns only when the link is over, so a further client waits in the listen queue
            // until then.
            Talk(link);
            close(link);
        }
    }

    void Talk(int link)
    {
        // A new reader for each link, so that half a frame from a dropped link cannot run into the
        // next one.
        FrameReader reader;
        FrameReader::Frame frame;
        bool greeted = false;
        while (!stopping_ && !dropRequested_) {
            if (!Readable(link)) {
                continue;
            }
            uint8_t chunk[4096];
            ssize_t n = recv(link, chunk, sizeof chunk, 0);
            // Zero means the client closed the link and a negative value means an error; either
            // way Serve closes the socket.
            if (n <= 0) {
                return;
            }
            reader.Append(std::span<const uint8_t>(chunk, static_cast<size_t>(n)), std::chrono::steady_clock::now());
            // One read may bring several frames or only part of one, so frames are taken until
            // none is complete.
            while (reader.Next(frame, std::chrono::steady_clock::now()) == FrameReader::Result::Frame) {
                if (frame.type == Orvalis::Network::NetworkData::DataType::Greeting && !greeted) {
                    // Later greetings on the same link are ignored, so the script goes out once
                    // per link.
                    greeted = true;
                    const std::string name = "STANDIN";
                    SendAll(link, FrameReader::BuildFrame(Orvalis::Network::NetworkData::DataType::Greeting, Bytes(name.begin(), name.end())));
                    // Held while the script is sent, so Script and Received wait until it is out.
                    std::lock_guard lock(mutex_);
                    for (const Bytes& scripted : script_) {
                        SendAll(link, scripted);
                    }
                } else if (frame.type == Orvalis::Network::NetworkData::DataType::Message) {
                    std::lock_guard lock(mutex_);
                    // Only message frames are kept; other types, such as pings, are read and
                    // dropped.
                    received_.push_back(frame.body);
                }
            }
        }
        shutdown(link, SHUT_RDWR);
    }

    // MSG_NOSIGNAL keeps a client that has already gone from ending the test process with SIGPIPE.
    static void SendAll(int link, const Bytes& bytes) { send(link, bytes.data(), bytes.size(), MSG_NOSIGNAL); }

    int port_ { 0 };
    int tcp_ { -1 };
    int udp_ { -1 };
    std::atomic<bool> stopping_ { false };
    std::atomic<bool> dropRequested_ { false };
    std::atomic<int> discoveryRequests_ { 0 };
    std::atomic<int> accepted_ { 0 };
    // Guards script_ and received_, which the test and the TCP thread share.
    std::mutex mutex_;
    std::vector<Bytes> script_;
    std::vector<Bytes> received_;
    std::thread udpThread_;
    std::thread tcpThread_;
};

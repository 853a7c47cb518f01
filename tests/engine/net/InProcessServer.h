#pragma once

// Only for files built with cpp-httplib's flags (CPPHTTPLIB_OPENSSL_SUPPORT defined).

#include <httplib.h> // in-process test server

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace engine::testing {

// A cpp-httplib server on a loopback port, listening on its own thread for the
// length of one test. Routes are added before Start.
class InProcessServer {
public:
    ~InProcessServer() { Stop(); }

    httplib::Server& Routes() { return server_; }

    // `path` sends `before` bytes of a body four times as long, then nothing until Stop.
    void AddStall(const std::string& path, size_t before)
    {
        server_.Get(path, [this, before](const httplib::Request&, httplib::Response& response) {
            response.set_content_provider(4 * before, "application/octet-stream",
                [this, before](size_t offset, size_t, httplib::DataSink& sink) {
                    if (offset < before) {
                        const std::string chunk(before, 'x');
                        return sink.write(chunk.data(), chunk.size());
                    }
                    std::unique_lock lock(mutex_);
                    released_.wait_for(lock, std::chrono::seconds(20), [this] { return release_; });
                    return false;
                });
        });
    }

    // Whether the server listens.
    bool Start()
    {
        port_ = server_.bind_to_any_port("127.0.0.1");
        if (port_ <= 0) {
            return false;
        }
        listener_ = std::thread([this] { server_.listen_after_bind(); });
        // A stop that comes before the listen loop runs would be lost, so tear-down may only
        // come once it runs.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (!server_.is_running() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return server_.is_running();
    }

    // Releases the stalled replies, then stops and joins the server.
    void Stop()
    {
        {
            std::lock_guard lock(mutex_);
            release_ = true;
        }
        released_.notify_all();
        server_.stop();
        if (listener_.joinable()) {
            listener_.join();
        }
    }

    int Port() const { return port_; }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

private:
    httplib::Server server_;
    int port_ { 0 };
    std::thread listener_;
    std::mutex mutex_;
    std::condition_variable released_;
    bool release_ { false };
};

}

// vordi-content-server: serves a content folder on a local port for the
// showroom and its tests.
//
//   vordi-content-server --root DIR --port N --request-log FILE [--bind ADDR] [--faults FILE]
//
// Port 0 picks a free port. Once the port accepts connections the server
// prints "listening on ADDR:PORT" on stdout. SIGINT and SIGTERM stop it.

#include "ContentServer.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>
#include <thread>

namespace {

int Usage()
{
    std::cerr << "usage: vordi-content-server --root DIR --port N --request-log FILE [--bind ADDR] [--faults FILE]"
              << std::endl;
    return 2;
}

}

int main(int argc, char** argv)
{
    contentserver::ServerConfig config;
    bool havePort = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view option = argv[i];
        if (i + 1 >= argc) {
            return Usage();
        }
        const std::string_view value = argv[++i];
        if (option == "--root") {
            config.root = std::string(value);
        } else if (option == "--port") {
            int port = -1;
            const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), port);
            if (ec != std::errc() || end != value.data() + value.size() || port < 0 || port > 65535) {
                std::cerr << "[ContentServer] bad port: " << value << std::endl;
                return Usage();
            }
            config.port = port;
            havePort = true;
        } else if (option == "--request-log") {
            config.requestLog = std::string(value);
        } else if (option == "--bind") {
            config.bindAddress = std::string(value);
        } else if (option == "--faults") {
            config.faults = std::string(value);
        } else {
            return Usage();
        }
    }
    if (config.root.empty() || !havePort || config.requestLog.empty()) {
        return Usage();
    }

    // Signals are taken by one thread with sigwait, where stopping the server is
    // safe; every other thread, httplib's included, inherits the blocked mask.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    signal(SIGPIPE, SIG_IGN);

    contentserver::ContentServer server(config);
    if (!server.Bind()) {
        return 1;
    }

    std::atomic<bool> listenEnded { false };
    std::atomic<bool> signalled { false };
    std::thread signalWaiter([&] {
        int signalNumber = 0;
        sigwait(&stopSignals, &signalNumber);
        signalled = true;
        // A stop that lands before the listen loop has started is lost, so it is repeated
        // until the loop has ended.
        while (!listenEnded) {
            server.Stop();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });

    std::printf("listening on %s:%d\n", config.bindAddress.c_str(), server.GetPort());
    std::fflush(stdout);
    const bool served = server.Listen();

    listenEnded = true;
    if (!signalled) {
        // Listening ended on its own: release the waiter.
        kill(getpid(), SIGTERM);
    }
    signalWaiter.join();
    return served ? 0 : 1;
}

#pragma once

#include "ConfiguratorProxy.h"
#include "ContentRoot.h"
#include "FaultSwitches.h"
#include "RegistryStore.h"
#include "RequestLog.h"

#include <httplib.h> // HTTP server

#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

namespace contentserver {

struct ServerConfig {
    std::filesystem::path root;
    std::string bindAddress { "127.0.0.1" };
    int port { 0 };
    std::filesystem::path requestLog;
    std::filesystem::path faults;
};

// The local content server: the content folder, read-only, over GET and HEAD,
// with the test fault switches of FaultSwitches on top. It also plays the
// configurator proxy (ConfiguratorProxy) and serves the PDFs it makes, and
// answers the headset registry's two form posts ("…/loadData.php",
// "…/updateData.php"), kept in "registry.sqlite" under the content folder.
class ContentServer {
public:
    explicit ContentServer(ServerConfig config);

    // Opens the folder and the log and binds the port; false with a message on stderr.
    bool Bind();
    int GetPort() const { return port_; }
    // Serves until Stop; false when the server could not run.
    bool Listen();
    // Any thread; also cuts short the delays of the fault switches.
    void Stop();

private:
    void Serve(const httplib::Request& request, httplib::Response& response);
    void ServeProxy(const httplib::Request& request, httplib::Response& response);
    void ServeRegistry(const httplib::Request& request, httplib::Response& response);
    // Applies the delay, then answers with the switched body or status; true when answered.
    bool AnsweredByFault(const Fault& fault, httplib::Response& response);
    // Waits for `milliseconds`; false when the server stops first.
    bool Delay(int milliseconds);

    ServerConfig config_;
    ContentRoot root_;
    FaultSwitches faults_;
    std::unique_ptr<ConfiguratorProxy> proxy_;
    RegistryStore registry_;
    std::unique_ptr<RequestLog> log_;
    httplib::Server server_;
    int port_ { -1 };

    std::mutex stopMutex_;
    std::condition_variable stopChanged_;
    bool stopping_ { false };
};

}

#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

// Debian's nginx serving a folder as plain files on a loopback port, run as a
// child process from a configuration of its own in a scratch folder: the web
// server a brand would host its content on, with none of our code in it.
class NginxProcess {
public:
    NginxProcess() = default;
    NginxProcess(const NginxProcess&) = delete;
    NginxProcess& operator=(const NginxProcess&) = delete;
    ~NginxProcess();

    // The nginx binary on PATH or in /usr/sbin; empty when it is not installed.
    static std::filesystem::path Binary();

    // Serves `root` from a free port once it accepts connections; `folder` takes
    // the configuration, the logs and the temporary files. Empty on success,
    // otherwise what went wrong, nginx's own error log included.
    std::string Start(const std::filesystem::path& root, const std::filesystem::path& folder);
    // Asks for a graceful stop and waits a bounded time; true when nginx exited by itself.
    bool Stop();

    int GetPort() const { return port_; }
    // "http://127.0.0.1:PORT"
    std::string GetBaseUrl() const;
    // The requests served so far, one "METHOD /path" line each, as the content server logs them.
    std::vector<std::string> ReadLog() const;

private:
    pid_t pid_ { -1 };
    int port_ { 0 };
    std::filesystem::path folder_;
};

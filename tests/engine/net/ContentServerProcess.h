#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace engine::testing {

// Sends `signal` to a child process and reaps it, killed when it has not
// exited 15 s later; its wait status, or -1 when it had to be killed.
int StopChild(pid_t pid, int signal);

// The content server binary run as a child process on a loopback port that it
// picks itself, for tests that need a real server.
class ContentServerProcess {
public:
    ContentServerProcess() = default;
    ContentServerProcess(const ContentServerProcess&) = delete;
    ContentServerProcess& operator=(const ContentServerProcess&) = delete;
    ~ContentServerProcess();

    // Empty on success, otherwise what went wrong (a missing binary included).
    std::string Start(const std::filesystem::path& root, const std::filesystem::path& requestLog,
        const std::filesystem::path& faults);
    // Sends `signal` and waits a bounded time for the exit; the exit code, or -1 when the
    // server did not exit by itself or died of a signal.
    int Stop(int signal);

    bool IsRunning() const { return pid_ > 0; }
    int GetPort() const { return port_; }
    // "http://ADDRESS:PORT"
    std::string GetBaseUrl() const;
    std::vector<std::string> ReadLog() const;

    // Set before Start: the address it listens on, and a command it is run under
    // (such as "ip netns exec NAME"); empty runs it directly.
    std::string bindAddress { "127.0.0.1" };
    std::vector<std::string> launcher;

private:
    pid_t pid_ { -1 };
    int stdoutFd_ { -1 };
    int port_ { 0 };
    std::filesystem::path requestLog_;
};

}

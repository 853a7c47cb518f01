/*
 * Starts the content server as a child process, learns its port from the first line of its output
 * and later stops and reaps it. Start connects the child's standard output to a pipe and returns
 * only once a valid port was read or the attempt has failed. A failure after the launch goes
 * through Stop, so no child or descriptor is left behind. The process id doubles as the running
 * flag: it is positive from the launch until Stop.
 */
#include "ContentServerProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <fstream>
#include <thread>

extern char** environ;

namespace engine::testing {

namespace {

const std::filesystem::path kServerBinary = std::filesystem::path(VORDI_BINARY_DIR) / "vordi-content-server";
constexpr std::string_view kListening = "listening on ";

}

int StopChild(pid_t pid, int signal)
{
    kill(pid, signal);
    int status = 0;
    pid_t reaped = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    // With WNOHANG waitpid returns 0 while the child still runs, so the loop polls every 10 ms and
    // can give up at the deadline.
    while ((reaped = waitpid(pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (reaped == 0) {
        kill(pid, SIGKILL);
        // This wait may block, because SIGKILL cannot be caught or ignored; it reaps the child so
        // that no zombie stays.
        waitpid(pid, &status, 0);
        return -1;
    }
    return status;
}

ContentServerProcess::~ContentServerProcess()
{
    // Covers a test that ends without calling Stop; SIGKILL keeps the destructor from waiting for
    // an orderly exit.
    if (pid_ > 0) {
        Stop(SIGKILL);
    }
}

std::string ContentServerProcess::Start(const std::filesystem::path& root, const std::filesystem::path& requestLog,
    const std::filesystem::path& faults)
{
    if (!std::filesystem::exists(kServerBinary)) {
        return "content server binary missing: " + kServerBinary.string()
            + " (build the target vordi-content-server first)";
    }
    requestLog_ = requestLog;

    int pipeFds[2];
    // Close-on-exec keeps the child from inheriting the two pipe ends. The copy that dup2 makes on
    // its standard output does not carry the flag and stays open.
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        return "cannot create a pipe";
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);

    std::vector<std::string> args = launcher;
    // Port 0 lets the system choose a free port, so tests running side by side do not collide. A
    // launcher, if set, comes before the server's own command line.
    args.insert(args.end(), { kServerBinary.string(), "--root", root.string(), "--port", "0", "--request-log", requestLog.string(), "--bind", bindAddress });
    if (!faults.empty()) {
        args.insert(args.end(), { "--faults", faults.string() });
    }
    std::vector<char*> argv;
    // The pointers refer into the strings of args, so args must not change from here until the
    // spawn. The closing null pointer marks the end of the list.
    for (auto& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);

    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent has to close its write end, or read would never report the end of the output when
    // the child exits.
    close(pipeFds[1]);
    if (spawned != 0) {
        close(pipeFds[0]);
        return "cannot start " + args.front();
    }
    // Stored before the port is known, so the failure paths below can use Stop.
    pid_ = pid;
    stdoutFd_ = pipeFds[0];

    // The first line tells the port; the bound keeps a broken server from hanging the test.
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (line.find('\n') == std::string::npos) {
        if (std::chrono::steady_clock::now() >= deadline) {
            Stop(SIGKILL);
            return "the content server did not report its port";
        }
        pollfd wait { stdoutFd_, POLLIN, 0 };
        // The short timeout brings the loop back to the deadline check even when the server stays
        // silent. An interrupted poll is simply tried again.
        if (poll(&wait, 1, 100) <= 0) {
            continue;
        }
        char buffer[256];
        const ssize_t n = read(stdoutFd_, buffer, sizeof buffer);
        if (n <= 0) {
            const int code = Stop(SIGKILL);
            return "the content server exited before listening (exit code " + std::to_string(code) + ")";
        }
        // A pipe may deliver the line in pieces, so they are collected until a newline appears;
        // whatever follows it is cut off below.
        line.append(buffer, static_cast<size_t>(n));
    }
    line.resize(line.find('\n'));
    const std::string listening = std::string(kListening) + bindAddress + ":";
    if (!line.starts_with(listening)) {
        Stop(SIGKILL);
        return "unexpected first line from the content server: " + line;
    }
    const auto digits = std::string_view(line).substr(listening.size());
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), port_);
    if (ec != std::errc() || end != digits.data() + digits.size() || port_ <= 0) {
        Stop(SIGKILL);
        return "bad port in: " + line;
    }
    return {};
}

int ContentServerProcess::Stop(int signal)
{
    if (pid_ <= 0) {
        return -1;
    }
    const int status = StopChild(pid_, signal);
    pid_ = -1;
    if (stdoutFd_ >= 0) {
        close(stdoutFd_);
        stdoutFd_ = -1;
    }
    // A server that exits with code 0 gives 0; one that died of a signal or had to be killed gives
    // -1, so a test can tell an orderly exit from a forced one.
    return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ContentServerProcess::GetBaseUrl() const
{
    return "http://" + bindAddress + ":" + std::to_string(port_);
}

std::vector<std::string> ContentServerProcess::ReadLog() const
{
    std::vector<std::string> lines;
    std::ifstream in(requestLog_);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

}

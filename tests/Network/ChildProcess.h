/*
 * Starts a program in a child process and lets a test wait for lines of its output. The
 * constructor joins the child's stdout and stderr to one pipe, WaitFor reads that pipe into a
 * growing buffer and searches it, and the destructor ends the child with SIGTERM and reaps it.
 * Output shows only what WaitFor calls have read so far.
 */
#pragma once

// A program of the build folder run as a child process, its stdout and
// stderr read together, for tests across processes on 127.0.0.1.

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

namespace relaytest {

class ChildProcess {
public:
    ChildProcess(const std::string& program, std::vector<std::string> args)
    {
        int out[2];
        if (pipe(out) != 0) {
            return;
        }
        pid_ = fork();
        if (pid_ == 0) {
            dup2(out[1], STDOUT_FILENO);
            dup2(out[1], STDERR_FILENO);
            close(out[0]);
            const std::string binary = std::string(VORDI_BINARY_DIR) + "/" + program;
            std::vector<char*> argv { const_cast<char*>(binary.c_str()) };
            for (auto& a : args) {
                argv.push_back(a.data());
            }
            argv.push_back(nullptr);
            execv(binary.c_str(), argv.data());
            // Reached only when execv fails; _exit skips the exit handlers and stdio buffers
            // copied from the parent.
            _exit(127);
        }
        // While the parent held this write end, read could never report end of file after the
        // child exits.
        close(out[1]);
        fd_ = out[0];
    }
    ~ChildProcess()
    {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        if (fd_ >= 0) {
            close(fd_);
        }
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // The first line of output holding `fragment`, waiting at most `bound`; empty when none came.
    std::string WaitFor(const std::string& fragment, std::chrono::milliseconds bound = std::chrono::seconds(10))
    {
        const auto deadline = std::chrono::steady_clock::now() + bound;
        for (;;) {
            // Each pass searches from the start, so a line already read matches again in a later
            // call. Text after the last newline waits until its line is complete.
            for (size_t start = 0, end; (end = output_.find('\n', start)) != std::string::npos; start = end + 1) {
                const std::string line = output_.substr(start, end - start);
                if (line.find(fragment) != std::string::npos) {
                    return line;
                }
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            pollfd p { fd_, POLLIN, 0 };
            char buffer[4096];
            if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) {
                return "";
            }
            const ssize_t got = read(fd_, buffer, sizeof buffer);
            if (got <= 0) {
                return "";
            }
            output_.append(buffer, static_cast<size_t>(got));
        }
    }
    const std::string& Output() const { return output_; }

private:
    pid_t pid_ { -1 };
    int fd_ { -1 };
    std::string output_;
};

// The port in a line ending with "ADDRESS:PORT"; 0 when there is none.
inline uint16_t PortAtEnd(const std::string& line)
{
    const auto colon = line.rfind(':');
    return colon == std::string::npos ? 0 : static_cast<uint16_t>(std::atoi(line.c_str() + colon + 1));
}

}

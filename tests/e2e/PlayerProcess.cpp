#include "PlayerProcess.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

std::string PlayerPath() { return std::string(VORDI_BINARY_DIR) + "/vordi-showroom"; }

PlayerRun RunPlayer(const std::vector<std::string>& arguments, int timeoutSeconds, const std::vector<std::string>& launcher)
{
    PlayerRun run;
    int pipeFds[2];
    // Close-on-exec, so a player started meanwhile from another thread does not
    // hold this one's pipe open past its exit; the dup2 below clears the flag.
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        return run;
    }
    std::vector<std::string> all = launcher;
    all.push_back(PlayerPath());
    all.insert(all.end(), arguments.begin(), arguments.end());
    // The software rasteriser spends about half of each frame on multisampling,
    // and the runs read screens, not edges: unless a run asks for samples, it
    // draws one per pixel.
    const bool headless = std::find(arguments.begin(), arguments.end(), "--headless") != arguments.end();
    if (headless && std::find(arguments.begin(), arguments.end(), "--msaa") == arguments.end()) {
        all.insert(all.end(), { "--msaa", "1" });
    }
    std::vector<char*> argv;
    for (auto& a : all) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    pid_t pid = -1;
    int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    if (rc != 0) {
        close(pipeFds[0]);
        run.output = "cannot start " + all[0];
        return run;
    }
    const auto started = std::chrono::steady_clock::now();
    auto deadline = started + std::chrono::seconds(timeoutSeconds);
    char buffer[4096];
    for (;;) {
        pollfd p { pipeFds[0], POLLIN, 0 };
        int ready = poll(&p, 1, 200);
        if (ready > 0) {
            ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
            if (n <= 0) {
                break;
            }
            run.output.append(buffer, static_cast<size_t>(n));
        }
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            run.output += "\n[test] player killed after the time-out\n";
            break;
        }
    }
    close(pipeFds[0]);
    int status = 0;
    rusage usage {};
    wait4(pid, &status, 0, &usage);
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    run.peakKilobytes = usage.ru_maxrss;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

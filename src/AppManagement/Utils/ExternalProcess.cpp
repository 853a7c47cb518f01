/*
 * Starts a program as a child process and kills it later by the id that Start returned. Both calls
 * report failure as -1, and Start also logs the reason.
 */
#include "AppManagement/Utils/ExternalProcess.h"

#include "engine/core/Log.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace Utils {

int ExternalProcess::Start(const std::vector<std::string>& arguments, const std::filesystem::path& directory, bool hidden)
{
    if (arguments.empty()) {
        engine::Log::Error("[ExternalProcess] Nothing to start");
        return -1;
    }
    // The pointers borrow the strings of `arguments`, which outlive the spawn call; the closing
    // null marks the end of the list.
    std::vector<char*> argv;
    for (auto& a : arguments) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!directory.empty()) {
        posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
    }
    if (hidden) {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    }
    pid_t pid = -1;
    int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns the error number instead of setting errno, so rc itself goes to
    // strerror.
    if (rc != 0) {
        engine::Log::Error("[ExternalProcess] Cannot start " + arguments[0] + ": " + std::strerror(rc));
        return -1;
    }
    return pid;
}

int ExternalProcess::KillProcess(int processId)
{
    // kill reads ids of zero and below as groups of processes, so they are refused before a signal
    // is sent.
    if (processId <= 0 || ::kill(processId, SIGKILL) != 0) {
        return -1;
    }
    int status = 0;
    // A signal can interrupt the wait, which is then repeated. Collecting the status keeps the
    // dead child from staying a zombie.
    while (::waitpid(processId, &status, 0) < 0 && errno == EINTR) {
    }
    return 0;
}

}

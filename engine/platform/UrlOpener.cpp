/*
 * Passes web links to a separate opener process, or records them in the scripted class. Both
 * OpenURL methods ask IsOpenable first and log links through Shown. The desktop class stores the
 * pid of each process it starts and collects finished ones on the next OpenURL and on destruction,
 * without waiting for those still running.
 */
#include "engine/platform/UrlOpener.h"
#include "engine/core/StringUtil.h"

#include "engine/core/Log.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace engine {

namespace {
bool StartsWithNoCase(std::string_view s, std::string_view prefix) { return StringUtil::StartsWithNoCase(s, prefix); }

std::string Shown(std::string_view url)
{
    // Cuts the text to 200 bytes and replaces control characters, so a link cannot split or flood
    // the log.
    std::string s(url.substr(0, 200));
    for (auto& c : s) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
            c = '?';
        }
    }
    return s;
}
}

bool UrlOpener::IsOpenable(std::string_view url)
{
    if (url.size() > 4096) {
        return false;
    }
    size_t hostStart = 0;
    if (StartsWithNoCase(url, "https://")) {
        hostStart = 8;
    } else if (StartsWithNoCase(url, "http://")) {
        hostStart = 7;
    } else {
        return false;
    }
    if (hostStart >= url.size() || url[hostStart] == '/') {
        return false; // no host
    }
    // Unsigned, so UTF-8 bytes above 0x7f do not turn negative and fail the blank test.
    for (unsigned char c : url) {
        if (c <= 0x20 || c == 0x7f) {
            return false;
        }
    }
    return true;
}

DesktopUrlOpener::~DesktopUrlOpener()
{
    // The opener usually hands the link to a browser and ends at once; a
    // child still running is left to finish, not killed.
    ReapFinished();
}

void DesktopUrlOpener::ReapFinished()
{
    std::erase_if(children_, [](int pid) {
        int status = 0;
        pid_t r = ::waitpid(pid, &status, WNOHANG);
        // waitpid gives 0 for a running child, which stays listed; ECHILD means there is nothing
        // left to collect for that pid.
        return r == pid || (r < 0 && errno == ECHILD);
    });
}

bool DesktopUrlOpener::OpenURL(const std::string& url)
{
    ReapFinished();
    if (!IsOpenable(url)) {
        Log::Error("[UrlOpener] Refused to open \"" + Shown(url) + "\": only http and https links are opened");
        return false;
    }
    std::vector<char*> argv { const_cast<char*>(program.c_str()), const_cast<char*>(url.c_str()), nullptr };
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns the error code itself. Zero means the process was started, not that the
    // link was shown.
    if (rc != 0) {
        Log::Error("[UrlOpener] Cannot start " + program + ": " + std::strerror(rc));
        return false;
    }
    children_.push_back(pid);
    Log::Info("[UrlOpener] Open " + Shown(url));
    return true;
}

bool ScriptedUrlOpener::OpenURL(const std::string& url)
{
    if (!IsOpenable(url)) {
        Log::Error("[UrlOpener] Refused to open \"" + Shown(url) + "\": only http and https links are opened");
        return false;
    }
    opened.push_back(url);
    Log::Info("[UrlOpener] Recorded " + Shown(url) + " (no browser is opened)");
    return true;
}

}

#pragma once

#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

// The log of one world: each line goes to stderr and, once a data folder is
// set, to a log file there. Lines carry their own "[Name] " prefix, written
// by the caller, because several components log under another one's name.
// Secrets and join codes must never be passed in.
class Log {
public:
    Log();
    ~Log();

    void Write(LogLevel level, std::string_view line);
    void SetFile(const std::filesystem::path& file);
    void SetEchoToStderr(bool echo) { echo_ = echo; }

    // Tests read what was logged.
    void SetCapture(bool capture);
    std::vector<std::string> CapturedLines() const;
    bool Contains(std::string_view fragment) const;
    void ClearCaptured();

    // Static shorthands: they write to the current world's log, or only to
    // stderr when no world is current.
    static void Info(std::string_view line);
    static void Warning(std::string_view line);
    static void Error(std::string_view line);

private:
    mutable std::mutex mutex_;
    std::ofstream file_;
    bool echo_ { true };
    bool capture_ { false };
    std::vector<std::string> captured_;
};

}

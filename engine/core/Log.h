#pragma once

#include <cstddef>
#include <cstdint>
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
//
// Both are bounded whatever a caller passes: a line longer than
// `MaxLineBytes` is cut, and the file is rotated once it would pass its cap
// ("showroom.log" becomes "showroom.log.1", replacing the one before), so
// the log never holds more than twice the cap on disk.
class Log {
public:
    static constexpr size_t MaxLineBytes = 1024;
    static constexpr std::uintmax_t DefaultFileCapBytes = 8u * 1024u * 1024u;

    Log();
    ~Log();

    void Write(LogLevel level, std::string_view line);
    void SetFile(const std::filesystem::path& file);
    void SetEchoToStderr(bool echo) { echo_ = echo; }
    // The size the file may not pass; the line that would pass it goes first into a fresh file.
    void SetFileCap(std::uintmax_t bytes);

    // The line as it is logged: whole when it fits in `maxBytes`, else its head, cut
    // between UTF-8 characters, followed by "… (N bytes cut)", all within `maxBytes`.
    static std::string CutLine(std::string_view line, size_t maxBytes = MaxLineBytes);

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
    void RotateFile();

    mutable std::mutex mutex_;
    std::filesystem::path path_;
    std::ofstream file_;
    std::uintmax_t fileBytes_ { 0 };
    std::uintmax_t fileCap_ { DefaultFileCapBytes };
    bool echo_ { true };
    bool capture_ { false };
    std::vector<std::string> captured_;
};

}

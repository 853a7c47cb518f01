#include "engine/core/Log.h"

#include "engine/core/World.h"

#include <cstdio>
#include <system_error>

namespace engine {

namespace {
const char* LevelTag(LogLevel level)
{
    switch (level) {
    case LogLevel::Warning:
        return "W ";
    case LogLevel::Error:
        return "E ";
    default:
        return "I ";
    }
}

std::string CutMarker(size_t cutBytes) { return "\xE2\x80\xA6 (" + std::to_string(cutBytes) + " bytes cut)"; }

bool IsUtf8Continuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

void WriteStderr(LogLevel level, std::string_view line)
{
    std::fprintf(stderr, "%s%.*s\n", LevelTag(level), static_cast<int>(line.size()), line.data());
}
}

Log::Log() = default;
Log::~Log() = default;

std::string Log::CutLine(std::string_view line, size_t maxBytes)
{
    if (line.size() <= maxBytes) {
        return std::string(line);
    }
    // Fewer bytes are cut than the line holds, so a marker counting the whole line is never
    // shorter than the one written: keeping room for it keeps the result within the bound.
    const size_t room = CutMarker(line.size()).size();
    size_t keep = maxBytes > room ? maxBytes - room : 0;
    // Back off to the first byte of the character the cut would split. A UTF-8 character
    // has at most three continuation bytes; past that the text is not UTF-8 anyway.
    for (int backed = 0; keep > 0 && backed < 3 && IsUtf8Continuation(line[keep]); ++backed) {
        --keep;
    }
    return std::string(line.substr(0, keep)) + CutMarker(line.size() - keep);
}

void Log::Write(LogLevel level, std::string_view text)
{
    const std::string line = CutLine(text);
    std::lock_guard lock(mutex_);
    if (echo_) {
        WriteStderr(level, line);
    }
    if (file_.is_open()) {
        const std::uintmax_t bytes = line.size() + 3; // the level tag and the line break
        if (fileBytes_ > 0 && fileBytes_ + bytes > fileCap_) {
            RotateFile();
        }
        if (file_.is_open()) {
            file_ << LevelTag(level) << line << '\n';
            file_.flush();
            fileBytes_ += bytes;
        }
    }
    if (capture_) {
        captured_.push_back(line);
    }
}

void Log::SetFile(const std::filesystem::path& file)
{
    std::lock_guard lock(mutex_);
    file_.close();
    path_ = file;
    file_.open(file, std::ios::app);
    std::error_code error;
    const auto size = std::filesystem::file_size(file, error);
    // A file left over its cap by an earlier run is rotated at the first line.
    fileBytes_ = error ? 0 : size;
}

void Log::SetFileCap(std::uintmax_t bytes)
{
    std::lock_guard lock(mutex_);
    fileCap_ = bytes;
}

// With the mutex held.
void Log::RotateFile()
{
    file_.close();
    auto previous = path_;
    previous += ".1";
    std::error_code error;
    std::filesystem::rename(path_, previous, error);
    // Truncating is what keeps the bound when the rename was refused.
    file_.open(path_, std::ios::trunc);
    fileBytes_ = 0;
    if (error) {
        const std::string line = "[Log] Cannot keep the previous log as " + previous.string() + " : " + error.message();
        WriteStderr(LogLevel::Warning, line);
    }
}

void Log::SetCapture(bool capture)
{
    std::lock_guard lock(mutex_);
    capture_ = capture;
}

std::vector<std::string> Log::CapturedLines() const
{
    std::lock_guard lock(mutex_);
    return captured_;
}

bool Log::Contains(std::string_view fragment) const
{
    std::lock_guard lock(mutex_);
    for (const auto& line : captured_) {
        if (line.find(fragment) != std::string::npos) {
            return true;
        }
    }
    return false;
}

void Log::ClearCaptured()
{
    std::lock_guard lock(mutex_);
    captured_.clear();
}

static void WriteCurrent(LogLevel level, std::string_view line)
{
    if (auto* world = World::Current()) {
        world->GetLog().Write(level, line);
    } else {
        WriteStderr(level, Log::CutLine(line));
    }
}

void Log::Info(std::string_view line) { WriteCurrent(LogLevel::Info, line); }
void Log::Warning(std::string_view line) { WriteCurrent(LogLevel::Warning, line); }
void Log::Error(std::string_view line) { WriteCurrent(LogLevel::Error, line); }

}

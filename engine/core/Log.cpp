#include "engine/core/Log.h"

#include "engine/core/World.h"

#include <cstdio>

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
}

Log::Log() = default;
Log::~Log() = default;

void Log::Write(LogLevel level, std::string_view line)
{
    std::lock_guard lock(mutex_);
    if (echo_) {
        std::fprintf(stderr, "%s%.*s\n", LevelTag(level), static_cast<int>(line.size()), line.data());
    }
    if (file_.is_open()) {
        file_ << LevelTag(level) << line << '\n';
        file_.flush();
    }
    if (capture_) {
        captured_.emplace_back(line);
    }
}

void Log::SetFile(const std::filesystem::path& file)
{
    std::lock_guard lock(mutex_);
    file_.close();
    file_.open(file, std::ios::app);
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
        std::fprintf(stderr, "%s%.*s\n", LevelTag(level), static_cast<int>(line.size()), line.data());
    }
}

void Log::Info(std::string_view line) { WriteCurrent(LogLevel::Info, line); }
void Log::Warning(std::string_view line) { WriteCurrent(LogLevel::Warning, line); }
void Log::Error(std::string_view line) { WriteCurrent(LogLevel::Error, line); }

}

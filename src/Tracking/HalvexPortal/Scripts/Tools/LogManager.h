#pragma once

#include <filesystem>
#include <string>

namespace engine {
class World;
}

namespace Orvalis::Log {

enum class LogLevel { Debug = 0, Warning = 1, Error = 2 };

// The control-centre link's own per-day log: "logs/<appName>_yyyyMMdd.log"
// and an HTML twin with a filterable table, for the installation's staff.
// The check thread and the reading threads log at once, so writes are
// serialised: the HTML header is written once, by whoever created the file.
// Every line also goes to the world's log. Failures are dropped: these files
// are best effort.
class LogManager {
public:
    // Where a line goes: the app name of its files and the world whose log it
    // also joins. Worker threads log to a target their owner took on the main
    // thread, since the current world is whichever the main thread last stepped.
    struct Target {
        engine::World* world { nullptr };
        std::string appName;
    };
    // The current world's, taken on the main thread.
    static Target CurrentTarget();

    static void log(const std::string& sender, const std::string& text, LogLevel level);
    static void log(const Target& target, const std::string& sender, const std::string& text, LogLevel level);

    // The built-in HTML page header, left open so that rows can be appended.
    static std::string GeneratesHtmlHeader();

    // Where the "logs" folder is made; the working folder unless set (tests use a temporary one).
    static void SetRoot(const std::filesystem::path& root);
    static std::filesystem::path Root();

    static const char* LevelName(LogLevel level);
};

}

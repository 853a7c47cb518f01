#pragma once

#include "AppManagement/AnalyticsSink.h"

#include <filesystem>
#include <fstream>

// Appends one JSON line per event to "analytics.jsonl" in a data folder:
// {"event":"Car","params":{"CarId":"...","CarDefinition":"..."}}, the
// parameters in the order they were given. Each line is flushed at once so
// that a crash loses at most the event being written.
class FileAnalyticsSink : public AnalyticsSink {
public:
    explicit FileAnalyticsSink(std::filesystem::path dataFolder);

    void LogEvent(const AnalyticsEvent& event) override;

    // One event as its stored line, without the line end.
    static std::string ToJsonLine(const AnalyticsEvent& event);

    const std::filesystem::path& FilePath() const { return path_; }

private:
    std::filesystem::path path_;
    std::ofstream file_;
    bool failed_ { false };
};

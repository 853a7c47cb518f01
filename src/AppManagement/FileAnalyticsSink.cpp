/*
 * Stores analytics events as JSON lines in a file that the first event opens, not the constructor.
 * An empty path or a failed open sets a flag that makes later events return at once, so the
 * problem is logged a single time.
 */
#include "AppManagement/FileAnalyticsSink.h"

#include "engine/core/Log.h"

#include <nlohmann/json.hpp> // event lines

// An empty folder must give an empty path, which LogEvent treats as nowhere to store; joining it
// would leave a bare file name relative to the working directory.
FileAnalyticsSink::FileAnalyticsSink(std::filesystem::path dataFolder)
    : path_(dataFolder.empty() ? std::filesystem::path {} : dataFolder / "analytics.jsonl")
{
}

std::string FileAnalyticsSink::ToJsonLine(const AnalyticsEvent& event)
{
    nlohmann::ordered_json line = nlohmann::ordered_json::object();
    line["event"] = event.name;
    auto& params = line["params"] = nlohmann::ordered_json::object();
    for (const auto& p : event.params) {
        if (const auto* text = std::get_if<std::string>(&p.value)) {
            params[p.name] = *text;
        } else {
            params[p.name] = std::get<int64_t>(p.value);
        }
    }
    // Values come from downloaded content; a bad UTF-8 sequence is written
    // as U+FFFD rather than losing the event.
    return line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

void FileAnalyticsSink::LogEvent(const AnalyticsEvent& event)
{
    if (failed_) {
        return;
    }
    if (!file_.is_open()) {
        if (path_.empty()) {
            failed_ = true;
            engine::Log::Warning("[Analytics] No data folder: analytics events are not stored");
            return;
        }
        // Append mode keeps the lines that earlier runs wrote.
        file_.open(path_, std::ios::out | std::ios::app | std::ios::binary);
        if (!file_) {
            failed_ = true;
            engine::Log::Error("[Analytics] Cannot open " + path_.string() + ": analytics events are not stored");
            return;
        }
    }
    file_ << ToJsonLine(event) << '\n';
    file_.flush();
}

/*
 * Writes each message to the world's log, a plain text file and an HTML table, the files being
 * named by app and day. The caller's target supplies the world and app name; the root folder is
 * shared by all threads. One mutex guards that root and both files, from the check for a new page
 * to the last row.
 */
#include "Tracking/HalvexPortal/Scripts/Tools/LogManager.h"

#include "Tracking/HalvexPortal/Scripts/Config/HalvexPortalVariables.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"

#include <chrono>
#include <ctime>
#include <fstream>
#include <mutex>
#include <sstream>

namespace Orvalis::Log {

namespace {

// A function's static is built on first use, and thread-safely, so logging works even from another
// file's static initialiser.
std::mutex& Mutex()
{
    static std::mutex mutex;
    return mutex;
}

// The reference is to shared state, so callers must hold Mutex() while they use it.
std::filesystem::path& RootPath()
{
    static std::filesystem::path root;
    return root;
}

std::tm LocalNow()
{
    std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local {};
    // Fills the caller's own struct, where localtime would share one buffer: log calls this before
    // it takes the lock.
    localtime_r(&now, &local);
    return local;
}

std::string Format(const std::tm& time, const char* format)
{
    char text[64] = {};
    // The longer format in use gives 19 characters for a four-digit year, well within the 64.
    std::strftime(text, sizeof text, format, &time);
    return text;
}

// Works character by character, so the ampersands it adds are not escaped again: "<b>" becomes
// "&lt;b&gt;".
std::string HtmlEscape(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

engine::LogLevel PlatformLevel(LogLevel level)
{
    switch (level) {
    case LogLevel::Warning: return engine::LogLevel::Warning;
    case LogLevel::Error: return engine::LogLevel::Error;
    default: return engine::LogLevel::Info;
    }
}

}

// These words are also the row classes of the HTML page: its style rules and its errors-only
// button match them, so a renamed level must change there too.
const char* LogManager::LevelName(LogLevel level)
{
    switch (level) {
    case LogLevel::Warning: return "Warning";
    case LogLevel::Error: return "Error";
    default: return "Debug";
    }
}

void LogManager::SetRoot(const std::filesystem::path& root)
{
    std::lock_guard lock(Mutex());
    RootPath() = root;
}

std::filesystem::path LogManager::Root()
{
    std::lock_guard lock(Mutex());
    // Copied while the lock is held, so a later SetRoot cannot change what the caller got.
    return RootPath();
}

LogManager::Target LogManager::CurrentTarget()
{
    engine::World* world = engine::World::Current();
    return { world, world ? HalvexPortalVariables::Of(*world).appName : HalvexPortalVariables {}.appName };
}

// Looks up the target on the calling thread, so worker threads need the other overload.
void LogManager::log(const std::string& sender, const std::string& text, LogLevel level) { log(CurrentTarget(), sender, text, level); }

void LogManager::log(const Target& target, const std::string& sender, const std::string& text, LogLevel level)
{
    // One reading serves both the stamp and the file name, so a line written around midnight lands
    // in the file of its own day.
    std::tm now = LocalNow();
    std::string stamp = Format(now, "%Y-%m-%dT%H:%M:%S");
    std::string line = stamp + "\t" + LevelName(level) + "\t" + sender + "\t\t" + text;
    if (target.world) {
        // Done before the lock, so lines from two threads may stand in another order here than in
        // the files.
        target.world->GetLog().Write(PlatformLevel(level), "[" + sender + "] : " + text);
    }

    std::lock_guard lock(Mutex());
    std::error_code error;
    std::filesystem::path folder = RootPath() / "logs";
    // With an error code this does not throw; if the folder can't be made, the streams below fail
    // to open and the line is dropped.
    std::filesystem::create_directories(folder, error);
    std::filesystem::path base = folder / (target.appName + "_" + Format(now, "%Y%m%d"));
    std::filesystem::path logFile = base.string() + ".log";
    std::filesystem::path htmlFile = base.string() + ".html";
    // Must be asked before the stream opens, since opening for append creates the file.
    bool htmlIsNew = !std::filesystem::exists(htmlFile, error);

    if (std::ofstream out(logFile, std::ios::app); out) {
        out << line << '\n';
    }
    std::ofstream html(htmlFile, std::ios::app);
    if (!html) {
        return;
    }
    if (htmlIsNew) {
        // A custom header replaces the built-in page when a day's file is new. It too must end
        // inside an open table, as rows follow directly.
        std::ifstream custom(RootPath() / "logHtmlHeader.data", std::ios::binary);
        if (custom) {
            html << custom.rdbuf();
        } else {
            html << GeneratesHtmlHeader();
        }
    }
    html << "<tr class =" << LevelName(level) << ">"
         << "<td>" << HtmlEscape(stamp) << "</td>"
         << "<td>" << HtmlEscape(sender) << "</td>"
         << "<td>" << HtmlEscape(text) << "</td>"
         << "</tr>\n";
}

std::string LogManager::GeneratesHtmlHeader()
{
    // The page's scripts count rows from 1, which keeps the header row visible under any filter.
    return R"html(<!DOCTYPE html>
<html>
<head>
<meta name="viewport" content="width=device-width, initial-scale=1">
<style>
#myTable { border-collapse: collapse; width: 100%; border: 1px solid #ddd; font-size: 16px; }
#myTable th, #myTable td { text-align: left; padding: 7px; border: 1px solid #ddd; }
#myTable tr.header { background-color: #f1f1f1; }
#myTable tr.Debug { background-color: #fff; }
#myTable tr.Warning { background-color: #f4d341; }
#myTable tr.Error { background-color: #f46141; }
</style>
<script>
function searchMessage() {
  var filter = document.getElementById("myInputMessage").value.toUpperCase();
  var rows = document.getElementById("myTable").getElementsByTagName("tr");
  for (var i = 1; i < rows.length; i++) {
    var cells = rows[i].getElementsByTagName("td");
    var found = false;
    for (var j = 0; j < cells.length; j++) {
      if (cells[j].textContent.toUpperCase().indexOf(filter) > -1) { found = true; }
    }
    rows[i].style.display = found ? "" : "none";
  }
}
function displayErrors() {
  var rows = document.getElementById("myTable").getElementsByTagName("tr");
  for (var i = 1; i < rows.length; i++) {
    rows[i].style.display = rows[i].className == "Error" ? "" : "none";
  }
}
function resetFilters() {
  var rows = document.getElementById("myTable").getElementsByTagName("tr");
  for (var i = 1; i < rows.length; i++) { rows[i].style.display = ""; }
}
</script>
</head>
<body>
<h2>Log </h2>
<input type="text" id="myInputMessage" onkeyup="searchMessage()" placeholder="Search for...">
<button onclick="displayErrors()">Errors only</button>
<button onclick="resetFilters()">Reset Filters</button>
<table id="myTable">
<tr class="header"><th style="width:25%;">Date</th><th style="width:20%;">From</th><th style="width:60%;">Message</th></tr>
)html";
}

}

/*
 * Writes log entries through the static logger into a temporary data folder, then reads the files
 * back as text. One call adds a line to a .log file and a row to an .html file, both under the
 * logs folder; the .html file begins with a header that is written once. The root folder is state
 * shared by the whole process, so the fixture sets it before each test and clears it afterwards.
 * The helpers find the file by extension, read it whole and count pieces of text.
 */
#include "Tracking/HalvexPortal/Scripts/Tools/LogManager.h"

#include "engine/testing/TestDriver.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <thread>

namespace {

using Orvalis::Log::LogLevel;
using Orvalis::Log::LogManager;
namespace fs = std::filesystem;

struct LogManagerTest : ::testing::Test {
    engine::TestDriver d;
    LogManager::Target target { &d.world, "Portal App" };

    LogManagerTest() { LogManager::SetRoot(d.DataFolder()); }
    ~LogManagerTest() override { LogManager::SetRoot({}); }

    // Call it after something has been logged, since going through a missing folder throws. It
    // returns an empty path if no file has the extension, and fails the test if a second one turns
    // up.
    fs::path Only(const std::string& extension)
    {
        fs::path found;
        for (const auto& entry : fs::directory_iterator(d.DataFolder() / "logs")) {
            if (entry.path().extension() == extension) {
                EXPECT_TRUE(found.empty()) << "one " << extension << " file a day";
                found = entry.path();
            }
        }
        return found;
    }
    // A file that cannot be opened reads as empty text, so the checks on its content fail.
    static std::string Read(const fs::path& path)
    {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Moves on by one character after a match, so overlapping matches count too: "aa" occurs twice
    // in "aaa".
    static int Count(const std::string& text, const std::string& what)
    {
        int n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
            ++n;
        }
        return n;
    }
};

}

TEST_F(LogManagerTest, LoggingTwiceAppendsTwoLinesAndOneHeader)
{
    LogManager::log(target, "Network/Client", "first", LogLevel::Debug);
    LogManager::log(target, "Network/Client", "a <b> & c", LogLevel::Error);

    fs::path log = Only(".log");
    EXPECT_EQ(log.filename().string().rfind("Portal App_", 0), 0u) << "the file is named after the app";
    EXPECT_EQ(log.stem().string().size(), std::string("Portal App_yyyyMMdd").size()) << "then the day as yyyyMMdd";
    std::string lines = Read(log);
    EXPECT_EQ(Count(lines, "\n"), 2) << "two lines in the .log file";
    EXPECT_NE(lines.find("\tDebug\tNetwork/Client\t\tfirst\n"), std::string::npos) << "level, sender, two tabs, text";
    // In yyyy-MM-ddTHH the first dash is at index 4 and the T at index 10.
    EXPECT_EQ(lines[4], '-') << "the line starts with the sortable date";
    EXPECT_EQ(lines[10], 'T') << "date and time are joined by T";

    std::string html = Read(Only(".html"));
    EXPECT_EQ(Count(html, "<table id=\"myTable\">"), 1) << "the header is written once";
    EXPECT_EQ(Count(html, "<tr class =Debug>"), 1) << "one Debug row";
    // The ampersands brought in by escaping the angle brackets are not escaped a second time.
    EXPECT_NE(html.find("<td>a &lt;b&gt; &amp; c</td></tr>"), std::string::npos) << "the text cell is HTML-escaped";
}

TEST_F(LogManagerTest, ThreadsLoggingAtOnceWriteOneHeader)
{
    std::vector<std::thread> threads;
    // Four threads with 25 entries each make the 100 rows and lines expected below. They start
    // with no file present, so they compete for writing the header.
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([this] {
            for (int i = 0; i < 25; ++i) {
                LogManager::log(target, "Network/Client", "line", LogLevel::Warning);
            }
        });
    }
    // The files are read only after all threads have ended, and the threads use the fixture's
    // target until then.
    for (auto& t : threads) {
        t.join();
    }
    std::string html = Read(Only(".html"));
    EXPECT_EQ(Count(html, "<!DOCTYPE html>"), 1) << "no two threads both write the header";
    EXPECT_EQ(Count(html, "<tr class =Warning>"), 100) << "every row is kept";
    EXPECT_EQ(Count(Read(Only(".log")), "\n"), 100) << "every line is kept";
}

TEST_F(LogManagerTest, AHeaderFileInTheFolderReplacesTheBuiltInOne)
{
    // The temporary stream closes at the end of this statement, so the header is on disk before
    // the first entry creates the .html file.
    std::ofstream(d.DataFolder() / "logHtmlHeader.data") << "<custom>";
    LogManager::log(target, "Game", "x", LogLevel::Debug);
    std::string html = Read(Only(".html"));
    // Searching backwards from position 0 can match only at the start, so the custom header comes
    // first and the row follows it directly.
    EXPECT_EQ(html.rfind("<custom><tr class =Debug>", 0), 0u) << "the folder's header is written whole instead";
}

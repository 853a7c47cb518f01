/*
 * Checks how the log keeps its output bounded, per line and per file. The parameterized cases call
 * Log::CutLine directly and compare head, marker and cut position with the input. The other tests
 * write through a Log into the driver's data folder and read the files back; on rotation the full
 * file moves to a name ending in .1 and a new one starts.
 */
#include "engine/core/Log.h"
#include "engine/testing/TestDriver.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

using namespace engine;
namespace fs = std::filesystem;

namespace {

std::string Repeat(std::string_view piece, size_t times)
{
    std::string out;
    for (size_t i = 0; i < times; ++i) {
        out += piece;
    }
    return out;
}

std::vector<std::string> FileLines(const fs::path& file)
{
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

std::string Numbered(int i)
{
    std::string n = std::to_string(i);
    return "[LogTest] line " + std::string(5 - n.size(), '0') + n;
}

struct CutCase {
    const char* name;
    std::string line;
};

// GoogleTest finds this by argument-dependent lookup and prints the name alone, as a line can be
// over two million bytes long.
void PrintTo(const CutCase& c, std::ostream* os) { *os << c.name; }

class LogCutTest : public ::testing::TestWithParam<CutCase> { };

}

TEST_P(LogCutTest, LongLinesAreCutOnACharacterBoundaryAndSayHowMuchWent)
{
    const std::string& line = GetParam().line;
    const std::string cut = Log::CutLine(line);
    ASSERT_LE(cut.size(), Log::MaxLineBytes) << "no logged line passes the cap, its marker included";
    if (line.size() <= Log::MaxLineBytes) {
        EXPECT_EQ(cut, line) << "a line within the cap is logged whole";
        return;
    }
    // Searched from the end, where the marker stands; its first three bytes are the UTF-8
    // ellipsis.
    const size_t marker = cut.rfind("\xE2\x80\xA6 (");
    ASSERT_NE(marker, std::string::npos) << "a cut line is marked: " << cut.substr(cut.size() - 40);
    // The marker starts where the kept text ends, so its position is also the number of bytes
    // kept.
    const size_t kept = marker;
    EXPECT_EQ(cut.substr(0, kept), line.substr(0, kept)) << "the head of the line is kept as it was";
    EXPECT_EQ(cut.substr(kept), "\xE2\x80\xA6 (" + std::to_string(line.size() - kept) + " bytes cut)")
        << "the marker counts exactly the bytes that went";
    // UTF-8 continuation bytes have the form 10xxxxxx, so masking one with 0xC0 gives 0x80. If the
    // first byte dropped were one, such as 0x82 in E2 82 AC, its character would have been split.
    EXPECT_NE(static_cast<unsigned char>(line[kept]) & 0xC0, 0x80) << "the cut falls between two UTF-8 characters";
    // Only the bytes of a split character and the spare width of the count are given up.
    EXPECT_GE(cut.size() + 3 + 6, Log::MaxLineBytes) << "the cut line uses the room it has";
}

// The ASCII prefixes shift the multi-byte characters against the cap: with zero to three of them,
// a four-byte character meets a given cut position at each of its four offsets.
INSTANTIATE_TEST_SUITE_P(Lines, LogCutTest,
    ::testing::Values(CutCase { "atTheCap", std::string(Log::MaxLineBytes, 'a') },
        CutCase { "oneOver", std::string(Log::MaxLineBytes + 1, 'a') },
        CutCase { "aWholeDocument", "[WebServer] body : " + std::string(2'000'000, '{') },
        CutCase { "twoByteCharacters", Repeat("\xC3\xA9", 700) },
        CutCase { "twoByteCharactersShifted", "a" + Repeat("\xC3\xA9", 700) },
        CutCase { "threeByteCharacters", Repeat("\xE2\x82\xAC", 500) },
        CutCase { "threeByteCharactersShiftedOnce", "a" + Repeat("\xE2\x82\xAC", 500) },
        CutCase { "threeByteCharactersShiftedTwice", "ab" + Repeat("\xE2\x82\xAC", 500) },
        CutCase { "fourByteCharacters", Repeat("\xF0\x9F\x9A\x97", 400) },
        CutCase { "fourByteCharactersShiftedOnce", "a" + Repeat("\xF0\x9F\x9A\x97", 400) },
        CutCase { "fourByteCharactersShiftedTwice", "ab" + Repeat("\xF0\x9F\x9A\x97", 400) },
        CutCase { "fourByteCharactersShiftedThrice", "abc" + Repeat("\xF0\x9F\x9A\x97", 400) }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Log, TheFileAndStderrGetTheSameCutLine)
{
    TestDriver d;
    const auto file = d.DataFolder() / "cut.log";
    Log log;
    log.SetFile(file);
    const std::string document = "[TranslationManager] json : " + std::string(100'000, 'x');
    ::testing::internal::CaptureStderr();
    log.Write(LogLevel::Error, document);
    const std::string printed = ::testing::internal::GetCapturedStderr();

    // The level tag is added after the cut, so it comes on top of the capped length.
    const std::string expected = Log::CutLine(document);
    EXPECT_EQ(printed, "E " + expected + "\n") << "stderr gets the cut line";
    EXPECT_EQ(FileLines(file), std::vector<std::string> { "E " + expected }) << "the file gets the same cut line";
}

TEST(Log, TheFileIsRotatedAtItsCapKeepingTheNewestLines)
{
    TestDriver d;
    const auto file = d.DataFolder() / "showroom.log";
    const auto previous = d.DataFolder() / "showroom.log.1";
    constexpr std::uintmax_t cap = 4096;
    Log log;
    log.SetEchoToStderr(false);
    log.SetFile(file);
    log.SetFileCap(cap);

    // 20 characters and 3 more make 23 bytes, so 178 lines fit in 4096 bytes: they take 4094, and
    // one more would make 4117.
    const size_t perLine = Numbered(0).size() + 3; // the level tag and the line break
    const int fit = static_cast<int>(cap / perLine);
    int written = 0;
    // Writes up to and including last; the shared counter lets each call go on where the one
    // before stopped.
    auto writeUpTo = [&](int last) {
        for (; written <= last; ++written) {
            log.Write(LogLevel::Info, Numbered(written));
        }
    };
    writeUpTo(fit - 1);
    EXPECT_EQ(fs::file_size(file), fit * perLine) << "lines up to the cap stay in one file";
    EXPECT_FALSE(fs::exists(previous)) << "no rotation before the cap";

    writeUpTo(fit);
    ASSERT_TRUE(fs::exists(previous)) << "the line that would pass the cap rotates the file";
    EXPECT_EQ(FileLines(file), std::vector<std::string> { "I " + Numbered(fit) }) << "the new file starts with that line";
    auto older = FileLines(previous);
    ASSERT_EQ(older.size(), static_cast<size_t>(fit)) << "the rotated file keeps every earlier line";
    EXPECT_EQ(older.front(), "I " + Numbered(0)) << "the rotated file starts where the log started";
    EXPECT_EQ(older.back(), "I " + Numbered(fit - 1)) << "and ends right before the new file";

    // A second rotation replaces the first: the oldest lines go, the newest stay.
    writeUpTo(fit * 2);
    EXPECT_EQ(FileLines(file), std::vector<std::string> { "I " + Numbered(fit * 2) }) << "the third file starts anew";
    older = FileLines(previous);
    ASSERT_EQ(older.size(), static_cast<size_t>(fit)) << "the second rotation replaced the first one's file";
    EXPECT_EQ(older.front(), "I " + Numbered(fit)) << "the lines of the first file are gone";
    EXPECT_EQ(older.back(), "I " + Numbered(fit * 2 - 1)) << "the rotated file ends right before the current one";
    EXPECT_FALSE(fs::exists(d.DataFolder() / "showroom.log.2")) << "one rotated file is kept, no more";
    EXPECT_LE(fs::file_size(file), cap) << "the current file stays within its cap";
    EXPECT_LE(fs::file_size(previous), cap) << "the rotated file stays within its cap";
}

TEST(Log, AFileLeftOverItsCapIsRotatedAtTheFirstLine)
{
    TestDriver d;
    const auto file = d.DataFolder() / "showroom.log";
    // The temporary stream closes at the end of this statement, so the old file is complete before
    // the log is given it.
    std::ofstream(file) << std::string(10'000, 'x') << '\n';
    Log log;
    log.SetEchoToStderr(false);
    log.SetFileCap(4096);
    log.SetFile(file);
    log.Write(LogLevel::Warning, "[LogTest] first line of this run");

    EXPECT_EQ(FileLines(file), std::vector<std::string> { "W [LogTest] first line of this run" })
        << "the run starts a fresh file instead of growing the old one";
    EXPECT_EQ(fs::file_size(d.DataFolder() / "showroom.log.1"), 10'001u) << "the old file is kept once, as it was";
}

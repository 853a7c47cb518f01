/*
 * Exercises the preferences store through real files in the driver's data folder. Tests write or
 * damage a file, open it with a Prefs object and often read it back with a fresh one, so that the
 * values come from disk and not from memory. Bad data is handled at three levels: a value that
 * cannot be stored is refused when set, a bad entry is dropped alone on load, and a file that
 * cannot be read as a whole is moved aside. Log lines report each of these, and the tests check
 * them too.
 */
#include "engine/testing/TestDriver.h"

#include <chrono>
#include <cmath>
#include <functional>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace engine;
namespace fs = std::filesystem;

TEST(Prefs, ValuesSurviveReopening)
{
    TestDriver d;
    auto file = d.DataFolder() / "p.json";
    {
        Prefs p;
        p.Open(file);
        p.SetInt("Music", 1);
        p.SetFloat("Volume", 0.25f);
        p.SetString("Language", "FR");
        p.SetString("language", "lower");
        ASSERT_TRUE(p.Save());
    }
    Prefs q;
    q.Open(file);
    EXPECT_EQ(q.GetInt("Music"), 1);
    EXPECT_FLOAT_EQ(q.GetFloat("Volume"), 0.25f);
    EXPECT_EQ(q.GetString("Language"), "FR");
    EXPECT_EQ(q.GetString("language"), "lower") << "keys are case-sensitive";
    EXPECT_EQ(q.GetInt("Language", 7), 7) << "a value of another type reads as the default";
    EXPECT_EQ(q.GetString("Missing", "dflt"), "dflt");
}

TEST(Prefs, DamagedFileIsMovedAsideAndReported)
{
    TestDriver d;
    auto file = d.DataFolder() / "p.json";
    for (const char* bad : { "{\"Music\": 1", "[1,2]", "{\"x\": {\"nested\": true}}", "" }) {
        { std::ofstream(file) << bad; }
        // The log and the folder carry over between rounds, so the captured lines are cleared here
        // and the aside file is removed below; otherwise an earlier round could satisfy a later
        // check.
        d.world.GetLog().ClearCaptured();
        Prefs p;
        p.Open(file);
        EXPECT_FALSE(p.HasKey("Music")) << bad;
        bool aside = false;
        for (auto& e : fs::directory_iterator(d.DataFolder())) {
            if (e.path().filename().string().starts_with("p.json.damaged-")) {
                aside = true;
                fs::remove(e.path());
            }
        }
        EXPECT_TRUE(aside) << "the damaged file is kept aside: " << bad;
        EXPECT_TRUE(d.world.GetLog().Contains("[Prefs] Damaged preferences file")) << bad;
    }
}

// When the aside name is taken by a folder the rename fails: the damaged file
// must stay as it was, through the failed move and through later saves.
TEST(Prefs, DamagedFileThatCannotBeMovedAsideIsReportedAndKeptIntact)
{
    TestDriver d;
    auto file = d.DataFolder() / "p.json";
    const std::string damaged = "{\"Music\": 1, \"Car\": \"Aster";
    { std::ofstream(file) << damaged; }
    // The aside name carries the time in seconds; cover the next few seconds.
    auto now = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    // Seven folders, from one second back to five ahead, cover the clock moving on between here
    // and Open. A regular file cannot be renamed onto a folder, so the move fails for each of
    // these names.
    for (auto stamp = now - 1; stamp <= now + 5; ++stamp) {
        auto taken = d.DataFolder() / ("p.json.damaged-" + std::to_string(stamp));
        fs::create_directories(taken);
        std::ofstream(taken / "keep") << "x";
    }
    auto read = [&] {
        std::ifstream in(file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    };
    d.world.GetLog().ClearCaptured();
    Prefs p;
    p.Open(file);
    EXPECT_TRUE(d.world.GetLog().Contains("[Prefs] Damaged preferences file (not a JSON object) could not be moved aside"))
        << "the failed move is reported as such";
    EXPECT_FALSE(d.world.GetLog().Contains("), moved aside to")) << "no claim that the file was moved";
    EXPECT_EQ(read(), damaged) << "the damaged file is left in place, untouched";

    // The store goes on in memory while leaving the disk alone: Save returns false, yet the new
    // value reads back as 0 and not as the default 7.
    p.SetInt("Music", 0);
    EXPECT_FALSE(p.Save()) << "saving over the kept damaged file reports failure";
    EXPECT_EQ(read(), damaged) << "a save does not write over the damaged data";
    EXPECT_EQ(p.GetInt("Music", 7), 0) << "the session still reads its own changes";
    EXPECT_FALSE(fs::exists(d.DataFolder() / "p.json.tmp")) << "no temporary file is left behind";
}

// A child process saves without pause and is killed at a later moment in each round, after about 2
// ms in the first and 18.5 ms in the last. Whatever the moment, the file must hold one complete
// value.
TEST(Prefs, KillDuringSaveLeavesOldOrNewValueNeverATruncatedFile)
{
    TestDriver d;
    auto file = d.DataFolder() / "p.json";
    {
        // Seeds a complete value, so a child killed before its first save still leaves something
        // whole to read.
        Prefs p;
        p.Open(file);
        p.SetString("Value", std::string(200000, 'a'));
        ASSERT_TRUE(p.Save());
    }
    for (int attempt = 0; attempt < 12; ++attempt) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            Prefs p;
            p.Open(file);
            // The child never leaves this loop; if it returned into the test framework, it would
            // go on running tests as a second process.
            for (int i = 0;; ++i) {
                // Each value is one letter repeated, so a mix of two saves would show up as a
                // second letter even when the length is right.
                p.SetString("Value", std::string(200000, static_cast<char>('a' + i % 26)));
                p.Save();
            }
        }
        usleep(2000 + attempt * 1500);
        kill(child, SIGKILL);
        // The child must be gone before the file is opened; this waits for its end and reaps it.
        waitpid(child, nullptr, 0);
        Prefs check;
        check.Open(file);
        std::string v = check.GetString("Value");
        ASSERT_EQ(v.size(), 200000u) << "attempt " << attempt << ": a whole value survives";
        EXPECT_EQ(v.find_first_not_of(v[0]), std::string::npos) << "one consistent value";
    }
}

TEST(Prefs, FrameLoopSavesChanges)
{
    TestDriver d;
    d.world.GetPrefs().SetString("Country", "BE");
    // There is no call to Save here: the frame itself has to write the change to prefs.json before
    // Step returns.
    d.Step();
    Prefs reread;
    reread.Open(d.DataFolder() / "prefs.json");
    EXPECT_EQ(reread.GetString("Country"), "BE");
}

namespace {

bool AsideFileExists(const fs::path& folder, const std::string& name)
{
    for (auto& e : fs::directory_iterator(folder)) {
        if (e.path().filename().string().starts_with(name + ".damaged-")) {
            return true;
        }
    }
    return false;
}

}

// One entry Load cannot take must cost that entry only: the language and the
// headset ids next to it are what the user would lose.
TEST(Prefs, BadEntryIsDroppedAloneAndTheRestSurvives)
{
    struct Case {
        const char* entry;
        const char* why;
    };
    // 1e39 is above the largest float, about 3.4e38, and both integers need more than 32 bits;
    // 4294967296 is 2^32, the first that does. The remaining entries are JSON types the store does
    // not take as values.
    const Case cases[] = {
        { "1e39", "number out of range for a float" },
        { "-1e39", "number out of range for a float" },
        { "4294967296", "integer out of range" },
        { "18446744073709551615", "integer out of range" },
        { "null", "unexpected null value" },
        { "true", "unexpected boolean value" },
        { "[1]", "unexpected array value" },
        { "{\"nested\": 1}", "unexpected object value" },
    };
    for (const auto& c : cases) {
        TestDriver d;
        // The bad entry stands between two good ones, so a loader that gave up at it would lose
        // Volume.
        auto file = d.DataFolder() / "p.json";
        { std::ofstream(file) << "{\"Language\": \"FR\", \"Bad\": " << c.entry << ", \"Volume\": 0.5}"; }
        Prefs p;
        p.Open(file);
        EXPECT_FALSE(p.HasKey("Bad")) << c.entry << " is dropped";
        EXPECT_EQ(p.GetString("Language"), "FR") << "the other entries survive " << c.entry;
        EXPECT_FLOAT_EQ(p.GetFloat("Volume"), 0.5f) << "the other entries survive " << c.entry;
        EXPECT_TRUE(d.world.GetLog().Contains(std::string("[Prefs] Dropped the entry of key Bad: ") + c.why))
            << "the line names the key and says why for " << c.entry;
        EXPECT_TRUE(AsideFileExists(d.DataFolder(), "p.json")) << "the file as it was is kept aside for " << c.entry;

        // The original is already kept aside, so the save may replace the file; the next load then
        // finds nothing to report.
        ASSERT_TRUE(p.Save()) << "the store without the bad entry is written back for " << c.entry;
        d.world.GetLog().ClearCaptured();
        Prefs again;
        again.Open(file);
        EXPECT_EQ(again.GetString("Language"), "FR") << "the next start reads the rest back after " << c.entry;
        EXPECT_FALSE(d.world.GetLog().Contains("[Prefs]")) << "the written store loads cleanly after " << c.entry;
    }
}

// JSON has no notation for NaN or infinity, and its text is UTF-8. Turning such values away in the
// setter keeps them from spoiling a later save of the whole store.
TEST(Prefs, ValuesTheFileCannotHoldAreRefusedAtSet)
{
    struct Case {
        const char* what;
        std::function<void(Prefs&)> set;
        const char* line;
    };
    const Case cases[] = {
        { "NaN", [](Prefs& p) { p.SetFloat("Volume", std::nanf("")); }, "[Prefs] Refused a float that is not finite for key Volume" },
        { "+inf", [](Prefs& p) { p.SetFloat("Volume", INFINITY); }, "[Prefs] Refused a float that is not finite for key Volume" },
        { "-inf", [](Prefs& p) { p.SetFloat("Volume", -INFINITY); }, "[Prefs] Refused a float that is not finite for key Volume" },
        { "bytes that are not UTF-8", [](Prefs& p) { p.SetString("Volume", "ab\xff\xfe"); },
            "[Prefs] Refused a string that is not UTF-8 for key Volume" },
        { "a key that is not UTF-8", [](Prefs& p) { p.SetInt("Vol\xffume", 1); }, "[Prefs] Refused a key that is not UTF-8" },
    };
    for (const auto& c : cases) {
        TestDriver d;
        auto file = d.DataFolder() / "p.json";
        {
            Prefs p;
            p.Open(file);
            p.SetString("Language", "FR");
            p.SetFloat("Volume", 0.5f);
            ASSERT_TRUE(p.Save());
            // A refused call must leave the 0.5 saved just before in place. In the last case the
            // refused key is a different one, so Volume is not addressed at all.
            c.set(p);
            EXPECT_TRUE(d.world.GetLog().Contains(c.line)) << c.what << " is refused with a line";
            EXPECT_FLOAT_EQ(p.GetFloat("Volume"), 0.5f) << "the value stays as it was after " << c.what;
            p.SetInt("Music", 1);
            EXPECT_TRUE(p.Save()) << "saving still works after " << c.what;
        }
        d.world.GetLog().ClearCaptured();
        Prefs q;
        q.Open(file);
        EXPECT_EQ(q.GetString("Language"), "FR") << "the store reads back whole after " << c.what;
        EXPECT_FLOAT_EQ(q.GetFloat("Volume"), 0.5f) << "the store reads back whole after " << c.what;
        EXPECT_FALSE(AsideFileExists(d.DataFolder(), "p.json")) << "nothing is moved aside after " << c.what;
        EXPECT_FALSE(d.world.GetLog().Contains("[Prefs]")) << "the store loads cleanly after " << c.what;
    }
}

TEST(Prefs, FileNestedTooDeepIsMovedAsideWithoutParsing)
{
    TestDriver d;
    // The brackets balance, so the text is well-formed JSON and its depth alone gets it refused; a
    // recursive parser could run out of stack on it.
    auto file = d.DataFolder() / "p.json";
    { std::ofstream(file) << "{\"Language\": " << std::string(100000, '[') << std::string(100000, ']') << "}"; }
    Prefs p;
    p.Open(file);
    EXPECT_FALSE(p.HasKey("Language")) << "nothing is read from a file nested 100000 deep";
    EXPECT_TRUE(d.world.GetLog().Contains("[Prefs] Damaged preferences file (nested more than")) << "the depth is the reason given";
    EXPECT_TRUE(AsideFileExists(d.DataFolder(), "p.json")) << "the file is kept aside";
}

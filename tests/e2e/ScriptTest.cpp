/*
 * Runs scripts through the real player binary and tells three endings apart by exit code: 0 when
 * the script ran through, 1 when a step failed while running, 2 when the script was refused on
 * reading. RunScript writes the script to a scratch folder, runs the player on it and collects its
 * output and its analytics file, which shows whether a tap had its effect in the app. Each test
 * removes the folder when it is done.
 */
#include "PlayerProcess.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// What one run leaves behind. The folder stays on disk until the test removes it, while the
// analytics text is already read into memory.
struct ScriptRun {
    fs::path folder;
    PlayerRun run;
    std::string analytics;
};

// Empties the folder before use, so a run never reads the analytics of an earlier one with the
// same name. The `extra` arguments go after the fixed ones, and RunPlayer's default time-out of
// 120 seconds applies.
ScriptRun RunScript(const std::string& name, const std::string& script, std::vector<std::string> extra = {})
{
    ScriptRun r;
    r.folder = fs::temp_directory_path() / ("vordi-script-" + name + "-" + std::to_string(getpid()));
    fs::remove_all(r.folder);
    fs::create_directories(r.folder);
    auto file = r.folder / "run.script";
    // The temporary stream is closed, and the script flushed, before the player opens the file.
    std::ofstream(file) << script;
    std::vector<std::string> args { "--headless", "--size", "480x320", "--data-dir", (r.folder / "data").string(), "--script", file.string() };
    args.insert(args.end(), extra.begin(), extra.end());
    r.run = RunPlayer(args);
    // If the player wrote no analytics, the stream does not open and the text stays empty, so a
    // later search fails with an empty log in its message.
    std::ifstream in(r.folder / "data" / "analytics.jsonl");
    std::stringstream text;
    text << in.rdbuf();
    r.analytics = text.str();
    return r;
}

}

TEST(Script, TapsTheSettingsButtonOfTheRefusedCameraHelp)
{
    // The expect-hit comes before the tap, so a covered button is reported as such and not as a
    // tap without effect. The frames after the tap give the app time to react. The screenshot goes
    // beside the run's folder, not into it, and so survives the clean-up below.
    auto r = RunScript("settings",
        "# the help panel of a refused camera permission\n"
        "frames 5\n"
        "expect-text SplashCanvas/HelpAuthorization/Message The camera is needed to show the car in your room. You can allow it in the settings.\n"
        "expect-hit SplashCanvas/HelpAuthorization/SettingsButton\n"
        "screenshot " + (fs::temp_directory_path() / ("vordi-script-help-" + std::to_string(getpid()) + ".png")).string() + "\n"
        "tap SplashCanvas/HelpAuthorization/SettingsButton\n"
        "frames 5\n",
        { "--camera-permission", "denied", "--language", "en" });
    EXPECT_EQ(r.run.exitCode, 0) << r.run.output;
    EXPECT_NE(r.run.output.find("[Script] expect-text SplashCanvas/HelpAuthorization/Message ok"), std::string::npos) << r.run.output;
    EXPECT_NE(r.run.output.find("[Script] expect-hit SplashCanvas/HelpAuthorization/SettingsButton ok"), std::string::npos)
        << "a tap at the button's centre reaches it: " << r.run.output;
    EXPECT_NE(r.analytics.find("CameraPermissionGoToSettings"), std::string::npos) << "the tap went through hit testing to the button: " << r.analytics;
    fs::remove_all(r.folder);
}

TEST(Script, AFailedExpectationExitsNonZeroWithTheReason)
{
    // A French system: the help reads in French from the app's own strings, before any download.
    auto r = RunScript("fail", "frames 2\nexpect-text SplashCanvas/HelpAuthorization/Message Something else\n",
        { "--camera-permission", "denied", "--language", "fr" });
    // The script itself is well formed, so this is the code for a failed step, not the 2 of a
    // refused script.
    EXPECT_EQ(r.run.exitCode, 1) << r.run.output;
    // The searched text stops in the middle of the French message, with no closing quote, so the
    // rest of its wording can change without breaking the test.
    EXPECT_NE(r.run.output.find("expected \"Something else\", got \"La caméra est nécessaire"), std::string::npos) << r.run.output;
    fs::remove_all(r.folder);
}

TEST(Script, BadScriptsAreRefusedWithTheirLine)
{
    // `printed` is only a part of the expected output, so many cases leave out the end of the
    // message, such as the allowed range.
    struct Case {
        std::string script;
        std::string printed;
    };
    std::vector<Case> cases {
        { "frames 2\njump 3\n", "line 2: unknown command \"jump\"" },
        { "tapxy 10\n", "line 1: tapxy X Y" },
        { "key hyperspace\n", "line 1: key NAME" },
        { "wait -1\n", "line 1: wait SECONDS" },
        { "wait-for SplashCanvas/HelpAuthorization\n", "line 1: wait-for PATH SECONDS" },
        { "expect-hit\n", "line 1: expect-hit PATH" },
        { "type SplashCanvas/Field\n", "line 1: type PATH TEXT" },
        // Numbers out of their command's range, or not numbers at all, fail the run before it starts.
        { "frames 1e10\n", "line 1: frames N: N \"1e10\" is not a whole number from 0 to 1000000" },
        { "frames 2\nframes 99999999999999999999\n", "line 2: frames N: N \"99999999999999999999\" is not a whole number" },
        { "frames 1000001\n", "line 1: frames N: N \"1000001\" is not a whole number from 0 to 1000000" },
        { "frames -3\n", "line 1: frames N: N \"-3\" is not a whole number" },
        { "frames 12abc\n", "line 1: frames N: N \"12abc\" is not a whole number" },
        { "wait 1e10\n", "line 1: wait SECONDS: SECONDS \"1e10\" is not a number from 0 to 3600" },
        { "wait 1e39\n", "line 1: wait SECONDS: SECONDS \"1e39\" is not a number" },
        { "wait nan\n", "line 1: wait SECONDS: SECONDS \"nan\" is not a number" },
        { "wait inf\n", "line 1: wait SECONDS: SECONDS \"inf\" is not a number" },
        { "tapxy 10 1e30\n", "line 1: tapxy X Y: Y \"1e30\" is not a number from 0 to 8192" },
        { "drag 0 0 10 10 1e9\n", "line 1: drag X1 Y1 X2 Y2 SECONDS: SECONDS \"1e9\" is not a number from 0 to 60" },
        { "pinch 100 100 50\n", "line 1: pinch X Y D1 D2 SECONDS" },
        { "pinch 100 100 50 1e30 1\n", "line 1: pinch X Y D1 D2 SECONDS: D2 \"1e30\" is not a number from 0 to 8192" },
        { "drag2 100 100 200 100 50\n", "line 1: drag2 X1 Y1 X2 Y2 D SECONDS: no SECONDS" },
        { "wait-for SplashCanvas/HelpAuthorization 1e20\n", "line 1: wait-for PATH SECONDS: SECONDS \"1e20\" is not a number" },
        // The display commands.
        { "displays 0\n", "line 1: displays N: N \"0\" is not a whole number from 1 to 8" },
        { "screenshot-display 9 /tmp/x.png\n", "line 1: screenshot-display N FILE: N \"9\" is not a whole number from 0 to 7" },
        { "screenshot-display 1\n", "line 1: screenshot-display N FILE" },
        // The AR device's commands.
        { "frames 1\nar-move 1 0\n", "line 2: ar-move X Y Z [SECONDS]: no Z" },
        { "ar-move 0 0 1 soon\n", "line 1: ar-move X Y Z [SECONDS]: SECONDS \"soon\" is not a number" },
        { "ar-move 0 0 1e5\n", "line 1: ar-move X Y Z [SECONDS]: Z \"1e5\" is not a number" },
        { "ar-turn 30\n", "line 1: ar-turn YAW PITCH [SECONDS]: no PITCH" },
        { "ar-turn 30 nan\n", "line 1: ar-turn YAW PITCH [SECONDS]: PITCH \"nan\" is not a number" },
        { "ar-scan\n", "line 1: ar-scan SECONDS: no SECONDS" },
    };
    // The cases share one folder name, which works because they run one after another and each run
    // clears the folder first.
    for (auto& c : cases) {
        auto r = RunScript("bad", c.script);
        EXPECT_EQ(r.run.exitCode, 2) << "a refused script fails the run: " << c.script;
        EXPECT_NE(r.run.output.find(c.printed), std::string::npos) << "the line and the reason are printed: " << r.run.output;
        fs::remove_all(r.folder);
    }
    // The parser cannot know which widgets will exist, so a wrong path passes it and fails only
    // when the step runs, with code 1.
    auto missing = RunScript("missing-widget", "tap SplashCanvas/Nowhere\n");
    EXPECT_EQ(missing.run.exitCode, 1) << missing.run.output;
    EXPECT_NE(missing.run.output.find("tap: no visible widget at SplashCanvas/Nowhere"), std::string::npos) << missing.run.output;
    fs::remove_all(missing.folder);

    // A check on a widget that is not there fails the run with the line and the reason.
    auto covered = RunScript("unreached", "frames 2\nexpect-hit SplashCanvas/Nowhere\n");
    EXPECT_EQ(covered.run.exitCode, 1) << covered.run.output;
    EXPECT_NE(covered.run.output.find("script line 2: expect-hit SplashCanvas/Nowhere: no visible widget"), std::string::npos) << covered.run.output;
    fs::remove_all(covered.folder);

    // A widget that never shows fails the wait once its time is up; one that shows lets the script go on.
    auto never = RunScript("never", "wait-for SplashCanvas/Nowhere 0.2\n");
    EXPECT_EQ(never.run.exitCode, 1) << never.run.output;
    EXPECT_NE(never.run.output.find("wait-for: no visible widget at SplashCanvas/Nowhere"), std::string::npos) << never.run.output;
    fs::remove_all(never.folder);
    // The tap is the last command, with no frames after it, so its analytics entry has to be
    // written before the player exits.
    auto shows = RunScript("shows", "wait-for SplashCanvas/HelpAuthorization/SettingsButton 5\ntap SplashCanvas/HelpAuthorization/SettingsButton\n",
        { "--camera-permission", "denied" });
    EXPECT_EQ(shows.run.exitCode, 0) << shows.run.output;
    EXPECT_NE(shows.analytics.find("CameraPermissionGoToSettings"), std::string::npos) << shows.run.output;
    fs::remove_all(shows.folder);
}

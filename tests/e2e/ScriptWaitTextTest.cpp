/*
 * Checks the `wait-text` command on its own, with no user interface: a hook plays the part of the
 * screen and answers with a title that changes at frame 30. Each case steps the runner until the
 * script ends, then compares the number of frames it took and the error with what was expected.
 * The last lines check how the command is parsed.
 */
#include "ScriptRunner.h"

#include "engine/testing/TestDriver.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A script's `wait-text` runs in process, frame by frame, against a title
// that reads "Loading" for its first half second and then names the car and
// its version on two lines.
TEST(ScriptWaitText, WaitsUntilTheTextShowsAndFailsWithWhatItSawOnceTheSecondsAreOver)
{
    // The least frames follow from 60 steps a second: 0.2 seconds are 12 frames and 0.1 seconds
    // are 6, while 30 is the frame at which the title changes.
    struct Case {
        const char* script;
        const char* error; // empty when the run goes through
        int framesAtLeast;
    };
    const Case cases[] = {
        { "wait-text Canvas/Title 2 Édition Noire\n", "", 30 },
        { "wait-text Canvas/Title 0.2 Édition Noire\n", "no \"Édition Noire\" within 0.2", 12 },
        { "wait-text Canvas/Title 0.2 Édition Noire\n", "got \"Loading\"", 12 },
        { "wait-text Canvas/Nowhere 0.1 Anything\n", "got no text widget", 6 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        engine::TestDriver d { 1.0f / 60.0f };
        std::string error;
        auto commands = ParseScript(c.script, error);
        ASSERT_TRUE(commands) << "the script parses: " << error;
        int frame = 0;
        ScriptRunner::Hooks hooks;
        // Reads `frame` by reference, so the title changes as the loop below counts. No value
        // means no such widget, which the runner words differently from a widget with another
        // text.
        hooks.widgetText = [&](const std::string& path) -> std::optional<std::string> {
            if (path != "Canvas/Title") {
                return std::nullopt;
            }
            return frame < 30 ? "Loading" : "Vordi Terran\nÉdition Noire";
        };
        ScriptRunner runner(std::move(*commands), hooks, d.delta);
        for (; frame < 600 && runner.BeforeFrame(d.world); ++frame) {
            d.Step();
        }
        EXPECT_GE(frame, c.framesAtLeast) << "the run waits until the text shows or its seconds are over";
        // The longest wait is 2 seconds, or 120 frames, so a run that goes on to the loop's cap of
        // 600 fails here.
        EXPECT_LT(frame, 200) << "and no longer";
        // Needs its own branch, since searching for an empty string succeeds in any error.
        if (*c.error == '\0') {
            EXPECT_FALSE(runner.Failed()) << "the text showed within the seconds: " << runner.Error();
        } else {
            EXPECT_NE(runner.Error().find(c.error), std::string::npos) << "the failure says what was awaited and what was seen: " << runner.Error();
        }
    }
    std::string error;
    EXPECT_FALSE(ParseScript("wait-text Canvas/Title\n", error)) << "a wait-text with no seconds is refused";
    EXPECT_EQ(error, "line 1: wait-text PATH SECONDS TEXT: no SECONDS") << "with its usage";
    EXPECT_TRUE(ParseScript("wait-text Canvas/Title 1\n", error)) << "an empty text waits for an empty widget";
}

}

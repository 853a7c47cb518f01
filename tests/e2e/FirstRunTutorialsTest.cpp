#include "CatalogueScripts.h"
#include "SampleScriptRun.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace fs = std::filesystem;

namespace {

constexpr const char* Tutorials = "MainCanvas/Tutorials";
constexpr const char* Prompts = "MainCanvas/ARPrompts";

// The first run through its tutorials on a 640 x 360 screen: the
// car-control hint over the first car, done by a one-finger orbit and a
// pinch; the try-AR proposal 20 s later, taken; in AR the floor hint and
// its popup while the phone looks up at the ceiling, the AR problem report
// 30 s on, withdrawn by a sweep over the floor; then, looking down at the
// floor, the tap-to-place hint and its popup, a tap on the floor, and the
// popup that teaches moving the car.
std::string Script(const fs::path& shots)
{
    auto shot = [&](const char* name) { return "screenshot " + (shots / (std::string(name) + ".png")).string() + "\n"; };
    const std::string tutorials = Tutorials;
    const std::string prompts = Prompts;
    return std::string(AcceptFirstRunScreens) + DownloadAndShowAster + "wait-for " + tutorials + "/CarControlTuto 5\nwait 1\n"
        + shot("1-car-control-tuto") + "drag 150 200 420 200 0.8\nwait 0.3\npinch 320 200 200 120 0.6\nwait 1\n" + shot("2-car-control-done")
        + "wait-for " + prompts + "/ProposeToExploreAR 30\nwait 0.5\n" + shot("3-try-ar-proposal")
        + "expect-hit " + prompts + "/ProposeToExploreAR/TryAR\ntap " + prompts + "/ProposeToExploreAR/TryAR\nar-turn 0 -40\n"
        + "wait-for " + tutorials + "/ARFindFloorTuto 10\nwait 1\n" + shot("4-ar-find-floor")
        + "wait-for " + prompts + "/ARProblem 40\nwait 0.5\n" + shot("5-ar-problem")
        + "ar-turn 0 40 0.5\nar-scan 4\nar-turn 0 45 0.5\nwait-for " + tutorials + "/ARPlaceCarTuto 10\nwait 1.5\n" + shot("6-ar-tap-to-place")
        + "tapxy 320 100\nwait-for " + tutorials + "/ARMoveCarTuto 5\nwait 1\n" + shot("7-ar-move-car") + "wait 13\n";
}

class FirstRunTutorials : public ::testing::TestWithParam<ScriptLanguage> { };

}

// Every tutorial popup, AR prompt and onboarding hint of a first run opens
// in turn and gives way to the next when the user does what it asks.
TEST_P(FirstRunTutorials, EachHintAndPopupOpensAndGivesWayWhenDone)
{
    const ScriptLanguage language = GetParam();
    const auto shots = FreshShotsFolder("first-run-tutorials", language.code);
    const auto run = RunSampleScript("tutorials", language, "640x360", Script(shots));
    ASSERT_EQ(run.exitCode, 0) << "the script runs to its end; otherwise it names the step and the widget that failed: " << run.output;
    EXPECT_NE(run.output.find("[TranslationManager] Language set to " + std::string(language.name)), std::string::npos)
        << "the tutorials are shown in the chosen language: " << run.output;
    const auto carControlEnd = run.output.find("[TutoManager] Tuto Car Control ended");
    const auto arUsed = run.output.find("[ExploreARUI] AR has been used");
    ASSERT_NE(carControlEnd, std::string::npos) << "the car-control tutorial ended: " << run.output;
    ASSERT_NE(arUsed, std::string::npos) << "the proposal led into AR: " << run.output;
    EXPECT_LT(carControlEnd, arUsed) << "the proposal waited for the tutorial to end: " << run.output;
    EXPECT_NE(run.output.find("[TutoManager] Tuto AR ended", arUsed), std::string::npos) << "the AR tutorial ran to its end: " << run.output;

    ExpectScreenshots(shots, { "1-car-control-tuto", "2-car-control-done", "3-try-ar-proposal", "4-ar-find-floor", "5-ar-problem", "6-ar-tap-to-place", "7-ar-move-car" },
        640);
}

INSTANTIATE_TEST_SUITE_P(Languages, FirstRunTutorials, ::testing::Values(ScriptLanguage { "fr", "French" }, ScriptLanguage { "ar", "Arabic" }),
    [](const ::testing::TestParamInfo<ScriptLanguage>& info) { return std::string(info.param.name); });

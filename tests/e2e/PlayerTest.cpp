/*
 * Starts the built player as a child process and judges it from outside, by its exit code, by what
 * it prints on stdout and stderr, and by the log it leaves in its data folder. One test runs a few
 * headless frames to a normal exit, the other feeds it short command lines and expects a message
 * with each.
 */
#include "PlayerProcess.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
fs::path FreshFolder(const std::string& name)
{
    // The process id keeps test processes that run side by side out of each other's folders. The
    // folder is cleared but not created, so the player has to make it.
    auto p = fs::temp_directory_path() / ("vordi-e2e-" + name + "-" + std::to_string(getpid()));
    fs::remove_all(p);
    return p;
}
}

TEST(Player, HeadlessRunBootsTheFirstSceneAndExits)
{
    auto data = FreshFolder("boot");
    auto run = RunPlayer({ "--headless", "--frames", "30", "--data-dir", data.string() });
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("[SceneManager] Load scene Splash"), std::string::npos) << run.output;
    EXPECT_TRUE(fs::exists(data / "showroom.log")) << "the log goes to the data folder too";
    fs::remove_all(data);
}

TEST(Player, CommandLineErrorsAndHelp)
{
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string printed;
    };
    std::vector<Case> cases {
        { { "--help" }, 0, "--headless" },
        { { "--frames" }, 2, "--frames needs a value" },
        { { "--frames", "ten" }, 2, "whole number" },
        { { "--frames", "1e10" }, 2, "a count of frames, a whole number from 0 to 1000000" },
        { { "--frames", "99999999999" }, 2, "a count of frames, a whole number from 0 to 1000000" },
        { { "--size", "99999999999x720" }, 2, "WIDTHxHEIGHT, each a whole number from 16 to 8192" },
        { { "--size", "100" }, 2, "WIDTHxHEIGHT" },
        { { "--camera-permission", "maybe" }, 2, "granted, denied or ask" },
        { { "--stall-timeout", "0" }, 2, "--stall-timeout takes seconds, a whole number from 1 to 86400" },
        { { "--msaa", "3" }, 2, "--msaa takes 1, 2, 4 or 8 samples" },
        { { "--msaa", "16" }, 2, "--msaa takes 1, 2, 4 or 8 samples" },
        { { "--bogus" }, 2, "unknown option --bogus" },
    };
    // Without --headless RunPlayer adds no --msaa, so the player gets exactly these arguments. An
    // option wrongly accepted could run until RunPlayer's time-out, whose kill gives -1 and not 2.
    for (auto& c : cases) {
        auto run = RunPlayer(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.args[0] << ": " << run.output;
        EXPECT_NE(run.output.find(c.printed), std::string::npos) << c.args[0] << ": " << run.output;
    }
}

#pragma once

#include <string>
#include <vector>

// Runs the player binary of this build with arguments, capturing what it prints.
struct PlayerRun {
    int exitCode { -1 };
    std::string output; // stdout and stderr together
    long peakKilobytes { 0 }; // the player's largest resident size
    double seconds { 0 }; // wall time from start to exit
};

// `launcher` is a command the player runs under, such as "ip netns exec NAME"; empty runs it directly.
PlayerRun RunPlayer(const std::vector<std::string>& arguments, int timeoutSeconds = 120, const std::vector<std::string>& launcher = {});
std::string PlayerPath();

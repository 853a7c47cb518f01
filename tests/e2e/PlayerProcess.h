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

PlayerRun RunPlayer(const std::vector<std::string>& arguments, int timeoutSeconds = 120);
std::string PlayerPath();

#pragma once

#include <filesystem>
#include <optional>
#include <string>

// The player's command line.
struct PlayerOptions {
    bool headless { false };
    bool help { false };
    int frames { -1 }; // -1: until the window closes (headless: until the script ends)
    int width { 1280 };
    int height { 720 };
    std::filesystem::path dataDir;
    std::filesystem::path script;
    std::filesystem::path model;
    std::filesystem::path screenshot;
    // Authoring: one tool by name, or a JSON job of tools and their fields.
    std::string author;
    std::filesystem::path authorJob;
    // The sample content the authoring tools read (models/, colors.json, translations.json).
    std::filesystem::path content;
    std::string server;
    std::string productName;
    // The relay server a headset and its tablets meet through; empty address for none.
    std::string relayAddress;
    int relayPort { 0 };
    std::string cameraPermission { "granted" };
    std::string shareResult { "shared" };
    std::string deeplink;
    std::string region;
    std::string language;
    int stallTimeoutSeconds { 0 }; // 0: the HTTP client's default
    int msaaSamples { 4 };
    // Headless: display outputs drawn offscreen, each of the --size, the main one included.
    int displays { 1 };

    // Nothing, with the reason in `error`, for a bad command line.
    static std::optional<PlayerOptions> Parse(int argc, char** argv, std::string& error);
    static const char* Usage();
};

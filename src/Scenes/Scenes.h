#pragma once

#include <string>

namespace engine {
class World;
}

namespace Scenes {

// What the launch says about the device, for the platform services.
struct LaunchOptions {
    // "granted", "denied" or "ask": the camera permission's answer.
    std::string cameraPermission { "granted" };
    // The link the app was opened with; empty for none.
    std::string deeplink;
    // Device region and system language in front of the locale environment; empty for none.
    std::string region;
    std::string language;
    // The content server's address ("http://127.0.0.1:8080"); empty for the scene's hosts.
    std::string server;
    // Seconds after which a transfer that has stalled is given up; 0 keeps the client's default.
    int stallTimeoutSeconds { 0 };
    // The product name the sync layer takes its role from ("VordiMR": the headset); empty for this build's own.
    std::string productName;
    // Whether links go to the system's browser; otherwise they are only logged (headless runs).
    bool openLinksInBrowser { true };
    // What the share sheet reports: "shared" (the picture goes to the outbox), "cancelled" or "failed".
    std::string shareResult { "shared" };
    // The relay server's address and port; an empty address leaves the sync without one.
    std::string relayAddress;
    int relayPort { 0 };
};

// Registers the desktop platform services (permissions, links, settings
// page, quit, device, battery, locale, deep links, share sheet), the HTTP client and the
// content server's address in the world.
void ConfigurePlatform(engine::World& world, const LaunchOptions& options);

// Registers every scene of the build: 0 is the splash scene "Splash", 1 the showroom "Showroom_AR".
void RegisterAll(engine::World& world);

}

#pragma once

namespace engine {

class World;

// Ends the app.
class AppQuit {
public:
    virtual ~AppQuit() = default;
    virtual void Quit(int exitCode = 0) = 0;
};

// Asks the player's frame loop to stop after the current frame.
class DesktopAppQuit : public AppQuit {
public:
    explicit DesktopAppQuit(World& world)
        : world_(world)
    {
    }
    void Quit(int exitCode = 0) override;

private:
    World& world_;
};

// For tests: records the request and leaves the world running.
class ScriptedAppQuit : public AppQuit {
public:
    void Quit(int exitCode = 0) override
    {
        ++quitCount;
        lastExitCode = exitCode;
    }
    int quitCount { 0 };
    int lastExitCode { 0 };
};

}

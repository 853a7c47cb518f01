#pragma once

#include "engine/core/Event.h"

namespace engine {

class World;

// Ends the app. Quit raises `quitting` first, so a component that must act
// as the app goes (or cut it short) hears of it; EndProcessNow ends the
// process at once, with no orderly shutdown of anything else.
class AppQuit {
public:
    virtual ~AppQuit() = default;
    virtual void Quit(int exitCode = 0) = 0;
    virtual void EndProcessNow(int exitCode = 0) = 0;
    Event<> quitting;
};

// Asks the player's frame loop to stop after the current frame.
class DesktopAppQuit : public AppQuit {
public:
    explicit DesktopAppQuit(World& world)
        : world_(world)
    {
    }
    void Quit(int exitCode = 0) override;
    void EndProcessNow(int exitCode = 0) override;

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
        quitting.Invoke();
    }
    void EndProcessNow(int exitCode = 0) override
    {
        ++endProcessCount;
        lastExitCode = exitCode;
    }
    int quitCount { 0 };
    int endProcessCount { 0 };
    int lastExitCode { 0 };
};

}

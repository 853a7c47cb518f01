#include "engine/platform/AppQuit.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"

#include <cstdio>
#include <cstdlib>

namespace engine {

// The request is already in the world when the listeners run.
void DesktopAppQuit::Quit(int exitCode)
{
    Log::Info("[AppQuit] Quit");
    world_.exitCode = exitCode;
    world_.quitRequested = true;
    quitting.Invoke();
}

void DesktopAppQuit::EndProcessNow(int exitCode)
{
    Log::Info("[AppQuit] Ending the process");
    // _Exit runs no destructors or exit handlers and may drop buffered output.
    std::fflush(nullptr);
    std::_Exit(exitCode);
}

}

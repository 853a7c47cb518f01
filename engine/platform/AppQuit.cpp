#include "engine/platform/AppQuit.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace engine {

void DesktopAppQuit::Quit(int exitCode)
{
    Log::Info("[AppQuit] Quit");
    world_.exitCode = exitCode;
    world_.quitRequested = true;
}

}

/*
 * Fetches the world's start arguments, held as a service of it.
 */
#include "engine/platform/CommandLine.h"

#include "engine/core/World.h"

namespace engine {

CommandLine& CommandLine::Of(World& world) { return world.Service<CommandLine>(); }

}

#pragma once

#include <string>
#include <vector>

namespace engine {

class World;

// The arguments the app was started with, its program name first, as the
// player received them; empty in tests until one sets them.
struct CommandLine {
    static CommandLine& Of(World& world);

    std::vector<std::string> arguments;
};

}

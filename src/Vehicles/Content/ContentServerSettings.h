#pragma once

#include <string>

// The content server's address given at launch ("--server URL"). A world
// service; when it is registered, it takes the place of both hosts set in
// the scene.
struct ContentServerSettings {
    std::string url;
};

#pragma once

#include "Tools/AuthorJob.h"

#include <filesystem>
#include <functional>
#include <vector>

namespace engine {
class World;
}

// The scene the authoring tools run in when no editor prepared one: the
// sample content's paints and translations, a photo studio (sky, floor,
// lights and a camera) and, per tool, the scene data an author would have
// set up: camera positions, a car holder, the car list. Each step sets the
// flag or calls the operation the author would, then reports when it is done.
class AuthoringStudio {
public:
    // Loads paints and translations from `content` into managers of the
    // world's scene; false, with an error line, when either cannot be read.
    static bool Prepare(engine::World& world, const std::filesystem::path& content);

    // The car models of `content`/models, by name order; only the listed
    // names (file names without ".glb") when `names` is not empty.
    static std::vector<std::filesystem::path> CarModels(const std::filesystem::path& content, const std::vector<std::string>& names);

    // Sets the step's tool up and starts it; the answer says when it has
    // finished (at once for a tool that works in one call).
    static std::function<bool()> Start(engine::World& world, const AuthorJob::Step& step, const std::filesystem::path& content);
    // Removes what the step's set-up added (its cars included), keeping the studio.
    static void End(engine::World& world, const AuthorJob::Step& step);
};

#pragma once

#include "engine/core/Component.h"

#include <string>
#include <utility>
#include <vector>

// Counts the vertices of the meshes on its object and below, per object and
// in total, so an author sees which parts of a car model weigh most. Meshes
// under `ignoreUnder` vertices are left out. The author sets `displayStats`.
class MeshStats : public engine::Component {
public:
    bool displayStats { false };
    int ignoreUnder { 0 };

    struct Stats {
        size_t total { 0 };
        // Object name and its vertex sum, one entry per object (two objects
        // of one name stay apart), in the order first met.
        std::vector<std::pair<std::string, size_t>> perObject;
    };
    Stats Count() const;
    // Count() as log lines.
    void Display() const;

protected:
    void Update() override;
};

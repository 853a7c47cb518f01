#pragma once

#include "engine/core/Component.h"

#include <cstdint>

// Marks one tile of the endless driving terrain with its grid coordinates.
class TerrainTile : public engine::Component {
public:
    int32_t x { 0 };
    int32_t y { 0 };
};

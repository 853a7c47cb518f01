#pragma once

#include "contentgen/ContentSource.h"

#include "engine/image/Image.h"

#include <vector>

namespace tools {

// Paint swatches for the paint menus: a square of the paint as a curved,
// clear-coated panel would show it (lighter where it faces the light, the
// fresnel colours towards the edges, a soft reflection band, and flakes in
// proportion to the metalness). Deterministic: the same paint gives the
// same pixels.
class SwatchPainter {
public:
    static engine::Image Paint(const ContentSource::Paint& paint, int size);
    // A contact sheet of swatches, `columns` a row, on a neutral grey, for
    // looking over the paints at a glance.
    static engine::Image Sheet(const std::vector<engine::Image>& swatches, int columns);
};

}

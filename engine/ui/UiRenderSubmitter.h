#pragma once

#include "engine/render/UiDrawList.h"

namespace engine {
class World;
}

namespace engine::ui {

class Canvas;
class UiMesh;

// Hands a canvas's triangles to the world's renderer: converts the UiMesh
// into a UiDrawList and keeps one R8 texture per glyph-atlas page, sending
// only the rectangles the atlas changed.
class UiRenderSubmitter {
public:
    // Nothing without a renderer.
    static void Submit(Canvas& canvas);
    static UiDrawList Convert(World& world, const Canvas& canvas, const UiMesh& mesh);
};

}

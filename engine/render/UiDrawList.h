#pragma once

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/render/Texture.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

class Camera;

// Same layout as the UI toolkit's vertex: position, uv, straight-alpha colour.
struct UiDrawVertex {
    Vec3 position { 0.0f };
    Vec2 uv { 0.0f };
    Vec4 color { 1.0f };
};

// A run of indexed triangles sharing one texture and one clip.
struct UiDrawBatch {
    // None draws plain vertex colour.
    std::shared_ptr<Texture> texture;
    // The texture holds 8-bit coverage (an R8 glyph page): it multiplies
    // the vertex alpha instead of the colour.
    bool coverage { false };
    bool hasScissor { false };
    // Screen pixels, bottom-left origin: x, y, width, height.
    Vec4 scissor { 0.0f };
    uint32_t firstIndex { 0 };
    uint32_t indexCount { 0 };
};

enum class UiDrawSpace {
    // Positions are screen pixels, bottom-left origin; drawn after every
    // camera, on the screen.
    ScreenOverlay,
    // Positions are world units seen through `camera`; drawn in that
    // camera's pass after its geometry, depth-tested, not depth-written.
    Camera,
};

// What one canvas draws in one frame, in painter's order, with the "UI"
// shader: colour x texture, blended by alpha, in the target's (gamma)
// space, so colours look exactly as authored.
struct UiDrawList {
    std::vector<UiDrawVertex> vertices;
    std::vector<uint32_t> indices;
    std::vector<UiDrawBatch> batches;
    UiDrawSpace space { UiDrawSpace::ScreenOverlay };
    Ref<Camera> camera;
    // Lower orders draw first.
    int sortingOrder { 0 };
    // Among lists of equal sortingOrder, lower ones draw first: the UI
    // writes its canvases' place in the hierarchy here, so the draw order
    // does not hang on the order in which canvases submit.
    int hierarchyOrder { 0 };
};

}

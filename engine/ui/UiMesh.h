#pragma once

#include "engine/ui/UiTypes.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace engine::ui {

struct UiVertex {
    Vec3 position { 0.0f }; // world units: screen pixels on an overlay canvas
    Vec2 uv { 0.0f }; // (0, 0) at the bottom-left of the texture
    Color color { 1.0f };
};

// What a run of triangles samples: nothing (plain colour), an RGBA texture,
// or a page of the glyph atlas (8-bit coverage that multiplies the alpha).
enum class UiTextureKind { None, Rgba, GlyphPage };

struct UiDrawCommand {
    UiTextureKind kind { UiTextureKind::None };
    std::shared_ptr<Texture> texture; // for Rgba
    int glyphPage { -1 }; // for GlyphPage
    bool hasScissor { false };
    Rect scissor; // screen pixels, bottom-left origin
    std::uint32_t firstIndex { 0 };
    std::uint32_t indexCount { 0 };
};

// The triangles one canvas draws in one frame, in painter's order. Plain
// data: the renderer turns it into GL calls, tests read it directly.
class UiMesh {
public:
    void Clear();
    // Starts a command when the texture or the clip differs from the current one.
    void Use(UiTextureKind kind, const std::shared_ptr<Texture>& texture, int glyphPage, const Rect* scissor);
    // Corners in order bottom-left, top-left, top-right, bottom-right.
    void AddQuad(const Vec3 (&corners)[4], const Vec2 (&uvs)[4], Color color);
    void AddTriangle(const UiVertex& a, const UiVertex& b, const UiVertex& c);

    std::vector<UiVertex> vertices;
    std::vector<std::uint32_t> indices;
    std::vector<UiDrawCommand> commands;
    bool worldSpace { false }; // drawn through a camera, not as an overlay
    int sortingOrder { 0 };
};

}

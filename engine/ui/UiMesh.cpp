/*
 * Collects triangles in shared vertex and index lists and splits them into draw commands. Use
 * picks the state for what follows, and each added shape extends the last command, so call it
 * before adding shapes.
 */
#include "engine/ui/UiMesh.h"

namespace engine::ui {

void UiMesh::Clear()
{
    vertices.clear();
    indices.clear();
    commands.clear();
}

void UiMesh::Use(UiTextureKind kind, const std::shared_ptr<Texture>& texture, int glyphPage, const Rect* scissor)
{
    if (!commands.empty()) {
        auto& c = commands.back();
        // Clips match when both are absent or both hold equal rectangles; the pointers themselves
        // are not compared.
        bool sameClip = c.hasScissor == (scissor != nullptr) && (!scissor || c.scissor == *scissor);
        if (c.kind == kind && c.texture == texture && c.glyphPage == glyphPage && sameClip) {
            return;
        }
        // A command that received no triangles is dropped rather than left empty in the list.
        if (c.indexCount == 0) {
            commands.pop_back();
        }
    }
    UiDrawCommand c;
    c.kind = kind;
    c.texture = texture;
    c.glyphPage = glyphPage;
    c.hasScissor = scissor != nullptr;
    if (scissor) {
        c.scissor = *scissor;
    }
    c.firstIndex = static_cast<std::uint32_t>(indices.size());
    commands.push_back(std::move(c));
}

void UiMesh::AddQuad(const Vec3 (&corners)[4], const Vec2 (&uvs)[4], Color color)
{
    if (commands.empty()) {
        Use(UiTextureKind::None, nullptr, -1, nullptr);
    }
    auto base = static_cast<std::uint32_t>(vertices.size());
    for (int i = 0; i < 4; ++i) {
        vertices.push_back({ corners[i], uvs[i], color });
    }
    // Two triangles share the diagonal from corner 0 to corner 2; with base 4 the indices are 4,
    // 5, 6 and 4, 6, 7.
    for (std::uint32_t i : { 0u, 1u, 2u, 0u, 2u, 3u }) {
        indices.push_back(base + i);
    }
    commands.back().indexCount += 6;
}

void UiMesh::AddTriangle(const UiVertex& a, const UiVertex& b, const UiVertex& c)
{
    // Without a prior Use the shape is drawn in plain colour and unclipped.
    if (commands.empty()) {
        Use(UiTextureKind::None, nullptr, -1, nullptr);
    }
    auto base = static_cast<std::uint32_t>(vertices.size());
    vertices.push_back(a);
    vertices.push_back(b);
    vertices.push_back(c);
    indices.push_back(base);
    indices.push_back(base + 1);
    indices.push_back(base + 2);
    commands.back().indexCount += 3;
}

}

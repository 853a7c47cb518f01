/*
 * Works out a line's width and colour at a point index, and keeps the component registered with
 * its world while enabled.
 */
#include "engine/render/LineRenderer.h"

#include "engine/render/RenderRegistry.h"

namespace engine {

float LineRenderer::WidthAt(int index) const
{
    // A list shorter than the line covers its first points; the others use the blend below.
    if (index >= 0 && index < static_cast<int>(widths.size())) {
        return widths[index];
    }
    // Spread by index, not distance: of 5 points, index 1 gives t = 0.25.
    int n = PositionCount();
    float t = n > 1 ? static_cast<float>(index) / static_cast<float>(n - 1) : 0.0f;
    return Math::Lerp(startWidth, endWidth, t);
}

Color LineRenderer::ColorAt(int index) const
{
    int n = PositionCount();
    float t = n > 1 ? static_cast<float>(index) / static_cast<float>(n - 1) : 0.0f;
    return Color::Lerp(startColor, endColor, t);
}

void LineRenderer::OnEnable() { RenderRegistry::Add(RenderRegistry::Of(GetWorld()).lineRenderers, this); }

void LineRenderer::OnDisable()
{
    if (auto* r = RenderRegistry::Find(GetWorld())) {
        RenderRegistry::Remove(r->lineRenderers, this);
    }
}

}

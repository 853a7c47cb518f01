#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/Color.h"
#include "engine/render/Material.h"

#include <memory>
#include <vector>

namespace engine {

// A polyline drawn as a camera-facing ribbon, unlit. Widths run from
// startWidth to endWidth along the line unless `widths` holds one per point.
// Points are world positions, or local to the object without useWorldSpace.
class LineRenderer : public Component {
public:
    std::vector<Vec3> positions;
    std::vector<float> widths;
    float startWidth { 0.1f };
    float endWidth { 0.1f };
    Color startColor { 1.0f, 1.0f, 1.0f, 1.0f };
    Color endColor { 1.0f, 1.0f, 1.0f, 1.0f };
    bool useWorldSpace { true };
    bool loop { false };
    // "Unlit" tinting the colours; none draws plain colours.
    std::shared_ptr<Material> material;

    void SetPositions(std::vector<Vec3> points) { positions = std::move(points); }
    int PositionCount() const { return static_cast<int>(positions.size()); }
    float WidthAt(int index) const;
    Color ColorAt(int index) const;

protected:
    void OnEnable() override;
    void OnDisable() override;
};

}

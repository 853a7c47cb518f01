#pragma once

namespace Packing {

// Outer size of a luggage item along its own axes, metres; Height is up
// when the item stands.
class BoundingBox {
public:
    BoundingBox(float width, float height, float depth)
        : Width(width)
        , Height(height)
        , Depth(depth)
    {
    }

    // The packing order compares volumes computed in exactly this order.
    float Volume() const { return Width * Depth * Height; }

    float Width { 0.0f };
    float Height { 0.0f };
    float Depth { 0.0f };
};

}

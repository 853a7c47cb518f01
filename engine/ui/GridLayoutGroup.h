#pragma once

#include "engine/ui/LayoutGroup.h"

namespace engine::ui {

// Lays its children out in cells of one size, filling rows (or columns)
// from the start corner; the column or row count is free (as many as fit)
// or fixed by the constraint.
class GridLayoutGroup : public LayoutGroup {
public:
    enum class Corner { UpperLeft = 0, UpperRight = 1, LowerLeft = 2, LowerRight = 3 };
    enum class Axis { Horizontal, Vertical };
    enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };

    Vec2 cellSize { 100.0f, 100.0f };
    Vec2 spacing { 0.0f, 0.0f };
    Corner startCorner { Corner::UpperLeft };
    Axis startAxis { Axis::Horizontal };
    Constraint constraint { Constraint::Flexible };
    int constraintCount { 2 };

    void CalculateLayoutInput(int axis) override;
    void SetLayout(int axis) override;
};

}

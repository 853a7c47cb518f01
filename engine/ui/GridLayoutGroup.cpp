/*
 * Arranges children in a grid of equal cells. CalculateLayoutInput reports the size the grid wants
 * on each axis from the child count and the constraint, and SetLayout later places the cells. The
 * horizontal size has to be settled before the vertical input is calculated, because a grid
 * without a fixed count derives its rows from its actual width.
 */
#include "engine/ui/GridLayoutGroup.h"

#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

namespace engine::ui {

namespace {
// Rounds up: 7 children in 3 columns give (7 + 2) / 3 = 3 rows.
int CeilDiv(int a, int b) { return b <= 0 ? 0 : (a + b - 1) / b; }
int FitCount(float size, float padding, float cell, float gap)
{
    float stride = cell + gap;
    if (stride <= 0.0f) {
        return 1;
    }
    // The last cell has no gap after it, so one gap is added to the space: 320 wide with cells of
    // 100 and gaps of 10 gives 330 / 110 = 3. The 0.001 absorbs rounding error, and at least one
    // cell is returned even if it overflows.
    return std::max(1, static_cast<int>(std::floor((size - padding + gap + 0.001f) / stride)));
}
}

void GridLayoutGroup::CalculateLayoutInput(int axis)
{
    int n = static_cast<int>(Children().size());
    int count = std::max(1, constraintCount);
    if (axis == 0) {
        // Without a fixed count the grid can shrink to one column but prefers a roughly square
        // shape: 10 children ask for 4 columns.
        int minCols = 1, prefCols = std::max(1, static_cast<int>(std::ceil(std::sqrt(static_cast<float>(n)))));
        if (constraint == Constraint::FixedColumnCount) {
            minCols = prefCols = count;
        } else if (constraint == Constraint::FixedRowCount) {
            minCols = prefCols = std::max(1, CeilDiv(n, count));
        }
        float pad = PaddingTotal(0);
        // Each column brings a gap, so the surplus one is taken off: 3 cells of 100 with gaps of
        // 10 need 320.
        SetTotals(0, pad + (cellSize.x + spacing.x) * minCols - spacing.x, pad + (cellSize.x + spacing.x) * prefCols - spacing.x, 0.0f);
        return;
    }
    int rows;
    if (constraint == Constraint::FixedColumnCount) {
        rows = CeilDiv(n, count);
    } else if (constraint == Constraint::FixedRowCount) {
        rows = count;
    } else {
        auto* self = Self();
        float width = self ? self->GetRect().width : 0.0f;
        rows = CeilDiv(n, FitCount(width, PaddingTotal(0), cellSize.x, spacing.x));
    }
    float h = PaddingTotal(1) + (cellSize.y + spacing.y) * rows - spacing.y;
    SetTotals(1, h, h, 0.0f);
}

void GridLayoutGroup::SetLayout(int axis)
{
    // Cells need both sizes of the rect, known once the vertical pass runs.
    if (axis != 1) {
        return;
    }
    auto* self = Self();
    auto children = Children();
    int n = static_cast<int>(children.size());
    if (!self || n == 0) {
        return;
    }
    Vec2 size = self->GetRect().Size();
    int count = std::max(1, constraintCount);
    int cellsX, cellsY;
    if (constraint == Constraint::FixedColumnCount) {
        cellsX = count;
        cellsY = CeilDiv(n, cellsX);
    } else if (constraint == Constraint::FixedRowCount) {
        cellsY = count;
        cellsX = CeilDiv(n, cellsY);
    } else {
        cellsX = FitCount(size.x, PaddingTotal(0), cellSize.x, spacing.x);
        cellsY = FitCount(size.y, PaddingTotal(1), cellSize.y, spacing.y);
    }
    // The remainder mirrors the columns and the quotient mirrors the rows.
    int cornerX = static_cast<int>(startCorner) % 2;
    int cornerY = static_cast<int>(startCorner) / 2;
    int perMainAxis, actualX, actualY;
    if (startAxis == Axis::Horizontal) {
        perMainAxis = cellsX;
        // Counts the cells really used, so alignment works on the filled block: 2 children in a
        // row with room for 5 are aligned as 2 cells. The early return for no children keeps the
        // upper bounds at 1 or more.
        actualX = std::clamp(cellsX, 1, n);
        actualY = std::clamp(cellsY, 1, CeilDiv(n, perMainAxis));
    } else {
        perMainAxis = cellsY;
        actualY = std::clamp(cellsY, 1, n);
        actualX = std::clamp(cellsX, 1, CeilDiv(n, perMainAxis));
    }
    Vec2 required { actualX * cellSize.x + (actualX - 1) * spacing.x, actualY * cellSize.y + (actualY - 1) * spacing.y };
    Vec2 start { StartOffset(0, required.x), StartOffset(1, required.y) };
    for (int i = 0; i < n; ++i) {
        int px, py;
        if (startAxis == Axis::Horizontal) {
            // With 4 cells a row, child 5 lands in column 1 of row 1, counting from 0.
            px = i % perMainAxis;
            py = i / perMainAxis;
        } else {
            px = i / perMainAxis;
            py = i % perMainAxis;
        }
        if (cornerX == 1) {
            // Mirrors within the used columns: of 3, column 0 becomes 2.
            px = actualX - 1 - px;
        }
        if (cornerY == 1) {
            py = actualY - 1 - py;
        }
        SetChildAlongAxis(*children[i], 0, start.x + (cellSize.x + spacing.x) * px, cellSize.x);
        SetChildAlongAxis(*children[i], 1, start.y + (cellSize.y + spacing.y) * py, cellSize.y);
    }
}

}

/*
 * Checks where rows, columns and grids place their children, how surplus width is shared, and how
 * a list grows to fit its content. Each test builds a group of known size, sets its fields, steps
 * a frame so the layout runs, and only then reads rectangles. Screen space has its origin at the
 * bottom-left, so a distance from a group's top is its top edge minus the child's YMax.
 */
#include "UiFixture.h"

#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/VerticalLayoutGroup.h"

#include <vector>

using namespace uitest;

namespace {

struct RowCase {
    const char* what;
    bool vertical;
    float spacing;
    // Order is left, bottom, right, top: { 20, 0, 10, 30 } starts a row 20 from the left and 30
    // from the top.
    Edges padding;
    TextAnchor alignment;
    bool controlSize, forceExpand;
    // Children's sizes along the main axis (cross size 20).
    std::vector<float> sizes;
    // Expected start of each child along the main axis, from the group's
    // left (or top) edge, and its main-axis size.
    std::vector<float> starts, lengths;
    float crossStart; // child 0's offset from the group's left (or top) on the cross axis
};

// UiFixture is already a gtest fixture, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class RowTable : public UiFixture, public ::testing::WithParamInterface<RowCase> { };

}

TEST_P(RowTable, ChildrenAreLaidOutAlongTheAxis)
{
    const auto& c = GetParam();
    // The group: 300 x 200 at (100, 100).
    auto& group = Box(Root(), "Group", { 100, 100 }, { 300, 200 });
    HorizontalOrVerticalLayoutGroup* g;
    if (c.vertical) {
        g = &group.Owner().AddComponent<VerticalLayoutGroup>();
    } else {
        g = &group.Owner().AddComponent<HorizontalLayoutGroup>();
    }
    g->spacing = c.spacing;
    g->padding = c.padding;
    g->childAlignment = c.alignment;
    g->childControlWidth = g->childControlHeight = c.controlSize;
    g->childForceExpandWidth = g->childForceExpandHeight = c.forceExpand;
    std::vector<RectTransform*> kids;
    for (size_t i = 0; i < c.sizes.size(); ++i) {
        Vec2 size = c.vertical ? Vec2(20, c.sizes[i]) : Vec2(c.sizes[i], 20);
        auto& k = Box(group.Owner(), "C" + std::to_string(i), { 0, 0 }, size);
        // The preferred size equals the box's own size, so a case's sizes hold in both modes: with
        // size control the group starts from the preferred size, without it the child keeps its
        // box.
        auto& le = k.Owner().AddComponent<LayoutElement>();
        le.preferredWidth = size.x;
        le.preferredHeight = size.y;
        kids.push_back(&k);
    }
    d.Step();
    // starts and lengths are indexed alongside the children, so a case needs one entry in each per
    // size, and at least one size for the cross-axis check below.
    for (size_t i = 0; i < kids.size(); ++i) {
        Rect r = ScreenRect(*kids[i]);
        // The group spans y 100 to 300, so a column measures down from 300 and a row measures
        // right from 100.
        float start = c.vertical ? (300.0f - r.YMax()) : (r.x - 100.0f);
        float length = c.vertical ? r.height : r.width;
        EXPECT_NEAR(start, c.starts[i], 0.01f) << c.what << ": start of child " << i;
        EXPECT_NEAR(length, c.lengths[i], 0.01f) << c.what << ": length of child " << i;
    }
    Rect r0 = ScreenRect(*kids[0]);
    float cross = c.vertical ? r0.x - 100.0f : 300.0f - r0.YMax();
    EXPECT_NEAR(cross, c.crossStart, 0.01f) << c.what << ": cross-axis place of child 0";
}

// Expand with control: the 170 left over gives each child 85, making 135 and 155, and the second
// starts at 135 + 10 = 145. Expand without control: 200 is left over, so each cell is 150 wide
// while the child in it stays 50. Negative spacing is simply added: 50 - 15 = 35, then 35 + 60 -
// 15 = 80. On the cross axis, centring a child of 20 in 200 gives 90.
INSTANTIATE_TEST_SUITE_P(Layout, RowTable,
    ::testing::Values(
        RowCase { "row, upper-left, spacing 10", false, 10, {}, TextAnchor::UpperLeft, false, false, { 50, 60, 70 }, { 0, 60, 130 }, { 50, 60, 70 }, 0 },
        RowCase { "row, negative spacing overlaps", false, -15, {}, TextAnchor::UpperLeft, false, false, { 50, 60, 70 }, { 0, 35, 80 }, { 50, 60, 70 }, 0 },
        RowCase { "row, padding shifts everything", false, 5, { 20, 0, 10, 30 }, TextAnchor::UpperLeft, false, false, { 50, 50 }, { 20, 75 }, { 50, 50 }, 30 },
        RowCase { "row centred: 110 of 300 leaves 95 each side", false, 10, {}, TextAnchor::MiddleCenter, false, false, { 50, 50 }, { 95, 155 }, { 50, 50 }, 90 },
        RowCase { "row lower-right", false, 0, {}, TextAnchor::LowerRight, false, false, { 100 }, { 200 }, { 100 }, 180 },
        RowCase { "row, force expand without size control: cells grow, children keep size", false, 0, {}, TextAnchor::UpperLeft, false, true, { 50, 50 }, { 0, 150 }, { 50, 50 }, 0 },
        RowCase { "row, control + force expand: the 170 surplus splits evenly", false, 10, {}, TextAnchor::UpperLeft, true, true, { 50, 70 }, { 0, 145 }, { 135, 155 }, 0 },
        RowCase { "row, control without expand: preferred sizes", false, 0, {}, TextAnchor::UpperLeft, true, false, { 50, 70 }, { 0, 50 }, { 50, 70 }, 0 },
        RowCase { "column, top-down, spacing 10", true, 10, {}, TextAnchor::UpperLeft, false, false, { 40, 30 }, { 0, 50 }, { 40, 30 }, 0 },
        RowCase { "column, negative spacing", true, -10, { 0, 0, 0, 5 }, TextAnchor::UpperLeft, false, false, { 40, 30 }, { 5, 35 }, { 40, 30 }, 0 },
        RowCase { "column bottom-centred", true, 0, {}, TextAnchor::LowerCenter, false, false, { 40, 60 }, { 100, 140 }, { 40, 60 }, 140 }));

TEST(LayoutGroupSpacing, IsReadableAndWritableAndRelaysOut)
{
    TestDriver d;
    ScreenSize::Of(d.world).size = { 1000, 800 };
    auto& canvas = d.world.CreateObject("Canvas").AddComponent<Canvas>();
    auto& group = UiFixture::Box(canvas.Owner(), "Group", { 0, 0 }, { 500, 100 });
    auto& row = group.Owner().AddComponent<HorizontalLayoutGroup>();
    // With force expand on, half of the 388 left over would go to A's cell and B would start at
    // 256 instead of 62.
    row.childForceExpandWidth = false;
    row.spacing = 12.0f;
    UiFixture::Box(group.Owner(), "A", { 0, 0 }, { 50, 50 });
    auto& b = UiFixture::Box(group.Owner(), "B", { 0, 0 }, { 50, 50 });
    d.Step();
    EXPECT_FLOAT_EQ(row.spacing, 12.0f) << "spacing reads back as written";
    EXPECT_NEAR(UiFixture::ScreenRect(b).x, 62.0f, 0.01f) << "B starts after A and the spacing";
    row.spacing = 0.0f;
    d.Step();
    EXPECT_NEAR(UiFixture::ScreenRect(b).x, 50.0f, 0.01f) << "a new spacing lays the row out again on the next frame";
}

TEST(LayoutGroupFlexible, SurplusGoesByFlexibleWeight)
{
    TestDriver d;
    ScreenSize::Of(d.world).size = { 1000, 800 };
    auto& canvas = d.world.CreateObject("Canvas").AddComponent<Canvas>();
    auto& group = UiFixture::Box(canvas.Owner(), "Group", { 0, 0 }, { 400, 50 });
    auto& row = group.Owner().AddComponent<HorizontalLayoutGroup>();
    // Widths come from the layout elements here, not from the 10 by 10 boxes, and with force
    // expand off the surplus follows the flexible weights alone: 50 to A and 150 to B on top of
    // 100 each.
    row.childControlWidth = true;
    row.childForceExpandWidth = false;
    auto& a = UiFixture::Box(group.Owner(), "A", { 0, 0 }, { 10, 10 });
    auto& b = UiFixture::Box(group.Owner(), "B", { 0, 0 }, { 10, 10 });
    auto& la = a.Owner().AddComponent<LayoutElement>();
    la.preferredWidth = 100;
    la.flexibleWidth = 1;
    auto& lb = b.Owner().AddComponent<LayoutElement>();
    lb.preferredWidth = 100;
    lb.flexibleWidth = 3;
    d.Step();
    EXPECT_NEAR(UiFixture::ScreenRect(a).width, 150.0f, 0.01f) << "A gets a quarter of the 200 surplus";
    EXPECT_NEAR(UiFixture::ScreenRect(b).width, 250.0f, 0.01f) << "B gets three quarters";
    // Now narrower than the preferred total of 200, so there is no surplus to share. The minimums
    // take 100, and the 50 above that is half of the 100 between minimum and preferred: 50 + 0.5 *
    // 50 = 75.
    group.SetSizeDelta({ 150, 50 });
    la.minWidth = 50;
    lb.minWidth = 50;
    d.Step();
    EXPECT_NEAR(UiFixture::ScreenRect(a).width, 75.0f, 0.01f) << "too small: half way from min 50 to preferred 100";
}

namespace {
struct GridCase {
    const char* what;
    GridLayoutGroup::Constraint constraint;
    // Columns or rows, depending on the constraint; the flexible case passes 0 because the width
    // decides.
    int count;
    GridLayoutGroup::Axis axis;
    GridLayoutGroup::Corner corner;
    Vec2 spacing;
    // Expected cell (column, row) of children 0..4, rows counted from the top.
    std::vector<std::pair<int, int>> cells;
};
class GridTable : public UiFixture, public ::testing::WithParamInterface<GridCase> { };
}

TEST_P(GridTable, ChildrenFillCellsInOrder)
{
    const auto& c = GetParam();
    // 3 columns of 100 fit in 330 with spacing 10 (or more with negative spacing).
    auto& group = Box(Root(), "Grid", { 0, 0 }, { 330, 400 });
    auto& grid = group.Owner().AddComponent<GridLayoutGroup>();
    grid.cellSize = { 100, 50 };
    grid.spacing = c.spacing;
    grid.constraint = c.constraint;
    grid.constraintCount = c.count;
    grid.startAxis = c.axis;
    grid.startCorner = c.corner;
    std::vector<RectTransform*> kids;
    for (int i = 0; i < 5; ++i) {
        // The boxes start at 1 by 1, so a width of 100 can only come from the grid's cellSize.
        kids.push_back(&Box(group.Owner(), "K" + std::to_string(i), { 0, 0 }, { 1, 1 }));
    }
    d.Step();
    // Cells start one stride apart: with spacing 10, column 2 is at 220 and row 1 is 60 down; with
    // -10 and -5 the stride is 90 by 45.
    Vec2 stride = grid.cellSize + c.spacing;
    for (int i = 0; i < 5; ++i) {
        Rect r = ScreenRect(*kids[i]);
        EXPECT_NEAR(r.width, 100.0f, 0.01f) << c.what << ": cells are cellSize wide";
        EXPECT_NEAR(r.x, c.cells[i].first * stride.x, 0.01f) << c.what << ": column of child " << i;
        EXPECT_NEAR(400.0f - r.YMax(), c.cells[i].second * stride.y, 0.01f) << c.what << ": row of child " << i;
    }
}

using GC = GridLayoutGroup;
// With two fixed rows and a vertical start axis, child 1 goes below child 0 and child 2 opens
// column 1. The upper-right corner reverses the columns inside a block 320 wide that stays at the
// group's left edge, so child 0 is at x 220, not 230.
INSTANTIATE_TEST_SUITE_P(Layout, GridTable,
    ::testing::Values(GridCase { "flexible: as many columns as fit", GC::Constraint::Flexible, 0, GC::Axis::Horizontal, GC::Corner::UpperLeft, { 10, 10 },
                          { { 0, 0 }, { 1, 0 }, { 2, 0 }, { 0, 1 }, { 1, 1 } } },
        GridCase { "two fixed columns", GC::Constraint::FixedColumnCount, 2, GC::Axis::Horizontal, GC::Corner::UpperLeft, { 10, 10 },
            { { 0, 0 }, { 1, 0 }, { 0, 1 }, { 1, 1 }, { 0, 2 } } },
        GridCase { "vertical start axis with two fixed rows", GC::Constraint::FixedRowCount, 2, GC::Axis::Vertical, GC::Corner::UpperLeft, { 0, 0 },
            { { 0, 0 }, { 0, 1 }, { 1, 0 }, { 1, 1 }, { 2, 0 } } },
        GridCase { "upper-right corner mirrors the columns", GC::Constraint::FixedColumnCount, 3, GC::Axis::Horizontal, GC::Corner::UpperRight, { 10, 10 },
            { { 2, 0 }, { 1, 0 }, { 0, 0 }, { 2, 1 }, { 1, 1 } } },
        GridCase { "negative spacing packs cells tighter", GC::Constraint::FixedColumnCount, 3, GC::Axis::Horizontal, GC::Corner::UpperLeft, { -10, -5 },
            { { 0, 0 }, { 1, 0 }, { 2, 0 }, { 0, 1 }, { 1, 1 } } }));

TEST(ContentSizeFitter, SizesAColumnToItsChildren)
{
    TestDriver d;
    ScreenSize::Of(d.world).size = { 1000, 800 };
    auto& canvas = d.world.CreateObject("Canvas").AddComponent<Canvas>();
    // Anchors and pivot are both at the top-left corner, so a change in height moves only the
    // bottom edge.
    auto& list = UiFixture::Widget(canvas.Owner(), "List", { 0, 1 }, { 0, 1 }, { 0, 0 }, { 200, 10 }, { 0, 1 });
    auto& column = list.Owner().AddComponent<VerticalLayoutGroup>();
    column.spacing = 5;
    // Bottom 7 and top 3. The list comes to 3 + 160 + 15 + 7 = 185 with four rows and 230 with
    // five.
    column.padding = { 0, 7, 0, 3 };
    column.childForceExpandHeight = false;
    auto& fitter = list.Owner().AddComponent<ContentSizeFitter>();
    fitter.verticalFit = FitMode::PreferredSize;
    for (int i = 0; i < 4; ++i) {
        UiFixture::Box(list.Owner(), "Row" + std::to_string(i), { 0, 0 }, { 200, 40 });
    }
    int changes = 0;
    // Added before the first step, yet the jump from 10 to 185 is not counted, since the first
    // size shown is no change; only 185 to 230 is.
    list.sizeChanged.Add([&](RectTransform&) { ++changes; });
    d.Step();
    EXPECT_NEAR(list.Size().y, 3 + 4 * 40 + 3 * 5 + 7, 0.01f) << "padding + rows + gaps";
    EXPECT_NEAR(UiFixture::ScreenRect(list).YMax(), 800.0f, 0.01f) << "pinned at the top, it grows downwards";
    UiFixture::Box(list.Owner(), "Row4", { 0, 0 }, { 200, 40 });
    d.Step();
    EXPECT_NEAR(list.Size().y, 3 + 5 * 40 + 4 * 5 + 7, 0.01f) << "a new row grows the list";
    EXPECT_EQ(changes, 1) << "the fitter's growth is one size change";
}

// The trunk grid: inside cells from faces, resting levels, dropping stamps,
// and the support, clearance and collision answers.
#include "BootOrganizer/Voxel/VoxelGrid.h"
#include "BootOrganizer/Voxel/VoxelStamp.h"
#include "../TrunkFixtures.h"

#include <gtest/gtest.h>

using engine::Vec3;
using Packing::Voxel::VoxelGrid;
using Packing::Voxel::VoxelStamp;
using namespace TrunkFixtures;

namespace {

// Checks the voxel grid on small trunks built face by face, with cells of 0.02 m and stamps made
// of whole cells. A test builds its own grid, may mark cells with Commit, and then asks where a
// stamp lands, whether it collides, what holds it up and what lies above or in front of it. Commit
// changes the later answers, so the order of calls within a test matters. Most expectations are
// worked out by hand; two tests instead recompute the answers by walking over cells, with shapes
// drawn from a seeded generator.
std::shared_ptr<VoxelStamp> Cube(int n) { return VoxelStamp::Box(0.02f * n, 0.02f * n, 0.02f * n, 0.02f); }

// Seeded numbers for the ragged fixtures.
struct Lcg {
    // The whole state of the generator: the same start value gives the same numbers, so a mismatch
    // found with these fixtures can be reproduced.
    uint32_t seed;
    // Steps the state modulo 2^32, where unsigned overflow wraps by definition, and returns only
    // the upper 16 bits, so 0 to 65535. The low bits are dropped because they repeat quickly: with
    // this odd factor and odd increment the lowest bit merely alternates.
    uint32_t operator()()
    {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 16;
    }
};

// A trunk with a shelf, `extra` faces added, and `cells` unit cells placed
// at random (some of them outside the trunk).
VoxelGrid ShelfGrid(Lcg& next, int cells, std::vector<Packing::Polygon> extra = {})
{
    // Floor at 0 and ceiling at 0.12 span five cells in x, the shelf faces at 0.04 and 0.06 only
    // the first two. Columns x = 0 and 1 are therefore inside at levels 0, 1, 3, 4 and 5 and
    // outside at level 2; the other columns are inside from 0 to 5.
    std::vector<Packing::Polygon> faces { FlatFace(0, 0.10f, 0, 0.12f, 0), FlatFace(0, 0.04f, 0, 0.12f, 0.04f),
        FlatFace(0, 0.04f, 0, 0.12f, 0.06f), FlatFace(0, 0.10f, 0, 0.12f, 0.12f) };
    faces.insert(faces.end(), extra.begin(), extra.end());
    VoxelGrid grid(Trunk(std::move(faces)), 0.02f);
    auto unit = VoxelStamp::Box(0.02f, 0.02f, 0.02f, 0.02f);
    // The moduli 5, 6 and 6 are the grid's size without extra faces, so the offsets stay in range.
    // CanPlace is not asked first: a cell may be drawn twice or land in the shelf, which gives
    // cells that are taken without being inside.
    for (int i = 0; i < cells; ++i) {
        grid.Commit(*unit, static_cast<int>(next() % 5), static_cast<int>(next() % 6), static_cast<int>(next() % 6));
    }
    return grid;
}

// Up to 3 x 4 x 3 cells, about a third of them empty: columns with gaps.
void FillRagged(VoxelStamp& s, Lcg& next)
{
    // Unrolls x fastest, then y, then z. In a 3 x 4 x 3 stamp c = 17 is x = 2, y = 5 % 4 = 1, z =
    // 17 / 12 = 1. One number is drawn per cell, so a change of size shifts what later stamps
    // receive. A small stamp can come out entirely empty.
    for (int c = 0; c < s.nx * s.ny * s.nz; ++c) {
        s.Set(c % s.nx, (c / s.nx) % s.ny, c / (s.nx * s.ny), next() % 3 != 0);
    }
}

}

TEST(VoxelGrid, ClosedBoxIsInsideEverywhere)
{
    VoxelGrid grid(BoxTrunk({ 0.40f, 0.30f, 0.60f }), 0.02f);
    EXPECT_EQ(grid.nx, 20) << "0.40 m is 20 cells";
    EXPECT_EQ(grid.ny, 15) << "0.30 m is 15 cells";
    EXPECT_EQ(grid.nz, 30) << "0.60 m is 30 cells";
    EXPECT_EQ(grid.CountInside(), 20 * 15 * 30) << "every cell of a closed box lies inside";
    EXPECT_EQ(grid.CountOccupied(), 0) << "nothing is placed yet";
    // Folds the 600 columns into one flag, so a failure prints one message instead of hundreds.
    bool allZero = true;
    for (int z = 0; z < grid.nz; ++z) {
        for (int x = 0; x < grid.nx; ++x) {
            allZero = allZero && grid.SurfaceTop(x, z) == 0;
        }
    }
    EXPECT_TRUE(allZero) << "every column rests on the floor at level 0";
    EXPECT_EQ(grid.origin, Vec3(0.0f)) << "origin is the minimum corner";
    EXPECT_EQ(grid.CellMin(1, 2, 3), Vec3(0.02f, 0.04f, 0.06f)) << "cell corners step by the cell size";
}

TEST(VoxelGrid, SingleHorizontalTriangleEnclosesNothing)
{
    // Column (0, 0) has its centre at x = z = 0.01, well under the triangle, so it is crossed
    // once. An inside stretch needs a second crossing to end it; one alone leaves the column
    // without interior, and ny serves as the resting level that no stamp can use.
    VoxelGrid grid(Trunk({ Packing::Polygon(std::vector<Vec3> { { 0, 0, 0 }, { 0.1f, 0, 0 }, { 0, 0, 0.1f } }) }), 0.02f);
    EXPECT_EQ(grid.ny, 1) << "a flat trunk is still one cell high";
    EXPECT_EQ(grid.CountInside(), 0) << "a column crosses one triangle at most once, so nothing is inside";
    EXPECT_EQ(grid.SurfaceTop(0, 0), grid.ny) << "a column without interior rests at ny";
}

TEST(VoxelGrid, StepFloorGivesEachColumnItsOwnRestingLevel)
{
    // Lower floor at y = 0 for x < 0.04, raised floor at y = 0.04 beyond,
    // one ceiling at 0.08; the riser is vertical and crosses no column.
    VoxelGrid grid(Trunk({ FlatFace(0, 0.04f, 0, 0.02f, 0), FlatFace(0.04f, 0.08f, 0, 0.02f, 0.04f),
                       FlatFace(0, 0.08f, 0, 0.02f, 0.08f),
                       Quad({ 0.04f, 0, 0 }, { 0.04f, 0.04f, 0 }, { 0.04f, 0.04f, 0.02f }, { 0.04f, 0, 0.02f }) }),
        0.02f);
    // Packs the three sizes into one number, 4 * 100 + 4 * 10 + 1, so a failure shows them
    // together. It is an ASSERT because the cell indices below hold for this size only.
    ASSERT_EQ(grid.nx * 100 + grid.ny * 10 + grid.nz, 441) << "grid of 4 x 4 x 1 cells";
    EXPECT_EQ(grid.SurfaceTop(1, 0), 0) << "low side rests on the floor";
    EXPECT_EQ(grid.SurfaceTop(2, 0), 2) << "raised side rests two cells up";
    EXPECT_FALSE(grid.IsInside(3, 1, 0)) << "below the raised floor is outside";
    EXPECT_TRUE(grid.IsInside(3, 2, 0)) << "above the raised floor is inside";
    EXPECT_EQ(grid.CountInside(), 2 * 4 + 2 * 2) << "inside cells of both sides";

    auto slab = VoxelStamp::Box(0.08f, 0.02f, 0.02f, 0.02f);
    // A start value that is no valid level shows that Drop really writes its output argument.
    int baseJ = -7;
    // The four columns beneath the slab rest at 0, 0, 2 and 2. The highest one decides, since
    // starting lower would push the slab into the raised floor.
    EXPECT_EQ(grid.Drop(*slab, 0, 0, baseJ), 2) << "a slab across the step rests on the raised side";
    EXPECT_EQ(baseJ, 2) << "the start level is the highest resting level beneath";
    EXPECT_EQ(grid.SurfaceSpread(*slab, 0, 0), 2) << "the levels beneath differ by two cells";
    // At level 2 the look goes to cell 1. For x = 2 and 3 that cell is outside the trunk and
    // counts as support; for x = 0 and 1 it is free interior. Two of four columns hang, hence 0.5.
    EXPECT_FLOAT_EQ(grid.UnsupportedFraction(*slab, 0, 2, 0, 0.0f), 0.5f)
        << "with no gap allowed the half over the low floor hangs free";
    // A gap of 0.04 is two cells and the look goes one further: cells 1, 0 and then -1, which lies
    // below the grid and holds.
    EXPECT_FLOAT_EQ(grid.UnsupportedFraction(*slab, 0, 2, 0, 0.04f), 0.0f)
        << "a two-cell gap reaches the low floor";
}

TEST(VoxelGrid, AColumnOnASharedDiagonalCrossesTheSurfaceOnce)
{
    // One quad per face over a 2 x 2 footprint: columns (0, 0) and (1, 1)
    // lie exactly on the floor's and the ceiling's diagonal.
    VoxelGrid grid(BoxTrunk({ 0.04f, 0.06f, 0.04f }), 0.02f);
    for (int x = 0; x < 2; ++x) {
        for (int z = 0; z < 2; ++z) {
            for (int y = 0; y < 3; ++y) {
                EXPECT_TRUE(grid.IsInside(x, y, z)) << "(" << x << "," << y << "," << z << ") lies inside the box";
            }
        }
    }
    EXPECT_EQ(grid.CountInside(), 2 * 2 * 3) << "the whole box, diagonal columns included";

    // Points on the edge two triangles share, vertices included: exactly one of them takes each.
    const Vec3 p0 { 0, 0, 0 }, p1 { 1, 0, 0 }, p2 { 1, 0, 1 }, p3 { 0, 0, 1 };
    // The points (t, t) run along p0 to p2, the edge both triangles have in common. Counting one
    // of them twice or not at all would flip the parity of a column there.
    for (float t : { 0.0f, 0.25f, 0.5f, 0.75f, 1.0f }) {
        float y = 0.0f;
        int taken = (VoxelGrid::ColumnCrossesTriangle(t, t, p0, p1, p2, y) ? 1 : 0) + (VoxelGrid::ColumnCrossesTriangle(t, t, p0, p2, p3, y) ? 1 : 0);
        // The end points also lie on the outer edges of the quad, where a neighbouring face could
        // claim them, so zero hits are accepted there. Between the ends no other face can help,
        // and exactly one is required.
        if (t > 0.0f && t < 1.0f) {
            EXPECT_EQ(taken, 1) << "a point of the shared diagonal at " << t << " is counted once";
        } else {
            EXPECT_LE(taken, 1) << "a shared corner at " << t << " is never counted twice";
        }
    }
}

TEST(VoxelGrid, OutsideTheGridIsOccupiedAndNotInside)
{
    VoxelGrid grid(BoxTrunk({ 0.04f, 0.04f, 0.04f }, 2), 0.02f);
    struct Case {
        int x, y, z;
    };
    // One step past either end of each axis of the 2 x 2 x 2 grid. Both queries must accept such
    // indices, as neighbour checks at the border ask for them.
    const Case outside[] = { { -1, 0, 0 }, { 0, -1, 0 }, { 0, 0, -1 }, { 2, 0, 0 }, { 0, 2, 0 }, { 0, 0, 2 } };
    for (const Case& c : outside) {
        EXPECT_TRUE(grid.IsOccupied(c.x, c.y, c.z)) << "(" << c.x << "," << c.y << "," << c.z << ") is never free";
        EXPECT_FALSE(grid.IsInside(c.x, c.y, c.z)) << "(" << c.x << "," << c.y << "," << c.z << ") is not inside";
    }
    EXPECT_TRUE(grid.IsInsideWorld({ 0.03f, 0.01f, 0.039f })) << "a point inside the box falls in an inside cell";
    // -0.001 / 0.02 is -0.05. Cutting that toward zero would give cell 0, which is inside; it has
    // to round down to -1.
    EXPECT_FALSE(grid.IsInsideWorld({ -0.001f, 0.01f, 0.01f })) << "a point just below the origin is outside";
}

TEST(VoxelGrid, ColumnCrossingGivesTheHeightAndSkipsVerticalTriangles)
{
    // The plane through these corners is y = 1 + x + 2z, which gives the expected heights: 1 +
    // 0.25 + 0.5 = 1.75 and 1 + 0.1 + 0.2 = 1.3. The point (0.8, 0.8) fails because x + z exceeds
    // 1.
    const Vec3 a { 0, 1, 0 }, b { 1, 2, 0 }, c { 0, 3, 1 };
    struct Case {
        float px, pz;
        bool hit;
        float y;
        const char* what;
    };
    const Case cases[] = {
        { 0.25f, 0.25f, true, 1.75f, "inside: weights 0.5, 0.25, 0.25" },
        { 0.1f, 0.1f, true, 1.3f, "near a corner" },
        { 0.8f, 0.8f, false, 0.0f, "outside the triangle" },
        { -0.1f, 0.5f, false, 0.0f, "just outside an edge" },
    };
    for (const Case& k : cases) {
        float y = -99.0f;
        EXPECT_EQ(VoxelGrid::ColumnCrossesTriangle(k.px, k.pz, a, b, c, y), k.hit) << k.what;
        if (k.hit) {
            EXPECT_NEAR(y, k.y, 1e-5f) << k.what;
        }
    }
    float y = 0.0f;
    // Seen from above this triangle shrinks to a line with zero area, so no height can be
    // interpolated. The point asked for is one of its corners, and even that must not count as a
    // hit.
    EXPECT_FALSE(VoxelGrid::ColumnCrossesTriangle(0.0f, 0.0f, { 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 }, y))
        << "a vertical triangle is never crossed by a vertical line";
}

TEST(VoxelGrid, DropRestsOnTheFloorThenOnWhatWasCommitted)
{
    VoxelGrid grid(BoxTrunk({ 0.10f, 0.10f, 0.12f }), 0.02f);
    auto cube = Cube(2);
    int baseJ = -1;
    EXPECT_EQ(grid.Drop(*cube, 0, 0, baseJ), 0) << "an empty flat floor takes the stamp at level 0";
    EXPECT_EQ(baseJ, 0) << "starting from level 0";
    grid.Commit(*cube, 0, 0, 0);
    EXPECT_EQ(grid.CountOccupied(), 8) << "commit marks the stamp's cells";
    EXPECT_EQ(grid.SurfaceTop(1, 1), 2) << "resting level rises to just above the stamp";
    EXPECT_EQ(grid.Drop(*cube, 0, 0, baseJ), 2) << "the same drop now lands on top";
    EXPECT_EQ(baseJ, 2) << "starting from the raised level";
    // At x offset 1 the cube covers columns 1 and 2. Column 1 was raised to level 2 by the commit,
    // column 2 is still at 0, and the higher one wins. At offset 2 both columns beneath are bare
    // floor.
    EXPECT_EQ(grid.Drop(*cube, 1, 0, baseJ), 2) << "half over the placed cube still rests on it";
    EXPECT_EQ(grid.Drop(*cube, 2, 0, baseJ), 0) << "beside it, the floor";

    struct Case {
        int oi, ok;
        const char* what;
    };
    // The grid has 5 x 5 x 6 cells and the cube is two wide: 4 + 2 = 6 passes the end of x, and 5
    // + 2 = 7 passes the end of z.
    const Case refused[] = { { -1, 0, "negative x" }, { 0, -1, "negative z" }, { 4, 0, "past +x" }, { 0, 5, "past +z" } };
    for (const Case& c : refused) {
        EXPECT_EQ(grid.Drop(*cube, c.oi, c.ok, baseJ), -1) << c.what << " cannot be dropped";
    }

    grid.Commit(*cube, 0, 2, 0);
    auto tall = VoxelStamp::Box(0.04f, 0.08f, 0.04f, 0.02f);
    // Two cubes now fill the column up to level 4, and the stamp is four cells tall: 4 + 4 = 8 is
    // more than 5. Drop answers -1 for other refusals too, so only baseJ lets a caller tell a
    // ceiling from the rest.
    EXPECT_EQ(grid.Drop(*tall, 0, 0, baseJ), -1) << "no room left under the ceiling";
    EXPECT_GT(baseJ + tall->ny, grid.ny) << "baseJ tells that the ceiling is the reason";
}

TEST(VoxelGrid, DropFindsTheFirstLevelPastAShelfOutsideTheTrunk)
{
    // One column pair whose vertical lines cross floor (0), both sides of a
    // shelf (0.02, 0.04) and ceiling (0.08): cell 1 lies outside the trunk.
    VoxelGrid grid(Trunk({ FlatFace(0, 0.02f, 0, 0.04f, 0), FlatFace(0, 0.02f, 0, 0.04f, 0.02f),
                       FlatFace(0, 0.02f, 0, 0.04f, 0.04f), FlatFace(0, 0.02f, 0, 0.04f, 0.08f) }),
        0.02f);
    ASSERT_FALSE(grid.IsInside(0, 1, 0)) << "the shelf is outside";
    ASSERT_TRUE(grid.IsInside(0, 0, 0) && grid.IsInside(0, 2, 0) && grid.IsInside(0, 3, 0)) << "around it is inside";
    // Builds a stamp one cell wide and deep; the first entry of the list is the bottom cell.
    auto column = [](std::vector<bool> cells) {
        auto s = std::make_shared<VoxelStamp>(1, static_cast<int>(cells.size()), 1);
        for (size_t y = 0; y < cells.size(); ++y) {
            s->Set(0, static_cast<int>(y), 0, cells[y]);
        }
        return s;
    };
    struct Case {
        std::shared_ptr<VoxelStamp> stamp;
        int level;
        const char* what;
    };
    // Levels 0, 2 and 3 are free and 1 is the shelf. The stamp with a gap fills 0 and 2 when it
    // starts at 0. The one with an empty bottom would put its filled cell on 1 from level 0, so it
    // moves to level 1 and fills 2. Three filled cells starting at 0 or 1 both cover level 1, so
    // none fit.
    const Case cases[] = {
        { column({ true }), 0, "one cell fits under the shelf" },
        { column({ true, true }), 2, "two cells are blocked by the shelf and go above it" },
        { column({ true, false, true }), 0, "a stamp with a gap straddles the shelf" },
        { column({ false, true }), 1, "an empty bottom cell may overlap the shelf: the filled cell sits on 2" },
        { column({ true, true, true }), -1, "three cells fit neither below nor above" },
    };
    for (const Case& c : cases) {
        int baseJ = -1;
        EXPECT_EQ(grid.Drop(*c.stamp, 0, 0, baseJ), c.level) << c.what;
        // The resting level is reported even when the search climbs past it or fails, so it is the
        // start of the search and not its result.
        EXPECT_EQ(baseJ, 0) << c.what << ": the floor is the resting level";
    }
}

TEST(VoxelGrid, CanPlaceAgreesWithACellByCellWalk)
{
    // Ragged stamps (columns with gaps) against a grid with a shelf and
    // scattered placed cells, at every offset.
    Lcg next { 12345 };
    VoxelGrid grid = ShelfGrid(next, 12);
    // The definition CanPlace is measured against: every filled cell must be inside and free. Both
    // tests are needed, because the fixture has taken cells outside the trunk and free cells in
    // the shelf.
    auto walk = [&grid](const VoxelStamp& s, int oi, int oj, int ok) {
        for (int z = 0; z < s.nz; ++z) {
            for (int y = 0; y < s.ny; ++y) {
                for (int x = 0; x < s.nx; ++x) {
                    if (s.Get(x, y, z) && (!grid.IsInside(oi + x, oj + y, ok + z) || grid.IsOccupied(oi + x, oj + y, ok + z))) {
                        return false;
                    }
                }
            }
        }
        return true;
    };
    int checked = 0, mismatches = 0, placeable = 0;
    for (int n = 0; n < 20; ++n) {
        VoxelStamp s(1 + static_cast<int>(next() % 3), 1 + static_cast<int>(next() % 4), 1 + static_cast<int>(next() % 3));
        FillRagged(s, next);
        for (int oi = 0; oi + s.nx <= grid.nx; ++oi) {
            for (int ok = 0; ok + s.nz <= grid.nz; ++ok) {
                for (int oj = 0; oj + s.ny <= grid.ny; ++oj) {
                    bool expected = walk(s, oi, oj, ok);
                    mismatches += grid.CanPlace(s, oi, oj, ok) != expected;
                    placeable += expected;
                    ++checked;
                }
                int level = grid.Drop(s, oi, ok);
                int baseJ = 0;
                // Called again only for baseJ; its level was checked through the shorter overload.
                // The loop below then climbs from baseJ and stops at the first level the walk
                // accepts, or leaves -1 if none does.
                grid.Drop(s, oi, ok, baseJ);
                int first = -1;
                for (int oj = baseJ; first < 0 && oj + s.ny <= grid.ny; ++oj) {
                    first = walk(s, oi, oj, ok) ? oj : -1;
                }
                mismatches += level != first;
            }
        }
    }
    EXPECT_EQ(mismatches, 0) << "placement and drop answers match the cell-by-cell definition";
    // Without positions of both kinds, an answer that is constantly true or false could pass the
    // comparison.
    EXPECT_GT(placeable, 0) << "the fixture has free positions";
    EXPECT_LT(placeable, checked) << "and blocked ones";
}

TEST(VoxelGrid, SupportAndClearanceAgreeWithACellByCellWalk)
{
    // The answers read levels kept per column and row; here they are checked
    // against walks over the cells themselves, for ragged stamps at every
    // offset, partly off the grid, over a shelf, a column without interior
    // and placed cells the walks see only through the public arrays.
    Lcg next { 777 };
    // The extra face has two points and so no area. It only stretches the bounds to x = 0.12,
    // which adds a sixth row of columns, x = 5, with no interior and no placed cells.
    VoxelGrid grid
        = ShelfGrid(next, 14, { Packing::Polygon(std::vector<Vec3> { { 0.12f, 0, 0 }, { 0.12f, 0.04f, 0.12f } }) });
    // Reads the public array instead of calling IsOccupied, so the walk doesn't lean on the code
    // it checks. The range test comes first, as Index is meaningful only for cells of the grid.
    auto taken = [&grid](int x, int y, int z) {
        return x < 0 || y < 0 || z < 0 || x >= grid.nx || y >= grid.ny || z >= grid.nz
            || grid.occupied[static_cast<size_t>(grid.Index(x, y, z))] != 0;
    };
    auto held = [&grid, &taken](int x, int y, int z) {
        return y < 0 || taken(x, y, z) || grid.inside[static_cast<size_t>(grid.Index(x, y, z))] == 0;
    };
    auto onColumns = [&grid](int x, int z) { return x >= 0 && z >= 0 && x < grid.nx && z < grid.nz; };
    // For each column with a filled cell, finds the lowest one, b, and looks up to depth cells
    // below it for something that holds. The result is the share of such columns that found
    // nothing. A stamp without filled cells gives 1, which also avoids dividing by zero.
    auto unsupported = [&](const VoxelStamp& s, int oi, int oj, int ok, int depth) {
        int counted = 0, supported = 0;
        for (int z = 0; z < s.nz; ++z) {
            for (int x = 0; x < s.nx; ++x) {
                int b = -1;
                for (int y = s.ny - 1; y >= 0; --y) {
                    b = s.Get(x, y, z) ? y : b;
                }
                if (b < 0) {
                    continue;
                }
                ++counted;
                bool any = false;
                for (int step = 1; step <= depth && !any; ++step) {
                    any = held(oi + x, oj + b - step, ok + z);
                }
                supported += any;
            }
        }
        return counted == 0 ? 1.0f : 1.0f - static_cast<float>(supported) / static_cast<float>(counted);
    };
    // Only the lowest filled cell of a column can rest on something, hence the break after it. The
    // test for >= 0 keeps the floor out: cell -1 counts as taken by range, but standing on the
    // floor is not standing on luggage.
    auto restsOnTaken = [&](const VoxelStamp& s, int oi, int oj, int ok) {
        for (int z = 0; z < s.nz; ++z) {
            for (int x = 0; x < s.nx; ++x) {
                for (int y = 0; y < s.ny; ++y) {
                    if (s.Get(x, y, z)) {
                        if (oj + y - 1 >= 0 && taken(oi + x, oj + y - 1, ok + z)) {
                            return true;
                        }
                        break;
                    }
                }
            }
        }
        return false;
    };
    // Columns off the grid have no level and are left out; if none remain, hi stays -1 and the
    // spread is 0. Columns without interior do take part, with the level ny.
    auto spread = [&](const VoxelStamp& s, int oi, int ok) {
        int lo = 1 << 20, hi = -1;
        for (int z = 0; z < s.nz; ++z) {
            for (int x = 0; x < s.nx; ++x) {
                bool filled = false;
                for (int y = 0; y < s.ny; ++y) {
                    filled = filled || s.Get(x, y, z);
                }
                if (filled && onColumns(oi + x, ok + z)) {
                    lo = std::min(lo, grid.SurfaceTop(oi + x, ok + z));
                    hi = std::max(hi, grid.SurfaceTop(oi + x, ok + z));
                }
            }
        }
        return hi < 0 ? 0 : hi - lo;
    };
    // Starts just over the topmost filled cell, so gaps within the stamp don't matter. The start
    // is clamped to 0 for a stamp below the grid, where a negative index would count as taken.
    auto nothingAbove = [&](const VoxelStamp& s, int oi, int oj, int ok) {
        for (int z = 0; z < s.nz; ++z) {
            for (int x = 0; x < s.nx; ++x) {
                int t = -1;
                for (int y = 0; y < s.ny; ++y) {
                    t = s.Get(x, y, z) ? y : t;
                }
                for (int y = std::max(oj + t + 1, 0); t >= 0 && onColumns(oi + x, ok + z) && y < grid.ny; ++y) {
                    if (taken(oi + x, y, ok + z)) {
                        return false;
                    }
                }
            }
        }
        return true;
    };
    // Starts behind the full depth of the stamp, not behind the last filled cell of a row, so
    // taken cells within the stamp's own box are ignored.
    auto nothingInFront = [&](const VoxelStamp& s, int oi, int oj, int ok) {
        for (int y = 0; y < s.ny; ++y) {
            for (int x = 0; x < s.nx; ++x) {
                bool filled = false;
                for (int z = 0; z < s.nz; ++z) {
                    filled = filled || s.Get(x, y, z);
                }
                const bool onGrid = oi + x >= 0 && oi + x < grid.nx && oj + y >= 0 && oj + y < grid.ny;
                for (int z = std::max(ok + s.nz, 0); filled && onGrid && z < grid.nz; ++z) {
                    if (taken(oi + x, oj + y, z)) {
                        return false;
                    }
                }
            }
        }
        return true;
    };
    auto outside = [&](const VoxelStamp& s, int oi, int ok) {
        for (int z = 0; z < s.nz; ++z) {
            for (int x = 0; x < s.nx; ++x) {
                bool filled = false;
                for (int y = 0; y < s.ny; ++y) {
                    filled = filled || s.Get(x, y, z);
                }
                if (filled
                    && (!onColumns(oi + x, ok + z)
                        || grid.columnHasInterior[static_cast<size_t>(oi + x + grid.nx * (ok + z))] == 0)) {
                    return true;
                }
            }
        }
        return false;
    };
    struct Gap {
        float meters;
        int depth;
    };
    // The depth is the gap in whole cells plus one: 0.04 / 0.02 + 1 = 3 and 0.5 / 0.02 + 1 = 26.
    // The last reaches below the grid from any offset used here.
    const Gap gaps[] = { { 0.0f, 1 }, { 0.04f, 3 }, { 0.5f, 26 } };
    int mismatches = 0, supportedSome = 0, blockedAbove = 0, blockedInFront = 0;
    for (int n = 0; n < 16; ++n) {
        VoxelStamp s(1 + static_cast<int>(next() % 3), 1 + static_cast<int>(next() % 4), 1 + static_cast<int>(next() % 3));
        FillRagged(s, next);
        for (int oi = -2; oi <= grid.nx; ++oi) {
            for (int ok = -2; ok <= grid.nz; ++ok) {
                mismatches += grid.SurfaceSpread(s, oi, ok) != spread(s, oi, ok);
                mismatches += grid.FootprintOutside(s, oi, ok) != outside(s, oi, ok);
                for (int oj = -2; oj <= grid.ny; ++oj) {
                    for (const Gap& g : gaps) {
                        const float expected = unsupported(s, oi, oj, ok, g.depth);
                        // Compared exactly, not within a tolerance, so the grid has to compute the
                        // fraction in a form that rounds like the walk's.
                        mismatches += grid.UnsupportedFraction(s, oi, oj, ok, g.meters) != expected;
                        supportedSome += expected < 1.0f;
                    }
                    mismatches += grid.RestsOnOccupied(s, oi, oj, ok) != restsOnTaken(s, oi, oj, ok);
                    const bool above = nothingAbove(s, oi, oj, ok), front = nothingInFront(s, oi, oj, ok);
                    mismatches += grid.NothingAbove(s, oi, oj, ok) != above;
                    mismatches += grid.NothingInFront(s, oi, oj, ok) != front;
                    blockedAbove += !above;
                    blockedInFront += !front;
                }
            }
        }
    }
    EXPECT_EQ(mismatches, 0) << "support, spread and clearance answers match the cell-by-cell definitions";
    EXPECT_GT(supportedSome, 0) << "the fixture has supported positions";
    EXPECT_GT(blockedAbove, 0) << "and positions with something above";
    EXPECT_GT(blockedInFront, 0) << "and positions with something in front";
}

TEST(VoxelGrid, CanPlaceRefusesOutsideOccupiedAndOutOfRange)
{
    VoxelGrid grid(BoxTrunk({ 0.06f, 0.06f, 0.08f }), 0.02f);
    auto unit = Cube(1);
    grid.Commit(*unit, 1, 0, 1);
    struct Case {
        int oi, oj, ok;
        bool ok_;
        const char* what;
    };
    const Case cases[] = {
        { 0, 0, 0, true, "a free inside cell" },
        { 1, 0, 1, false, "an occupied cell" },
        { 1, 1, 1, true, "on top of the occupied cell" },
        { -1, 0, 0, false, "a negative offset" },
        { 3, 0, 0, false, "past the grid" },
        { 0, 3, 0, false, "above the grid" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(grid.CanPlace(*unit, c.oi, c.oj, c.ok), c.ok_) << c.what;
    }
    // An empty corner of a stamp may overlap what is taken.
    VoxelStamp hollow(2, 1, 2);
    // Cell (1, 0, 1) of this stamp would land on the committed unit at (1, 0, 1), but it is left
    // unset and so must not collide.
    hollow.Set(0, 0, 0, true);
    EXPECT_TRUE(grid.CanPlace(hollow, 0, 0, 0)) << "only filled stamp cells collide";
}

TEST(VoxelGrid, UnsupportedFractionLooksDownThroughTheGap)
{
    VoxelGrid grid(BoxTrunk({ 0.20f, 0.20f, 0.24f }), 0.02f);
    auto cube = Cube(2);
    struct Case {
        int oj;
        float gap;
        float expected;
        const char* what;
    };
    // From level 5 the cells 4 to 0 are empty and -1 is the first that holds, so the look must go
    // six down. Gaps of 0.06, 0.08 and 0.10 give looks of 4, 5 and 6, and only the last succeeds.
    // A negative gap is raised to a look of one.
    const Case cases[] = {
        { 0, 0.0f, 0.0f, "standing on the floor" },
        { 5, 0.06f, 1.0f, "0.10 m above the floor with a 0.06 m gap" },
        { 5, 0.10f, 0.0f, "0.10 m above the floor with a 0.10 m gap (5 empty cells, look 6)" },
        { 5, 0.08f, 1.0f, "0.10 m above the floor with a 0.08 m gap (look 5)" },
        { 1, -0.5f, 1.0f, "a negative gap still looks one cell down" },
        { 0, -0.5f, 0.0f, "and one cell below the floor is support" },
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(grid.UnsupportedFraction(*cube, 0, c.oj, 0, c.gap), c.expected) << c.what;
    }
    // Luggage supports as well as the floor does.
    grid.Commit(*VoxelStamp::Box(0.02f, 0.08f, 0.04f, 0.02f), 0, 0, 0);
    // The placed column is one cell wide and four tall, so at level 4 the cube has it under x = 0
    // and five levels of nothing solid under x = 1.
    EXPECT_FLOAT_EQ(grid.UnsupportedFraction(*cube, 0, 4, 0, 0.0f), 0.5f)
        << "half of the footprint sits on the placed column";
    EXPECT_TRUE(grid.RestsOnOccupied(*cube, 0, 4, 0)) << "directly on luggage";
    EXPECT_FALSE(grid.RestsOnOccupied(*cube, 2, 0, 0)) << "on the floor is not on luggage";
    EXPECT_FLOAT_EQ(grid.UnsupportedFraction(VoxelStamp(2, 2, 2), 0, 0, 0, 0.1f), 1.0f)
        << "a stamp with no filled cell counts as unsupported";
}

TEST(VoxelGrid, FootprintOutsideSeesColumnsWithoutInterior)
{
    // Interior only for x < 0.04; a two-point face stretches the bounds to
    // x = 0.08 without enclosing anything there.
    VoxelGrid grid(Trunk({ FlatFace(0, 0.04f, 0, 0.02f, 0), FlatFace(0, 0.04f, 0, 0.02f, 0.04f),
                       Packing::Polygon(std::vector<Vec3> { { 0.08f, 0, 0 }, { 0.08f, 0.04f, 0.02f } }) }),
        0.02f);
    ASSERT_EQ(grid.nx, 4) << "the short face still counts for the bounds";
    auto unit = Cube(1);
    EXPECT_FALSE(grid.FootprintOutside(*unit, 1, 0)) << "a column with interior";
    EXPECT_TRUE(grid.FootprintOutside(*unit, 2, 0)) << "a column without interior";
    EXPECT_TRUE(grid.FootprintOutside(*unit, -1, 0)) << "a column outside the grid";
    // Such a column rests at ny, which leaves no height for even a single cell.
    EXPECT_EQ(grid.Drop(*unit, 2, 0), -1) << "nothing can be dropped where there is no interior";
}

TEST(VoxelGrid, ClearanceAboveAndInFront)
{
    VoxelGrid grid(BoxTrunk({ 0.04f, 0.04f, 0.04f }, 2), 0.02f);
    auto unit = Cube(1);
    EXPECT_TRUE(grid.NothingAbove(*unit, 0, 0, 0)) << "an empty trunk has nothing above";
    EXPECT_TRUE(grid.NothingInFront(*unit, 0, 0, 0)) << "an empty trunk has nothing in front";
    grid.Commit(*unit, 0, 1, 0);
    EXPECT_FALSE(grid.NothingAbove(*unit, 0, 0, 0)) << "a cell taken higher in the column is above";
    EXPECT_TRUE(grid.NothingInFront(*unit, 0, 0, 0)) << "above is not in front";
    grid.Commit(*unit, 1, 0, 1);
    EXPECT_FALSE(grid.NothingInFront(*unit, 1, 0, 0)) << "a cell taken toward +z in the same row is in front";
    EXPECT_TRUE(grid.NothingInFront(*unit, 0, 0, 0)) << "another row toward +z does not count";
    // Asks about the position just committed. The look starts at z = 1 + 1 = 2, past the grid, so
    // the item does not block itself.
    EXPECT_TRUE(grid.NothingInFront(*unit, 1, 0, 1)) << "the item's own cells are not in front of it";
}

TEST(VoxelGrid, DebugStatsDescribesTheGrid)
{
    VoxelGrid grid(BoxTrunk({ 0.40f, 0.30f, 0.60f }), 0.02f);
    // The text is matched to the letter. 20 x 30 gives 600 columns and 9000 cells of 0.000008
    // cubic metres give 72 litres; every column rests at 0 and so falls in the first of eight
    // histogram bins.
    EXPECT_EQ(grid.DebugStats(),
        "grille=(20,15,30) vs=0.02 | colonnes avec intérieur=600/600 | surfaceTop min=0 max=0 moy=0 (sur ny=15) | "
        "histo surfaceTop [bas→haut] : 600 0 0 0 0 0 0 0 | intérieur=9000 voxels (72.0 L) vs pavé englobant 72.0 L "
        "(100%)")
        << "counts, resting levels and litres of a full box";
}

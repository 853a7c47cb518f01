// Voxel shapes: cell counts, builders, the stored bit form, and the
// resampling, permuting and rotating the packer relies on.
#include "BootOrganizer/Voxel/VoxelStamp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using Packing::Voxel::VoxelStamp;

namespace {

// Every cell of a stamp as text, z slices separated by '|', so a failing
// check shows the whole shape.
std::string Shape(const VoxelStamp& s)
{
    // Cells are written with x running fastest, then y, then z, the same order as the stored bits.
    // Each row ends in a space and each slice in '|', so expected strings must keep those trailing
    // characters: a 2x1x2 stamp with cells 0 and 3 filled reads "#. |.# |".
    std::string out;
    for (int z = 0; z < s.nz; ++z) {
        for (int y = 0; y < s.ny; ++y) {
            for (int x = 0; x < s.nx; ++x) {
                out += s.Get(x, y, z) ? '#' : '.';
            }
            out += ' ';
        }
        out += '|';
    }
    return out;
}

}

// The pair 2.5 and 3.5 pins the tie rule: rounding halves up would give 3 and 4, rounding them
// down 2 and 3, and rounding to even gives 2 and 4. The ties depend on a single precision
// quotient. In double precision 0.05f / 0.02f lies slightly above 2.5 and would round to 3.
TEST(VoxelStamp, CellCountRoundsHalvesToEvenAndNeverGoesBelowOne)
{
    struct Case {
        float length;
        int cells;
        const char* what;
    };
    // Converting an infinite or undefined float to int is undefined behaviour in C++, so these
    // quotients have to be turned into one cell before any conversion.
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        { 0.05f, 2, "2.5 cells round down to the even 2" },
        { 0.07f, 4, "3.5 cells round up to the even 4" },
        { 0.31f, 16, "15.5 cells round up to the even 16" },
        { 0.10f, 5, "a whole count stays" },
        { 0.0f, 1, "a zero length still takes one cell" },
        { 0.005f, 1, "a quarter cell still takes one cell" },
        { -0.1f, 1, "a negative length takes one cell" },
        { inf, 1, "an infinite quotient takes one cell" },
        { std::nanf(""), 1, "an undefined quotient takes one cell" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VoxelStamp::CellCount(c.length, 0.02f), c.cells) << c.what << " (" << c.length << " m)";
    }
    EXPECT_EQ(VoxelStamp::CellCount(0.1f, 0.0f), 1) << "a zero cell size gives an infinite quotient";
}

TEST(VoxelStamp, BoxIsFullAndRoundsEachSideUpToWholeCells)
{
    // The same 0.05 m that CellCount rounds to 2 cells must take 3 here, because a box has to
    // cover its whole side.
    auto box = VoxelStamp::Box(0.05f, 0.0f, 0.31f, 0.02f);
    // Packing the dimensions into one number checks all three at once: 3 * 10000 + 1 * 100 + 16 =
    // 30116. The digits stay separable as long as ny and nz are below 100.
    EXPECT_EQ(box->nx * 10000 + box->ny * 100 + box->nz, 30116) << "0.05 m takes 3 cells, 0 m one, 0.31 m 16";
    EXPECT_EQ(box->FilledCount(), 48) << "every cell of a box is filled";

    struct Case {
        float length;
        int cells;
        const char* what;
    };
    // Rounding up has a small tolerance, and two rows bracket it: 0.06001 / 0.02 = 3.0005 still
    // counts as 3, while 0.0602 / 0.02 = 3.01 becomes 4. Without the tolerance, float noise just
    // above a whole count would add a layer to the box.
    const Case cases[] = {
        { 0.13f, 7, "6.5 cells take 7, so the drawn side stays within its cells" },
        { 0.121f, 7, "6.05 cells take 7" },
        { 0.06f, 3, "a whole count stays although its quotient is not exact in single precision" },
        { 0.06001f, 3, "a quotient a twentieth of a thousandth past a whole number keeps it" },
        { 0.0602f, 4, "a hundredth of a cell past a whole number takes one more" },
        { 0.005f, 1, "a quarter cell takes one cell" },
        { -0.1f, 1, "a negative length takes one cell" },
        { std::nanf(""), 1, "an undefined quotient takes one cell" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VoxelStamp::BoxCellCount(c.length, 0.02f), c.cells) << c.what << " (" << c.length << " m)";
    }
}

TEST(VoxelStamp, MirroredReversesTheMarkedAxesOnly)
{
    VoxelStamp s(2, 3, 4);
    s.Set(0, 0, 0, true);
    s.Set(1, 2, 0, true);
    // On a marked axis the new coordinate is n - 1 - old. With nx = 2 and nz = 4, x 0 becomes 1
    // and z 0 becomes 3, while y is left alone.
    auto m = s.Mirrored({ true, false, true });
    EXPECT_EQ(m->nx * 100 + m->ny * 10 + m->nz, 234) << "mirroring keeps the dimensions";
    EXPECT_TRUE(m->Get(1, 0, 3)) << "cell (0,0,0) moves to the far x and z ends, same y";
    EXPECT_TRUE(m->Get(0, 2, 3)) << "cell (1,2,0) moves to (0,2,3)";
    EXPECT_EQ(m->FilledCount(), 2) << "nothing else is filled";
}

TEST(VoxelStamp, ConstructorRaisesDimensionsAndSetKeepsTheCount)
{
    VoxelStamp s(0, -3, 2);
    EXPECT_EQ(s.nx, 1) << "zero is raised to one";
    EXPECT_EQ(s.ny, 1) << "a negative dimension is raised to one";
    EXPECT_EQ(s.nz, 2) << "a positive dimension stays";
    EXPECT_EQ(s.FilledCount(), 0) << "a new stamp is empty";
    // The count follows changes in a cell's value, not calls to Set, so repeating the same write
    // must leave it at 1.
    s.Set(0, 0, 1, true);
    s.Set(0, 0, 1, true);
    EXPECT_EQ(s.FilledCount(), 1) << "setting a filled cell again does not count twice";
    s.Set(0, 0, 1, false);
    EXPECT_EQ(s.FilledCount(), 0) << "clearing a cell lowers the count";
    EXPECT_FALSE(s.Get(-1, 0, 0)) << "outside the stamp reads empty";
    EXPECT_FALSE(s.Get(0, 0, 2)) << "past the end reads empty";
    // The index has to use the raised dimensions: 0 + 1 * (0 + 1 * 1) = 1. With the requested 0
    // and -3 it would come out as 0 and collide with the first cell.
    EXPECT_EQ(s.Index(0, 0, 1), 1) << "index is x + nx * (y + ny * z)";
}

TEST(VoxelStamp, FromBitsReadsLeastSignificantBitFirst)
{
    struct Case {
        const char* what;
        int nx, ny, nz;
        std::vector<uint8_t> bits;
        int ex, ey, ez;
        std::string shape;
    };
    // Cell i is bit i % 8 of byte i / 8, with i counted in index order. So 0x09 holds bits 0 and
    // 3, and in a 2x1x2 stamp cell 3 is x 1, z 1. Too few bytes leave the remaining cells empty,
    // and surplus bits must not reach the count.
    const Case cases[] = {
        { "one byte fills the first eight cells of 27", 3, 3, 3, { 0xFF }, 3, 3, 3,
            "### ### ##. |... ... ... |... ... ... |" },
        { "0x09 sets cells 0 and 3 of a 2x1x2 stamp", 2, 1, 2, { 0x09 }, 2, 1, 2, "#. |.# |" },
        { "bytes past the last cell are ignored", 2, 1, 1, { 0x02, 0xFF, 0xFF }, 2, 1, 1, ".# |" },
        { "no bytes leave the stamp empty", 2, 1, 1, {}, 2, 1, 1, ".. |" },
        { "dimensions 0, -2, 5 become 1 x 1 x 5", 0, -2, 5, { 0x15 }, 1, 1, 5, "# |. |# |. |# |" },
    };
    for (const Case& c : cases) {
        auto s = VoxelStamp::FromBits(c.nx, c.ny, c.nz, c.bits);
        EXPECT_EQ(s->nx, c.ex) << c.what;
        EXPECT_EQ(s->ny, c.ey) << c.what;
        EXPECT_EQ(s->nz, c.ez) << c.what;
        EXPECT_EQ(Shape(*s), c.shape) << c.what;
        int filled = 0;
        for (char ch : c.shape) {
            filled += ch == '#';
        }
        EXPECT_EQ(s->FilledCount(), filled) << c.what << ": the count is recounted";
    }
}

TEST(VoxelStamp, ToBitsPadsTheLastByteWithZeros)
{
    // 27 cells need four bytes. The last one holds cells 24 to 26 in its low three bits, which
    // gives 0x07.
    auto full = VoxelStamp::Box(0.06f, 0.06f, 0.06f, 0.02f);
    EXPECT_EQ(full->ToBits(), (std::vector<uint8_t> { 0xFF, 0xFF, 0xFF, 0x07 }))
        << "27 filled cells are three full bytes and three bits";
}

TEST(VoxelStamp, BitsRoundTrip)
{
    VoxelStamp s(3, 2, 5);
    // The loop walks the cells in index order, so i = 7 is cell (1,0,1) and 1 + 3 * (0 + 2 * 1) is
    // 7 again. Multiples of 3 all land on x 0; the multiples of 7 break that regularity, so
    // swapped axes would show up.
    for (int i = 0; i < 30; ++i) {
        if (i % 3 == 0 || i % 7 == 0) {
            s.Set(i % 3, (i / 3) % 2, i / 6, true);
        }
    }
    auto back = VoxelStamp::FromBits(3, 2, 5, s.ToBits());
    EXPECT_EQ(Shape(*back), Shape(s)) << "a stamp read back from its own bits has the same cells";
    EXPECT_EQ(back->FilledCount(), s.FilledCount()) << "and the same count";
}

TEST(VoxelStamp, ResampleToOwnDimensionsIsTheStampItself)
{
    auto s = VoxelStamp::Box(0.04f, 0.06f, 0.02f, 0.02f);
    // The comparison is between pointers, not cells. Callers may therefore hold the source itself,
    // and a Set through the result would change both.
    EXPECT_EQ(s->Resampled(2, 3, 1), s) << "same dimensions hand back the same object";
    auto flat = VoxelStamp::Box(0.04f, 0.0f, 0.02f, 0.02f);
    EXPECT_EQ(flat->Resampled(2, 0, -4), flat) << "requested dimensions are raised to 1 before comparing";
}

TEST(VoxelStamp, ResampleSamplesTheNearestCellCentre)
{
    // An L in the x-y plane, two slices deep, with a different second slice.
    auto s = VoxelStamp::FromBits(2, 2, 2, std::vector<uint8_t> { 0b0001'0111 });
    // The bits fill cells 0, 1, 2 and 4: three in the first slice and (0,0,0) of the second.
    auto up = s->Resampled(4, 4, 4);
    for (int z = 0; z < 4; ++z) {
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 4; ++x) {
                EXPECT_EQ(up->Get(x, y, z), s->Get(x / 2, y / 2, z / 2))
                    << "doubling copies each old cell into a 2x2x2 block, at " << x << "," << y << "," << z;
            }
        }
    }
    // New cells 0 and 1 have their centres at 0.5 * 2 = 1.0 and 1.5 * 2 = 3.0, on borders between
    // cells. Either neighbour belongs to the same doubled block, so the result doesn't depend on
    // which one is taken.
    auto down = up->Resampled(2, 2, 2);
    EXPECT_EQ(Shape(*down), Shape(*s)) << "halving back gives the original shape";

    // Only old cell 2 is filled. Old cell 1 is sampled by neither new cell, so shrinking can drop
    // detail.
    auto odd = VoxelStamp::FromBits(3, 1, 1, std::vector<uint8_t> { 0b100 })->Resampled(2, 1, 1);
    // Centres 0.5 and 1.5 of two new cells map to 0.75 and 2.25 old cells.
    EXPECT_EQ(Shape(*odd), ".# |") << "a 3-cell row squeezed to 2 takes old cells 0 and 2";
}

TEST(VoxelStamp, PermutedRelabelsAxesWithoutMirroring)
{
    VoxelStamp s(3, 1, 5);
    s.Set(0, 0, 0, true);
    s.Set(2, 0, 1, true);
    s.Set(1, 0, 4, true);
    // Entry i of the permutation names the old axis that supplies new axis i.
    auto p = s.Permuted({ 2, 1, 0 });
    ASSERT_EQ(p->nx, 5) << "new x takes old z";
    ASSERT_EQ(p->ny, 1) << "y stays";
    ASSERT_EQ(p->nz, 3) << "new z takes old x";
    for (int i = 0; i < 5; ++i) {
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(p->Get(i, 0, k), s.Get(k, 0, i)) << "new cell (" << i << ",0," << k << ") is old (" << k << ",0," << i << ")";
        }
    }
    EXPECT_EQ(p->FilledCount(), 3) << "the count is kept";

    // Swapping x and z is its own inverse, so the case above can't tell a permutation from its
    // inverse. A three-way cycle can: read the other way round, { 1, 2, 0 } would give dimensions
    // 4, 2, 3 instead of 3, 4, 2.
    VoxelStamp t(2, 3, 4);
    t.Set(1, 2, 3, true);
    auto q = t.Permuted({ 1, 2, 0 });
    EXPECT_EQ(q->nx * 100 + q->ny * 10 + q->nz, 342) << "dimensions (ny, nz, nx)";
    EXPECT_TRUE(q->Get(2, 3, 1)) << "cell (1,2,3) moves to (y, z, x) = (2,3,1)";
    EXPECT_NE(s.Permuted({ 0, 1, 2 }).get(), &s) << "even the identity permutation builds a new stamp";
}

TEST(VoxelStamp, RotatedByIdentityIsAnEqualNewStamp)
{
    auto s = VoxelStamp::FromBits(3, 2, 2, std::vector<uint8_t> { 0x5A, 0x03 });
    // The quaternion takes its scalar part first, so (1, 0, 0, 0) is no turn at all.
    auto r = s->Rotated(engine::Quat(1, 0, 0, 0));
    EXPECT_NE(r, s) << "a rotation that leaves cells filled builds a new stamp";
    EXPECT_EQ(r->nx * 100 + r->ny * 10 + r->nz, 322) << "the identity keeps the dimensions";
    EXPECT_EQ(Shape(*r), Shape(*s)) << "and every cell";
}

TEST(VoxelStamp, RotatedHalfTurnMovesCellsAboutTheCentre)
{
    // The stamp's centre is (1, 0.5, 1.5), and cell (0,0,0) has its centre at (0.5, 0.5, 0.5), an
    // offset of (-0.5, 0, -1). Negating x and z leads to (1.5, 0.5, 2.5), which is the centre of
    // cell (1,0,2).
    VoxelStamp s(2, 1, 3);
    s.Set(0, 0, 0, true);
    // An exact half turn about +y: x and z change sign about the centre.
    auto r = s.Rotated(engine::Quat(0, 0, 1, 0));
    EXPECT_EQ(r->nx * 100 + r->ny * 10 + r->nz, 213) << "a half turn keeps the dimensions";
    EXPECT_TRUE(r->Get(1, 0, 2)) << "the corner cell moves to the opposite corner";
    EXPECT_EQ(r->FilledCount(), 1) << "nothing else is filled";
}

TEST(VoxelStamp, RotatedThatLeavesNoFilledCellIsTheStampItself)
{
    auto empty = std::make_shared<VoxelStamp>(2, 2, 2);
    EXPECT_EQ(empty->Rotated(engine::Math::AngleAxis(30.0f, engine::Math::Right)), empty)
        << "an empty stamp turned is still empty, so the stamp itself comes back";
    // The source is completely filled here, so returning the same object must depend on the
    // rotated result being empty, not on the source's own count.
    auto box = VoxelStamp::Box(0.04f, 0.04f, 0.04f, 0.02f);
    EXPECT_EQ(box->Rotated(engine::Quat(0, 0, 0, 0)), box)
        << "a degenerate rotation samples nothing inside, so the stamp itself comes back";
}

TEST(VoxelStamp, RotatedQuarterTurnTipsTheShape)
{
    // A 1 x 3 x 1 column about +x by 90 degrees lies along z.
    auto column = VoxelStamp::Box(0.02f, 0.06f, 0.02f, 0.02f);
    auto lying = column->Rotated(engine::Math::AngleAxis(90.0f, engine::Math::Right));
    // The turned corners carry float noise, so the bounds may gain an empty
    // layer; the filled cells must still form one row along z.
    EXPECT_EQ(lying->FilledCount(), 3) << "its three cells are all still there";
    ASSERT_GE(lying->nz, 3) << "it lies along z";
    // The row's position is found rather than assumed, since an extra empty layer would shift it.
    // A negative rowX means no filled cell has been seen yet. Each later cell is compared with the
    // one before it, so a cell off the row adds nothing and the total stays below 3.
    int rowX = -1, rowY = -1, rowCells = 0;
    for (int z = 0; z < lying->nz; ++z) {
        for (int y = 0; y < lying->ny; ++y) {
            for (int x = 0; x < lying->nx; ++x) {
                if (lying->Get(x, y, z)) {
                    rowCells += (rowX < 0 || (rowX == x && rowY == y)) ? 1 : 0;
                    rowX = x;
                    rowY = y;
                }
            }
        }
    }
    EXPECT_EQ(rowCells, 3) << "every filled cell shares one x and one y";
}

TEST(VoxelStamp, ColumnMapsAndSolidify)
{
    VoxelStamp s(2, 4, 1);
    s.Set(0, 0, 0, true);
    s.Set(0, 3, 0, true);
    // Both maps are read before solidifying on purpose, so that a stale copy kept from these calls
    // could be noticed afterwards.
    EXPECT_EQ(s.BottomMap(), (std::vector<int> { 0, -1 })) << "lowest filled y per column, -1 for an empty one";
    EXPECT_EQ(s.TopMap(), (std::vector<int> { 3, -1 })) << "highest filled y per column, -1 for an empty one";
    // Only the gap at y 1 and 2 is filled, taking the count from 2 to 4. The empty column has no
    // lowest or highest cell and stays empty.
    s.SolidifyColumns();
    EXPECT_EQ(Shape(s), "#. #. #. #. |") << "the column is filled between its lowest and highest cell";
    EXPECT_EQ(s.FilledCount(), 4) << "the count follows";
    EXPECT_EQ(s.BottomMap(), (std::vector<int> { 0, -1 })) << "the maps are rebuilt after solidifying";
}

/*
 * Divides the trunk into cubic cells and answers where a stamp falls, whether it fits and how well
 * it rests there. The constructor marks the inside cells from vertical crossings and derives
 * per-column tables, which the queries read in place of walking cells. A caller typically takes a
 * level from Drop, judges it with the other queries and passes the same offsets to Commit, which
 * does not test the fit itself. Commit marks the cells and refreshes the tables that depend on
 * them, so any other code that changes occupancy has to do the same.
 */
#include "BootOrganizer/Voxel/VoxelGrid.h"

#include "BootOrganizer/Voxel/LogFormat.h"
#include "BootOrganizer/Voxel/VoxelStamp.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace Packing::Voxel {

namespace {

    // Rounded half to even, kept inside int range before the cast.
    int RoundToInt(float v)
    {
        float r = std::nearbyint(v);
        // NaN is the one value unequal to itself; it becomes 0 here because casting it to int is
        // undefined.
        if (!(r == r)) {
            return 0;
        }
        return static_cast<int>(std::clamp(r, -1.0e9f, 1.0e9f));
    }

    int FloorToInt(float v)
    {
        float r = std::floor(v);
        if (!(r == r)) {
            // NaN becomes -1, an index outside the grid, so a broken position is reported as not
            // inside.
            return -1;
        }
        return static_cast<int>(std::clamp(r, -1.0e9f, 1.0e9f));
    }

    using LogFormat::Fixed;
    using LogFormat::Text;

}

VoxelGrid::VoxelGrid(const Polyhedron& trunk, float voxelSize_)
    : voxelSize(voxelSize_)
{
    const auto [lo, hi] = trunk.PointBounds();
    // The lowest corner of the bounds is cell (0, 0, 0), so positions inside the bounds have no
    // negative cell coordinates.
    origin = lo;
    nx = VoxelStamp::CellCount(hi.x - lo.x, voxelSize);
    ny = VoxelStamp::CellCount(hi.y - lo.y, voxelSize);
    nz = VoxelStamp::CellCount(hi.z - lo.z, voxelSize);
    const size_t cells = static_cast<size_t>(nx) * static_cast<size_t>(ny) * static_cast<size_t>(nz);
    inside.assign(cells, 0);
    occupied.assign(cells, 0);
    surfaceTop.assign(static_cast<size_t>(nx) * static_cast<size_t>(nz), ny);
    columnHasInterior.assign(static_cast<size_t>(nx) * static_cast<size_t>(nz), 0);
    // The order matters: InitSurface reads the inside mask, and RebuildColumn below reads both the
    // mask and the occupancy.
    BuildInsideMask(trunk);
    InitSurface();
    nextBlocked_.assign(cells, ny);
    prevBlocked_.assign(cells, -1);
    // -1 means nothing taken yet. The first table is kept per (x, z) column and holds the highest
    // taken y; the second is per (x, y) line and holds the greatest taken z.
    highestTaken_.assign(static_cast<size_t>(nx) * static_cast<size_t>(nz), -1);
    frontmostTaken_.assign(static_cast<size_t>(nx) * static_cast<size_t>(ny), -1);
    for (int z = 0; z < nz; ++z) {
        for (int x = 0; x < nx; ++x) {
            RebuildColumn(x, z);
        }
    }
}

// Records for each level the nearest blocked cell at or above it and at or below it, where blocked
// means outside the trunk or occupied. With ny = 5 and levels 0 and 3 blocked, the next table
// reads 0, 3, 3, 3, 5 and the previous one 0, 0, 0, 3, 3; 5 and -1 stand for none. Levels of one
// column are stored side by side, at ny * column + y.
void VoxelGrid::RebuildColumn(int x, int z)
{
    const size_t base = static_cast<size_t>(ny) * static_cast<size_t>(x + nx * z);
    int next = ny;
    for (int y = ny - 1; y >= 0; --y) {
        const size_t cell = static_cast<size_t>(Index(x, y, z));
        if (inside[cell] == 0 || occupied[cell] != 0) {
            next = y;
        }
        nextBlocked_[base + static_cast<size_t>(y)] = next;
    }
    int last = -1;
    for (int y = 0; y < ny; ++y) {
        const size_t cell = static_cast<size_t>(Index(x, y, z));
        if (inside[cell] == 0 || occupied[cell] != 0) {
            last = y;
        }
        prevBlocked_[base + static_cast<size_t>(y)] = last;
    }
}

// Builds a table whose level k holds, at each column, the extreme of 2^k columns starting there
// along x. Each level combines two neighbouring halves of the one below. For nx = 5 there are
// three levels, covering 1, 2 and 4 columns.
void VoxelGrid::BuildSpanTable(const std::vector<int>& source, SpanTable& table, bool largest) const
{
    int levels = 1;
    while ((1 << levels) <= nx) {
        ++levels;
    }
    table.resize(static_cast<size_t>(levels));
    table[0] = source;
    for (int k = 1; k < levels; ++k) {
        const std::vector<int>& half = table[static_cast<size_t>(k - 1)];
        std::vector<int>& out = table[static_cast<size_t>(k)];
        // The copy gives a value to columns too near the row's end for a full span. Those entries
        // cover fewer columns than their level says, so a query must stay within its row.
        out = half;
        const int step = 1 << (k - 1);
        for (int z = 0; z < nz; ++z) {
            // The bound stops a span from running on into the next z row, which follows directly
            // in memory.
            for (int x = 0; x + 2 * step <= nx; ++x) {
                const size_t at = static_cast<size_t>(x + nx * z);
                out[at] = largest ? std::max(half[at], half[at + static_cast<size_t>(step)])
                                  : std::min(half[at], half[at + static_cast<size_t>(step)]);
            }
        }
    }
}

// Covers the span with two power-of-two windows, one from each end. A length of 5 uses k = 2 and
// windows of 4 starting at offsets 0 and 1; their overlap does no harm to a minimum or maximum.
// The length must be at least 1 and the span must lie in one row.
int VoxelGrid::SpanExtreme(const SpanTable& table, size_t at, int length, bool largest)
{
    int k = 0;
    while ((2 << k) <= length) {
        ++k;
    }
    const std::vector<int>& level = table[static_cast<size_t>(k)];
    const int a = level[at];
    const int b = level[at + static_cast<size_t>(length - (1 << k))];
    return largest ? std::max(a, b) : std::min(a, b);
}

// Height is left out on purpose of the test: a true result says nothing about whether the stamp
// fits between floor and ceiling.
bool VoxelGrid::BoxInColumns(const VoxelStamp& stamp, int oi, int ok) const
{
    return oi >= 0 && ok >= 0 && oi + stamp.nx <= nx && ok + stamp.nz <= nz;
}

int VoxelGrid::FirstBlockedAt(const VoxelStamp& stamp, int oi, int oj, int ok, int& skipTo) const
{
    // Offsets are in range here. A run whose first blocking cell is Y also
    // blocks every level up to Y - y0, so the search may resume above that.
    for (const VoxelStamp::ColumnRun& r : stamp.FilledRuns()) {
        const size_t base = static_cast<size_t>(ny) * static_cast<size_t>((oi + r.x) + nx * (ok + r.z));
        const int blocked = nextBlocked_[base + static_cast<size_t>(oj + r.y0)];
        if (blocked <= oj + r.y1) {
            // For a run from 1 to 3 placed at level 2, covering 3 to 5, a block at 4 gives skipTo
            // 4, since level 3 would still hit it. The result is always above oj, which lets
            // Drop's search advance. Another run may still block at skipTo, so the caller has to
            // test again.
            skipTo = blocked - r.y0 + 1;
            return blocked;
        }
    }
    skipTo = oj;
    return -1;
}

namespace {

// Which side of the edge p -> q the point (rx, rz) lies on in the xz plane
// (positive: left), and whether a point exactly on the edge belongs to the
// triangle on its left. The value is computed from the endpoints in one fixed
// order, so the two triangles that share an edge get exactly opposite values
// and exactly one of them takes a point on it.
struct EdgeSide {
    double value;
    bool ownsTies;
};

EdgeSide Side(engine::Vec3 p, engine::Vec3 q, double rx, double rz)
{
    // Endpoints are ordered by x, then z. For the edge (0, 0) to (1, 1) and the point (0.5, 0.5)
    // both directions give 0, but the forward one owns the tie and the reverse one does not, so
    // one of the two triangles takes the point.
    const bool swapped = q.x < p.x || (q.x == p.x && q.z < p.z);
    const engine::Vec3 s = swapped ? q : p;
    const engine::Vec3 e = swapped ? p : q;
    const double v = (static_cast<double>(e.x) - s.x) * (rz - s.z) - (static_cast<double>(e.z) - s.z) * (rx - s.x);
    return { swapped ? -v : v, !swapped };
}

bool Covers(const EdgeSide& side) { return side.value > 0.0 || (side.value == 0.0 && side.ownsTies); }

}

bool VoxelGrid::ColumnCrossesTriangle(float px, float pz, engine::Vec3 a, engine::Vec3 b, engine::Vec3 c, float& y)
{
    float det = (b.z - c.z) * (a.x - c.x) + (c.x - b.x) * (a.z - c.z);
    // A triangle seen edge-on from above, such as an upright wall, has no single height at this
    // column. Walls are skipped and the crossings come from the sloping and level faces.
    if (std::fabs(det) < 1e-9f) {
        return false;
    }
    // A vertical line through an edge that two triangles share crosses the
    // surface once: counting it for both would flip the parity and lose the
    // whole column (the diagonal of every quad floor of a square trunk).
    // Edges are owned by one side only, the usual fill rule.
    if (Side(a, b, c.x, c.z).value < 0.0) {
        std::swap(b, c);
    }
    const double area = Side(a, b, c.x, c.z).value;
    // The double-precision area can still be zero where the float test above passed; stopping here
    // protects the divisions below.
    if (area <= 0.0) {
        return false;
    }
    const EdgeSide ab = Side(a, b, px, pz), bc = Side(b, c, px, pz), ca = Side(c, a, px, pz);
    if (!Covers(ab) || !Covers(bc) || !Covers(ca)) {
        return false;
    }
    // The value for the edge opposite a corner, over the area, is that corner's weight. For (x, z)
    // corners a (0, 0), b (4, 0), c (0, 4) and the point (1, 1), the area is 16, bc gives 8 and ca
    // gives 4, so the weights are 0.5, 0.25 and 0.25. Heights 1, 1 and 3 then yield 1.5.
    const float wa = static_cast<float>(bc.value / area);
    const float wb = static_cast<float>(ca.value / area);
    y = wa * a.y + wb * b.y + (1.0f - wa - wb) * c.y;
    return true;
}

void VoxelGrid::BuildInsideMask(const Polyhedron& trunk)
{
    // Pass 1: fan-triangulate every face that has an area to offer.
    std::vector<std::array<engine::Vec3, 3>> triangles;
    if (trunk.Faces) {
        for (const Polygon& face : *trunk.Faces) {
            const auto& p = face.Points();
            // A quad yields the triangles 0-1-2 and 0-2-3. The size test also covers faces with
            // fewer than three points, which yield none.
            for (size_t k = 1; p.size() >= 3 && k + 1 < p.size(); ++k) {
                triangles.push_back({ p[0], p[k], p[k + 1] });
            }
        }
    }

    // Pass 2: a vertical line through each column centre enters and leaves
    // the trunk at its crossings; cells between a pair are inside.
    std::vector<float> heights;
    for (int i = 0; i < nx; ++i) {
        for (int j = 0; j < nz; ++j) {
            float px = origin.x + (static_cast<float>(i) + 0.5f) * voxelSize;
            float pz = origin.z + (static_cast<float>(j) + 0.5f) * voxelSize;
            heights.clear();
            for (const auto& t : triangles) {
                float y = 0.0f;
                if (ColumnCrossesTriangle(px, pz, t[0], t[1], t[2], y)) {
                    heights.push_back(y);
                }
            }
            if (heights.size() < 2) {
                continue;
            }
            std::sort(heights.begin(), heights.end());
            for (size_t h = 0; h + 1 < heights.size(); h += 2) {
                // Rounding to nearest keeps the cells whose centre lies between the crossings.
                // With cells of 0.1, crossings 0.06 and 0.24 above the origin round to 1 and 2,
                // leaving cell 1; crossings 0.04 and 0.26 round to 0 and 3, leaving cells 0 to 2.
                int k0 = RoundToInt((heights[h] - origin.y) / voxelSize);
                int k1 = RoundToInt((heights[h + 1] - origin.y) / voxelSize);
                k0 = std::clamp(k0, 0, ny - 1);
                int kLast = std::clamp(k1 - 1, 0, ny - 1);
                for (int k = k0; k <= kLast; ++k) {
                    inside[static_cast<size_t>(Index(i, k, j))] = 1;
                }
            }
        }
    }
}

// Derives what an empty trunk offers: the level where something lands in each column, which is its
// lowest inside cell, and ny for a column with none.
void VoxelGrid::InitSurface()
{
    for (int z = 0; z < nz; ++z) {
        for (int x = 0; x < nx; ++x) {
            int level = ny;
            for (int y = 0; y < ny; ++y) {
                if (inside[static_cast<size_t>(Index(x, y, z))] != 0) {
                    level = y;
                    break;
                }
            }
            surfaceTop[static_cast<size_t>(x + nx * z)] = level;
            columnHasInterior[static_cast<size_t>(x + nx * z)] = level < ny ? 1 : 0;
        }
    }
    // The open top is the level just past the interior when that interior is one unbroken run,
    // otherwise -1. With ny = 6 and levels 1 to 3 inside it is 4; if level 5 is inside too, it is
    // -1.
    openTop_.assign(static_cast<size_t>(nx) * static_cast<size_t>(nz), -1);
    for (int z = 0; z < nz; ++z) {
        for (int x = 0; x < nx; ++x) {
            const int level = surfaceTop[static_cast<size_t>(x + nx * z)];
            int end = level;
            while (end < ny && inside[static_cast<size_t>(Index(x, end, z))] != 0) {
                ++end;
            }
            bool unbroken = level < ny;
            for (int y = end; unbroken && y < ny; ++y) {
                unbroken = inside[static_cast<size_t>(Index(x, y, z))] == 0;
            }
            openTop_[static_cast<size_t>(x + nx * z)] = unbroken ? end : -1;
        }
    }
    // The interior does not change when stamps are committed, so this table is built once. A
    // broken column's -1 pulls down the minimum of any span over it, which makes Drop give up its
    // shortcut there.
    BuildSpanTable(openTop_, openMin_, false);
    allColumnsInterior_ = std::find(columnHasInterior.begin(), columnHasInterior.end(), uint8_t { 0 })
        == columnHasInterior.end();
}

bool VoxelGrid::IsInside(int x, int y, int z) const
{
    if (x < 0 || y < 0 || z < 0 || x >= nx || y >= ny || z >= nz) {
        return false;
    }
    return inside[static_cast<size_t>(Index(x, y, z))] != 0;
}

bool VoxelGrid::IsInsideWorld(engine::Vec3 p) const
{
    // Flooring matters just below the origin: -0.3 cells becomes -1 and is outside, where a plain
    // cast would give cell 0.
    return IsInside(FloorToInt((p.x - origin.x) / voxelSize), FloorToInt((p.y - origin.y) / voxelSize),
        FloorToInt((p.z - origin.z) / voxelSize));
}

bool VoxelGrid::IsOccupied(int x, int y, int z) const
{
    if (x < 0 || y < 0 || z < 0 || x >= nx || y >= ny || z >= nz) {
        // Beyond the grid counts as occupied, though IsInside calls the same place not inside;
        // both answers keep stamps from going there.
        return true;
    }
    return occupied[static_cast<size_t>(Index(x, y, z))] != 0;
}

engine::Vec3 VoxelGrid::CellMin(int x, int y, int z) const
{
    // This is the low corner of the cell; its centre is half a voxel further along each axis.
    return origin + engine::Vec3(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)) * voxelSize;
}

int VoxelGrid::CountInside() const { return static_cast<int>(std::count(inside.begin(), inside.end(), uint8_t { 1 })); }

int VoxelGrid::CountOccupied() const
{
    return static_cast<int>(std::count(occupied.begin(), occupied.end(), uint8_t { 1 }));
}

bool VoxelGrid::CanPlace(const VoxelStamp& stamp, int oi, int oj, int ok) const
{
    // The bounds must be tested first, because FirstBlockedAt indexes its table without checks.
    if (oi < 0 || oj < 0 || ok < 0 || oi + stamp.nx > nx || oj + stamp.ny > ny || ok + stamp.nz > nz) {
        return false;
    }
    int skipTo = 0;
    return FirstBlockedAt(stamp, oi, oj, ok, skipTo) < 0;
}

int VoxelGrid::Drop(const VoxelStamp& stamp, int oi, int ok, int& baseJ) const
{
    // The level is set before any early return, so the caller can read it even when the drop
    // fails.
    baseJ = 0;
    if (oi < 0 || ok < 0 || oi + stamp.nx > nx || ok + stamp.nz > nz) {
        return -1;
    }
    // Once the stamp's top would pass the ceiling the drop has failed; the
    // level reached so far already tells the caller so. The check falls
    // between footprint rows, where the caller's baseJ has always been read.
    // The same walk finds the least room under the open tops: a stamp whose
    // top stays below all of them fits where it meets the surface.
    const int highestBase = ny - stamp.ny;
    // The table of surface maxima is rebuilt on the first drop after a Commit, so several commits
    // in a row cost one rebuild. This const method therefore writes to the grid's cache, and
    // concurrent drops must not share that first call.
    if (levelMaxStale_) {
        BuildSpanTable(surfaceTop, levelMax_, true);
        levelMaxStale_ = false;
    }
    const size_t column = static_cast<size_t>(oi + nx * ok);
    int rowZ = -1;
    int room = std::numeric_limits<int>::max();
    for (const VoxelStamp::FootprintSpan& c : stamp.FootprintSpans()) {
        if (c.z != rowZ) {
            if (baseJ > highestBase) {
                break;
            }
            rowZ = c.z;
        }
        const size_t at = column + static_cast<size_t>(c.x + nx * c.z);
        // A span whose lowest filled cell is 1 over a surface at 3 can sit at base 2. The highest
        // such demand wins, and starting from 0 keeps the stamp above the grid's floor.
        baseJ = std::max(baseJ, SpanExtreme(levelMax_, at, c.length, true) - c.bottom);
        // An open top of 8 and a highest filled cell of 3 leave room 5: base 4 puts that cell at
        // level 7, the last free one.
        room = std::min(room, SpanExtreme(openMin_, at, c.length, false) - c.top);
    }
    // If the walk stopped early, the first condition fails, so a room value taken from only some
    // of the spans is not trusted.
    if (baseJ <= highestBase && baseJ < room) {
        return baseJ;
    }
    // The first level from baseJ up where CanPlace holds, skipping the
    // levels a blocking cell already rules out.
    int oj = baseJ;
    // This search is needed when an interior is broken or too low at baseJ; it can find a higher
    // pocket that the surface levels alone do not show.
    while (oj + stamp.ny <= ny) {
        int skipTo = oj;
        if (FirstBlockedAt(stamp, oi, oj, ok, skipTo) < 0) {
            return oj;
        }
        oj = skipTo;
    }
    return -1;
}

int VoxelGrid::Drop(const VoxelStamp& stamp, int oi, int ok) const
{
    int baseJ = 0;
    return Drop(stamp, oi, ok, baseJ);
}

void VoxelGrid::Commit(const VoxelStamp& stamp, int oi, int oj, int ok)
{
    const auto& cells = stamp.Cells();
    for (int z = 0; z < stamp.nz; ++z) {
        for (int y = 0; y < stamp.ny; ++y) {
            for (int x = 0; x < stamp.nx; ++x) {
                int gx = oi + x, gy = oj + y, gz = ok + z;
                // Filled cells beyond the grid are dropped without a message, so a stamp that
                // sticks out is recorded in part.
                if (cells[static_cast<size_t>(stamp.Index(x, y, z))] != 0 && gx >= 0 && gy >= 0 && gz >= 0 && gx < nx
                    && gy < ny && gz < nz) {
                    occupied[static_cast<size_t>(Index(gx, gy, gz))] = 1;
                    int& high = highestTaken_[static_cast<size_t>(gx + nx * gz)];
                    // The taken maxima only grow here. Freeing a cell would mean recomputing them
                    // for its column and line, since a maximum cannot be undone.
                    high = std::max(high, gy);
                    int& front = frontmostTaken_[static_cast<size_t>(gx + nx * gy)];
                    front = std::max(front, gz);
                }
            }
        }
    }
    levelMaxStale_ = true;
    const auto& top = stamp.TopMap();
    for (int z = 0; z < stamp.nz; ++z) {
        for (int x = 0; x < stamp.nx; ++x) {
            int t = top[static_cast<size_t>(x + stamp.nx * z)];
            // A negative top marks a stamp column without filled cells; its surface and tables
            // stay as they were.
            if (t >= 0 && InColumns(oi + x, ok + z)) {
                int& level = surfaceTop[static_cast<size_t>((oi + x) + nx * (ok + z))];
                // A base of 2 and a top cell of 3 raise the surface to 6, the first level above
                // the stamp. The maximum keeps an already higher surface when the stamp goes in
                // beneath something.
                level = std::max(level, oj + t + 1);
                // The rebuild reads occupancy, so it has to come after the loop above has marked
                // all the stamp's cells.
                RebuildColumn(oi + x, ok + z);
            }
        }
    }
}

float VoxelGrid::UnsupportedFraction(const VoxelStamp& stamp, int oi, int oj, int ok, float maxGapMeters) const
{
    const int g = RoundToInt(maxGapMeters / voxelSize);
    // The cell directly underneath is examined even with no gap allowed, hence the added 1. A gap
    // of 3 cells gives a depth of 4, and a negative gap is treated as 0.
    const int depth = std::max(g, 0) + 1;
    // A column is held when some cell of the gap under it is blocked, below
    // the grid or outside it; the last blocked level under the gap's top
    // tells at once.
    int counted = 0, supported = 0;
    if (BoxInColumns(stamp, oi, ok)) {
        // The usual case, span by span. The cell under a resting level is
        // always blocked (the floor's underside or a taken cell), and in a
        // column of one unbroken interior every cell from there up to the
        // open top is free: a gap within that reach is read from the level.
        const size_t column = static_cast<size_t>(oi + nx * ok);
        for (const VoxelStamp::FootprintSpan& c : stamp.FootprintSpans()) {
            counted += c.length;
            const int high = oj + c.bottom - 1;
            const int low = oj + c.bottom - depth;
            // A gap reaching below level 0 ends on the grid's floor, so the whole span is held.
            if (low < 0 || high >= ny) {
                supported += c.length;
                continue;
            }
            const size_t at = column + static_cast<size_t>(c.x + nx * c.z);
            for (size_t i = at; i < at + static_cast<size_t>(c.length); ++i) {
                const int level = surfaceTop[i];
                const int open = openTop_[i];
                // With a base of 5, a bottom of 0 and a depth of 3, the cells examined are 4 down
                // to 2. A surface level of 3 has its blocked cell at 2, just within reach, so the
                // column is held; a level of 2 would leave it hanging.
                if (open >= 0 && high >= level - 1 && high < open) {
                    supported += level - 1 >= low ? 1 : 0;
                } else {
                    supported += prevBlocked_[static_cast<size_t>(ny) * i + static_cast<size_t>(high)] >= low ? 1 : 0;
                }
            }
        }
        // A stamp without a footprint counts as wholly unsupported, which also avoids dividing by
        // zero.
        return counted == 0 ? 1.0f : 1.0f - static_cast<float>(supported) / static_cast<float>(counted);
    }
    // For a stamp box that leaves the grid sideways, the columns are taken singly; those off the
    // grid count as held.
    for (const VoxelStamp::FootprintColumn& c : stamp.Footprint()) {
        ++counted;
        const int gx = oi + c.x, gz = ok + c.z;
        const int high = oj + c.bottom - 1;
        const int low = oj + c.bottom - depth;
        if (low < 0 || high >= ny || !InColumns(gx, gz)
            || prevBlocked_[static_cast<size_t>(ny) * static_cast<size_t>(gx + nx * gz) + static_cast<size_t>(high)]
                >= low) {
            ++supported;
        }
    }
    if (counted == 0) {
        return 1.0f;
    }
    return 1.0f - static_cast<float>(supported) / static_cast<float>(counted);
}

bool VoxelGrid::RestsOnOccupied(const VoxelStamp& stamp, int oi, int oj, int ok) const
{
    for (const VoxelStamp::FootprintColumn& c : stamp.Footprint()) {
        const int y = oj + c.bottom - 1;
        // Levels below 0 are skipped because IsOccupied would answer true for them, and the trunk
        // floor is not a load to rest on. Since the inside mask is not consulted, blocked cells
        // outside the trunk shape do not count either.
        if (y >= 0 && IsOccupied(oi + c.x, y, ok + c.z)) {
            return true;
        }
    }
    return false;
}

bool VoxelGrid::FootprintOutside(const VoxelStamp& stamp, int oi, int ok) const
{
    // Where all columns have interior and the box lies over the grid, no footprint column can
    // fail, so the walk is skipped.
    if (allColumnsInterior_ && BoxInColumns(stamp, oi, ok)) {
        return false;
    }
    for (const VoxelStamp::FootprintColumn& c : stamp.Footprint()) {
        const int gx = oi + c.x, gz = ok + c.z;
        if (!InColumns(gx, gz) || columnHasInterior[static_cast<size_t>(gx + nx * gz)] == 0) {
            return true;
        }
    }
    return false;
}

int VoxelGrid::SurfaceSpread(const VoxelStamp& stamp, int oi, int ok) const
{
    const auto& footprint = stamp.Footprint();
    if (BoxInColumns(stamp, oi, ok)) {
        // The usual case: every column is over the grid.
        if (footprint.empty()) {
            return 0;
        }
        // The pointer starts at the stamp's corner column, so footprint offsets can be added
        // without a bounds check; BoxInColumns has to hold for that.
        const int* top = surfaceTop.data() + (oi + nx * ok);
        int lo = std::numeric_limits<int>::max(), hi = std::numeric_limits<int>::min();
        for (const VoxelStamp::FootprintColumn& c : footprint) {
            const int level = top[c.x + nx * c.z];
            lo = std::min(lo, level);
            hi = std::max(hi, level);
        }
        // Surface levels 2, 2 and 5 give a spread of 3, and 0 means level ground. The shape of the
        // stamp's own underside plays no part.
        return hi - lo;
    }
    bool any = false;
    int lo = 0, hi = 0;
    for (const VoxelStamp::FootprintColumn& c : footprint) {
        // Columns off the grid have no surface level and are left out; if none remain, the spread
        // is 0.
        if (!InColumns(oi + c.x, ok + c.z)) {
            continue;
        }
        const int level = SurfaceTop(oi + c.x, ok + c.z);
        lo = any ? std::min(lo, level) : level;
        hi = any ? std::max(hi, level) : level;
        any = true;
    }
    return any ? hi - lo : 0;
}

bool VoxelGrid::NothingAbove(const VoxelStamp& stamp, int oi, int oj, int ok) const
{
    for (const VoxelStamp::FootprintColumn& c : stamp.Footprint()) {
        const int gx = oi + c.x, gz = ok + c.z;
        if (!InColumns(gx, gz)) {
            continue;
        }
        // The column's highest taken cell settles it: if that lies below the stamp's top, so do
        // the rest. The stamp's own cells do not count, even after Commit. The floor of 0 keeps
        // the -1 of an untouched column from matching when the stamp lies below the grid.
        if (highestTaken_[static_cast<size_t>(gx + nx * gz)] >= std::max(oj + c.top + 1, 0)) {
            return false;
        }
    }
    return true;
}

bool VoxelGrid::NothingInFront(const VoxelStamp& stamp, int oi, int oj, int ok) const
{
    // Front means towards +z, and the test starts past the stamp's whole box. Something sitting
    // within the box's depth, in a hollow of the shape, is therefore not in front, and neither is
    // the stamp itself once committed.
    const int from = std::max(ok + stamp.nz, 0);
    for (const VoxelStamp::FilledRow& r : stamp.FilledRows()) {
        const int gx = oi + r.x, gy = oj + r.y;
        if (gx < 0 || gy < 0 || gx >= nx || gy >= ny) {
            continue;
        }
        if (frontmostTaken_[static_cast<size_t>(gx + nx * gy)] >= from) {
            return false;
        }
    }
    return true;
}

std::string VoxelGrid::DebugStats() const
{
    int columns = 0, lo = 0, hi = 0;
    long long sum = 0;
    std::array<int, 8> histogram {};
    for (int z = 0; z < nz; ++z) {
        for (int x = 0; x < nx; ++x) {
            if (columnHasInterior[static_cast<size_t>(x + nx * z)] == 0) {
                continue;
            }
            int level = SurfaceTop(x, z);
            lo = columns == 0 ? level : std::min(lo, level);
            hi = columns == 0 ? level : std::max(hi, level);
            sum += level;
            ++columns;
            // Eight equal bands of height: with ny = 20, level 7 gives 56 / 20 = 2. A column
            // filled to the ceiling has level ny and would land in band 8, so it is clamped into
            // the last one.
            int bin = std::clamp(level * 8 / std::max(ny, 1), 0, 7);
            ++histogram[static_cast<size_t>(bin)];
        }
    }
    // Without any interior column the mean is -1, as are the minimum and maximum below; otherwise
    // the division drops the fraction.
    int mean = columns == 0 ? -1 : static_cast<int>(sum / columns);
    if (columns == 0) {
        lo = hi = -1;
    }
    const int insideCells = CountInside();
    // Cubic metres times 1000 are litres: a voxel of 0.05 m holds 0.125 L.
    const float cellLitres = voxelSize * voxelSize * voxelSize * 1000.0f;
    const float insideLitres = static_cast<float>(insideCells) * cellLitres;
    const float gridLitres = static_cast<float>(inside.size()) * cellLitres;
    const float percent = gridLitres > 0.0f ? insideLitres * 100.0f / gridLitres : 0.0f;

    std::string s = "grille=(" + std::to_string(nx) + "," + std::to_string(ny) + "," + std::to_string(nz)
        + ") vs=" + Text(voxelSize) + " | ";
    s += "colonnes avec intérieur=" + std::to_string(columns) + "/" + std::to_string(nx * nz) + " | ";
    s += "surfaceTop min=" + std::to_string(lo) + " max=" + std::to_string(hi) + " ";
    s += "moy=" + std::to_string(mean) + " (sur ny=" + std::to_string(ny) + ") | ";
    s += "histo surfaceTop [bas→haut] : ";
    for (int count : histogram) {
        s += std::to_string(count) + " ";
    }
    s += "| ";
    s += "intérieur=" + std::to_string(insideCells) + " voxels (" + Fixed(insideLitres, 1) + " L) vs pavé englobant "
        + Fixed(gridLitres, 1) + " L ";
    s += "(" + Fixed(percent, 0) + "%)";
    return s;
}

}

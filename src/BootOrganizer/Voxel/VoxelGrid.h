#pragma once

#include "BootOrganizer/Polyhedron.h"
#include "engine/core/Math.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Packing::Voxel {

class VoxelStamp;

// The trunk of one packing run as a box of voxels aligned with the trunk's
// axes (x and z horizontal, y up): which cells lie inside the trunk, which
// are taken by placed items, and at what level each vertical column offers
// its next resting place. It answers the packer's geometric questions about
// a stamp at a cell offset (oi, oj, ok), where stamp cell (x, y, z) lands on
// grid cell (oi + x, oj + y, ok + z). A stamp's footprint is the set of its
// columns that hold a filled cell.
class VoxelGrid {
public:
    // The faces must close the volume as seen along vertical lines.
    VoxelGrid(const Polyhedron& trunk, float voxelSize);

    // Cells.
    int Index(int x, int y, int z) const { return x + nx * (y + ny * z); }
    // False outside the grid.
    bool IsInside(int x, int y, int z) const;
    bool IsInsideWorld(engine::Vec3 point) const;
    // True outside the grid: the outside is never free.
    bool IsOccupied(int x, int y, int z) const;
    engine::Vec3 CellMin(int x, int y, int z) const;
    int CountInside() const;
    int CountOccupied() const;
    // Resting level of column (x, z); ny for a column without interior.
    int SurfaceTop(int x, int z) const { return surfaceTop[static_cast<size_t>(x + nx * z)]; }

    // Placement.
    bool CanPlace(const VoxelStamp& stamp, int oi, int oj, int ok) const;
    // The lowest level at or above the resting surface under the footprint
    // where the stamp fits, or -1. baseJ receives the level at which the
    // stamp's underside meets that surface, so the caller can tell a full
    // column from a low ceiling.
    int Drop(const VoxelStamp& stamp, int oi, int ok, int& baseJ) const;
    int Drop(const VoxelStamp& stamp, int oi, int ok) const;
    void Commit(const VoxelStamp& stamp, int oi, int oj, int ok);

    // Support and clearance.
    // Share of footprint columns with nothing (occupied, outside the trunk or
    // below the grid) within the gap under them; 1 for an empty footprint.
    float UnsupportedFraction(const VoxelStamp& stamp, int oi, int oj, int ok, float maxGapMeters) const;
    bool RestsOnOccupied(const VoxelStamp& stamp, int oi, int oj, int ok) const;
    bool FootprintOutside(const VoxelStamp& stamp, int oi, int ok) const;
    // Largest minus smallest resting level under the footprint.
    int SurfaceSpread(const VoxelStamp& stamp, int oi, int ok) const;
    bool NothingAbove(const VoxelStamp& stamp, int oi, int oj, int ok) const;
    // The front is +z, the side the packer fills last.
    bool NothingInFront(const VoxelStamp& stamp, int oi, int oj, int ok) const;

    // Where the vertical line through (px, pz) crosses triangle abc; points
    // on an edge count.
    static bool ColumnCrossesTriangle(float px, float pz, engine::Vec3 a, engine::Vec3 b, engine::Vec3 c, float& y);

    std::string DebugStats() const;

    float voxelSize { 0.02f };
    int nx { 1 };
    int ny { 1 };
    int nz { 1 };
    engine::Vec3 origin { 0.0f, 0.0f, 0.0f };
    // Flat arrays in stamp cell order; one byte per cell.
    std::vector<uint8_t> inside;
    std::vector<uint8_t> occupied;
    // Indexed x + nx * z; resting levels only rise.
    std::vector<int> surfaceTop;
    std::vector<uint8_t> columnHasInterior;

private:
    void BuildInsideMask(const Polyhedron& trunk);
    void InitSurface();
    void RebuildColumn(int x, int z);
    // First y at or above each cell whose cell is outside the trunk or taken
    // (ny when none), column by column: index y + ny * (x + nx * z). It lets
    // a placement be tested per vertical run of the stamp, and lets Drop
    // skip every level that a run's first blocking cell rules out.
    std::vector<int> nextBlocked_;
    // Last y at or below each cell whose cell is blocked the same way (-1
    // when none), same layout: a support test reads one entry per column.
    std::vector<int> prevBlocked_;
    // Highest taken y of each column (x + nx * z) and frontmost taken z of
    // each row (x + nx * y), -1 when none: the clearance tests read one
    // entry per column or row. Cells are only ever taken, never freed.
    std::vector<int> highestTaken_;
    std::vector<int> frontmostTaken_;
    // Per column (x + nx * z): the first level above the interior when the
    // interior is one unbroken run, else a level below the grid. Taken cells
    // all lie under the resting level, so a stamp lowered onto the resting
    // surface of such columns fits when its top stays under this level.
    std::vector<int> openTop_;
    // Extremes over runs of neighbouring columns along x: table k holds, at
    // x + nx * z, the extreme over columns x to x + 2^k - 1 of row z, so a
    // span of any length reads two entries. The resting levels' table is
    // rebuilt by the first drop after a commit (the grid is used by one
    // thread); the open tops never change.
    using SpanTable = std::vector<std::vector<int>>;
    mutable SpanTable levelMax_;
    mutable bool levelMaxStale_ { true };
    SpanTable openMin_;
    void BuildSpanTable(const std::vector<int>& source, SpanTable& table, bool largest) const;
    static int SpanExtreme(const SpanTable& table, size_t at, int length, bool largest);
    // The whole stamp box at (oi, ok) lies over the grid's columns.
    bool BoxInColumns(const VoxelStamp& stamp, int oi, int ok) const;
    int FirstBlockedAt(const VoxelStamp& stamp, int oi, int oj, int ok, int& skipTo) const;
    // Every column has interior (a boot with a flat floor): a footprint
    // inside the grid is never outside the trunk.
    bool allColumnsInterior_ { false };
    bool InColumns(int x, int z) const { return x >= 0 && z >= 0 && x < nx && z < nz; }
};

}

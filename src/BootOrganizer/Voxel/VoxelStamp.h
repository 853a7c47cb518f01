#pragma once

#include "engine/core/Math.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace Packing::Voxel {

// The shape of one item as a small box of filled and empty cells, one cell
// per voxel of the packing grid. x, y, z run along the item's Width, Height
// (up when standing) and Depth; cell (x, y, z) is at x + nx * (y + ny * z).
//
// Stamps are shared freely (the same object may sit in a Luggage and in the
// packer's best candidate), so they live behind shared_ptr. Resampled and
// Rotated may hand back the stamp itself; the packer never changes a stamp
// once it has read its column maps.
class VoxelStamp : public std::enable_shared_from_this<VoxelStamp> {
public:
    using Permutation = std::array<int, 3>;

    // Each row lists, for the new axes x, y, z, the old axis they take.
    static constexpr std::array<Permutation, 6> AllPermutations { { { 0, 1, 2 }, { 2, 1, 0 }, { 0, 2, 1 }, { 1, 2, 0 },
        { 2, 0, 1 }, { 1, 0, 2 } } };
    // Height stays vertical: standing, and a quarter turn about the vertical.
    static constexpr std::array<Permutation, 2> YawPermutations { { { 0, 1, 2 }, { 2, 1, 0 } } };
    // Laid on another face.
    static constexpr std::array<Permutation, 4> TippedPermutations { { { 0, 2, 1 }, { 1, 2, 0 }, { 2, 0, 1 },
        { 1, 0, 2 } } };

    // An empty stamp; each dimension is raised to at least 1.
    VoxelStamp(int nx, int ny, int nz);

    // Metres to cells: the single-precision quotient rounded half to even,
    // at least 1 (also for a zero, negative, infinite or undefined quotient).
    static int CellCount(float length, float voxelSize);
    // Metres to cells for a box stamp: rounded up, so a drawn box never
    // reaches past its cells; a quotient within a thousandth of a whole
    // number keeps that number, so lengths of whole cells stay exact.
    static int BoxCellCount(float length, float voxelSize);
    // A cell quotient within a thousandth of a whole number, as that number:
    // lengths of whole cells stay whole through single-precision sums.
    static float SnapToWhole(float cells);

    // Cells.
    int Index(int x, int y, int z) const { return x + nx * (y + ny * z); }
    // False for any coordinate outside the stamp.
    bool Get(int x, int y, int z) const;
    // Keeps FilledCount; a write outside the stamp is ignored.
    void Set(int x, int y, int z, bool value);
    int FilledCount() const { return filledCount_; }
    void RecountFilled();
    const std::vector<uint8_t>& Cells() const { return cells_; }

    // Builders.
    // Every cell filled, each side sized by BoxCellCount.
    static std::shared_ptr<VoxelStamp> Box(float width, float height, float depth, float voxelSize);
    // Nearest-cell sampling at cell centres, each axis stretched on its own;
    // the stamp itself when the dimensions are its own.
    std::shared_ptr<VoxelStamp> Resampled(int outX, int outY, int outZ) const;
    // The same shape with its axes relabelled; always a new stamp.
    std::shared_ptr<VoxelStamp> Permuted(const Permutation& perm) const;
    // The shape reversed along each axis marked true; always a new stamp.
    std::shared_ptr<VoxelStamp> Mirrored(const std::array<bool, 3>& axes) const;
    // Turned about its centre by a unit quaternion; the stamp itself when the
    // turn would leave no filled cell.
    std::shared_ptr<VoxelStamp> Rotated(engine::Quat q) const;
    // Fills each column between its lowest and highest filled cell.
    void SolidifyColumns();

    // Stored form: ceil(nx*ny*nz / 8) bytes, cell i at bit (i mod 8) of byte
    // i / 8, least significant bit first; 1 = filled.
    std::vector<uint8_t> ToBits() const;
    // Dimensions raised to at least 1; missing bytes leave cells empty and
    // bytes past the last cell are ignored.
    static std::shared_ptr<VoxelStamp> FromBits(int nx, int ny, int nz, std::span<const uint8_t> bits);

    // Column maps, indexed x + nx * z: lowest (bottom) or highest (top)
    // filled y of each column, -1 for an empty one. Built on first read and
    // kept until SolidifyColumns.
    // WARNING: Set after the first read leaves the maps and the runs below
    // stale; shapes are finished before anyone reads them.
    const std::vector<int>& BottomMap() const;
    const std::vector<int>& TopMap() const;
    std::vector<int> BottomHeightMap() const;
    std::vector<int> TopHeightMap() const;

    // The filled cells as vertical runs: cells y0 to y1 of column (x, z).
    // Built and kept with the column maps; the grid tests a placement run
    // by run instead of cell by cell.
    struct ColumnRun {
        int x, z, y0, y1;
    };
    const std::vector<ColumnRun>& FilledRuns() const;
    // The footprint: each column that holds a filled cell, with its lowest
    // and highest filled y, z-major like the maps. The grid's support and
    // drop questions walk it instead of the whole map.
    struct FootprintColumn {
        int x, z, bottom, top;
    };
    const std::vector<FootprintColumn>& Footprint() const;
    // The footprint again, neighbouring columns along x with the same lowest
    // and highest filled y merged into one span of `length` columns from x.
    struct FootprintSpan {
        int x, z, length, bottom, top;
    };
    const std::vector<FootprintSpan>& FootprintSpans() const;
    // The (x, y) rows that hold a filled cell at any z.
    struct FilledRow {
        int x, y;
    };
    const std::vector<FilledRow>& FilledRows() const;

    // Set at construction and never changed.
    const int nx;
    const int ny;
    const int nz;

private:
    std::shared_ptr<VoxelStamp> Self() const;

    std::vector<uint8_t> cells_;
    int filledCount_ { 0 };
    mutable std::vector<int> bottomMap_;
    mutable std::vector<int> topMap_;
    mutable std::vector<ColumnRun> runs_;
    mutable std::vector<FootprintColumn> footprint_;
    mutable std::vector<FootprintSpan> spans_;
    mutable std::vector<FilledRow> rows_;
    mutable bool mapsBuilt_ { false };
    void BuildMaps() const;
};

}

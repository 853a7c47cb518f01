/*
 * Turns item shapes into cell boxes and reworks them by resampling, turning, mirroring and packing
 * to bits. The builders make a fresh stamp, write its cells_ directly and then set or recount
 * filledCount_, so the count matches the cells when the stamp is handed out. Reading is lazy: the
 * first call for a column map, run list, footprint or row list makes BuildMaps derive them
 * together from the cells and keep them. Shape edits therefore belong before the first such read;
 * SolidifyColumns is the one edit that drops what was kept.
 */
#include "BootOrganizer/Voxel/VoxelStamp.h"

#include <algorithm>
#include <cmath>

namespace Packing::Voxel {

namespace {

    int AtLeastOne(int n) { return n < 1 ? 1 : n; }

    // Floors instead of casting straight away, because a cast rounds toward zero: -0.3 would
    // become cell 0 and count as inside, while the floor gives -1, which Get answers with false.
    int FloorToInt(float v)
    {
        float f = std::floor(v);
        // A degenerate rotation samples nowhere; far points must not overflow the cast.
        if (!(f == f)) {
            return -1;
        }
        f = std::clamp(f, -1.0e9f, 1.0e9f);
        return static_cast<int>(f);
    }

}

// cells_ is sized from the members, already raised to at least 1, so nx, ny and nz must stay
// declared before cells_ in the class. The factors are widened before multiplying so that the
// product is not formed in int.
VoxelStamp::VoxelStamp(int nx_, int ny_, int nz_)
    : nx(AtLeastOne(nx_))
    , ny(AtLeastOne(ny_))
    , nz(AtLeastOne(nz_))
    , cells_(static_cast<size_t>(nx) * static_cast<size_t>(ny) * static_cast<size_t>(nz), 0)
{
}

int VoxelStamp::CellCount(float length, float voxelSize)
{
    float q = length / voxelSize;
    // Catches a zero voxel size as well as undefined input. Without it a NaN would fail both range
    // tests below and reach the cast to int, which is undefined for it.
    if (!std::isfinite(q)) {
        return 1;
    }
    // nearbyint follows the current rounding mode, which by default sends halves to the even
    // neighbour: with voxels of 0.5, a length of 1.25 gives 2.5 and so 2 cells, and 1.75 gives 3.5
    // and so 4.
    float n = std::nearbyint(q);
    if (n < 1.0f) {
        return 1;
    }
    // Past this a stamp or grid could not be allocated anyway.
    if (n > 1.0e9f) {
        return 1000000000;
    }
    return static_cast<int>(n);
}

int VoxelStamp::BoxCellCount(float length, float voxelSize)
{
    const float q = length / voxelSize;
    if (!std::isfinite(q)) {
        return 1;
    }
    // Snapping comes before the ceiling, or rounding noise would add a whole layer of cells: a
    // quotient of 3.0004 stays 3 instead of becoming 4. A real excess still rounds up, so 2.2
    // needs 3 cells where CellCount would give 2.
    const float n = std::ceil(SnapToWhole(q));
    if (n < 1.0f) {
        return 1;
    }
    if (n > 1.0e9f) {
        return 1000000000;
    }
    return static_cast<int>(n);
}

float VoxelStamp::SnapToWhole(float cells)
{
    const float whole = std::nearbyint(cells);
    // Works from both sides: 2.9995 and 3.0004 both become 3, while 3.002 is returned unchanged.
    return std::fabs(cells - whole) <= 0.001f ? whole : cells;
}

bool VoxelStamp::Get(int x, int y, int z) const
{
    if (x < 0 || y < 0 || z < 0 || x >= nx || y >= ny || z >= nz) {
        return false;
    }
    return cells_[static_cast<size_t>(Index(x, y, z))] != 0;
}

void VoxelStamp::Set(int x, int y, int z, bool value)
{
    if (x < 0 || y < 0 || z < 0 || x >= nx || y >= ny || z >= nz) {
        return;
    }
    uint8_t& cell = cells_[static_cast<size_t>(Index(x, y, z))];
    // Writing the value a cell already holds returns early; otherwise filling a cell twice would
    // raise filledCount_ twice.
    if ((cell != 0) == value) {
        return;
    }
    cell = value ? 1 : 0;
    filledCount_ += value ? 1 : -1;
}

void VoxelStamp::RecountFilled()
{
    // Counts bytes equal to 1, although the readers accept anything but 0 as filled. Code that
    // writes cells_ directly must therefore store exactly 0 or 1.
    filledCount_ = static_cast<int>(std::count(cells_.begin(), cells_.end(), uint8_t { 1 }));
}

// Since this method is const, weak_from_this yields a pointer to const, hence the cast. In the
// shared case the caller gets this very object, and a change made through the result changes this
// stamp too. The copy takes over cells and count only and builds its own maps on first read.
std::shared_ptr<VoxelStamp> VoxelStamp::Self() const
{
    // A stamp that no shared_ptr owns (one built on the stack) cannot hand
    // itself out; it hands out an equal copy instead.
    if (auto self = std::const_pointer_cast<VoxelStamp>(weak_from_this().lock())) {
        return self;
    }
    auto copy = std::make_shared<VoxelStamp>(nx, ny, nz);
    copy->cells_ = cells_;
    copy->filledCount_ = filledCount_;
    return copy;
}

std::shared_ptr<VoxelStamp> VoxelStamp::Box(float width, float height, float depth, float voxelSize)
{
    auto stamp = std::make_shared<VoxelStamp>(
        BoxCellCount(width, voxelSize), BoxCellCount(height, voxelSize), BoxCellCount(depth, voxelSize));
    std::fill(stamp->cells_.begin(), stamp->cells_.end(), uint8_t { 1 });
    stamp->filledCount_ = static_cast<int>(stamp->cells_.size());
    return stamp;
}

std::shared_ptr<VoxelStamp> VoxelStamp::Resampled(int outX, int outY, int outZ) const
{
    outX = AtLeastOne(outX);
    outY = AtLeastOne(outY);
    outZ = AtLeastOne(outZ);
    if (outX == nx && outY == ny && outZ == nz) {
        return Self();
    }
    // Source index of new cell i along one axis: floor((i + 0.5) * n / out),
    // multiplied, then divided, in single precision.
    auto sourceIndices = [](int out, int n) {
        std::vector<int> src(static_cast<size_t>(out));
        for (int i = 0; i < out; ++i) {
            // Adding 0.5 samples at cell centres. Stretching 2 cells to 4 gives 0.25, 0.75, 1.25
            // and 1.75, so sources 0, 0, 1, 1. Shrinking 5 to 2 gives 1.25 and 3.75, so sources 1
            // and 3, and the other cells are not looked at. The min below keeps a quotient rounded
            // up to n inside the stamp.
            float t = (static_cast<float>(i) + 0.5f) * static_cast<float>(n);
            t = t / static_cast<float>(out);
            src[static_cast<size_t>(i)] = std::min(n - 1, static_cast<int>(t));
        }
        return src;
    };
    std::vector<int> sx = sourceIndices(outX, nx), sy = sourceIndices(outY, ny), sz = sourceIndices(outZ, nz);
    auto result = std::make_shared<VoxelStamp>(outX, outY, outZ);
    // dst simply counts up, which is right only while the loops run in Index order: x innermost,
    // then y, then z.
    size_t dst = 0;
    for (int k = 0; k < outZ; ++k) {
        for (int j = 0; j < outY; ++j) {
            for (int i = 0; i < outX; ++i) {
                result->cells_[dst++] = cells_[static_cast<size_t>(Index(sx[static_cast<size_t>(i)],
                    sy[static_cast<size_t>(j)], sz[static_cast<size_t>(k)]))];
            }
        }
    }
    result->RecountFilled();
    return result;
}

std::shared_ptr<VoxelStamp> VoxelStamp::Permuted(const Permutation& perm) const
{
    const std::array<int, 3> d { nx, ny, nz };
    // An axis outside 0 to 2 gives back the stamp itself, before the number can be used to index d
    // or old.
    for (int axis : perm) {
        if (axis < 0 || axis > 2) {
            return Self();
        }
    }
    auto result = std::make_shared<VoxelStamp>(d[static_cast<size_t>(perm[0])], d[static_cast<size_t>(perm[1])],
        d[static_cast<size_t>(perm[2])]);
    std::array<int, 3> old {};
    for (int k = 0; k < result->nz; ++k) {
        for (int j = 0; j < result->ny; ++j) {
            for (int i = 0; i < result->nx; ++i) {
                // Each new coordinate is stored under the old axis it came from. With perm {1, 2,
                // 0} a 4x3x2 stamp becomes 3x2x4, and new cell (2, 1, 3) sets old[1] = 2, old[2] =
                // 1 and old[0] = 3, so it reads old cell (3, 2, 1).
                old[static_cast<size_t>(perm[0])] = i;
                old[static_cast<size_t>(perm[1])] = j;
                old[static_cast<size_t>(perm[2])] = k;
                result->cells_[static_cast<size_t>(result->Index(i, j, k))]
                    = cells_[static_cast<size_t>(Index(old[0], old[1], old[2]))];
            }
        }
    }
    result->RecountFilled();
    return result;
}

std::shared_ptr<VoxelStamp> VoxelStamp::Mirrored(const std::array<bool, 3>& axes) const
{
    auto result = std::make_shared<VoxelStamp>(nx, ny, nz);
    for (int k = 0; k < nz; ++k) {
        // A reversed axis of 4 cells reads 3, 2, 1, 0. The dimensions do not change, so one Index
        // serves both source and target.
        const int sk = axes[2] ? nz - 1 - k : k;
        for (int j = 0; j < ny; ++j) {
            const int sj = axes[1] ? ny - 1 - j : j;
            for (int i = 0; i < nx; ++i) {
                const int si = axes[0] ? nx - 1 - i : i;
                result->cells_[static_cast<size_t>(Index(i, j, k))] = cells_[static_cast<size_t>(Index(si, sj, sk))];
            }
        }
    }
    // Mirroring moves cells one to one, so the count carries over without a recount.
    result->filledCount_ = filledCount_;
    return result;
}

std::shared_ptr<VoxelStamp> VoxelStamp::Rotated(engine::Quat q) const
{
    // Pass 1: the bounds of the turned stamp box, centred on the origin.
    const engine::Vec3 h { static_cast<float>(nx) / 2.0f, static_cast<float>(ny) / 2.0f, static_cast<float>(nz) / 2.0f };
    engine::Vec3 lo { 0.0f }, hi { 0.0f };
    bool first = true;
    for (int c = 0; c < 8; ++c) {
        engine::Vec3 corner { (c & 1) ? h.x : -h.x, (c & 2) ? h.y : -h.y, (c & 4) ? h.z : -h.z };
        engine::Vec3 p = q * corner;
        lo = first ? p : glm::min(lo, p);
        hi = first ? p : glm::max(hi, p);
        first = false;
    }
    // Sides are rounded up so the turned box fits: 3.2 becomes 4 cells. The negated comparison
    // also sends NaN to 1, and the upper bound keeps the cast within int.
    auto extent = [](float a, float b) {
        float e = std::ceil(b - a);
        if (!(e >= 1.0f)) {
            return 1;
        }
        return static_cast<int>(std::min(e, 1.0e6f));
    };
    auto result = std::make_shared<VoxelStamp>(extent(lo.x, hi.x), extent(lo.y, hi.y), extent(lo.z, hi.z));

    // Pass 2: sample each new cell centre back in the old stamp.
    const engine::Quat inv = glm::inverse(q);
    for (int k = 0; k < result->nz; ++k) {
        for (int j = 0; j < result->ny; ++j) {
            for (int i = 0; i < result->nx; ++i) {
                engine::Vec3 p { lo.x + static_cast<float>(i) + 0.5f, lo.y + static_cast<float>(j) + 0.5f,
                    lo.z + static_cast<float>(k) + 0.5f };
                // The inverse turn leads back to the old stamp centred on the origin, and adding h
                // moves the origin to its corner, where cells are counted from. Without a turn, 4
                // cells give h = 2 and lo = -2, so cell 0 has its centre at -1.5 and reads 0.5,
                // cell 0 again. Asking each new cell for its source leaves no holes, which pushing
                // old cells forward could.
                engine::Vec3 s = inv * p + h;
                if (Get(FloorToInt(s.x), FloorToInt(s.y), FloorToInt(s.z))) {
                    result->cells_[static_cast<size_t>(result->Index(i, j, k))] = 1;
                }
            }
        }
    }
    result->RecountFilled();
    // A thin shape can slip between the sampled centres. The stamp returned then keeps its old
    // dimensions, not those of the turned bounds.
    if (result->filledCount_ == 0) {
        return Self();
    }
    return result;
}

void VoxelStamp::SolidifyColumns()
{
    for (int z = 0; z < nz; ++z) {
        for (int x = 0; x < nx; ++x) {
            int lowest = -1, highest = -1;
            for (int y = 0; y < ny; ++y) {
                if (cells_[static_cast<size_t>(Index(x, y, z))] != 0) {
                    if (lowest < 0) {
                        lowest = y;
                    }
                    highest = y;
                }
            }
            // A column filled at y = 1 and y = 4 becomes filled from 1 to 4. An empty column has
            // lowest = -1, and the test on it keeps the loop from writing below the stamp.
            for (int y = lowest; lowest >= 0 && y <= highest; ++y) {
                cells_[static_cast<size_t>(Index(x, y, z))] = 1;
            }
        }
    }
    RecountFilled();
    // Everything derived from the old cells goes, and the next reader rebuilds it. References
    // handed out earlier point to these same vectors and see them emptied.
    bottomMap_.clear();
    topMap_.clear();
    runs_.clear();
    footprint_.clear();
    spans_.clear();
    rows_.clear();
    mapsBuilt_ = false;
}

std::vector<uint8_t> VoxelStamp::ToBits() const
{
    // Adding 7 rounds up to whole bytes: 10 cells take 2 bytes, and cell 9 lands in byte 1 at bit
    // 1.
    std::vector<uint8_t> bits((cells_.size() + 7) / 8, 0);
    for (size_t i = 0; i < cells_.size(); ++i) {
        if (cells_[i] != 0) {
            bits[i / 8] = static_cast<uint8_t>(bits[i / 8] | (1u << (i % 8)));
        }
    }
    return bits;
}

std::shared_ptr<VoxelStamp> VoxelStamp::FromBits(int nx_, int ny_, int nz_, std::span<const uint8_t> bits)
{
    auto stamp = std::make_shared<VoxelStamp>(nx_, ny_, nz_);
    const size_t count = std::min(stamp->cells_.size(), bits.size() * 8);
    for (size_t i = 0; i < count; ++i) {
        // Masking with 1 leaves exactly 0 or 1 in the cell, which RecountFilled relies on.
        stamp->cells_[i] = static_cast<uint8_t>((bits[i / 8] >> (i % 8)) & 1u);
    }
    stamp->RecountFilled();
    return stamp;
}

// Scans the cells afresh on each call, whereas BottomMap returns the kept result. The scan climbs
// from y = 0 and stops at the first filled cell; TopHeightMap does the same from above.
std::vector<int> VoxelStamp::BottomHeightMap() const
{
    std::vector<int> map(static_cast<size_t>(nx) * static_cast<size_t>(nz), -1);
    for (int z = 0; z < nz; ++z) {
        for (int x = 0; x < nx; ++x) {
            for (int y = 0; y < ny; ++y) {
                if (cells_[static_cast<size_t>(Index(x, y, z))] != 0) {
                    map[static_cast<size_t>(x + nx * z)] = y;
                    break;
                }
            }
        }
    }
    return map;
}

std::vector<int> VoxelStamp::TopHeightMap() const
{
    std::vector<int> map(static_cast<size_t>(nx) * static_cast<size_t>(nz), -1);
    for (int z = 0; z < nz; ++z) {
        for (int x = 0; x < nx; ++x) {
            for (int y = ny - 1; y >= 0; --y) {
                if (cells_[static_cast<size_t>(Index(x, y, z))] != 0) {
                    map[static_cast<size_t>(x + nx * z)] = y;
                    break;
                }
            }
        }
    }
    return map;
}

void VoxelStamp::BuildMaps() const
{
    if (mapsBuilt_) {
        return;
    }
    // The two height maps come first because the footprint and its spans are read from them below.
    bottomMap_ = BottomHeightMap();
    topMap_ = TopHeightMap();
    runs_.clear();
    footprint_.clear();
    spans_.clear();
    rows_.clear();
    for (int z = 0; z < nz; ++z) {
        for (int x = 0; x < nx; ++x) {
            const int b = bottomMap_[static_cast<size_t>(x + nx * z)];
            if (b >= 0) {
                const int t = topMap_[static_cast<size_t>(x + nx * z)];
                footprint_.push_back({ x, z, b, t });
                FootprintSpan* last = spans_.empty() ? nullptr : &spans_.back();
                // A span grows only if this column directly follows it in the same z row with
                // equal bottom and top. Columns 2, 3 and 4 with bottom 0 and top 5 become one span
                // of length 3; a gap or another height starts a new one.
                if (last != nullptr && last->z == z && last->x + last->length == x && last->bottom == b
                    && last->top == t) {
                    ++last->length;
                } else {
                    spans_.push_back({ x, z, 1, b, t });
                }
            }
            int start = -1;
            // Runs one step past the top so that a run reaching the last cell is closed too; y <
            // ny is tested first, so no cell is read there. With 4 cells filled at 0, 1 and 3, the
            // runs are 0 to 1 and 3 to 3.
            for (int y = 0; y <= ny; ++y) {
                bool filled = y < ny && cells_[static_cast<size_t>(Index(x, y, z))] != 0;
                if (filled && start < 0) {
                    start = y;
                } else if (!filled && start >= 0) {
                    runs_.push_back({ x, z, start, y - 1 });
                    start = -1;
                }
            }
        }
    }
    for (int y = 0; y < ny; ++y) {
        for (int x = 0; x < nx; ++x) {
            bool filled = false;
            // Stops at the first filled z, as one filled cell is enough to list the row, and it is
            // listed once.
            for (int z = 0; z < nz && !filled; ++z) {
                filled = cells_[static_cast<size_t>(Index(x, y, z))] != 0;
            }
            if (filled) {
                rows_.push_back({ x, y });
            }
        }
    }
    mapsBuilt_ = true;
}

const std::vector<int>& VoxelStamp::BottomMap() const
{
    BuildMaps();
    return bottomMap_;
}

const std::vector<int>& VoxelStamp::TopMap() const
{
    BuildMaps();
    return topMap_;
}

const std::vector<VoxelStamp::ColumnRun>& VoxelStamp::FilledRuns() const
{
    BuildMaps();
    return runs_;
}

const std::vector<VoxelStamp::FootprintColumn>& VoxelStamp::Footprint() const
{
    BuildMaps();
    return footprint_;
}

const std::vector<VoxelStamp::FootprintSpan>& VoxelStamp::FootprintSpans() const
{
    BuildMaps();
    return spans_;
}

const std::vector<VoxelStamp::FilledRow>& VoxelStamp::FilledRows() const
{
    BuildMaps();
    return rows_;
}

}

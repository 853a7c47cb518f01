/*
 * Fills a voxelised trunk one item at a time, giving each item the feasible position with the
 * lowest top and never moving it afterwards. BeginRun builds the grid, finds the ramps and sorts
 * the items; each StepRun then sends one item through TryPlace, which scans orientations with
 * EvaluateStamp and commits the winner to the grid. Pack and PackSync drive these same steps, one
 * item per frame or all in one call. Every placement depends on the cells taken before it, so the
 * sort order shapes the result. The ramps, the placement list and the refusal counts belong to the
 * packer and not to the Run, so one packer can carry only one run at a time.
 */
#include "BootOrganizer/Voxel/VoxelPacker.h"

#include "BootOrganizer/Voxel/LogFormat.h"
#include "BootOrganizer/Voxel/VoxelGrid.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace Packing::Voxel {

namespace {

    // The diagnostic switch, one per world.
    struct DebugLogSwitch {
        bool on { false };
    };

    using LogFormat::Fixed;
    using LogFormat::Text;

    std::string Flag(bool b) { return b ? "True" : "False"; }

    std::string Triple(float a, float b, float c)
    {
        return "(" + Fixed(a, 2) + "," + Fixed(b, 2) + "," + Fixed(c, 2) + ")";
    }

    float Component(engine::Vec3 v, int axis) { return axis == 0 ? v.x : (axis == 1 ? v.y : v.z); }

}

const VoxelPacker::Settings VoxelPacker::Settings::Default {};

// Defined after VoxelGrid.h is included, because a unique_ptr can destroy its object only where
// the owned type is complete.
VoxelPacker::Run::Run() = default;
VoxelPacker::Run::~Run() = default;
VoxelPacker::Run::Run(Run&&) noexcept = default;

VoxelPacker::VoxelPacker(const Settings& settings_)
    : settings(settings_)
{
}

// Reads the switch through the pointer lookup, so having no current world, or a world without the
// switch, counts as off.
bool VoxelPacker::DebugLog()
{
    engine::World* world = engine::World::Current();
    if (world == nullptr) {
        return false;
    }
    auto* flag = world->GetService<DebugLogSwitch>();
    return flag != nullptr && flag->on;
}

void VoxelPacker::SetDebugLog(bool on)
{
    engine::World* world = engine::World::Current();
    if (world == nullptr) {
        return;
    }
    world->Service<DebugLogSwitch>().on = on;
}

// Rounds a length to the nearest whole number of cells: 0.045 m with 0.02 m voxels is 2.25, hence
// 2.
int VoxelPacker::Cells(float meters) const
{
    float r = std::nearbyint(meters / settings.voxelSize);
    // Only NaN differs from itself. It must be caught here because the clamp below would let it
    // through, and converting NaN to int is undefined.
    if (!(r == r)) {
        return 0;
    }
    // The clamp keeps the value within the range of int, since converting a larger float is
    // undefined as well.
    return static_cast<int>(std::clamp(r, -1.0e9f, 1.0e9f));
}

// The run.

engine::Routine VoxelPacker::Pack(LuggageList luggageList, Polyhedron trunk, std::shared_ptr<PackedLuggageList> packed,
    std::shared_ptr<LuggageList> notPacked, Progress progress)
{
    // The run lives in the coroutine frame and the inputs are taken by value, so all of it
    // survives the suspensions between items.
    Run run;
    // Lists handed in by the caller are appended to as the run advances, so partial results can be
    // read between frames; a null pointer gets a fresh list.
    run.packed = packed ? std::move(packed) : std::make_shared<PackedLuggageList>();
    run.notPacked = notPacked ? std::move(notPacked) : std::make_shared<LuggageList>();
    BeginRun(run, luggageList, trunk);
    while (StepRun(run, progress)) {
        co_await engine::NextFrame {};
    }
}

// Uses the same steps as Pack without yielding or reporting progress, and passes the layout on to
// the result untouched.
std::shared_ptr<PackingResult> VoxelPacker::PackSync(
    const LuggageList& luggageList, const Polyhedron& trunk, std::shared_ptr<TrunkLayout> layout)
{
    Run run;
    run.packed = std::make_shared<PackedLuggageList>();
    run.notPacked = std::make_shared<LuggageList>();
    BeginRun(run, luggageList, trunk);
    while (StepRun(run, Progress {})) {
    }
    return std::make_shared<PackingResult>(run.packed, run.notPacked, std::move(layout));
}

// Order matters here: DetectSlopes queries the grid to tell ramps from sloped ceilings, so the
// grid must be built first. The list is copied before sorting, which leaves the caller's order as
// it was.
void VoxelPacker::BeginRun(Run& run, const LuggageList& luggageList, const Polyhedron& trunk)
{
    run.grid = std::make_unique<VoxelGrid>(trunk, settings.voxelSize);
    const float trunkMax = TrunkMaxDimension(trunk);
    if (DebugLog()) {
        const size_t faces = trunk.Faces ? trunk.Faces->size() : 0;
        engine::Log::Info("[VoxelPacker] GRILLE : " + std::to_string(faces) + " faces | " + run.grid->DebugStats());
    }
    currentSlopes = DetectSlopes(trunk, *run.grid);
    placements_.clear();
    run.sorted = luggageList;
    SortForPacking(run.sorted, trunkMax);
    run.total = static_cast<int>(run.sorted.size());
    run.next = 0;
}

// Handles one item per call and returns true, even when the item could not be placed. The call
// that finds no item left logs the summary and returns false, so n items take n + 1 calls.
bool VoxelPacker::StepRun(Run& run, const Progress& progress)
{
    if (run.next >= run.sorted.size()) {
        if (DebugLog()) {
            const int insideCells = run.grid->CountInside();
            const int occupiedCells = run.grid->CountOccupied();
            const float vs = run.grid->voxelSize;
            // Cell volume in cubic metres times 1000 gives litres: at 0.02 m a cell is 0.008 L, so
            // 50000 inside cells make 400 L.
            const float litres = static_cast<float>(insideCells) * vs * vs * vs * 1000.0f;
            const float percent
                = insideCells > 0 ? static_cast<float>(occupiedCells) * 100.0f / static_cast<float>(insideCells) : 0.0f;
            engine::Log::Info("[VoxelPacker] RÉSUMÉ : placés=" + std::to_string(run.packed->size()) + "/"
                + std::to_string(run.total) + " | " + "coffre=" + std::to_string(insideCells) + " voxels ("
                + Fixed(litres, 1) + " L) | " + "occupés=" + std::to_string(occupiedCells) + " (" + Fixed(percent, 0)
                + "% du volume utile)");
        }
        return false;
    }
    const std::shared_ptr<Luggage> item = run.sorted[run.next++];
    std::shared_ptr<PackedLuggage> placed;
    // A null entry skips TryPlace, which dereferences its item, and is recorded as not packed.
    if (item && TryPlace(*run.grid, item, placed)) {
        run.packed->push_back(std::move(placed));
    } else {
        run.notPacked->push_back(item);
    }
    if (progress) {
        // Reports the number of items packed, not handled, so the value stands still on a refusal
        // and may end below the total.
        progress(static_cast<int>(run.packed->size()), run.total);
    }
    return true;
}

// Packing order.

int VoxelPacker::SortLuggage(const Luggage& l1, const Luggage& l2, float trunkMaxDimension)
{
    // A negative result packs l1 first. Priority items go last, and among equals in that respect
    // Fragile ones go last; both rules outrank size. The clearance test in EvaluateStamp sees only
    // cells already taken, so the items it applies to depend on coming late.
    if (l1.Priority != l2.Priority) {
        return l1.Priority ? 1 : -1;
    }
    if (l1.Fragile != l2.Fragile) {
        return l1.Fragile ? 1 : -1;
    }
    const BoundingBox& b1 = l1.BoundingBox;
    const BoundingBox& b2 = l2.BoundingBox;
    const float m1 = std::max({ b1.Width, b1.Height, b1.Depth });
    const float m2 = std::max({ b2.Width, b2.Height, b2.Depth });
    // Compares longest sides only. One that exceeds the other by the factor decides at once;
    // closer lengths fall through to the trunk-relative test and then to volume.
    if (m1 >= LENGTH_COMPARISON_FACTOR * m2) {
        return -1;
    }
    if (m2 >= LENGTH_COMPARISON_FACTOR * m1) {
        return 1;
    }
    // Long is measured against the trunk's longest side, so the same pair of items can sort
    // differently in another trunk.
    const bool long1 = m1 >= LONG_LUGGAGE_TRUNK_LENGTH_PERCENT * trunkMaxDimension;
    const bool long2 = m2 >= LONG_LUGGAGE_TRUNK_LENGTH_PERCENT * trunkMaxDimension;
    if (long1 != long2) {
        return long1 ? -1 : 1;
    }
    const float v1 = b1.Volume(), v2 = b2.Volume();
    if (v1 > v2) {
        return -1;
    }
    if (v1 < v2) {
        return 1;
    }
    // Zero leaves the pair in input order, because SortForPacking moves an item only on a strictly
    // negative result.
    return 0;
}

// Takes each item in turn and shifts the ones it should precede up by one. With similar lengths
// and volumes 10, 30, 20, the list becomes 30, 10, 20 and then 30, 20, 10.
void VoxelPacker::SortForPacking(LuggageList& items, float trunkMaxDimension)
{
    // NOTE: the order is not transitive over three items (the length rule),
    // which a library sort may not be given. An insertion sort copes with any
    // comparison and keeps the input order of items that compare equal.
    auto compare = [trunkMaxDimension](const std::shared_ptr<Luggage>& a, const std::shared_ptr<Luggage>& b) {
        // A null entry compares equal to everything, so it never moves forward and no later item
        // moves past it.
        if (!a || !b) {
            return 0;
        }
        return SortLuggage(*a, *b, trunkMaxDimension);
    };
    // Written as i + 1 < size because size() - 1 would wrap around on an empty list.
    for (size_t i = 0; i + 1 < items.size(); ++i) {
        std::shared_ptr<Luggage> t = items[i + 1];
        size_t j = i + 1;
        while (j > 0 && compare(t, items[j - 1]) < 0) {
            items[j] = items[j - 1];
            --j;
        }
        items[j] = std::move(t);
    }
}

// One item.

std::shared_ptr<VoxelStamp> VoxelPacker::BuildStamp(const Luggage& luggage) const
{
    // A stamp carried by the item is used as it is, without the soft shrink. It is shared with the
    // item, so the packer must treat it as read-only.
    if (luggage.Stamp) {
        return luggage.Stamp;
    }
    const BoundingBox& b = luggage.BoundingBox;
    // Soft items claim fewer cells than their box, which lets them squeeze in; TryPlace still
    // records the full box size for the flat orientations.
    if (luggage.Type == Luggage::SOFT) {
        return VoxelStamp::Box(
            b.Width * settings.softShrink, b.Height * settings.softShrink, b.Depth * settings.softShrink, settings.voxelSize);
    }
    return VoxelStamp::Box(b.Width, b.Height, b.Depth, settings.voxelSize);
}

// Tries the passes below in order, with one candidate shared between them, then commits the
// winner. On failure it returns false with placed null and the grid unchanged.
bool VoxelPacker::TryPlace(VoxelGrid& grid, const std::shared_ptr<Luggage>& luggagePtr, std::shared_ptr<PackedLuggage>& placed)
{
    placed.reset();
    diag_ = Diag {};
    const Luggage& luggage = *luggagePtr;
    const BoundingBox& box = luggage.BoundingBox;

    // A box stamp longer than the grid's three extents together is too big
    // in every orientation, tilted ones included (its turned bounds would
    // need a diagonal longer than the grid's); say so without allocating it.
    std::shared_ptr<VoxelStamp> base;
    if (!luggage.Stamp) {
        // This factor must match the shrink in BuildStamp, or the test would measure a different
        // stamp from the one built.
        const float f = luggage.Type == Luggage::SOFT ? settings.softShrink : 1.0f;
        const int longest = std::max({ VoxelStamp::BoxCellCount(box.Width * f, settings.voxelSize),
            VoxelStamp::BoxCellCount(box.Height * f, settings.voxelSize),
            VoxelStamp::BoxCellCount(box.Depth * f, settings.voxelSize) });
        // Summed in 64 bits so large extents cannot overflow. For a 50 x 30 x 40 grid the limit is
        // 120 cells: 120 still goes on to the scans, 121 is refused here.
        if (static_cast<long long>(longest) > static_cast<long long>(grid.nx) + grid.ny + grid.nz) {
            diag_.tooBig = true;
        }
    }
    // When the item is too big, base stays null, every pass is skipped and control falls to the
    // not-placed branch.
    if (!diag_.tooBig) {
        base = BuildStamp(luggage);
    }

    Limits limits;
    const bool rigid = luggage.Rigide;
    if (luggage.Fragile) {
        // The fragile gap wins even over a rigid item's own BridgingGap, while the permitted
        // unsupported share still follows the rigid settings. Clearance is always demanded for
        // fragile items, and for the others only when they have Priority.
        limits.gap = settings.maxGapUnderFragile;
        limits.maxUnsupported
            = rigid ? luggage.BridgingMaxUnsupported.value_or(settings.rigidMaxUnsupported) : settings.maxUnsupported;
        limits.clearance = true;
    } else {
        limits.gap = rigid ? luggage.BridgingGap.value_or(settings.rigidGapUnder) : settings.maxGapUnder;
        limits.maxUnsupported
            = rigid ? luggage.BridgingMaxUnsupported.value_or(settings.rigidMaxUnsupported) : settings.maxUnsupported;
        limits.clearance = luggage.Priority;
    }

    const engine::Vec3 od { box.Width, box.Height, box.Depth };
    Candidate candidate;
    if (base) {
        // Pass 1: standing, and turned a quarter about the vertical.
        Scan(grid, base, od, VoxelStamp::YawPermutations, false, limits, candidate);
        // Pass 2: laid on another face, only when standing found nothing.
        if (luggage.CanRotate && !candidate.found) {
            Scan(grid, base, od, VoxelStamp::TippedPermutations, false, limits, candidate);
        }
        // Pass 3: tilted onto each ramp; may beat what was found flat.
        if (luggage.CanRotate && !currentSlopes.empty()) {
            ScanSlopes(grid, base, limits, candidate);
        }
        // Pass 4: a rigid item may bridge uneven support.
        if (rigid && !candidate.found) {
            // Bridging lifts only the flat-support test. The gap, unsupported-share and clearance
            // limits hold exactly as in the earlier passes.
            Scan(grid, base, od, VoxelStamp::YawPermutations, true, limits, candidate);
            if (!candidate.found && luggage.CanRotate) {
                Scan(grid, base, od, VoxelStamp::TippedPermutations, true, limits, candidate);
            }
        }
    }

    // The counters below add up over all orientations and positions tried for this item, and each
    // refused position is counted under one reason only.
    if (!candidate.found) {
        if (DebugLog()) {
            engine::Log::Info("[VoxelPacker] NON PLACÉ '" + luggage.Name + "' " + "dims="
                + Triple(box.Width, box.Height, box.Depth) + " " + "grille=(" + std::to_string(grid.nx) + ","
                + std::to_string(grid.ny) + "," + std::to_string(grid.nz) + ") vs=(" + Text(grid.voxelSize) + ") | "
                + "tropGrand=" + Flag(diag_.tooBig) + " horsCoffre=" + std::to_string(diag_.outside)
                + " plafond=" + std::to_string(diag_.ceiling) + " " + "collision=" + std::to_string(diag_.collision)
                + " appuiNonPlat=" + std::to_string(diag_.flatRejected) + " " + "porteÀFaux="
                + std::to_string(diag_.unsupported) + " clearance=" + std::to_string(diag_.clearanceRejected) + " "
                + "faisables=" + std::to_string(diag_.feasible));
        }
        return false;
    }

    const VoxelStamp& stamp = *candidate.stamp;
    int spread = 0;
    bool onLuggage = false;
    if (DebugLog()) {
        // Read before Commit, which raises the resting levels under the item; afterwards the
        // spread would describe the item itself and not its support.
        spread = grid.SurfaceSpread(stamp, candidate.oi, candidate.ok);
        onLuggage = grid.RestsOnOccupied(stamp, candidate.oi, candidate.oj, candidate.ok);
    }
    // The only step that changes the grid. Every later item sees these cells as taken.
    grid.Commit(stamp, candidate.oi, candidate.oj, candidate.ok);
    const engine::Vec3 cellOffset { static_cast<float>(candidate.oi), static_cast<float>(candidate.oj),
        static_cast<float>(candidate.ok) };
    // The corner is the stamp's lowest cell in trunk coordinates: offset (3, 0, 5) at 0.02 m lies
    // (0.06, 0, 0.10) m from the grid origin. The sizes already run along the trunk's axes, and
    // Rotation records the turn separately.
    Cuboid placedBox(grid.origin + cellOffset * grid.voxelSize, candidate.size.x, candidate.size.y, candidate.size.z);
    placedBox.Rotation = candidate.rotation;
    placed = std::make_shared<PackedLuggage>(luggagePtr, placedBox);
    placements_.push_back({ candidate.oi, candidate.oj, candidate.ok, candidate.label });
    if (DebugLog()) {
        const float vs = grid.voxelSize;
        engine::Log::Info("[VoxelPacker] PLACÉ '" + luggage.Name + "' canRotate=" + Flag(luggage.CanRotate) + " "
            + "orientation=" + candidate.label + " boxHWD="
            + Triple(placedBox.Width, placedBox.Height, placedBox.Depth) + " " + "stampHWD="
            + Triple(static_cast<float>(stamp.nx) * vs, static_cast<float>(stamp.ny) * vs,
                static_cast<float>(stamp.nz) * vs)
            + " rempli=" + std::to_string(stamp.FilledCount()) + " à y=" + Fixed(placedBox.Origin.y, 2) + " "
            + "| spreadAppui=" + std::to_string(spread) + " (maxSpread=1) surBagage=" + Flag(onLuggage)
            + " rampes=" + std::to_string(currentSlopes.size()));
    }
    return true;
}

// Entry p[i] names the item axis that ends up along trunk axis i, and the stamp, the size and the
// rotation are all derived from that one rule. With p = 2, 1, 0 the item's depth runs along x and
// its width along z.
void VoxelPacker::Scan(const VoxelGrid& grid, const std::shared_ptr<VoxelStamp>& base, engine::Vec3 od,
    std::span<const VoxelStamp::Permutation> table, bool bridging, const Limits& limits, Candidate& candidate)
{
    // The flat-support test only matters in trunks with ramps.
    const bool requireFlat = !bridging && !currentSlopes.empty();
    const std::array<int, 3> dims { base->nx, base->ny, base->nz };
    std::vector<int64_t> seen;
    for (const VoxelStamp::Permutation& p : table) {
        // Orientations that give a stamp of the same dimensions are tried once.
        const int64_t key = static_cast<int64_t>(dims[static_cast<size_t>(p[2])])
            + (static_cast<int64_t>(dims[static_cast<size_t>(p[0])]) << 20)
            + (static_cast<int64_t>(dims[static_cast<size_t>(p[1])]) << 10);
        if (std::find(seen.begin(), seen.end(), key) != seen.end()) {
            continue;
        }
        seen.push_back(key);
        const bool identity = IsIdentity(p);
        const engine::Quat rotation = RotationFromPerm(p);
        // The unturned case reuses the base stamp, so nothing is rebuilt for it.
        std::shared_ptr<VoxelStamp> stamp = identity ? base : OrientedStamp(*base, p, rotation);
        const engine::Vec3 size { Component(od, p[0]), Component(od, p[1]), Component(od, p[2]) };
        const std::string label = identity
            ? std::string("debout")
            : "tourné[" + std::to_string(p[0]) + std::to_string(p[1]) + std::to_string(p[2]) + "]";
        EvaluateStamp(grid, stamp, rotation, size, label, requireFlat, limits, candidate);
    }
}

// Leans every permutation onto every ramp by turning the item's up direction to the ramp's normal.
// The flat-support test is off because resting levels under a tilted item differ by nature.
void VoxelPacker::ScanSlopes(
    const VoxelGrid& grid, const std::shared_ptr<VoxelStamp>& base, const Limits& limits, Candidate& candidate)
{
    for (const engine::Vec3& slope : currentSlopes) {
        const engine::Quat tilt = engine::Math::FromToRotation(engine::Math::Up, slope);
        for (const VoxelStamp::Permutation& p : VoxelStamp::AllPermutations) {
            // The permutation's turn first, then the tilt.
            const engine::Quat q = tilt * RotationFromPerm(p);
            std::shared_ptr<VoxelStamp> stamp = base->Rotated(q);
            const std::string label = p[1] == 1 ? "pente-debout" : "pente-couché";
            // The recorded size is the bounding box of the tilted stamp, which is larger than the
            // item itself.
            const engine::Vec3 size = engine::Vec3(static_cast<float>(stamp->nx), static_cast<float>(stamp->ny),
                                          static_cast<float>(stamp->nz))
                * settings.voxelSize;
            EvaluateStamp(grid, stamp, q, size, label, false, limits, candidate);
        }
    }
}

// Tries every offset at which the stamp's box stays within the grid and updates the candidate only
// when a position beats it. The candidate carries over between calls, so orientations and passes
// compete on one score.
void VoxelPacker::EvaluateStamp(const VoxelGrid& grid, const std::shared_ptr<VoxelStamp>& stampPtr,
    engine::Quat rotation, engine::Vec3 size, const std::string& label, bool requireFlat, const Limits& limits,
    Candidate& candidate)
{
    const VoxelStamp& stamp = *stampPtr;
    if (stamp.nx > grid.nx || stamp.ny > grid.ny || stamp.nz > grid.nz) {
        // One oversized orientation sets this flag for the whole item even if another fits.
        // TryPlace tests it before the scans; after them it only feeds the log.
        diag_.tooBig = true;
        return;
    }
    // At least one cell, since level differences are whole cells: 0.005 m at 0.02 m voxels rounds
    // to 0 and would demand a perfectly level support. The tolerance on top of luggage is never
    // stricter than the one on the trunk floor.
    const int flatCells = std::max(1, Cells(settings.flatSupportTolerance));
    const int stackCells = std::max(flatCells, Cells(settings.stackFlatTolerance));

    // The bound is inclusive so the stamp can touch the far side: 20 cells in a grid of 50 gives
    // offsets 0 to 30, and equal extents give just offset 0.
    for (int oi = 0; oi <= grid.nx - stamp.nx; ++oi) {
        for (int ok = 0; ok <= grid.nz - stamp.nz; ++ok) {
            // Pass 1: lower the stamp onto the resting surface.
            int baseJ = 0;
            const int oj = grid.Drop(stamp, oi, ok, baseJ);
            if (oj < 0) {
                // The order of these tests picks the reported reason. With baseJ 25, a stamp 10
                // high and a grid 30 high, the top would reach 35, so the column counts as full;
                // if the height would suffice, something in between blocked the stamp.
                if (grid.FootprintOutside(stamp, oi, ok)) {
                    ++diag_.outside;
                } else if (baseJ + stamp.ny > grid.ny) {
                    ++diag_.ceiling;
                } else {
                    ++diag_.collision;
                }
                continue;
            }
            // Pass 2: the support and clearance tests, first refusal wins.
            if (requireFlat) {
                const int spread = grid.SurfaceSpread(stamp, oi, ok);
                if (spread > flatCells) {
                    // Asked only once the strict tolerance has failed, because resting on luggage
                    // is the one thing that can widen it.
                    const int allowed = grid.RestsOnOccupied(stamp, oi, oj, ok) ? stackCells : flatCells;
                    if (spread > allowed) {
                        ++diag_.flatRejected;
                        continue;
                    }
                }
            }
            // A share exactly at the limit is accepted.
            if (grid.UnsupportedFraction(stamp, oi, oj, ok, limits.gap) > limits.maxUnsupported) {
                ++diag_.unsupported;
                continue;
            }
            if (limits.clearance && !(grid.NothingAbove(stamp, oi, oj, ok) && grid.NothingInFront(stamp, oi, oj, ok))) {
                ++diag_.clearanceRejected;
                continue;
            }
            // Pass 3: keep the lowest top, then the smallest z, then the smallest x.
            ++diag_.feasible;
            // Packs top, z and x into one integer, 20 bits each for x and z, so a plain comparison
            // ranks top first, then z, then x. A top of 12 at z 3, x 7 beats a top of 13 at z 0, x
            // 0. Using the top and not the resting level lets tall and laid orientations compete
            // fairly.
            const int64_t score = static_cast<int64_t>(oi) | (static_cast<int64_t>(ok) << 20)
                | (static_cast<int64_t>(oj + stamp.ny) << 40);
            // Strictly less, so on a tie the earlier pass or orientation keeps its place.
            if (score < candidate.score) {
                candidate.score = score;
                candidate.stamp = stampPtr;
                candidate.oi = oi;
                candidate.oj = oj;
                candidate.ok = ok;
                candidate.rotation = rotation;
                candidate.size = size;
                candidate.label = label;
                candidate.found = true;
            }
        }
    }
}

// Trunk measures.

std::vector<engine::Vec3> VoxelPacker::DetectSlopes(const Polyhedron& trunk, const VoxelGrid& grid)
{
    // Groups ramp faces by direction so a ramp made of several faces is scanned once. The sum of
    // unit normals gives each face equal weight whatever its area.
    struct Cluster {
        engine::Vec3 sum;
        int count;
    };
    std::vector<Cluster> clusters;
    std::string details;
    const bool log = DebugLog();
    const size_t faceCount = trunk.Faces ? trunk.Faces->size() : 0;
    for (size_t f = 0; f < faceCount; ++f) {
        const Polygon& face = (*trunk.Faces)[f];
        engine::Vec3 n = face.Normal();
        const float length = glm::length(n);
        // A face with almost no area gets a zero normal, which avoids dividing by a length near
        // zero.
        n = length > 1e-5f ? n / length : engine::Vec3 { 0.0f };
        // Folding the normal upward makes the test independent of which way the face points, but
        // it also hides whether the face is floor or ceiling; the interior test below settles
        // that.
        const engine::Vec3 u = n.y < 0.0f ? -n : n;
        // The y of a unit normal is the cosine of its tilt, about 0.87 at 30 degrees, so the upper
        // bound drops nearly level faces and the lower one drops steep ones.
        const bool candidate = u.y >= SLOPE_MIN_UP_Y && u.y <= SLOPE_MAX_UP_Y;
        // Interior just above the face makes a ramp; otherwise it slopes a ceiling.
        const bool ramp = candidate
            && grid.IsInsideWorld(FaceCenter(face) + engine::Vec3 { 0.0f, 1.5f * grid.voxelSize, 0.0f });
        if (log) {
            details += "\n  angle=" + Fixed(engine::Math::Angle(u, engine::Math::Up), 0) + "° " + "up=" + Triple(u.x, u.y, u.z)
                + " " + (!candidate ? "ignorée" : (ramp ? "RAMPE" : "plafond→ignorée"));
        }
        if (!ramp) {
            continue;
        }
        bool merged = false;
        // A face joins the first group within the merge angle, not the nearest one, and shifts
        // that group's mean, so the grouping can depend on face order.
        for (Cluster& c : clusters) {
            const float cl = glm::length(c.sum);
            const engine::Vec3 v = cl > 0.0f ? c.sum / cl : c.sum;
            const float denom = std::sqrt(glm::dot(u, u) * glm::dot(v, v));
            float angle = 0.0f;
            if (denom >= 1e-15f) {
                // Rounding can push the cosine slightly past 1, where acos returns NaN, hence the
                // clamp. The factor turns radians into degrees.
                angle = std::acos(std::clamp(glm::dot(u, v) / denom, -1.0f, 1.0f)) * 57.29578f;
            }
            if (angle < SLOPE_MERGE_ANGLE) {
                c.sum += u;
                c.count += 1;
                merged = true;
                break;
            }
        }
        if (!merged) {
            clusters.push_back({ u, 1 });
        }
    }
    std::vector<engine::Vec3> slopes;
    for (size_t i = 0; i < clusters.size(); ++i) {
        const Cluster& c = clusters[i];
        const float cl = glm::length(c.sum);
        // The sum is brought back to unit length, giving the mean direction: faces at 28 and 32
        // degrees with the same heading, once merged, yield a ramp of 30.
        const engine::Vec3 dir = cl > 0.0f ? c.sum / cl : c.sum;
        slopes.push_back(dir);
        if (log) {
            details += "\n  → rampe " + std::to_string(i) + " : " + Fixed(engine::Math::Angle(dir, engine::Math::Up), 0)
                + "° " + "(moyenne de " + std::to_string(c.count) + " face(s))";
        }
    }
    if (log) {
        engine::Log::Info("[VoxelPacker] DetectSlopes : " + std::to_string(faceCount) + " faces, "
            + std::to_string(slopes.size()) + " rampe(s)." + details);
    }
    return slopes;
}

// The longest side of the axis-aligned bounds, not the diagonal. It serves only as the yardstick
// for long items in SortLuggage.
float VoxelPacker::TrunkMaxDimension(const Polyhedron& trunk)
{
    const auto [lo, hi] = trunk.PointBounds();
    const engine::Vec3 extent = hi - lo;
    return std::max({ extent.x, extent.y, extent.z });
}

// Averages the corner points without weighting by area, and returns the origin for a face without
// points, where the division would fail.
engine::Vec3 VoxelPacker::FaceCenter(const Polygon& face)
{
    const auto& points = face.Points();
    if (points.empty()) {
        return { 0.0f, 0.0f, 0.0f };
    }
    engine::Vec3 sum { 0.0f };
    for (const engine::Vec3& p : points) {
        sum += p;
    }
    return sum / static_cast<float>(points.size());
}

// Orientations.

std::shared_ptr<VoxelStamp> VoxelPacker::OrientedStamp(
    const VoxelStamp& base, const VoxelStamp::Permutation& p, engine::Quat rotation)
{
    // NOTE: relabelling axes alone is a mirror for the three transpositions,
    // while the drawn item turns by a proper rotation. The new axis that
    // receives an item axis turned to minus is reversed, so the searched
    // shape is the drawn one (box stamps are symmetric and do not change).
    std::array<bool, 3> flip {};
    for (size_t i = 0; i < 3; ++i) {
        // Follows the item axis that lands on new axis i. For p = 2, 1, 0 the item's x is sent to
        // minus z, so only flip[2] is set.
        const engine::Vec3 sent = rotation * AxisVec(p[i]);
        flip[i] = Component(sent, static_cast<int>(i)) < 0.0f;
    }
    std::shared_ptr<VoxelStamp> permuted = base.Permuted(p);
    // A completely filled box equals its mirror image, so the extra copy is skipped.
    const bool full = permuted->FilledCount() == permuted->nx * permuted->ny * permuted->nz;
    if (full || (!flip[0] && !flip[1] && !flip[2])) {
        return permuted;
    }
    return permuted->Mirrored(flip);
}

bool VoxelPacker::IsIdentity(const VoxelStamp::Permutation& p) { return p[0] == 0 && p[1] == 1 && p[2] == 2; }

engine::Vec3 VoxelPacker::AxisVec(int axis)
{
    switch (axis) {
    case 0:
        return { 1.0f, 0.0f, 0.0f };
    case 1:
        return { 0.0f, 1.0f, 0.0f };
    default:
        return { 0.0f, 0.0f, 1.0f };
    }
}

// Inverts the permutation, so that q[k] is the trunk axis receiving item axis k, and builds the
// turn from where z and y go. The x axis follows from those two and may come out negative, which
// is what OrientedStamp checks for. Entries outside 0 to 2 are ignored.
engine::Quat VoxelPacker::RotationFromPerm(const VoxelStamp::Permutation& p)
{
    std::array<int, 3> q { 0, 1, 2 };
    for (int i = 0; i < 3; ++i) {
        if (p[static_cast<size_t>(i)] >= 0 && p[static_cast<size_t>(i)] <= 2) {
            q[static_cast<size_t>(p[static_cast<size_t>(i)])] = i;
        }
    }
    return engine::Math::LookRotation(AxisVec(q[2]), AxisVec(q[1]));
}

}

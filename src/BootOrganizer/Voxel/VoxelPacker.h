#pragma once

#include "BootOrganizer/Luggage.h"
#include "BootOrganizer/PackedLuggage.h"
#include "BootOrganizer/PackingResult.h"
#include "BootOrganizer/Polyhedron.h"
#include "BootOrganizer/TrunkLayout.h"
#include "BootOrganizer/Voxel/VoxelStamp.h"
#include "engine/core/Math.h"
#include "engine/core/Routine.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace Packing::Voxel {

class VoxelGrid;

// Packs luggage into a trunk greedily, one item at a time, and never moves
// an item once placed. Items go in a fixed order; each one tries a small set
// of orientations, is lowered onto the resting surface of the trunk grid at
// every horizontal offset, and takes the supported position whose top is
// lowest, then whose z offset is smallest, then whose x offset is smallest.
// The trunk is filled from low z toward +z (the loading opening, which
// items kept within reach must leave clear) and from low x toward +x.
class VoxelPacker {
public:
    struct Settings {
        float voxelSize { 0.02f };
        float maxUnsupported { 0.5f };
        float maxGapUnder { 0.06f };
        float maxGapUnderFragile { 0.03f };
        float softShrink { 0.9f };
        float flatSupportTolerance { 0.005f };
        float stackFlatTolerance { 0.1f };
        float rigidGapUnder { 0.15f };
        float rigidMaxUnsupported { 0.7f };

        static const Settings Default;
    };

    // The best placement of one item so far.
    struct Candidate {
        bool found { false };
        int64_t score { std::numeric_limits<int64_t>::max() };
        std::shared_ptr<VoxelStamp> stamp;
        int oi { 0 };
        int oj { 0 };
        int ok { 0 };
        engine::Quat rotation { 1.0f, 0.0f, 0.0f, 0.0f };
        engine::Vec3 size { 0.0f, 0.0f, 0.0f };
        std::string label;
    };

    // Why positions of one TryPlace were refused, over all its passes.
    struct Diag {
        int outside { 0 };
        int ceiling { 0 };
        int collision { 0 };
        int flatRejected { 0 };
        int unsupported { 0 };
        int clearanceRejected { 0 };
        int feasible { 0 };
        bool tooBig { false };
    };

    // Where and how one item went: its cell offset in the grid and the
    // orientation's label.
    struct Placement {
        int oi { 0 };
        int oj { 0 };
        int ok { 0 };
        std::string label;
    };

    using Progress = std::function<void(int placed, int total)>;

    static constexpr float SLOPE_MIN_UP_Y = 0.5f;
    static constexpr float SLOPE_MAX_UP_Y = 0.996f;
    static constexpr float SLOPE_MERGE_ANGLE = 12.0f;
    static constexpr float LENGTH_COMPARISON_FACTOR = 2.0f;
    static constexpr float LONG_LUGGAGE_TRUNK_LENGTH_PERCENT = 0.9f;

    explicit VoxelPacker(const Settings& settings);

    // A run that handles one item per frame and appends to the two lists.
    // The packer must outlive the routine; the lists and items must not be
    // changed by anyone else until it ends.
    engine::Routine Pack(LuggageList luggageList, Polyhedron trunk, std::shared_ptr<PackedLuggageList> packed,
        std::shared_ptr<LuggageList> notPacked, Progress progress);
    // The same run to its end at once, without progress.
    std::shared_ptr<PackingResult> PackSync(
        const LuggageList& luggageList, const Polyhedron& trunk, std::shared_ptr<TrunkLayout> layout);

    // One item: commits it to the grid and returns true with its placement,
    // or returns false (LastDiag tells why).
    bool TryPlace(VoxelGrid& grid, const std::shared_ptr<Luggage>& luggage, std::shared_ptr<PackedLuggage>& placed);
    const Diag& LastDiag() const { return diag_; }
    // The placements since the last run began, in placement order.
    const std::vector<Placement>& Placements() const { return placements_; }

    // Packing order: negative puts l1 first.
    static int SortLuggage(const Luggage& l1, const Luggage& l2, float trunkMaxDimension);
    // Sorts in place by that order, keeping the input order of equal items.
    static void SortForPacking(LuggageList& items, float trunkMaxDimension);

    // Trunk measures.
    static std::vector<engine::Vec3> DetectSlopes(const Polyhedron& trunk, const VoxelGrid& grid);
    static float TrunkMaxDimension(const Polyhedron& trunk);
    static engine::Vec3 FaceCenter(const Polygon& face);

    // Orientations.
    static bool IsIdentity(const VoxelStamp::Permutation& p);
    // The base stamp turned as RotationFromPerm(p) turns the item: its axes
    // permuted, and reversed where the rotation sends an item axis to minus.
    static std::shared_ptr<VoxelStamp> OrientedStamp(
        const VoxelStamp& base, const VoxelStamp::Permutation& p, engine::Quat rotation);
    // The rotation that sends the item's axes where the permutation puts them.
    static engine::Quat RotationFromPerm(const VoxelStamp::Permutation& p);
    static engine::Vec3 AxisVec(int axis);

    // Ramp directions of the trunk being packed.
    const std::vector<engine::Vec3>& CurrentSlopes() const { return currentSlopes; }
    const Settings& GetSettings() const { return settings; }

    // Diagnostic log lines. The switch lives in the current world, so two
    // worlds in one process do not share it; without a world it reads false.
    static bool DebugLog();
    static void SetDebugLog(bool on);

private:
    // Limits of one item, from its flags.
    struct Limits {
        float gap { 0.0f };
        float maxUnsupported { 0.0f };
        bool clearance { false };
    };
    // One run: what Pack and PackSync step through.
    struct Run {
        std::unique_ptr<VoxelGrid> grid;
        LuggageList sorted;
        size_t next { 0 };
        int total { 0 };
        std::shared_ptr<PackedLuggageList> packed;
        std::shared_ptr<LuggageList> notPacked;
        Run();
        ~Run();
        Run(Run&&) noexcept;
    };

    void BeginRun(Run& run, const LuggageList& luggageList, const Polyhedron& trunk);
    // Tries the next item; false (after the summary line) when none is left.
    bool StepRun(Run& run, const Progress& progress);

    std::shared_ptr<VoxelStamp> BuildStamp(const Luggage& luggage) const;
    void Scan(const VoxelGrid& grid, const std::shared_ptr<VoxelStamp>& base, engine::Vec3 od,
        std::span<const VoxelStamp::Permutation> table, bool bridging, const Limits& limits, Candidate& candidate);
    void ScanSlopes(
        const VoxelGrid& grid, const std::shared_ptr<VoxelStamp>& base, const Limits& limits, Candidate& candidate);
    void EvaluateStamp(const VoxelGrid& grid, const std::shared_ptr<VoxelStamp>& stamp, engine::Quat rotation,
        engine::Vec3 size, const std::string& label, bool requireFlat, const Limits& limits, Candidate& candidate);
    int Cells(float meters) const;

    Settings settings;
    std::vector<engine::Vec3> currentSlopes;
    Diag diag_;
    std::vector<Placement> placements_;
};

}

#include "BootOrganizer/Packing.h"

#include "BootOrganizer/Voxel/VoxelPacker.h"

#include <utility>

namespace Packing {

void Packing::PackLuggage(LuggageList luggageList, std::shared_ptr<TrunkLayout> trunkLayout)
{
    const int g = Generation + 1;
    nbPackageToPack = static_cast<int>(luggageList.size());
    Generation = g;
    StartRoutine(PackLuggageInTrunkLayout(std::move(luggageList), std::move(trunkLayout), g));
}

void Packing::Cancel()
{
    StopAllRoutines();
    Generation += 1;
}

engine::Routine Packing::PackLuggageInTrunkLayout(
    LuggageList luggageList, std::shared_ptr<TrunkLayout> trunkLayout, int g)
{
    if (!trunkLayout || !trunkLayout->polygons || trunkLayout->polygons->empty()) {
        if (g == Generation) {
            packedDone();
        }
        co_return;
    }
    co_await PackWithVoxelEngine(std::move(luggageList), std::move(trunkLayout), g);
}

engine::Routine Packing::PackWithVoxelEngine(LuggageList luggageList, std::shared_ptr<TrunkLayout> trunkLayout, int g)
{
    // Each job fills lists of its own: a result already published keeps its
    // lists, and a superseded job that runs on touches nobody else's.
    auto packed = std::make_shared<PackedLuggageList>();
    auto notPacked = std::make_shared<LuggageList>();
    packedLuggageList = packed;
    notPackedLuggageList = notPacked;

    Voxel::VoxelPacker::SetDebugLog(debugLog);
    Voxel::VoxelPacker::Settings settings = Voxel::VoxelPacker::Settings::Default;
    settings.voxelSize = voxelSize;
    Voxel::VoxelPacker packer(settings);

    // A report carries this job's own count, and only while the job is current.
    const int total = nbPackageToPack;
    auto progress = [this, g, packed, total](int, int) {
        if (g == Generation) {
            objectPacked(static_cast<int>(packed->size()), total);
        }
    };
    co_await packer.Pack(std::move(luggageList), trunkLayout->GetGeometry(), packed, notPacked, progress);

    if (g == Generation) {
        BestPacking = std::make_shared<PackingResult>(packed, notPacked, trunkLayout);
        packedDone();
    }
}

}

#pragma once

#include "BootOrganizer/Luggage.h"
#include "BootOrganizer/PackedLuggage.h"
#include "BootOrganizer/PackingResult.h"
#include "BootOrganizer/TrunkLayout.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Routine.h"

#include <memory>

namespace Packing {

// The scene's one way into the packer. Each PackLuggage call is a job: a
// routine of this component that packs one item per frame, reports progress
// after each item, and publishes its result as BestPacking when it ends.
// Jobs are numbered by Generation, which every PackLuggage and every Cancel
// advances, so a job that was cancelled or superseded reports and publishes
// nothing; it may go on running and fill only its own lists.
//
// Timing, with N >= 1 items and a layout with faces: inside the PackLuggage
// call the grid is built, the first item is tried and objectPacked is raised
// once; each of the next N - 1 frames tries one more item; the frame after
// the last item publishes and raises packedDone. With no face packedDone is
// raised inside the call and BestPacking keeps its value.
class Packing : public engine::Component {
public:
    // Tunables.
    // Cell edge in metres for the packer's grid and box stamps.
    float voxelSize { 0.02f };
    // Turns on the packer's diagnostic log lines for each job.
    bool debugLog { false };
    // Read by the trunk manager: send items without their baked shapes.
    bool forceBoxStamps { false };

    // Events. Each has one listener, which assigns its handler with Set and
    // so replaces the one before. Listeners may not destroy the facade
    // during the call (destruction waits for the end of the frame anyway).
    engine::Event<> packedDone;
    // (items placed so far by this job, items given to it)
    engine::Event<int, int> objectPacked;

    // Starts a job; returns after its first step.
    void PackLuggage(LuggageList luggageList, std::shared_ptr<TrunkLayout> trunkLayout);
    // Stops every job and makes any result still in flight stale.
    void Cancel();

    // Results.
    std::shared_ptr<PackingResult> BestPacking;
    int Generation { 0 };
    // The lists of the newest job that reached the packer.
    std::shared_ptr<PackedLuggageList> packedLuggageList { std::make_shared<PackedLuggageList>() };
    std::shared_ptr<LuggageList> notPackedLuggageList { std::make_shared<LuggageList>() };
    int nbPackageToPack { 0 };

private:
    engine::Routine PackLuggageInTrunkLayout(LuggageList luggageList, std::shared_ptr<TrunkLayout> trunkLayout, int g);
    engine::Routine PackWithVoxelEngine(LuggageList luggageList, std::shared_ptr<TrunkLayout> trunkLayout, int g);
};

}

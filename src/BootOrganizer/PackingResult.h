#pragma once

#include "BootOrganizer/Luggage.h"
#include "BootOrganizer/PackedLuggage.h"
#include "BootOrganizer/TrunkLayout.h"

#include <memory>

namespace Packing {

// What one packing job produced. It keeps the lists its job filled, never
// copies, so a result can be compared by identity with the job's lists.
class PackingResult {
public:
    PackingResult(std::shared_ptr<PackedLuggageList> packedLuggage, std::shared_ptr<LuggageList> notPackedLuggage,
        std::shared_ptr<::Packing::TrunkLayout> trunkLayout)
        : PackedLuggage(std::move(packedLuggage))
        , NotPackedLuggage(std::move(notPackedLuggage))
        , TrunkLayout(std::move(trunkLayout))
    {
    }
    explicit PackingResult(std::shared_ptr<::Packing::TrunkLayout> trunkLayout)
        : PackingResult(std::make_shared<PackedLuggageList>(), std::make_shared<LuggageList>(), std::move(trunkLayout))
    {
    }

    // In placement order.
    std::shared_ptr<PackedLuggageList> PackedLuggage;
    // In packing order.
    std::shared_ptr<LuggageList> NotPackedLuggage;
    std::shared_ptr<::Packing::TrunkLayout> TrunkLayout;
};

}

#pragma once

#include "BootOrganizer/Cuboid.h"
#include "BootOrganizer/Luggage.h"

#include <memory>
#include <vector>

namespace Packing {

// An item the packer placed: the caller's own item and where it went.
class PackedLuggage {
public:
    PackedLuggage(std::shared_ptr<::Packing::Luggage> luggage, Cuboid placedBox)
        : Luggage(std::move(luggage))
        , PlacedBox(placedBox)
    {
    }

    std::shared_ptr<::Packing::Luggage> Luggage;
    Cuboid PlacedBox;
};

using PackedLuggageList = std::vector<std::shared_ptr<PackedLuggage>>;

}

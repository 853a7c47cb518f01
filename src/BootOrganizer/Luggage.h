#pragma once

#include "BootOrganizer/BoundingBox.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Packing {

namespace Voxel {
class VoxelStamp;
}

// One item to pack. Items are shared by reference between the caller, the
// packer and the results; nobody copies one, so the caller finds its own
// item (and its Id) in whatever comes back.
class Luggage {
public:
    enum LuggageType : int {
        SOFT = 0,
        HARD = 1,
    };

    Luggage(::Packing::BoundingBox boundingBox, std::optional<int> id, std::string name, LuggageType type, bool priority,
        bool fragile, std::string picturePath, std::optional<int> modelId, std::optional<int> color)
        : BoundingBox(boundingBox)
        , Id(id)
        , Name(std::move(name))
        , Type(type)
        , Priority(priority)
        , Fragile(fragile)
        , PicturePath(std::move(picturePath))
        , ModelId(modelId)
        , Color(color)
    {
    }

    ::Packing::BoundingBox BoundingBox;
    // The caller's index of the item, carried through untouched.
    std::optional<int> Id;
    std::string Name;
    // A SOFT item without a stamp is packed as a slightly shrunk box.
    LuggageType Type { HARD };
    // Must stay reachable: packed late, nothing above it, nothing in front.
    bool Priority { false };
    bool Fragile { false };
    // When false only the two upright orientations are tried.
    bool CanRotate { true };
    // A rigid item may bridge gaps.
    bool Rigide { false };
    // A rigid item's own gap limit in metres and unsupported share limit.
    std::optional<float> BridgingGap;
    std::optional<float> BridgingMaxUnsupported;
    std::string PicturePath;
    std::optional<int> ModelId;
    // Voxel shape in the item's own axes; none means a box of BoundingBox.
    std::shared_ptr<Voxel::VoxelStamp> Stamp;
    std::optional<int> Color;
};

using LuggageList = std::vector<std::shared_ptr<Luggage>>;

}

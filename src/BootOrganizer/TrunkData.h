#pragma once

#include "AppManagement/Singleton.h"
#include "BootOrganizer/TrunkUserObject.h"
#include "engine/core/Math.h"
#include "engine/ui/UiTypes.h"

#include <optional>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class SceneObject;
}

// A model to spawn: its name, and how to build an instance under a parent.
// An entry without a builder is an empty slot.
struct TemplateObject {
    std::string name;
    std::function<engine::SceneObject&(engine::SceneObject& parent)> instantiate;

    explicit operator bool() const { return static_cast<bool>(instantiate); }
};

// One luggage type: which accessory model and shape its objects use and how
// they may be packed.
struct TrunkAccessoryType {
    std::string name;
    std::string translationTag;
    std::string trunkAccessoryName;
    bool canRotate { false };
    bool rigide { false };
    // Shown for the type in every luggage list and picker. Last, so that a
    // type can be written as a brace list of its names and flags.
    std::optional<engine::ui::Sprite> icon {};
};

// One accessory model placed in the boot, with its baked voxel shape.
struct TrunkAccesory {
    TemplateObject templateObject;
    bool availableInMyLuggages { false };
    std::string name;
    // The built-in luggage object a demo element of this accessory stands for.
    std::string userObjectEquivalent;
    engine::Vec3 dimensions { -1.0f, -1.0f, -1.0f };
    int stampNx { 0 };
    int stampNy { 0 };
    int stampNz { 0 };
    std::vector<uint8_t> stampBits;

    // A baked shape the packer can use: bits present and every cell count
    // above zero.
    bool HasStamp() const { return !stampBits.empty() && stampNx > 0 && stampNy > 0 && stampNz > 0; }
};

struct TrunkAccessoriesStorage {
    float bakeVoxelSize { 0.02f };
    bool solidifyStamps { false };
    std::vector<TrunkAccesory> accesories;
};

// The trunk organiser's luggage catalogue: the built-in luggage objects
// (listed after the user's own ones wherever luggage is chosen), the type
// table a typeID indexes, and the accessory models. The scene sets them.
class TrunkData : public Singleton<TrunkData> {
public:
    std::vector<TrunkUserObject> defaultTrunkUserObjects;
    std::vector<TrunkAccessoryType> trunkAccessoryTypes;
    TrunkAccessoriesStorage trunkAccessories;

    // The first accessory whose name, or else whose template's name, equals
    // `name` ignoring case; both are tried on each entry before the next.
    // Null when none does.
    const TrunkAccesory* GetTrunkAccessory(std::string_view name) const;
    // The first built-in object named `name`, ignoring case; null when none.
    const TrunkUserObject* GetTrunkUserObjectFromDemo(std::string_view name) const;

    // The type at `id`. A stored object may carry an id from an older table,
    // so an id outside it reads as the empty type (no icon, no accessory,
    // no packing flags) rather than indexing past the end.
    const TrunkAccessoryType& GetType(int id) const;
    // Index of the first type whose accessory name equals `name` exactly;
    // the number of types when none does.
    int GetType(std::string_view name) const;
    const std::vector<TrunkAccessoryType>& GetAllTypes() const { return trunkAccessoryTypes; }
    // The model of the type's accessory; null when the id is outside the
    // table or no accessory matches.
    const TemplateObject* GetTemplateFromType(int typeID) const;
};

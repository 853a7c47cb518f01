#pragma once

#include "AppManagement/SerializableDictionary.h"
#include "Vehicles/AnimationStep.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/ui/UiTypes.h"

#include <optional>
#include <string>
#include <vector>

namespace engine {
class ComponentData;
class SceneObject;
}

class ClickableAction;
class TrunkVolume;

// The trunk set-up of a car, authored on its model: per car version, which
// trunk volume each seat layout leaves, the preset demos, the steps that
// bring the car back to rest, what to hide while the organiser is open and
// how every seat folds.

enum class SeatState { USED = 0, NOTAVAILABLE = 1, BACKRESTFOLDED = 2, FULLFOLDED = 3, REMOVED = 4, NB_STATES = 5 };

// Entry i of a row is the state of seat i of that row in this layout.
struct TrunkLayoutSeatsConfiguration {
    std::vector<SeatState> row1;
    std::vector<SeatState> row2;
    std::vector<SeatState> row3;
};

// Walked in authored order only, never looked up by key.
struct LayoutToSeatsDictionary {
    std::vector<std::pair<TrunkLayoutSeatsConfiguration, engine::Ref<TrunkVolume>>> entries;
};

struct SeatDescription {
    // Hidden while the seat is removed.
    engine::Ref<engine::SceneObject> go;
    bool isMovable { false };
    bool isBackRestFoldable { false };
    // Seats of the same row whose backrest folds with this one.
    std::vector<int> backrestFoldableLinked;
    bool isFullFoldable { false };
    std::vector<int> fullFoldableLinked;
    bool isRemovable { false };
    int animationLayerBackFoldable { 0 };
    int animationLayerFullFoldable { 0 };
    std::string backFoldableLowAnimationTrigger;
    std::string fullFoldableLowAnimationTrigger;
    std::string backFoldableHighAnimationTrigger;
    std::string fullFoldableHighAnimationTrigger;
};

// Rows are numbered 0, 1 and 2; a seat index is a position in its row.
struct SeatsDescription {
    std::vector<SeatDescription> row1Seats;
    std::vector<SeatDescription> row2Seats;
    std::vector<SeatDescription> row3Seats;

    // The row's seats; null for a row outside 0 .. 2.
    const std::vector<SeatDescription>* Row(int row) const;
};

// A demo's animation step: a trigger fired only from the listed states.
using CarTrunkDemoAnimation = AnimationStep;

// One accessory of a preset demo, posed in the demo parent's frame.
struct TrunkDemoElt {
    std::string name;
    engine::Vec3 position { 0.0f };
    engine::Quat rotation { 1.0f, 0.0f, 0.0f, 0.0f };
    engine::Vec3 scale { 1.0f, 1.0f, 1.0f };
};

struct TrunkDemo {
    // Translation key of the title, and the demo's name for analytics.
    std::string name;
    std::optional<engine::ui::Sprite> sprite;
    engine::ui::Color spriteColor { engine::ui::White };
    std::vector<engine::Ref<engine::SceneObject>> objsToActivate;
    std::vector<engine::Ref<engine::SceneObject>> objsToDesactivate;
    std::vector<CarTrunkDemoAnimation> animations;
    // The car hotspot blocked while the demo shows.
    engine::Ref<ClickableAction> actionToOverride;
    std::vector<TrunkDemoElt> accessories;
};

struct TrunkConfiguration {
    LayoutToSeatsDictionary layoutToSeats;
    // A demo id is an index here.
    std::vector<TrunkDemo> demos;
    std::vector<CarTrunkDemoAnimation> animationsToReset;
    std::vector<engine::Ref<engine::SceneObject>> objsToHide;
    SeatsDescription seatsDescription;
};

// Car version id (the cleaned lower-case version label) to its set-up; "all"
// serves every version without one of its own.
using TrunkByVersion = SerializableDictionary<std::string, TrunkConfiguration>;

// Model extras readers. Scene objects are node paths from the model root; a
// missing node is logged and left out (a seat's model reads as none). An
// unknown seat state reads as USED. Components on other nodes (volumes,
// hotspots) exist only once the whole model is made, so ReadByVersion leaves
// them to LinkByVersion.
namespace TrunkRecords {

CarTrunkDemoAnimation ReadAnimation(const engine::ComponentData& data);
TrunkConfiguration ReadConfiguration(const engine::ComponentData& data);
// An object whose members are version ids.
TrunkByVersion ReadByVersion(const engine::ComponentData& data);
// Fills in the volumes and hotspots of what ReadByVersion read from `data`.
void LinkByVersion(TrunkByVersion& table, const engine::ComponentData& data);

}

#pragma once

#include "BootOrganizer/Luggage.h"
#include "BootOrganizer/TrunkConfiguration.h"
#include "BootOrganizer/TrunkUserObject.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

#include <string>
#include <vector>

namespace engine {
class Animator;
class ComponentData;
class World;
}
namespace Packing {
class Packing;
}
namespace Packing::Voxel {
class VoxelStamp;
}
class CarAnimated;
class SeatUI;
class TrunkObjectUI;
class TrunkVolume;

// The trunk organiser on a car model: it picks the trunk set-up of the car's
// current version, folds and removes seats, plays the preset demos (object
// switches, animation steps, accessories spawned into the boot one after
// another) and undoes them. Every operation reads the current set-up: the
// one of currentVersion, else the one of "all", else none (and then does
// nothing beyond what it states).
class TrunkManager : public engine::Component {
public:
    // The "TrunkManager" record of model extras: `trunkAnimation`,
    // `trunkByVersion` (version id -> set-up) and the refs `volume` and
    // `parentForDemosObjects`.
    static void Register(engine::World& world);

    // Single-listener events: a listener assigns its handler.
    engine::Event<bool> trunkPackingIsReadyToDisplay;
    engine::Event<> trunkPackingIsDone;
    engine::Event<int, int> trunkObjectPacked;

    TrunkByVersion trunkByVersion;
    // The demo accessories' parent; this object when none.
    engine::Ref<engine::SceneObject> parentForDemosObjects;
    std::vector<engine::Ref<engine::SceneObject>> spawnedElements;
    engine::Ref<CarAnimated> car;
    engine::RoutineHandle fillTrunkRoutine;
    int currentDemo { 0 };
    engine::Ref<TrunkVolume> volume;
    // Opens the boot.
    CarTrunkDemoAnimation trunkAnimation;
    engine::Ref<Packing::Packing> packing;
    Packing::LuggageList luggages;
    std::vector<engine::Ref<engine::SceneObject>> luggagesObj;
    std::vector<engine::Ref<engine::SceneObject>> luggagesDebugObj;
    std::vector<TrunkUserObject> trunkUserObjs;
    std::vector<engine::Ref<TrunkObjectUI>> trunkObjectUIs;
    engine::Vec3 trunkLayoutPos { 0.0f };
    engine::Quat trunkLayoutRotation { 1.0f, 0.0f, 0.0f, 0.0f };
    bool volumeDetached { false };
    int packingGeneration { -1 };
    // The boot shows a preset demo (true) or packed luggage (false).
    bool isDemo { false };
    bool packingCanceled { false };
    std::string currentVersion { "all" };

    // Configurations.
    // Keeps `version` when configured, else falls back to "all", else keeps
    // nothing and logs an error.
    void SetVersion(const std::string& version);
    const std::string& GetVersion() const { return currentVersion; }
    bool IsConfigAvailable() const;
    int GetNBDemos() const;
    const std::vector<TrunkDemo>* GetDemos() const;
    std::vector<engine::Ref<engine::SceneObject>> GetObjectsToHide() const;
    const SeatsDescription* GetSeatsDescription() const;
    const TrunkConfiguration* CurrentConfiguration() const;

    // Seats and boot.
    // Hides what the organiser hides and opens the boot.
    void InitTrunkDisplay();
    void UpdateSeatState(int row, int seat, SeatState state);
    void UpdateSeatAnimation(const SeatDescription& seat, SeatState state, int row);
    // The volume authored for the seat buttons' states, the last match in
    // authored order; none without one. A hidden button, or a layout entry
    // past a row's buttons, never rules a layout out. The volumes of the
    // layouts ruled out on the first two rows are hidden, the chosen one
    // shown.
    void SelectTrunkVolume(const std::vector<engine::Ref<SeatUI>>& row1, const std::vector<engine::Ref<SeatUI>>& row2,
        const std::vector<engine::Ref<SeatUI>>& row3);
    // Brings the boot and seats to rest, undoes every demo's switches and
    // drops the accessories and packed luggage.
    void ResetAnimations();

    // Demos.
    // Shows demo `id`; an id outside the demos clears the shown one.
    void DisplayDemo(int id);
    void ResetFromOtherDemo(int demo);
    void DeleteAccessories();
    void StopDisplayRoutine();

    // Outlines the boot's objects named `name` (ignoring case): the demo's
    // accessories, or the packed luggage on the volume.
    void OutlineObjects(const std::string& name);

    // Packing.
    // One item and one hidden object per unit of the rows, packed into the
    // current volume moved to the world origin. Every way out that leaves
    // nothing to display still ends the screen's wait: progress (0, units),
    // not all added, and the volume back on the car.
    void PackLuggages(const std::vector<TrunkObjectUI*>& rows);
    // The object's baked shape at the facade's cell size; none without a
    // catalogue, a facade or a stamp, and none, with `oversize` set, when a
    // side would take more cells than the trunk grid has (checked before
    // anything is allocated).
    std::shared_ptr<Packing::Voxel::VoxelStamp> BuildResampledStamp(const TrunkUserObject& u, bool* oversize = nullptr) const;
    // Binds the scene's facade once.
    void FindPacking();
    void ObjectPacked(int packed, int total);
    void PackedDone();
    // Puts the volume back where it was before packing moved it.
    void RestoreVolumePose();

    // Sets the trigger when the animator's layer is in one of the step's
    // states; true when it did.
    static bool FireStep(engine::Animator* animator, const CarTrunkDemoAnimation& step, bool log);

protected:
    void Start() override;

private:
    engine::Routine DemoRoutine(int id);
    engine::Routine DisplayLuggageRoutine();
    // Progress (0, units), not all added, and the volume back.
    void EndWithoutDisplay(int units);
    void ClearLuggages();
    // Each started demo holds one blocker on its hotspot until it is undone.
    void ReleaseBlocker();

    engine::Ref<ClickableAction> heldBlocker_;
    // Cells of the trunk grid of the packing being prepared, per axis.
    engine::Vec3 gridCells_ { 0.0f };
    engine::ScopedConnection packedDoneConnection_;
    engine::ScopedConnection objectPackedConnection_;
};

/*
 * Shows a car's boot either with a preset demo or with luggage placed by the packer, using the
 * set-up found for currentVersion. A packing run moves the volume to the world origin, creates
 * hidden objects and matching items, and hands the items over; PackedDone then starts the routine
 * that places and reveals them. Demos and packing results share the handle fillTrunkRoutine, so
 * new work stops the running routine first. The lists luggages, luggagesObj and trunkUserObjs are
 * parallel, with index k standing for the same unit in each. RestoreVolumePose has to follow each
 * detachment of the volume, whichever way the run ends.
 */
#include "BootOrganizer/TrunkManager.h"

#include "AppManagement/Analytics.h"
#include "AppManagement/Outliner.h"
#include "AppManagement/Utils/SceneObjects.h"
#include "BootOrganizer/Packing.h"
#include "BootOrganizer/SeatUI.h"
#include "BootOrganizer/TrunkData.h"
#include "BootOrganizer/TrunkLayout.h"
#include "BootOrganizer/Voxel/VoxelStamp.h"
#include "BootOrganizer/TrunkVolume.h"
#include "Interaction/ClickableAction.h"
#include "UI/TrunkObjectUI.h"
#include "UI/TrunkObjectsDisplayMenu.h"
#include "Vehicles/AnimationStep.h"
#include "Vehicles/CarAnimated.h"
#include "engine/anim/Animator.h"
#include "engine/assets/ComponentData.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/StringUtil.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

namespace {

void SetAll(const std::vector<engine::Ref<engine::SceneObject>>& objects, bool active)
{
    // Empty references are skipped, so one missing object does not keep the rest of the list from
    // being switched.
    for (const auto& o : objects) {
        if (o) {
            o->SetActive(active);
        }
    }
}

// Folding sets the lowering trigger from rest ("Wait") or raised ("High");
// unfolding sets the raising trigger only from "Low".
void Fold(engine::Animator* animator, int layer, const std::string& trigger)
{
    // UpdateSeatAnimation passes null when there is no car or the car has no body animator.
    if (!animator) {
        return;
    }
    auto state = animator->GetCurrentAnimatorStateInfo(layer);
    // A layer in another state, such as "Low", is left alone, so folding a seat that is already
    // down does not set the trigger again.
    if (state.IsName("Wait") || state.IsName("High")) {
        animator->SetTrigger(trigger);
    }
}

void Unfold(engine::Animator* animator, int layer, const std::string& trigger)
{
    // A seat still in "Wait" gets no trigger, which lets UpdateSeatAnimation ask for both layers
    // to be raised without knowing which one was folded.
    if (animator && animator->GetCurrentAnimatorStateInfo(layer).IsName("Low")) {
        animator->SetTrigger(trigger);
    }
}

}

void TrunkManager::Register(engine::World& world)
{
    engine::ComponentRegistry::Of(world).Add(
        "TrunkManager",
        [](engine::SceneObject& object, const engine::ComponentData& fields) -> engine::Component* {
            auto& manager = object.AddComponent<TrunkManager>();
            manager.trunkAnimation = TrunkRecords::ReadAnimation(fields.GetObject("trunkAnimation"));
            manager.trunkByVersion = TrunkRecords::ReadByVersion(fields.GetObject("trunkByVersion"));
            // Without this reference the parent stays empty here and Start puts the owner in its
            // place.
            if (fields.HasRef("parentForDemosObjects")) {
                manager.parentForDemosObjects = fields.ResolveRef("parentForDemosObjects");
            }
            return &manager;
        },
        [](engine::Component& component, const engine::ComponentData& fields) {
            // This second callback works on a component that the first one has built, because
            // GetComponent can find a TrunkVolume only once the other node carries it.
            auto& manager = static_cast<TrunkManager&>(component);
            TrunkRecords::LinkByVersion(manager.trunkByVersion, fields.GetObject("trunkByVersion"));
            if (auto* node = fields.HasRef("volume") ? fields.ResolveRef("volume") : nullptr) {
                manager.volume = node->GetComponent<TrunkVolume>();
            }
        });
}

void TrunkManager::Start()
{
    if (!parentForDemosObjects) {
        parentForDemosObjects = &Owner();
    }
    DeleteAccessories();
    car = Owner().GetComponentInParent<CarAnimated>();
    // The first authored layout gives a starting volume, replacing the one linked at registration,
    // until SelectTrunkVolume chooses by seat state. Without a set-up or layouts, the linked
    // volume stays.
    if (const TrunkConfiguration* config = trunkByVersion.Find(currentVersion)) {
        if (!config->layoutToSeats.entries.empty()) {
            volume = config->layoutToSeats.entries.front().second;
        }
    }
}

// Configurations.

void TrunkManager::SetVersion(const std::string& version)
{
    currentVersion = version;
    if (trunkByVersion.Contains(version)) {
        return;
    }
    // With entries for "v1" and "all", asking for "v2" stores "all", so GetVersion reports the
    // entry in use and not the one requested.
    if (trunkByVersion.Contains("all")) {
        currentVersion = "all";
        return;
    }
    currentVersion.clear();
    engine::Log::Error("[TrunkManager] No trunk configuration for version : " + version);
}

// Null means that neither key has a set-up, and callers have to test for it. The pointer belongs
// to the table, so it should not be held across a wait or a change of trunkByVersion.
const TrunkConfiguration* TrunkManager::CurrentConfiguration() const
{
    if (const TrunkConfiguration* config = trunkByVersion.Find(currentVersion)) {
        return config;
    }
    return trunkByVersion.Find("all");
}

bool TrunkManager::IsConfigAvailable() const
{
    return !trunkByVersion.Empty() && (trunkByVersion.Contains("all") || trunkByVersion.Contains(currentVersion));
}

int TrunkManager::GetNBDemos() const
{
    const TrunkConfiguration* config = CurrentConfiguration();
    return config ? static_cast<int>(config->demos.size()) : 0;
}

const std::vector<TrunkDemo>* TrunkManager::GetDemos() const
{
    // Null means no set-up, while an empty list means a set-up without demos; DisplayDemo treats
    // both as a count of zero.
    const TrunkConfiguration* config = CurrentConfiguration();
    return config ? &config->demos : nullptr;
}

std::vector<engine::Ref<engine::SceneObject>> TrunkManager::GetObjectsToHide() const
{
    const TrunkConfiguration* config = CurrentConfiguration();
    return config ? config->objsToHide : std::vector<engine::Ref<engine::SceneObject>> {};
}

const SeatsDescription* TrunkManager::GetSeatsDescription() const
{
    const TrunkConfiguration* config = CurrentConfiguration();
    return config ? &config->seatsDescription : nullptr;
}

// Seats and boot.

bool TrunkManager::FireStep(engine::Animator* animator, const CarTrunkDemoAnimation& step, bool log)
{
    return FireAnimationStep(animator, step, log);
}

void TrunkManager::InitTrunkDisplay()
{
    engine::Log::Info("[TrunkManager] Init trunk ");
    if (const TrunkConfiguration* config = CurrentConfiguration()) {
        SetAll(config->objsToHide, false);
    }
    // The car is found by Start among the owner's parents and may be absent, in which case the
    // objects are still hidden but no animation is fired.
    if (car && car->bodyAnimator) {
        FireStep(car->bodyAnimator.Get(), trunkAnimation, true);
    }
}

void TrunkManager::UpdateSeatState(int row, int seat, SeatState state)
{
    const SeatsDescription* seats = GetSeatsDescription();
    const std::vector<SeatDescription>* list = seats ? seats->Row(row) : nullptr;
    // An unknown row or seat is ignored. In a row of two seats, indexes 0 and 1 pass and 2 is
    // refused.
    if (!list || seat < 0 || seat >= static_cast<int>(list->size())) {
        return;
    }
    UpdateSeatAnimation((*list)[static_cast<size_t>(seat)], state, row);
}

void TrunkManager::SelectTrunkVolume(const std::vector<engine::Ref<SeatUI>>& row1, const std::vector<engine::Ref<SeatUI>>& row2,
    const std::vector<engine::Ref<SeatUI>>& row3)
{
    // Cleared first, so that a combination of seats matching no layout leaves no volume, and
    // PackLuggages then ends without packing.
    volume = {};
    const TrunkConfiguration* config = CurrentConfiguration();
    if (!config) {
        return;
    }
    auto matches = [](const std::vector<engine::Ref<SeatUI>>& buttons, const std::vector<SeatState>& states) {
        // The shorter list sets the range: with three authored states and two buttons, only the
        // first two are compared. One visible button in a different state is enough to reject the
        // layout.
        for (size_t i = 0; i < states.size() && i < buttons.size(); ++i) {
            const SeatUI* button = buttons[i].Get();
            if (button && button->Owner().ActiveSelf() && button->GetState() != states[i]) {
                return false;
            }
        }
        return true;
    };
    for (const auto& [layout, candidate] : config->layoutToSeats.entries) {
        if (!matches(row1, layout.row1) || !matches(row2, layout.row2)) {
            if (candidate) {
                candidate->Owner().SetActive(false);
            }
            continue;
        }
        // NOTE: a layout ruled out on its third row keeps its volume as it
        // was: only the first two rows decide which volumes are hidden.
        if (!matches(row3, layout.row3)) {
            continue;
        }
        volume = candidate;
        if (candidate) {
            candidate->Owner().SetActive(true);
        }
    }
}

void TrunkManager::UpdateSeatAnimation(const SeatDescription& seat, SeatState state, int row)
{
    // A seat coming back from REMOVED is shown again here, while the default case below raises its
    // backrest.
    if (seat.go) {
        seat.go->SetActive(state != SeatState::REMOVED);
    }
    engine::Animator* body = car ? car->bodyAnimator.Get() : nullptr;
    // Seat movement can live in the body animator and in the row's own animators, so the usable
    // ones are gathered once and each receives the same triggers.
    std::vector<engine::Animator*> rowAnimators;
    if (car) {
        if (const AnimatorList* list = car->seatAnimators.Find(row)) {
            for (const auto& a : list->animators) {
                if (a) {
                    rowAnimators.push_back(a.Get());
                }
            }
        }
    }
    // Fold tests each animator's state separately, so one that is already low is skipped while the
    // others still move.
    auto foldEverywhere = [&](int layer, const std::string& trigger) {
        Fold(body, layer, trigger);
        for (engine::Animator* a : rowAnimators) {
            Fold(a, layer, trigger);
        }
    };
    switch (state) {
    case SeatState::BACKRESTFOLDED:
    case SeatState::REMOVED:
        // A removed seat only lowers its backrest; hiding its model does the rest.
        foldEverywhere(seat.animationLayerBackFoldable, seat.backFoldableLowAnimationTrigger);
        break;
    case SeatState::FULLFOLDED:
        // A full fold needs both layers: the backrest goes down on one and the whole seat folds on
        // the other.
        foldEverywhere(seat.animationLayerBackFoldable, seat.backFoldableLowAnimationTrigger);
        foldEverywhere(seat.animationLayerFullFoldable, seat.fullFoldableLowAnimationTrigger);
        break;
    default:
        // The previous state is not passed in, so both layers are asked to rise and Unfold acts
        // just on those that are "Low".
        Unfold(body, seat.animationLayerBackFoldable, seat.backFoldableHighAnimationTrigger);
        Unfold(body, seat.animationLayerFullFoldable, seat.fullFoldableHighAnimationTrigger);
        for (engine::Animator* a : rowAnimators) {
            Unfold(a, seat.animationLayerBackFoldable, seat.backFoldableHighAnimationTrigger);
            Unfold(a, seat.animationLayerFullFoldable, seat.fullFoldableHighAnimationTrigger);
        }
        break;
    }
}

void TrunkManager::ResetAnimations()
{
    DeleteAccessories();
    // The override goes before the set-up is looked up, so the hotspot is released even when the
    // current version has none.
    ReleaseBlocker();
    if (const TrunkConfiguration* config = CurrentConfiguration()) {
        for (const CarTrunkDemoAnimation& step : config->animationsToReset) {
            if (car && car->bodyAnimator) {
                FireStep(car->bodyAnimator.Get(), step, true);
            }
            if (car) {
                for (const auto& [row, list] : car->seatAnimators) {
                    for (const auto& a : list.animators) {
                        FireStep(a.Get(), step, false);
                    }
                }
            }
        }
        // Undoes the switches of every demo, not just currentDemo. Within a demo the hiding comes
        // second, so an object in both lists ends hidden; between demos, the later one in the list
        // decides.
        for (const TrunkDemo& demo : config->demos) {
            SetAll(demo.objsToDesactivate, true);
            SetAll(demo.objsToActivate, false);
        }
    }
    // Kept outside the set-up test, so packed luggage is removed even when no configuration is
    // found.
    ClearLuggages();
}

void TrunkManager::ClearLuggages()
{
    // The parallel lists are emptied together, because a leftover entry in one would shift index k
    // against the others in the next packing.
    luggages.clear();
    trunkUserObjs.clear();
    for (auto* list : { &luggagesObj, &luggagesDebugObj }) {
        for (const auto& o : *list) {
            // A unit whose type has no template has an empty entry here, kept to preserve the
            // index, so there may be nothing to destroy.
            if (o) {
                GetWorld().Destroy(*o);
            }
        }
        list->clear();
    }
}

// Demos.

void TrunkManager::DisplayDemo(int id)
{
    if (!TrunkData::instance()) {
        return;
    }
    const std::vector<TrunkDemo>* demos = GetDemos();
    const int count = demos ? static_cast<int>(demos->size()) : 0;
    // The shown demo is undone before the new one applies its switches, because both may touch the
    // same objects. currentDemo starts at 0, so the first call also puts demo 0's objects at rest.
    if (currentDemo >= 0 && currentDemo < count) {
        ResetFromOtherDemo(currentDemo);
    }
    DeleteAccessories();
    // With no demos the count is 0, so any id takes this path and just clears.
    if (id < 0 || id >= count) {
        // A cleared demo must not keep spawning into the boot it just emptied.
        if (isDemo && fillTrunkRoutine) {
            // The isDemo test spares a routine that is displaying packed luggage, which uses the
            // same handle.
            StopRoutine(fillTrunkRoutine);
            fillTrunkRoutine = {};
        }
        return;
    }
    if (fillTrunkRoutine) {
        StopRoutine(fillTrunkRoutine);
        DeleteAccessories();
    }
    // Both values are set before the routine starts: OutlineObjects uses isDemo to choose where it
    // searches, and the next DisplayDemo uses currentDemo to know what to undo.
    isDemo = true;
    currentDemo = id;
    fillTrunkRoutine = StartRoutine(DemoRoutine(id));
}

engine::Routine TrunkManager::DemoRoutine(int id)
{
    const std::vector<TrunkDemo>* demos = GetDemos();
    if (!demos || id < 0 || id >= static_cast<int>(demos->size())) {
        co_return;
    }
    // A copy: the table may be re-read while the routine waits.
    const TrunkDemo demo = (*demos)[static_cast<size_t>(id)];
    engine::Log::Info("[TrunkManager] Display demo : " + std::to_string(id));
    if (auto* analytics = Analytics::instance()) {
        analytics->AddBootOrganizerDemoEvent(car ? car->carId : std::string {}, demo.name);
    }
    SetAll(demo.objsToDesactivate, false);
    SetAll(demo.objsToActivate, true);
    // Runs after the demo's own switches, so an object that the demo activates but the set-up
    // lists in objsToHide ends hidden.
    InitTrunkDisplay();

    // Becomes true once any step sets a trigger. The |= form still calls FireStep for each
    // animator; a short-circuiting || would stop firing after the first success.
    bool launched = false;
    for (const CarTrunkDemoAnimation& step : demo.animations) {
        if (car && car->bodyAnimator) {
            launched |= FireStep(car->bodyAnimator.Get(), step, true);
        }
        if (car) {
            for (const auto& [row, list] : car->seatAnimators) {
                for (const auto& a : list.animators) {
                    launched |= FireStep(a.Get(), step, true);
                }
            }
        }
    }
    if (demo.actionToOverride) {
        // A blocker still held is removed before another is added, so that each AddOverride is
        // paired with one RemoveOverride.
        ReleaseBlocker();
        demo.actionToOverride->AddOverride();
        heldBlocker_ = demo.actionToOverride;
    }
    // Gives the seats and boot two seconds to move before accessories appear; when no demo step
    // fired, spawning begins at once.
    if (launched) {
        co_await engine::Seconds { 2.0f };
    }

    std::vector<const TrunkUserObject*> userObjs;
    for (const TrunkDemoElt& elt : demo.accessories) {
        // The catalogue is looked up again for each accessory because the routine waits between
        // them and the instance may be gone by then.
        TrunkData* data = TrunkData::instance();
        const TrunkAccesory* accessory = data ? data->GetTrunkAccessory(elt.name) : nullptr;
        if (!accessory || !accessory->templateObject || !parentForDemosObjects) {
            continue;
        }
        engine::SceneObject& spawned = accessory->templateObject.instantiate(*parentForDemosObjects);
        // OutlineObjects finds objects by this name, so the spawned copy carries the user object's
        // name and not the template's.
        spawned.SetName(accessory->userObjectEquivalent);
        auto& t = spawned.GetTransform();
        t.SetLocalPosition(elt.position);
        t.SetLocalRotation(elt.rotation);
        t.SetLocalScale(elt.scale);
        // Recorded before the wait below, so that stopping the routine there still leaves the
        // object where DeleteAccessories can find it.
        spawnedElements.emplace_back(&spawned);
        userObjs.push_back(data->GetTrunkUserObjectFromDemo(accessory->userObjectEquivalent));
        co_await engine::Seconds { 0.2f };
    }
    if (auto* list = GetWorld().FindObjectOfType<TrunkObjectsDisplayMenu>(true)) {
        // The second list holds objects that did not fit, and a preset demo has none.
        list->UpdateButtons(userObjs, {});
        list->OpenMenu();
    } else {
        engine::Log::Warning("[TrunkManager] No TrunkObjectsDisplayMenu found in scene");
    }
    // Emptied at the end so that later calls do not try to stop a routine that has finished.
    fillTrunkRoutine = {};
}

void TrunkManager::ResetFromOtherDemo(int demo)
{
    const std::vector<TrunkDemo>* demos = GetDemos();
    if (!demos || demo < 0 || demo >= static_cast<int>(demos->size())) {
        return;
    }
    const TrunkDemo& d = (*demos)[static_cast<size_t>(demo)];
    SetAll(d.objsToDesactivate, true);
    SetAll(d.objsToActivate, false);
    // The blocker is released only if it belongs to the demo being undone; one held for another
    // action stays.
    if (heldBlocker_ && heldBlocker_ == d.actionToOverride) {
        ReleaseBlocker();
    }
}

void TrunkManager::ReleaseBlocker()
{
    if (heldBlocker_) {
        heldBlocker_->RemoveOverride();
    }
    // Emptying the reference makes a repeated call harmless: the override is removed once per
    // acquisition.
    heldBlocker_ = {};
}

void TrunkManager::DeleteAccessories()
{
    for (const auto& o : spawnedElements) {
        if (o) {
            GetWorld().Destroy(*o);
        }
    }
    // Emptied after the destruction, so the many callers can ask for this again without destroying
    // anything twice.
    spawnedElements.clear();
}

void TrunkManager::StopDisplayRoutine()
{
    if (fillTrunkRoutine) {
        StopRoutine(fillTrunkRoutine);
    }
    fillTrunkRoutine = {};
    // The packer itself is not stopped here. This flag makes PackedDone drop a result that arrives
    // later, until PackLuggages clears it.
    packingCanceled = true;
    // A stopped display routine never reaches its own restore, so the volume would otherwise stay
    // at the world origin.
    RestoreVolumePose();
}

void TrunkManager::OutlineObjects(const std::string& name)
{
    Outliner* outliner = Outliner::instance();
    engine::SceneObject* holder = isDemo ? &Owner() : (volume ? &volume->Owner() : nullptr);
    if (!outliner || !holder) {
        return;
    }
    // Walks a snapshot, so the loop stays valid even if outlining changes the children. All
    // matches are outlined, so two units with the same name both light up.
    for (engine::SceneObject* child : holder->ChildrenSnapshot()) {
        if (engine::StringUtil::EqualsNoCase(child->Name(), name)) {
            outliner->OutlineEffect(child, true);
        }
    }
}

// Packing.

void TrunkManager::FindPacking()
{
    if (packing) {
        return;
    }
    // If the scene has no facade yet, packing stays empty and the next PackLuggages looks again.
    // The handlers capture this, so the connections are kept as members and must not outlive the
    // manager.
    if (auto* facade = GetWorld().FindObjectOfType<Packing::Packing>()) {
        packing = facade;
        packedDoneConnection_ = facade->packedDone.Set([this] { PackedDone(); });
        objectPackedConnection_ = facade->objectPacked.Set([this](int packed, int total) { ObjectPacked(packed, total); });
    }
}

void TrunkManager::PackLuggages(const std::vector<TrunkObjectUI*>& rows)
{
    FindPacking();
    if (fillTrunkRoutine) {
        StopRoutine(fillTrunkRoutine);
    }
    fillTrunkRoutine = {};
    // Has to come before the pose is saved below. If an earlier run left the volume detached,
    // saving first would record the world origin as its place on the car.
    RestoreVolumePose();
    if (packing) {
        packing->Cancel();
    }
    isDemo = false;
    packingCanceled = false;
    ClearLuggages();

    // Counted ahead so that the early exits can report a total. Negative quantities count as zero:
    // 2, -1 and 3 give 5, matching the number of units the loop below creates.
    int units = 0;
    for (const TrunkObjectUI* row : rows) {
        units += row ? std::max(0, row->GetQty()) : 0;
    }
    TrunkData* data = TrunkData::instance();
    if (!car || !volume || !packing || !data) {
        EndWithoutDisplay(units);
        return;
    }
    InitTrunkDisplay();

    // The volume sits at the world origin while packing, so the trunk grid,
    // the units and the placed boxes share one frame.
    auto& vt = volume->GetTransform();
    // Saved before the parent and pose change, since RestoreVolumePose has no other record of
    // where the volume was.
    trunkLayoutPos = vt.Position();
    trunkLayoutRotation = vt.Rotation();
    volume->Owner().SetParent(nullptr);
    volumeDetached = true;
    vt.SetLocalScale(engine::Vec3(1.0f));
    vt.SetPosition(engine::Vec3(0.0f));
    vt.SetRotation(engine::Quat(1.0f, 0.0f, 0.0f, 0.0f));
    auto layout = std::make_shared<Packing::TrunkLayout>();
    layout->polygons = std::make_shared<Packing::PolygonList>(volume->BuildPolygons());
    // The volume is already detached here, so leaving through EndWithoutDisplay is what puts it
    // back.
    if (layout->polygons->empty()) {
        EndWithoutDisplay(units);
        return;
    }
    // Cells are counted with the same function and voxel size as in BuildResampledStamp, so the
    // two counts can be compared directly.
    const auto [lo, hi] = layout->GetGeometry().PointBounds();
    gridCells_ = { static_cast<float>(Packing::Voxel::VoxelStamp::CellCount(hi.x - lo.x, packing->voxelSize)),
        static_cast<float>(Packing::Voxel::VoxelStamp::CellCount(hi.y - lo.y, packing->voxelSize)),
        static_cast<float>(Packing::Voxel::VoxelStamp::CellCount(hi.z - lo.z, packing->voxelSize)) };

    // Units refused before packing stay in the lists, hidden, and are
    // destroyed with the other misfits when the result is shown.
    Packing::LuggageList toPack;
    for (TrunkObjectUI* row : rows) {
        if (!row) {
            continue;
        }
        const TrunkUserObject& u = row->GetUserObject();
        const TemplateObject* model = data->GetTemplateFromType(u.typeID);
        for (int q = 0; q < row->GetQty(); ++q) {
            // The unit's index in the parallel lists also becomes the item's Id, by which
            // DisplayLuggageRoutine finds the object again.
            const int k = static_cast<int>(luggages.size());
            engine::SceneObject* object = nullptr;
            // Without a template the item is still packed, but its object stays null, so the
            // display routine skips it and reports it as not added.
            if (model && *model) {
                object = &model->instantiate(volume->Owner());
                object->SetActive(false);
                object->SetName(u.name);
                auto& t = object->GetTransform();
                Utils::WorldBox b = Utils::SceneObjects::GetBoundsFromMesh(*object);
                engine::Vec3 scale = t.LocalScale();
                // Extents are half sizes, hence the factor 2. A side of 0.6 with an extent of 0.2
                // and scale 1 gives 0.6 / 0.4 = 1.5. A flat axis keeps its scale, which avoids a
                // division by zero.
                for (int a = 0; a < 3; ++a) {
                    if (b.extents[a] > 0.0f) {
                        scale[a] = u.dimensions[a] / (2.0f * b.extents[a]) * scale[a];
                    }
                }
                t.SetLocalScale(scale);
                // Measured again because scaling can move the centre. The shift then puts the low
                // corner at the origin: a 0.6 side is centred on 0.3 and spans 0 to 0.6.
                b = Utils::SceneObjects::GetBoundsFromMesh(*object);
                t.SetPosition(t.Position() + u.dimensions * 0.5f - b.center);
            }
            auto luggage = std::make_shared<Packing::Luggage>(Packing::BoundingBox(u.dimensions.x, u.dimensions.y, u.dimensions.z), k,
                u.name, Packing::Luggage::HARD, false, false, "", u.typeID, std::nullopt);
            const TrunkAccessoryType& type = data->GetType(u.typeID);
            luggage->CanRotate = type.canRotate;
            luggage->Rigide = type.rigide;
            bool oversize = false;
            // With forceBoxStamps the item keeps no stamp and the oversize test is not run, so it
            // goes to the packer as it is. A null stamp without oversize is also still packed.
            if (!packing->forceBoxStamps) {
                luggage->Stamp = BuildResampledStamp(u, &oversize);
            }
            if (!oversize) {
                toPack.push_back(luggage);
            }
            // Refused units and units without an object are added too, so index k stays aligned
            // across the lists.
            luggages.push_back(std::move(luggage));
            luggagesObj.emplace_back(object);
            trunkUserObjs.push_back(u);
            trunkObjectUIs.emplace_back(row);
        }
    }

    if (auto* analytics = Analytics::instance()) {
        analytics->AddBootOrganizerEvent(car->carId, static_cast<int>(luggages.size()));
    }
    // Taken before the call: the facade may report inside it.
    packingGeneration = packing->Generation + 1;
    // The list is moved away but its items are shared with luggages. The facade has to raise
    // Generation by exactly one for this run, or PackedDone will discard the result.
    packing->PackLuggage(std::move(toPack), layout);
}

std::shared_ptr<Packing::Voxel::VoxelStamp> TrunkManager::BuildResampledStamp(const TrunkUserObject& u, bool* oversize) const
{
    if (oversize) {
        *oversize = false;
    }
    const TrunkData* data = TrunkData::instance();
    if (!data || !packing) {
        return nullptr;
    }
    const std::string& name = data->GetType(u.typeID).trunkAccessoryName;
    // A type without an accessory name has no baked shape to look up, so the caller gets null and
    // oversize stays false.
    const TrunkAccesory* accessory = name.empty() ? nullptr : data->GetTrunkAccessory(name);
    if (!accessory || !accessory->HasStamp()) {
        return nullptr;
    }
    int n[3];
    for (int a = 0; a < 3; ++a) {
        // The grid comparison applies only to an axis whose count is above zero, so nothing is
        // refused before a packing has measured the trunk. With 40 grid cells on an axis, 40
        // passes and 41 is refused.
        n[a] = Packing::Voxel::VoxelStamp::CellCount(u.dimensions[a], packing->voxelSize);
        // A side longer than the whole grid can never fit; refusing it here
        // also keeps a typed-in size from asking for a huge allocation.
        if (gridCells_[a] > 0.0f && static_cast<float>(n[a]) > gridCells_[a]) {
            if (oversize) {
                *oversize = true;
            }
            return nullptr;
        }
    }
    // The stored shape has its own cell counts, so it is resampled to those of the requested
    // dimensions. If the bits give no stamp, the result is null, as for an object without one.
    auto stamp = Packing::Voxel::VoxelStamp::FromBits(accessory->stampNx, accessory->stampNy, accessory->stampNz, accessory->stampBits);
    return stamp ? stamp->Resampled(n[0], n[1], n[2]) : nullptr;
}

void TrunkManager::ObjectPacked(int packed, int total)
{
    trunkObjectPacked(packed, total);
}

void TrunkManager::EndWithoutDisplay(int units)
{
    // Progress is sent before the final result, so the listener has the total when it learns that
    // not all units were added.
    trunkObjectPacked(0, units);
    trunkPackingIsReadyToDisplay(false);
    RestoreVolumePose();
}

void TrunkManager::PackedDone()
{
    // Ids in a result from another run would point into the wrong lists. If Generation was 4 at
    // the start, 5 is expected, and a callback that finds 6 is ignored.
    if (packing && packing->Generation != packingGeneration) {
        engine::Log::Error("[TrunkManager] Résultat de packing périmé (génération " + std::to_string(packing->Generation) + ", attendue "
            + std::to_string(packingGeneration) + ") : ignoré. Un packing concurrent a été lancé.");
        return;
    }
    if (!car || !volume || packingCanceled) {
        return;
    }
    trunkPackingIsDone();
    // PackLuggages emptied the handle before packing began, and the routine now takes it over so
    // that StopDisplayRoutine can end the display.
    fillTrunkRoutine = StartRoutine(DisplayLuggageRoutine());
}

engine::Routine TrunkManager::DisplayLuggageRoutine()
{
    const int units = static_cast<int>(luggages.size());
    if (!packing || !packing->BestPacking || !packing->BestPacking->PackedLuggage) {
        engine::Log::Error("[TrunkManager] Packing or BestPacking is null");
        EndWithoutDisplay(units);
        co_return;
    }
    std::vector<engine::Ref<engine::SceneObject>> placed;
    // Held in a local because frames pass between items, so the loop does not go back to the
    // facade for its list.
    const auto result = packing->BestPacking->PackedLuggage;
    for (const auto& p : *result) {
        // A missing item or Id becomes -1 and is skipped; with three units only 0 to 2 are
        // accepted. The volume is tested each time because it may disappear during a wait.
        const int k = p && p->Luggage ? p->Luggage->Id.value_or(-1) : -1;
        if (k < 0 || k >= units || !luggagesObj[static_cast<size_t>(k)] || !volume) {
            continue;
        }
        engine::SceneObject& object = *luggagesObj[static_cast<size_t>(k)];
        object.SetParent(&volume->Owner(), true);
        auto& t = object.GetTransform();
        t.SetRotation(p->PlacedBox.Rotation);
        // Measured after the rotation, which changes the world box. The object then moves by the
        // gap between centres: Origin 1 and Width 0.4 give a target of 1.2, so a centre at 0.5
        // moves by 0.7.
        const Utils::WorldBox b = Utils::SceneObjects::GetBoundsFromMesh(object);
        const Packing::Cuboid& box = p->PlacedBox;
        t.SetPosition(t.Position() + box.Origin + engine::Vec3(box.Width, box.Height, box.Depth) * 0.5f - b.center);
        placed.emplace_back(&object);
        co_await engine::EndOfFrame {};
        trunkObjectPacked(static_cast<int>(placed.size()), units);
    }
    // Repeated after the loop so that a listener hears the final count even when nothing was
    // placed.
    trunkObjectPacked(static_cast<int>(placed.size()), units);
    // The placed objects follow the volume back onto the car.
    RestoreVolumePose();
    // Units refused before packing count as well: five units with four placed report false.
    trunkPackingIsReadyToDisplay(static_cast<int>(luggagesObj.size()) == static_cast<int>(placed.size()));
    for (const auto& o : luggagesObj) {
        const bool wasPlaced = std::any_of(placed.begin(), placed.end(), [&](const auto& p) { return p == o; });
        if (!wasPlaced && o) {
            GetWorld().Destroy(*o);
        }
    }
    // Objects stay hidden until the volume is back on the car, then appear one second apart. Each
    // is tested again because it may have gone during a wait.
    for (const auto& o : placed) {
        if (o) {
            o->SetActive(true);
        }
        co_await engine::Seconds { 1.0f };
    }
    auto* list = GetWorld().FindObjectOfType<TrunkObjectsDisplayMenu>(true);
    if (!list) {
        engine::Log::Warning("[TrunkManager] No TrunkObjectsDisplayMenu found in scene");
        co_return;
    }
    // Unit k is record k; the units that found no place are the misfits.
    std::vector<const TrunkUserObject*> inBoot;
    std::vector<const TrunkUserObject*> notAdded;
    for (size_t k = 0; k < trunkUserObjs.size() && k < luggagesObj.size(); ++k) {
        // The pointers reach into trunkUserObjs, so they hold only until that list is changed or
        // cleared.
        const bool wasPlaced = luggagesObj[k] && std::any_of(placed.begin(), placed.end(), [&](const auto& p) { return p == luggagesObj[k]; });
        (wasPlaced ? inBoot : notAdded).push_back(&trunkUserObjs[k]);
    }
    list->UpdateButtons(inBoot, notAdded);
    list->SwitchMenu();
}

void TrunkManager::RestoreVolumePose()
{
    // Callers may ask for this at any time; unless a packing has moved the volume, its present
    // pose is kept.
    if (!volumeDetached || !volume) {
        return;
    }
    if (car) {
        volume->Owner().SetParent(&car->Owner(), false);
    }
    // The pose is set after the reparenting, which could otherwise change it again.
    auto& t = volume->GetTransform();
    t.SetPosition(trunkLayoutPos);
    t.SetRotation(trunkLayoutRotation);
    t.SetLocalScale(engine::Vec3(1.0f));
    // Lowered so that a second call does not write an old pose over a volume that has since moved
    // with the car.
    volumeDetached = false;
}

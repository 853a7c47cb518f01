#include "BootOrganizer/TrunkManager.h"

#include "AppManagement/Analytics.h"
#include "BootOrganizer/TrunkData.h"
#include "BootOrganizer/TrunkVolume.h"
#include "Interaction/ClickableAction.h"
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
    if (!animator) {
        return;
    }
    auto state = animator->GetCurrentAnimatorStateInfo(layer);
    if (state.IsName("Wait") || state.IsName("High")) {
        animator->SetTrigger(trigger);
    }
}

void Unfold(engine::Animator* animator, int layer, const std::string& trigger)
{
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
            if (fields.HasRef("parentForDemosObjects")) {
                manager.parentForDemosObjects = fields.ResolveRef("parentForDemosObjects");
            }
            return &manager;
        },
        [](engine::Component& component, const engine::ComponentData& fields) {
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
    if (trunkByVersion.Contains("all")) {
        currentVersion = "all";
        return;
    }
    currentVersion.clear();
    engine::Log::Error("[TrunkManager] No trunk configuration for version : " + version);
}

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
    if (!animator || step.animationToLaunch.empty()) {
        return false;
    }
    auto state = animator->GetCurrentAnimatorStateInfo(step.animationLayerToCheck);
    for (const std::string& name : step.animationStatesToCheck) {
        if (state.IsName(name)) {
            animator->SetTrigger(step.animationToLaunch);
            if (log) {
                engine::Log::Info("Launch Animation : " + step.animationToLaunch);
            }
            return true;
        }
    }
    return false;
}

void TrunkManager::InitTrunkDisplay()
{
    engine::Log::Info("[TrunkManager] Init trunk ");
    if (const TrunkConfiguration* config = CurrentConfiguration()) {
        SetAll(config->objsToHide, false);
    }
    if (car && car->bodyAnimator) {
        FireStep(car->bodyAnimator.Get(), trunkAnimation, true);
    }
}

void TrunkManager::UpdateSeatState(int row, int seat, SeatState state)
{
    const SeatsDescription* seats = GetSeatsDescription();
    const std::vector<SeatDescription>* list = seats ? seats->Row(row) : nullptr;
    if (!list || seat < 0 || seat >= static_cast<int>(list->size())) {
        return;
    }
    UpdateSeatAnimation((*list)[static_cast<size_t>(seat)], state, row);
}

void TrunkManager::UpdateSeatAnimation(const SeatDescription& seat, SeatState state, int row)
{
    if (seat.go) {
        seat.go->SetActive(state != SeatState::REMOVED);
    }
    engine::Animator* body = car ? car->bodyAnimator.Get() : nullptr;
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
        foldEverywhere(seat.animationLayerBackFoldable, seat.backFoldableLowAnimationTrigger);
        foldEverywhere(seat.animationLayerFullFoldable, seat.fullFoldableLowAnimationTrigger);
        break;
    default:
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
        for (const TrunkDemo& demo : config->demos) {
            SetAll(demo.objsToDesactivate, true);
            SetAll(demo.objsToActivate, false);
        }
    }
    luggages.clear();
    trunkUserObjs.clear();
    for (auto* list : { &luggagesObj, &luggagesDebugObj }) {
        for (const auto& o : *list) {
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
    if (currentDemo >= 0 && currentDemo < count) {
        ResetFromOtherDemo(currentDemo);
    }
    DeleteAccessories();
    if (id < 0 || id >= count) {
        // A cleared demo must not keep spawning into the boot it just emptied.
        if (isDemo && fillTrunkRoutine) {
            StopRoutine(fillTrunkRoutine);
            fillTrunkRoutine = {};
        }
        return;
    }
    if (fillTrunkRoutine) {
        StopRoutine(fillTrunkRoutine);
        DeleteAccessories();
    }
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
    InitTrunkDisplay();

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
        ReleaseBlocker();
        demo.actionToOverride->AddOverride();
        heldBlocker_ = demo.actionToOverride;
    }
    if (launched) {
        co_await engine::Seconds { 2.0f };
    }

    std::vector<const TrunkUserObject*> userObjs;
    for (const TrunkDemoElt& elt : demo.accessories) {
        TrunkData* data = TrunkData::instance();
        const TrunkAccesory* accessory = data ? data->GetTrunkAccessory(elt.name) : nullptr;
        if (!accessory || !accessory->templateObject || !parentForDemosObjects) {
            continue;
        }
        engine::SceneObject& spawned = accessory->templateObject.instantiate(*parentForDemosObjects);
        spawned.SetName(accessory->userObjectEquivalent);
        auto& t = spawned.GetTransform();
        t.SetLocalPosition(elt.position);
        t.SetLocalRotation(elt.rotation);
        t.SetLocalScale(elt.scale);
        spawnedElements.emplace_back(&spawned);
        userObjs.push_back(data->GetTrunkUserObjectFromDemo(accessory->userObjectEquivalent));
        co_await engine::Seconds { 0.2f };
    }
    // The packed-object list is not part of this build's screens yet.
    engine::Log::Warning("[TrunkManager] No TrunkObjectsDisplayMenu found in scene");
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
    if (heldBlocker_ && heldBlocker_ == d.actionToOverride) {
        ReleaseBlocker();
    }
}

void TrunkManager::ReleaseBlocker()
{
    if (heldBlocker_) {
        heldBlocker_->RemoveOverride();
    }
    heldBlocker_ = {};
}

void TrunkManager::DeleteAccessories()
{
    for (const auto& o : spawnedElements) {
        if (o) {
            GetWorld().Destroy(*o);
        }
    }
    spawnedElements.clear();
}

void TrunkManager::StopDisplayRoutine()
{
    if (fillTrunkRoutine) {
        StopRoutine(fillTrunkRoutine);
    }
    fillTrunkRoutine = {};
    packingCanceled = true;
    RestoreVolumePose();
}

void TrunkManager::RestoreVolumePose()
{
    if (!volumeDetached) {
        return;
    }
    volumeDetached = false;
    if (volume) {
        auto& t = volume->GetTransform();
        t.SetPosition(trunkLayoutPos);
        t.SetRotation(trunkLayoutRotation);
    }
}

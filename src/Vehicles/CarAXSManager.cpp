/*
 * Switches a car's accessories on and off through routines that pause between steps. Records are
 * built from model data by MakeRecord, the link pass copies them into the manager's list, and
 * Start fills in late hotspot references and turns the accessories' objects off. ActivateAxs
 * checks the id and starts AxsRoutine, which may in turn start further runs of itself through
 * SwitchOffOwner for conflicting accessories. Whether an accessory is on is read from its object,
 * so the routine shows that object last when switching on.
 */
#include "Vehicles/CarAXSManager.h"

#include "AppManagement/Analytics.h"
#include "AppManagement/AppManager.h"
#include "AppManagement/Outliner.h"
#include "Interaction/ClickableAction.h"
#include "Vehicles/AnimationStep.h"
#include "Vehicles/CarAnimated.h"
#include "Vehicles/CarConfiguratorManager.h"
#include "Vehicles/ComponentRefs.h"
#include "Vehicles/ConfiguratorImporter.h"

#include "engine/anim/Animator.h"
#include "engine/assets/ComponentData.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/ModelAsset.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

#include <algorithm>

namespace {

void SetAll(const std::vector<engine::Ref<engine::SceneObject>>& objects, bool active)
{
    for (const auto& o : objects) {
        if (o) {
            o->SetActive(active);
        }
    }
}

engine::Component* MakeRecord(engine::SceneObject& object, const engine::ComponentData& fields)
{
    auto& record = object.AddComponent<CarAXSRecord>();
    CarAXS& a = record.axs;
    a.name = fields.GetString("name");
    a.description = fields.GetString("description");
    a.url = fields.GetString("url");
    a.videoUrl = fields.GetString("videoUrl");
    a.reference = fields.GetString("reference");
    a.isInterior = fields.GetBool("isInterior");
    a.isInteriorButNoRealScale = fields.GetBool("isInteriorButNoRealScale");
    a.activated = fields.GetBool("activated");
    a.unavailableCountries = Strings(fields, "unavailableCountries");
    a.versionFilter = Strings(fields, "versionFilter");
    a.animations = ReadAnimationSteps(fields, "animations");
    a.animationsAtEnd = ReadAnimationSteps(fields, "animationsAtEnd");
    a.obj = RefTo(fields, "obj");
    a.popupLinkTarget = RefTo(fields, "popupLinkTarget");
    a.cameraPosition = RefTo(fields, "cameraPosition");
    a.objsToActivate = RefsTo(fields, "objsToActivate");
    a.objsToDesactivate = RefsTo(fields, "objsToDesactivate");
    a.axsToDesactivateAtStart = RefsTo(fields, "axsToDesactivateAtStart");
    a.axsToDesactivateAtEnd = RefsTo(fields, "axsToDesactivateAtEnd");
    if (const auto* model = fields.Model(); model && fields.Has("img")) {
        const std::string img = fields.GetString("img");
        // Textures are matched by exact name; with two of the same name the later one is kept, and
        // with none `img` stays null.
        for (const auto& texture : model->textures) {
            if (texture && texture->name == img) {
                a.img = texture;
            }
        }
    }
    return &record;
}

}

void CarAXSManager::Register(engine::World& world)
{
    auto& registry = engine::ComponentRegistry::Of(world);
    registry.Add("CarAXS", &MakeRecord, [](engine::Component& component, const engine::ComponentData& fields) {
        // The hotspot action is a component of another record, found once all exist.
        if (auto* node = fields.HasRef("actionToOverride") ? fields.ResolveRef("actionToOverride") : nullptr) {
            static_cast<CarAXSRecord&>(component).axs.actionToOverride = node->GetComponent<ClickableAction>();
        }
    });
    registry.Add(
        "CarAXSManager",
        [](engine::SceneObject& object, const engine::ComponentData& fields) -> engine::Component* {
            auto& manager = object.AddComponent<CarAXSManager>();
            manager.isDisabled = fields.GetBool("isDisabled");
            return &manager;
        },
        [](engine::Component& component, const engine::ComponentData& fields) {
            // Copied in the link pass, when every accessory node's record exists;
            // a record linked after this one gets its hotspot back at Start.
            auto& manager = static_cast<CarAXSManager&>(component);
            for (auto* node : fields.HasRef("axsList") ? fields.ResolveRefs("axsList") : std::vector<engine::SceneObject*> {}) {
                if (auto* record = node->GetComponent<CarAXSRecord>()) {
                    manager.axsList.push_back(record->axs);
                } else {
                    engine::Log::Warning("[CarAXSManager] " + node->Path() + " carries no CarAXS record; skipped");
                }
            }
        });
}

void CarAXSManager::Start()
{
    car = Owner().GetComponentInParent<CarAnimated>();
    for (auto& axs : axsList) {
        // The link pass may have run the accessory's record after the manager's.
        if (!axs.actionToOverride && axs.obj) {
            if (auto* record = axs.obj->GetComponent<CarAXSRecord>()) {
                axs.actionToOverride = record->axs.actionToOverride;
            }
        }
        // Hiding the object is all it takes to start as off, since IsOn reads only that; an
        // accessory with no object can never be on.
        if (axs.obj) {
            axs.obj->SetActive(false);
        }
    }
}

void CarAXSManager::ActivateAxs(int id, bool activate)
{
    // AxsRoutine indexes the list without a check of its own, so a bad id has to stop here.
    if (!IsValidId(id)) {
        engine::Log::Warning("[CarAXSManager] accessory " + std::to_string(id) + " is not in the list of " + std::to_string(axsList.size()) +
                             "; ignored");
        return;
    }
    StartRoutine(AxsRoutine(id, activate));
}

bool CarAXSManager::IsOn(int id) const { return IsValidId(id) && axsList[static_cast<size_t>(id)].IsOn(); }

// An interior accessory counts by its side alone, an exterior one also needs `activated`, and one
// match is enough. Without a current car or its configurator any such accessory counts; with a
// configurator its `reference` must equal, letter for letter, a code offered by the current
// version, so having no version yields false.
bool CarAXSManager::IsActivatedAccessories(bool isInterior) const
{
    if (isDisabled) {
        return false;
    }
    auto* app = AppManager::instance();
    const CarAnimated* current = app ? app->currentCar.Get() : nullptr;
    auto* configuratorManager = GetWorld().FindObjectOfType<CarConfiguratorManager>();
    for (const auto& axs : axsList) {
        const bool candidate = isInterior ? axs.isInterior : (!axs.isInterior && axs.activated);
        if (!candidate) {
            continue;
        }
        if (!current || !current->configurator) {
            return true;
        }
        const auto* version = configuratorManager ? configuratorManager->GetCurrentVersion() : nullptr;
        if (!version) {
            continue;
        }
        if (std::any_of(version->axs.begin(), version->axs.end(), [&](const auto& offered) { return offered.code == axs.reference; })) {
            return true;
        }
    }
    return false;
}

// Positions in the list serve as ids. Null matches nothing and gives -1, and if two entries share
// an object the first wins.
int CarAXSManager::OwnerOf(const engine::SceneObject* object) const
{
    for (size_t i = 0; i < axsList.size(); ++i) {
        if (object && axsList[i].obj.Get() == object) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

bool CarAXSManager::SwitchOffOwner(const engine::SceneObject* object)
{
    const int owner = OwnerOf(object);
    // OwnerOf gives -1 for null, so `object` is only dereferenced when it is set. An accessory
    // already off reports false and costs the caller no wait.
    if (owner < 0 || !object->ActiveSelf()) {
        return false;
    }
    // The switch-off runs as its own routine; the caller's pause is a fixed time and does not wait
    // for that routine to finish.
    StartRoutine(AxsRoutine(owner, false));
    return true;
}

bool CarAXSManager::FireSteps(const std::vector<CarAXSAnimation>& steps, bool logSeats)
{
    bool launched = false;
    for (const CarAXSAnimation& step : steps) {
        // Without a car there are no animators to fire on, so the result is false and the routine
        // does not wait.
        if (!car) {
            break;
        }
        if (AnimationStepApplies(car->bodyAnimator.Get(), step)) {
            // Through the car, which mirrors the trigger to a paired device.
            car->LaunchAnimation(step.animationToLaunch);
            engine::Log::Info("Launch Animation : " + step.animationToLaunch);
            launched = true;
        }
        for (const auto& [seat, list] : car->seatAnimators) {
            for (const auto& animator : list.animators) {
                // `|=` makes the call even when something has already fired; `||` would skip the
                // remaining seat animators.
                launched |= FireAnimationStep(animator.Get(), step, logSeats);
            }
        }
    }
    return launched;
}

engine::Routine CarAXSManager::AxsRoutine(int id, bool activate)
{
    // A copy: the list may change while the routine waits.
    const CarAXS axs = axsList[static_cast<size_t>(id)];
    if (activate) {
        if (auto* analytics = Analytics::instance()) {
            analytics->AddAXSEvent(car ? car->carId : std::string {}, axs.name);
        }
        SetAll(axs.objsToDesactivate, false);
        // Conflicts go one after the other: with two of them on and a step that fires, the object
        // appears after 3 x 0.5 = 1.5 s; with none on and nothing fired it appears without a wait.
        for (const auto& other : axs.axsToDesactivateAtStart) {
            if (SwitchOffOwner(other.Get())) {
                co_await engine::Seconds { switchWait };
            }
        }
        SetAll(axs.objsToActivate, true);
        const bool launched = FireSteps(axs.animations, true);
        // The hotspot is blocked before the wait, so it is already out of use while the animation
        // plays.
        if (auto* action = axs.actionToOverride.Get()) {
            action->AddOverride();
        }
        if (launched) {
            co_await engine::Seconds { switchWait };
        }
        if (auto* obj = axs.obj.Get()) {
            obj->SetActive(true);
            if (auto* outliner = Outliner::instance()) {
                outliner->OutlineEffect(obj, true);
            }
        }
        co_return;
    }

    if (auto* action = axs.actionToOverride.Get()) {
        action->RemoveOverride();
    }
    // Accessories that came with this one (a box needs its bars) go with it.
    for (const auto& other : axsList) {
        // This loop reads the live list, not the copy. It must stay free of `co_await`, since the
        // list could change during a wait and break the iteration.
        if (other.obj && axs.obj &&
            std::any_of(other.objsToActivate.begin(), other.objsToActivate.end(), [&](const auto& o) { return o.Get() == axs.obj.Get(); })) {
            other.obj->SetActive(false);
        }
    }
    // No earlier state is kept: the two lists are simply set the opposite way round from switching
    // on.
    SetAll(axs.objsToActivate, false);
    SetAll(axs.objsToDesactivate, true);
    for (const auto& other : axs.axsToDesactivateAtEnd) {
        if (SwitchOffOwner(other.Get())) {
            co_await engine::Seconds { switchWait };
        }
    }
    if (axs.obj) {
        axs.obj->SetActive(false);
    }
    // Fired after the object is hidden; the result is unused because nothing follows that would
    // have to wait for the animation.
    FireSteps(axs.animationsAtEnd, false);
}

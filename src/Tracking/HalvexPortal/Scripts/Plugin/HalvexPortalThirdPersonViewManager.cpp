/*
 * Switches between the head-coupled view and a fixed third-person view by moving the portal's
 * cyclop and eye objects. Start records the on/off states of the listed renderers and objects;
 * Update waits until the portal is initialised, collects its objects from the plugin, applies a
 * pending change of isEnabled and then writes the poses for the current mode. A change is pending
 * while prevIsEnabled differs from isEnabled. The eyes' own positions are recorded when they are
 * first found, before this code moves them, so that leaving the view can put them back.
 */
#include "Tracking/HalvexPortal/Scripts/Plugin/HalvexPortalThirdPersonViewManager.h"

#include "Tracking/HalvexPortal/Scripts/Config/HalvexPortalVariables.h"
#include "Tracking/HalvexPortal/Scripts/Plugin/HalvexPortalPlugin.h"
#include "Tracking/HalvexPortal/Scripts/Tracking/HalvexPortalUpdatePlayerFromTracking.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

namespace Orvalis {

namespace {

void SwitchOn(engine::MeshRenderer& r, bool on) { r.SetEnabled(on); }
void SwitchOn(engine::SceneObject& o, bool on) { o.SetActive(on); }

template<typename List>
void SwitchAll(List& list, bool on)
{
    for (auto& item : list) {
        if (item) {
            SwitchOn(*item, on);
        }
    }
}

// Matches items and states by index, so the lists must keep their order after Start. Entries added
// later have no recorded state and are left alone.
template<typename List>
void Restore(List& list, const std::vector<bool>& states)
{
    for (size_t i = 0; i < list.size() && i < states.size(); ++i) {
        if (list[i]) {
            SwitchOn(*list[i], states[i]);
        }
    }
}

}

void HalvexPortalThirdPersonViewManager::Awake() { halvexUpdater = GetWorld().FindObjectOfType<HalvexPortalUpdatePlayerFromTracking>(); }

void HalvexPortalThirdPersonViewManager::Start()
{
    prevIsEnabled = isEnabled;
    auto capture = [](const auto& list, std::vector<bool>& states, auto stateOf) {
        states.clear();
        for (const auto& item : list) {
            // An empty entry is recorded as false instead of being skipped, which keeps the states
            // at the same indices as their items.
            states.push_back(item && stateOf(*item));
        }
    };
    auto rendererOn = [](const engine::MeshRenderer& r) { return r.IsEnabled(); };
    // An object under an inactive parent counts as off, even if its own flag is on.
    auto objectOn = [](const engine::SceneObject& o) { return o.ActiveInHierarchy(); };
    capture(meshToEnable, initialMeshToEnableState, rendererOn);
    capture(meshToDisable, initialMeshToDisableState, rendererOn);
    capture(objectToEnable, initialObjectToEnableState, objectOn);
    capture(objectToDisable, initialObjectToDisableState, objectOn);
}

HalvexPortalPlugin* HalvexPortalThirdPersonViewManager::FindPlugin()
{
    if (!plugin) {
        plugin = GetWorld().FindObjectOfType<HalvexPortalPlugin>();
    }
    return plugin.Get();
}

void HalvexPortalThirdPersonViewManager::Update()
{
    if (!HalvexPortalVariables::Of(GetWorld()).isInitDone) {
        return;
    }
    HalvexPortalPlugin* p = FindPlugin();
    if (!p) {
        return;
    }
    if (!PortalCyclop) {
        PortalCyclop = p->GetCyclopObject();
    }
    if (!PortalHead) {
        PortalHead = p->GetHeadObject();
    }
    struct Eye {
        engine::Ref<engine::SceneObject>& slot;
        engine::SceneObject* object;
        engine::Vec3& initialPosition;
        engine::Ref<engine::Camera>& camera;
    };
    // The slot, position and camera are references to this component's members, so filling them
    // here is lasting. An eye is recorded once, when its slot is empty, because later frames would
    // read the position set by the third-person view.
    for (Eye eye : { Eye { PortalLeftEye, p->GetCyclopLeftEyeObject(), initialLeftEyePosition, leftEyeCamera },
             Eye { PortalRightEye, p->GetCyclopRightEyeObject(), initialRightEyePosition, rightEyeCamera } }) {
        if (!eye.slot && eye.object) {
            eye.slot = eye.object;
            eye.initialPosition = eye.object->GetTransform().LocalPosition();
            eye.camera = eye.object->GetComponent<engine::Camera>();
        }
    }
    // Comes after the lookups above, since the switch needs the cyclop or head as the warning's
    // new parent and the recorded eye positions.
    if (isEnabled != prevIsEnabled) {
        UpdateStateToThirdPerson(isEnabled);
    }
    engine::SceneObject* cyclop = PortalCyclop.Get();
    if (!isEnabled) {
        if (cyclop) {
            cyclop->GetTransform().SetLocalPosition(engine::Vec3(0.0f));
            cyclop->GetTransform().SetLocalRotation(engine::Math::Identity());
        }
        return;
    }
    // The sign of IOD decides the sides: the default -0.065 with a scale of 1 gives half =
    // -0.0325, which puts the left eye at x = 0.0325 and the right eye at -0.0325.
    const float half = IOD / 2.0f * stereoscopicScale;
    if (PortalLeftEye) {
        PortalLeftEye->GetTransform().SetLocalPosition({ -half, 0.0f, 0.0f });
    }
    if (PortalRightEye) {
        PortalRightEye->GetTransform().SetLocalPosition({ half, 0.0f, 0.0f });
    }
    // Written each frame, so a change of FOV takes effect while the view is on.
    for (auto* camera : { leftEyeCamera.Get(), rightEyeCamera.Get() }) {
        if (camera) {
            camera->fieldOfView = FOV;
        }
    }
    if (!cyclop) {
        return;
    }
    const engine::Transform& self = GetTransform();
    engine::Vec3 position = self.Position();
    HalvexPortalUpdatePlayerFromTracking* updater = halvexUpdater.Get();
    // NOTE: an extrapolation of 0 would send the cyclop to infinity: the
    // sideways follow is skipped then.
    if (PortalHead && updater && updater->movementExtrapolation != 0.0f) {
        // Divides the extrapolation out of the head's sideways offset: a local x of 0.3 with an
        // extrapolation of 2 shifts the cyclop 0.15 along the updater's right axis.
        position += (PortalHead->GetTransform().LocalPosition().x / updater->movementExtrapolation) * updater->GetTransform().Right();
    }
    cyclop->GetTransform().SetPositionAndRotation(position, self.Rotation());
}

void HalvexPortalThirdPersonViewManager::UpdateStateToThirdPerson(bool value)
{
    engine::Log::Info(std::string("[HalvexPortalThirdPersonViewManager] : updating state to ") + (value ? "True" : "False"));
    // Called from Update, this leaves both flags equal and the change is settled. A direct call
    // with a new value leaves them different, so the next Update that gets this far applies the
    // state once more.
    prevIsEnabled = isEnabled;
    isEnabled = value;
    if (value) {
        if (HalvexPortalPlugin* p = FindPlugin()) {
            // Held for as long as the view is on, because Update then writes the cyclop's pose
            // itself.
            p->dontUpdateCyclop = true;
        }
        SwitchAll(meshToEnable, true);
        SwitchAll(meshToDisable, false);
        SwitchAll(objectToEnable, true);
        SwitchAll(objectToDisable, false);
        MoveWarningUnder(PortalCyclop.Get());
        return;
    }
    // No search here: the flag is lowered on a plugin that is already known.
    if (plugin) {
        plugin->dontUpdateCyclop = false;
    }
    Restore(meshToEnable, initialMeshToEnableState);
    Restore(meshToDisable, initialMeshToDisableState);
    Restore(objectToEnable, initialObjectToEnableState);
    Restore(objectToDisable, initialObjectToDisableState);
    if (PortalLeftEye) {
        PortalLeftEye->GetTransform().SetLocalPosition(initialLeftEyePosition);
    }
    if (PortalRightEye) {
        PortalRightEye->GetTransform().SetLocalPosition(initialRightEyePosition);
    }
    MoveWarningUnder(PortalHead.Get());
}

void HalvexPortalThirdPersonViewManager::MoveWarningUnder(engine::SceneObject* parent)
{
    HalvexPortalUpdatePlayerFromTracking* updater = halvexUpdater.Get();
    engine::SceneObject* warning = updater ? updater->warningObject.Get() : nullptr;
    if (!parent || !warning) {
        return;
    }
    warning->SetParent(parent, false);
    // The position is relative to the parent, so it is zeroed after the warning has been moved
    // under the new one.
    warning->GetTransform().SetLocalPosition(engine::Vec3(0.0f));
}

}

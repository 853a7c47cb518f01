#pragma once

#include "Vehicles/CarAXS.h"

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

#include <vector>

namespace engine {
class Animator;
class World;
}
class CarAnimated;

// The accessories of one car model. It switches them on and off one at a
// time with their side effects: other parts shown or hidden, conflicting
// accessories switched off first (0.5 s apart), animation steps fired only
// from the right animator states, the hotspot blocked while the accessory
// is on, and the outline pulse once it shows. It keeps no state of its own:
// an accessory is on exactly when its object is active.
class CarAXSManager : public engine::Component {
public:
    // Registers the "CarAXSManager" record (field `isDisabled`, reference
    // list `axsList` of accessory nodes) and the "CarAXS" record of each
    // accessory node: the strings `name`, `description`, `url`, `videoUrl`,
    // `reference`; the flags `isInterior`, `isInteriorButNoRealScale`,
    // `activated`; the lists `versionFilter`, `unavailableCountries`;
    // `animations` and `animationsAtEnd` as records {animationToLaunch,
    // animationStatesToCheck, animationLayerToCheck}; references `obj`,
    // `popupLinkTarget`, `cameraPosition`, `actionToOverride` (a node with a
    // hotspot action) and the lists `objsToActivate`, `objsToDesactivate`,
    // `axsToDesactivateAtStart`, `axsToDesactivateAtEnd`.
    static void Register(engine::World& world);

    // Starts the routine that switches accessory `id` on or off; several
    // may run at once. An id outside the list is refused with a log line.
    void ActivateAxs(int id, bool activate);
    // Whether the car offers accessories of that side under the current offer.
    bool IsActivatedAccessories(bool isInterior) const;
    // Whether accessory `id` is on; false outside the list.
    bool IsOn(int id) const;
    bool IsValidId(int id) const { return id >= 0 && id < static_cast<int>(axsList.size()); }

    std::vector<CarAXS> axsList;
    engine::Ref<CarAnimated> car;
    bool isDisabled { false };
    int currentAXSId { -1 };
    int tempAXSId { -1 };

    // The wait between switching off two conflicting accessories, and after
    // an animation starts.
    static constexpr float switchWait { 0.5f };

protected:
    void Start() override;

private:
    engine::Routine AxsRoutine(int id, bool activate);
    // Starts switching off the first accessory whose object this is, when
    // it is on; true when it did, so the caller waits before the next one.
    bool SwitchOffOwner(const engine::SceneObject* object);
    // Fires the steps on the body and seat animators; true when one fired.
    bool FireSteps(const std::vector<CarAXSAnimation>& steps, bool logSeats);
    int OwnerOf(const engine::SceneObject* object) const;
};

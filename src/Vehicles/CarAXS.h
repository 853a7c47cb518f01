#pragma once

#include "Vehicles/AnimationStep.h"

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {
class Texture;
}
class ClickableAction;

// An accessory's animation step: a trigger fired only from the listed states.
using CarAXSAnimation = AnimationStep;

// One accessory of a car model: its object, what it shows and hides, the
// accessories it switches off, its animation steps and the hotspot it
// blocks while on. An accessory is on exactly when `obj` is active.
struct CarAXS {
    // Panel texts and links.
    std::string name;
    std::string description;
    std::string url;
    std::string videoUrl;
    // The offer accessory code.
    std::string reference;
    std::shared_ptr<engine::Texture> img;

    // Objects.
    engine::Ref<engine::SceneObject> obj;
    engine::Ref<engine::SceneObject> popupLinkTarget;
    engine::Ref<engine::SceneObject> cameraPosition;
    std::vector<engine::Ref<engine::SceneObject>> objsToActivate;
    std::vector<engine::Ref<engine::SceneObject>> objsToDesactivate;
    std::vector<engine::Ref<engine::SceneObject>> axsToDesactivateAtStart;
    std::vector<engine::Ref<engine::SceneObject>> axsToDesactivateAtEnd;

    // Steps and blocker.
    std::vector<CarAXSAnimation> animations;
    std::vector<CarAXSAnimation> animationsAtEnd;
    engine::Ref<ClickableAction> actionToOverride;

    // Offer.
    bool isInterior { false };
    bool isInteriorButNoRealScale { false };
    bool activated { false };
    std::vector<std::string> unavailableCountries;
    // Lower-case version ids; empty lists the accessory in every version.
    std::vector<std::string> versionFilter;

    bool IsOn() const { return obj && obj->ActiveSelf(); }
};

struct CarAXSList {
    std::vector<CarAXS> axsList;
};

// The "CarAXS" record of an accessory's node, held on that node until the
// car's accessory manager copies it into its list.
class CarAXSRecord : public engine::Component {
public:
    CarAXS axs;
};

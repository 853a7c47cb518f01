#pragma once

#include "Vehicles/AnimationStep.h"

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/ui/UiTypes.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class ComponentData;
class SceneObject;
class World;
}
class CarAnimated;
class InfoPopupManager;

// One selling point of a car: what the popup shows, where on the car it is
// and the car animations it plays when shown.
struct CarUSP {
    // Translation keys of the popup's title and text.
    std::string name;
    std::string description;
    std::string videoURL;
    std::optional<engine::ui::Sprite> img;
    // The point on the car; its first child is the camera viewpoint.
    engine::Ref<engine::SceneObject> target;
    bool isInterior { false };
    // Offered by the current version: takes part in paging and counting.
    bool activated { true };
    // Car triggers fired when the point is shown, each from its states.
    std::vector<AnimationStep> animations;
    engine::Ref<engine::SceneObject> markerParent;
    // Where the popup floats in the headset role; none: in front of the user.
    engine::Ref<engine::SceneObject> popupPosition;
};

// The "CarUSP" record of a model node: one selling point, gathered by the
// car's CarUSPManager from the nodes its record names.
class CarUSPPoint : public engine::Component {
public:
    CarUSP usp;
};

// The car's selling points for its current version, and the owner of the
// showroom's popup while one of them is shown: it moves the view to the
// selling point, fills the popup and serves the popup's page requests.
//
// Pages wrap: SetPopup takes an index modulo the list's length, next and
// previous skip selling points the version does not offer.
class CarUSPManager : public engine::Component {
public:
    using USPChangeDelegate = engine::Event<int>;
    // Per canonical version id (the cleaned, lower-cased label).
    using UspByVersion = std::map<std::string, std::vector<CarUSP>>;

    // Registers the model records "CarUSP" (fields `name`, `description`,
    // `videoURL`, `img` (the name of a texture of the model), `isInterior`,
    // `activated`, `animations` as records {animationToLaunch,
    // animationStatesToCheck, animationLayerToCheck}; references `target`, the
    // node itself when absent, and `popupPosition`) and "CarUSPManager" (fields `isDisabled` and
    // `uspByVersions`, an object from version id to the node paths of that
    // version's selling points; references `usps`, the nodes holding the
    // car's selling points in display order).
    static void Register(engine::World& world);

    // Versions.
    // A version the map does not hold keeps the list there is.
    void SetVersion(const std::string& versionId);
    bool IsActivatedUSP() const;

    // Opening.
    // From a marker or the popup: tells the paired device, then opens.
    void ActivateUSPFromExterior(int id, bool activate);
    // From the paired device: an id outside the list is ignored (logged).
    void ActivateUSP(int id, bool activate);

    // Popup requests.
    void NextPopup();
    void PreviousPopup();
    void ConfirmPopup();
    int GetCurrentPopupId() const { return currentUSP; }
    int GetPopupQuantity() const;
    void SetPopupId(int id, bool setPosition);
    void SetPopup(int id, bool setPosition);
    void PopupClosed();

    // Headset role: the popup floats at the selling point's popupPosition,
    // or PopupDistance in front of the user's camera, turned towards the
    // main camera's horizontal position. Nothing without a popup.
    void PlacePopupInHeadset(int id);
    static constexpr float PopupDistance = 0.6f;

    // The address the popup plays for a selling point's `videoURL`: a path
    // without a scheme is taken under the content server's address.
    static std::string VideoAddress(const std::string& videoURL);

    void Init(InfoPopupManager* newPopup);
    InfoPopupManager* GetPopupManager() const;

    USPChangeDelegate uspChangeDelegate;
    std::vector<CarUSP> usps;
    UspByVersion uspByVersions;
    engine::Ref<InfoPopupManager> popup;
    engine::Ref<CarAnimated> car;
    int currentUSP { 0 };
    int tempUSPId { 0 };
    bool isDisabled { false };

    // How long the camera flies before the popup is filled.
    static constexpr float CameraMoveWait = 1.5f;
    // In the 3D studio the camera stops this far under the viewpoint.
    static constexpr float StudioDrop = 0.2f;

protected:
    void OnEnable() override;

private:
    static engine::Component* FromData(engine::SceneObject& object, const engine::ComponentData& fields);
    static void Link(engine::Component& component, const engine::ComponentData& fields);
    engine::Routine Opening(int id, bool activate);
    void MoveCamera(int id);
    void FillPopup(int id);
    void LaunchAnimations(const CarUSP& usp);
    // One page toggle a selling point the version offers; switching one on shows its page.
    void AddPageToggles(InfoPopupManager& p);
    // The first activated index after (step +1) or before (-1) the current one.
    int NeighbourActivated(int step) const;

    engine::ScopedConnection closeConnection_;
};

#pragma once

#include "UI/ChooseCarUI.h"
#include "Vehicles/Content/CountryArray.h"

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <functional>
#include <vector>

class CarIconUI;

namespace engine::ui {
class ScrollSnap;
class ToggleGroup;
}

// A card container for a snapping carousel, with one page toggle per card.
// Its operations are bound in the scene.
class CarContainerUI : public engine::Component {
public:
    // Builds one page toggle under `parent` and returns its object; only an
    // object that carries a Toggle is kept.
    using ToggleTemplate = std::function<engine::SceneObject&(engine::SceneObject& parent)>;

    void AddCarIcon(const CarBundleDescription& carDescription);
    // Empties the cards and destroys the children of both parents, last first.
    void Clear();
    // The cards become those found among the active children.
    void FetchCarIcons();
    std::vector<engine::Ref<CarIconUI>> GetCarIcons();

    engine::Ref<engine::SceneObject> scrollParent;
    engine::Ref<engine::SceneObject> togglesParent;
    engine::Ref<engine::ui::ToggleGroup> togglesGroup;
    engine::Ref<engine::ui::ScrollSnap> snap;
    ToggleTemplate toggleTemplate;
    ChooseCarUI::CarIconTemplate carIconTemplate;
    std::vector<engine::Ref<CarIconUI>> carIcons;
};

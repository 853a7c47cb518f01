#pragma once

#include "UI/FrameUI.h"

#include "engine/core/Event.h"
#include "engine/core/Ref.h"

#include <functional>
#include <string>
#include <vector>

namespace engine {
class SceneObject;
namespace ui {
class Toggle;
}
}
class CarAnimated;
class InfoPopupManager;
class USPMarker;

// The selling-point screen: a side panel that opens the popup on the first
// selling point the version offers and shows the car's markers, only the
// one of the selling point on show while the panel is open. The camera is
// saved on opening and restored on closing.
class UspUI : public FrameUI {
public:
    using MarkerTemplate = std::function<engine::SceneObject&(engine::SceneObject& parent)>;

    void Show() override;
    void Hide() override;
    void SetPopupStatus(bool status);

    // Markers.
    void GenerateUSPMarkers();
    void ClearUSPMarkers();
    void DisplayUSPMarkers(bool display);
    void SelectMarker(int id);

    engine::Ref<CarAnimated> car;
    engine::Ref<InfoPopupManager> popup;
    // Builds a marker (an object carrying a USPMarker) under the car.
    MarkerTemplate uspMarkerTemplate;
    std::vector<engine::Ref<USPMarker>> usps;
    // The popup the markers open.
    engine::Ref<InfoPopupManager> infoPopupManager;
    // The markers toggle: markers made while it is off start hidden.
    engine::Ref<engine::ui::Toggle> uspButton;

    static constexpr float InteriorMarkerScale = 0.04f;
    static constexpr float ExteriorMarkerScale = 0.13f;

private:
    engine::ScopedConnection selectConnection_;
};

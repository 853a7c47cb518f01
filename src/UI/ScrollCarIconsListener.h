#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"

namespace engine::ui {
class Image;
class ScrollSnap;
}

class CarContainerUI;

// Tints the catalogue's background with the colour of the car card that the
// card list has centred.
class ScrollCarIconsListener : public engine::Component {
public:
    void OnPanelCentered(int panel, int previous);

    engine::Ref<engine::ui::ScrollSnap> scrollSnap;
    engine::Ref<CarContainerUI> carContainer;
    engine::Ref<engine::ui::Image> background;
    int currentCarIconId { 0 };

protected:
    void OnEnable() override;
    void OnDisable() override;
    void FixedUpdate() override;

private:
    engine::ScopedConnection centredConnection_;
};

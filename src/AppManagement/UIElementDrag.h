#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/EventInterfaces.h"

#include <string>

// A window the user moves by dragging; its position is kept between runs
// under keys named after the object ("<name>-xWindow", "-yWindow", "-zWindow").
class UIElementDrag : public engine::Component, public engine::ui::IPointerDownHandler, public engine::ui::IPointerUpHandler {
public:
    void OnPointerDown(engine::ui::PointerEventData& data) override;
    void OnPointerUp(engine::ui::PointerEventData& data) override;
    void SavePosition();
    // Only a window saved before moves; a new one keeps its scene position.
    void LoadPosition();

    bool dragging { false };
    engine::Vec3 offsetPosition { 0.0f };

protected:
    void Start() override;
    void Update() override;

private:
    // The pointer that took the press, in screen pixels.
    engine::Vec2 PointerPosition() const;

    int pointerId { -1 };
};

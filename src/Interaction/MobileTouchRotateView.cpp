/*
 * Each drag is measured from where the finger landed and added to the angles saved then, so the
 * turn depends on total travel, not on frame count.
 */
#include "Interaction/MobileTouchRotateView.h"

#include "AppManagement/Utils/InputUtils.h"

#include "engine/core/World.h"
#include "engine/core/ScreenSize.h"

void MobileTouchRotateView::Update()
{
    Utils::Input::TouchData touch;
    if (!Utils::Input::TryGetTouchData(0, touch) || Utils::Input::IsTouchOverUI(touch.position)) {
        return;
    }
    if (touch.phase == engine::TouchPhase::Began) {
        FirstPoint = { touch.position.x, touch.position.y, 0.0f };
        xAngleTemp = xAngle;
        yAngleTemp = yAngle;
    }
    if (touch.phase == engine::TouchPhase::Moved) {
        SecondPoint = { touch.position.x, touch.position.y, 0.0f };
        const engine::Vec2 screen = engine::ScreenSize::Of(GetWorld()).size;
        // On a screen 1000 pixels wide, dragging 250 pixels right from xAngle 10 gives 10 - 45 =
        // -35.
        xAngle = xAngleTemp - (SecondPoint.x - FirstPoint.x) * 180.0f / screen.x;
        yAngle = yAngleTemp + (SecondPoint.y - FirstPoint.y) * 90.0f / screen.y;
        GetTransform().SetLocalEulerAngles({ yAngle, xAngle, 0.0f });
    }
}

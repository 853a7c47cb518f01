/*
 * Recomputes the rectangle's size as the parent's size plus an offset picked by screen
 * orientation, on the axes switched on.
 */
#include "UI/SetUISizeFromParent.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/RectTransform.h"

void SetUISizeFromParent::Awake()
{
    rect = GetComponent<engine::ui::RectTransform>();
}

void SetUISizeFromParent::Update()
{
    if (engine::ScreenSize::Of(GetWorld()).Orientation() != lastOrientation) {
        UpdateUI();
    }
}

void SetUISizeFromParent::UpdateUI()
{
    auto* own = rect.Get();
    auto* parent = own ? own->ParentRect() : nullptr;
    if (!parent) {
        return;
    }
    const bool landscape = engine::ScreenSize::Of(GetWorld()).IsLandscape();
    if (modifyHeight) {
        // The width is written back as it was. A parent 300 high with a landscape offset of -20
        // gives 280 on a device held sideways.
        own->SetSizeDelta({ own->SizeDelta().x, parent->SizeDelta().y + (landscape ? heightOffsetLandscape : heightOffsetPortrait) });
    }
    if (modifyWidth) {
        own->SetSizeDelta({ parent->SizeDelta().x + (landscape ? widthOffsetLandscape : widthOffsetPortrait), own->SizeDelta().y });
    }
}

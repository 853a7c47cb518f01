/*
 * Turns the screen's safe area from pixels into panel anchors, which are fractions of the screen
 * size. Update compares the current orientation and rectangle with the last applied ones;
 * ApplySafeArea picks the edges, sets the anchors, records both values and raises the event. Awake
 * runs it once directly, without that comparison.
 */
#include "AppManagement/SafeArea.h"

#include "engine/core/World.h"
#include "engine/ui/RectTransform.h"

namespace {

bool SameRect(const engine::ui::Rect& a, const engine::ui::Rect& b)
{
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

}

engine::ui::Rect SafeArea::ScreenSafeArea() const
{
    const auto area = engine::ScreenSize::Of(GetWorld()).SafeArea();
    return { area.position.x, area.position.y, area.size.x, area.size.y };
}

float SafeArea::GetTopZone() const
{
    const auto& screen = engine::ScreenSize::Of(GetWorld());
    const engine::ui::Rect area = ScreenSafeArea();
    // y runs up from the bottom edge: on a screen 2400 pixels high, an area at y 60 and 2220 high
    // leaves 120 on top.
    return screen.size.y - (area.y + area.height);
}

void SafeArea::Awake() { ApplySafeArea(); }

void SafeArea::Update()
{
    const auto& screen = engine::ScreenSize::Of(GetWorld());
    if (screen.Orientation() != lastOrientation || !SameRect(ScreenSafeArea(), lastSafeArea)) {
        ApplySafeArea();
    }
}

void SafeArea::ApplySafeArea()
{
    using engine::ScreenOrientation;
    const auto& screen = engine::ScreenSize::Of(GetWorld());
    const ScreenOrientation orientation = screen.Orientation();
    if (autoSelectApply) {
        switch (orientation) {
        case ScreenOrientation::LandscapeRight:
            applyBottom = applyTop = applyLeft = false;
            applyRight = true;
            break;
        case ScreenOrientation::LandscapeLeft:
            applyBottom = applyTop = applyRight = false;
            applyLeft = true;
            break;
        case ScreenOrientation::Portrait:
            applyBottom = applyRight = applyLeft = false;
            applyTop = true;
            break;
        case ScreenOrientation::PortraitUpsideDown:
            applyTop = applyRight = applyLeft = false;
            applyBottom = true;
            break;
        // No edge is chosen here, so the flags keep their previous values.
        case ScreenOrientation::AutoRotation:
            break;
        }
    }

    if (!rectTransform.Get()) {
        rectTransform = GetComponent<engine::ui::RectTransform>();
    }
    safeArea = ScreenSafeArea();
    const engine::Vec2 size = screen.size;
    minAnchor = { safeArea.x / size.x, safeArea.y / size.y };
    maxAnchor = { (safeArea.x + safeArea.width) / size.x, (safeArea.y + safeArea.height) / size.y };
    // An edge that is not applied goes back to the border. In portrait on that 2400 screen, min y
    // 60/2400 = 0.025 becomes 0, while max y stays 2280/2400 = 0.95.
    if (!applyBottom) {
        minAnchor.y = 0.0f;
    }
    if (!applyTop) {
        maxAnchor.y = 1.0f;
    }
    if (!applyLeft) {
        minAnchor.x = 0.0f;
    }
    if (!applyRight) {
        maxAnchor.x = 1.0f;
    }
    if (auto* panel = rectTransform.Get()) {
        panel->SetAnchors(minAnchor, maxAnchor);
    }
    // Recorded before the event, so a handler that reads these fields sees the applied values.
    lastOrientation = orientation;
    lastSafeArea = safeArea;
    onSafeAreaChanged(safeArea);
}

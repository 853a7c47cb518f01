#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/ScreenSize.h"
#include "engine/ui/UiTypes.h"

namespace engine::ui {
class RectTransform;
}

// Fits the panel it sits on to the screen's safe area (the part notches and
// rounded corners leave free). Only the edges it applies follow the safe
// area; the others stay at the screen's border. With `autoSelectApply` the
// edge is chosen by how the device is held: the top in portrait, the bottom
// upside down, the left or right edge in landscape.
//
// It applies itself when created, then again in any frame whose orientation
// or safe area differs from the ones it last applied, raising
// `onSafeAreaChanged` each time.
class SafeArea : public engine::Component {
public:
    // The safe area rectangle, in pixels.
    using SafeAreaChanged = engine::Event<const engine::ui::Rect&>;

    void ApplySafeArea();
    // The height in pixels of the band above the safe area.
    float GetTopZone() const;

    SafeAreaChanged onSafeAreaChanged;
    engine::Ref<engine::ui::RectTransform> rectTransform;
    engine::ui::Rect safeArea;
    engine::ScreenOrientation lastOrientation { engine::ScreenOrientation::AutoRotation };
    engine::ui::Rect lastSafeArea;
    engine::Vec2 minAnchor { 0.0f };
    engine::Vec2 maxAnchor { 0.0f };
    bool applyBottom { false };
    bool applyTop { false };
    bool applyRight { false };
    bool applyLeft { false };
    bool autoSelectApply { true };

protected:
    void Awake() override;
    void Update() override;

private:
    engine::ui::Rect ScreenSafeArea() const;
};

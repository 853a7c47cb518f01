#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/ScreenSize.h"

namespace engine::ui {
class RectTransform;
}

// Sizes its rectangle from its parent's, with one offset per axis for an
// upright device and one for a device on its side.
class SetUISizeFromParent : public engine::Component {
public:
    void UpdateUI();

    bool modifyWidth { false };
    float widthOffsetPortrait { 0.0f };
    float widthOffsetLandscape { 0.0f };
    bool modifyHeight { false };
    float heightOffsetPortrait { 0.0f };
    float heightOffsetLandscape { 0.0f };
    // Never written at run time: every frame held otherwise sizes the rect again.
    engine::ScreenOrientation lastOrientation { engine::ScreenOrientation::Portrait };
    engine::Ref<engine::ui::RectTransform> rect;

protected:
    void Awake() override;
    void Update() override;
};

#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/ScreenSize.h"

#include <vector>

namespace engine {
class SceneObject;
namespace ui {
class CanvasGroup;
class RectMask2D;
class RectTransform;
}
}

class MenuButton;

// A drawer of menu buttons that slides open and shut along one screen axis.
// Opening it reveals the buttons' labels one after the other and fades its
// backdrop in; it sizes itself to its buttons and the screen (scrolling them
// behind a mask when they do not fit), and it can slide out of the way across
// its axis while one of its sub-drawers is up.
//
// The contract derived menus rely on: OpenMenu and CloseMenu raise their
// event at once and change isOpen when their routine ends, 1 s later;
// SwitchMenu changes isOpen at once; CloseAnimationRoutine may be replaced
// by one that runs the base animation and then does more; a size change of
// the menu's rectangle calls InitSize after RectSizeChangeDelay().
class SlidingMenu : public engine::Component {
public:
    enum SlidingMenuAxis : int { X = 0, Y = 1 };

    // (width / reference width)^(1 - match) * (height / reference height)^match.
    static float GetScale(int width, int height, float referenceWidth, float referenceHeight, float match);

    virtual void InitSize();
    virtual void SwitchMenu();
    virtual engine::Routine CloseMenuRoutine();
    virtual engine::Routine OpenMenuRoutine();
    virtual engine::Routine CloseAnimationRoutine();

    void OpenMenu();
    void CloseMenu();
    void ResetMenuPos();
    void OpenFromSubMenu();
    engine::Routine OpenAnimationRoutine();
    engine::Routine CloseToSubMenuAnimationRoutine();
    engine::Routine OpenFromSubMenuAnimationRoutine();

    engine::ui::RectTransform* refRectTransform() const { return _refRectTransform.Get(); }
    void SetRefRectTransform(engine::ui::RectTransform* value);

    // Content.
    engine::Ref<engine::SceneObject> line;
    bool isOpen { false };
    std::vector<engine::Ref<MenuButton>> buttons;
    engine::Ref<engine::SceneObject> mainContainer;
    engine::Ref<engine::ui::RectTransform> _refRectTransform;
    engine::Ref<engine::ui::RectTransform> rect;

    // Size and motion.
    float currentLength { 0.0f };
    float currentMargin { 0.0f };
    engine::Ref<engine::ui::CanvasGroup> bg;
    float slidingSpeed { 0.0f };
    float openingTimePerIcon { 0.1f };
    float iconWidth { 0.0f };
    bool highlightIcons { false };
    bool hasOpenCloseButtonOutside { false };
    bool recalculateSize { false };
    engine::Ref<engine::ui::RectTransform> positionOffset;
    float sizeOffset { 0.0f };
    engine::Ref<engine::SceneObject> openCloseIcon;
    engine::ScreenOrientation lastScreenOrientation { engine::ScreenOrientation::Portrait };
    float buttonWidth { 150.0f };
    float spacing { 50.0f };
    bool cancelClose { false };
    SlidingMenuAxis menuAxis { X };
    engine::Ref<engine::ui::RectMask2D> mask2DForScrolling;
    bool isComputeSize { false };
    bool activated { true };
    engine::RoutineHandle animationRoutine;

    // Events.
    engine::Event<> onMenuOpen;
    engine::Event<> onMenuClose;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;
    // How long after a size change of the menu's rectangle InitSize runs.
    virtual float RectSizeChangeDelay() const { return 0.3f; }

private:
    engine::ui::RectTransform* OwnRect() const;
    // The canvas scaler's scale as InitSize uses it, 1 without a scaler.
    float CanvasScale() const;
    // The screen's length along the drawer's axis.
    float ScreenLength() const;
    void SetAxisPosition(float value);
    float AxisPosition() const;
    void SetBackdrop(float alpha, bool hits);
    void ShowAllLabels();
    void ShowLabel(size_t index, bool show);
    void Highlight(size_t index);
    void StartAnimation(engine::Routine routine);

    engine::ScopedConnection sizeConnection_;
};

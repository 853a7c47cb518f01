#pragma once

#include "UI/MenuBase.h"
#include "UI/SnapMenuElement.h"

#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/ui/EventInterfaces.h"

#include <functional>
#include <vector>

namespace engine {
class SceneObject;
namespace ui {
class Button;
class CanvasGroup;
class Graphic;
}
}

class RadialMenuButton;

// The car view's main menu: a wheel of circular buttons that the user turns
// with a finger. The button that comes to the selection angle (the top of
// the wheel, 90 degrees plus the menu object's own turn) is the selected one.
// A tap turns the wheel to its button; a drag turns it, 5 pixels a degree; a
// release coasts, then the magnet settles on the nearest button.
//
//   frame      | rotationParent                       | selection
//   -----------+--------------------------------------+------------------------
//   drag       | initRotation + pointer travel / 5     | (clamped when asked)
//   release    | + v * inertiaFactor, v *= 0.95        | stops near 90 degrees
//   magnet     | nlerp to target at magnetSpeed / s    |
//   settled    | = target                             | click list only when asked
//
// Angles are about the wheel's axis (z), in [0, 360).
class RadialMenu : public MenuBase, public engine::ui::IBeginDragHandler, public engine::ui::IDragHandler, public engine::ui::IEndDragHandler {
public:
    using IconTemplate = std::function<engine::SceneObject&(engine::SceneObject& parent)>;

    // MenuBase.
    void ReorganizeItems() override;
    void Display(bool display) override;
    void DisplayInstantaneous(bool display) override;
    void Open() override;
    void Close() override;
    bool IsDisplayed() const override;
    bool IsOpen() const override;
    void SelectItem(int itemId, bool instant, bool activateClick) override;

    // Drags.
    void OnBeginDrag(engine::ui::PointerEventData& data) override;
    void OnDrag(engine::ui::PointerEventData& data) override;
    void OnEndDrag(engine::ui::PointerEventData& data) override;

    RadialMenuButton* AddItem(const SnapMenuElement& elt);
    void CloseImmediatly();
    static float CastAngleTo180(float angle);

    // The angle part of a rotation about the wheel's axis, in [0, 360).
    static float LocalAngle(const engine::SceneObject& object);
    static float WorldAngle(const engine::SceneObject& object);
    // 90 plus the angle of the menu's own object.
    float SelectionAngle() const;

    // Items.
    IconTemplate iconTemplate;
    engine::Ref<engine::SceneObject> rotationParent;
    engine::Ref<engine::SceneObject> itemsParent;
    float minAngle { 0.0f };
    float maxAngle { 0.0f };
    float width { 500.0f };
    float separatorAngle { 10.0f };
    float defaultAngle { 30.0f };

    // Turning.
    bool clampAngle { false };
    float minClampAngle { 0.0f };
    float maxClampAngle { 0.0f };
    engine::Vec2 initDragPos { 0.0f };
    engine::Vec2 lastDragPos { 0.0f };
    float initRotation { 0.0f };
    float lastDiffPosition { 0.0f };
    engine::RoutineHandle inertiaRoutine;
    float magnetSpeed { 3.0f };
    float inertiaFactor { 3.0f };

    // Showing and opening.
    engine::Ref<engine::SceneObject> bg;
    engine::Ref<engine::ui::CanvasGroup> mainCanvasGroup;
    engine::Ref<engine::ui::CanvasGroup> iconsCanvasGroup;
    engine::RoutineHandle displayRoutine;
    engine::Ref<engine::SceneObject> indicator;
    std::vector<engine::Ref<RadialMenuButton>> buttons;
    bool clikToAction { true };
    engine::Ref<engine::ui::Graphic> dragArea;
    engine::Ref<engine::ui::Button> openButton;
    engine::Ref<engine::ui::Button> closeButton;
    bool isSwitchingState { false };

protected:
    void Awake() override;
    void OnEnable() override;
    void Start() override;

private:
    void TakeMainGroup();
    void LogDisplay(bool display) const;
    void SetOpenButtons(bool open);
    void SetOpenParts(bool open);
    void SetRotation(float angle);
    engine::Routine OpenClose(bool open);
    engine::Routine Magnet(int itemId, bool instant, bool activateClick);
    engine::Routine Inertia();
};

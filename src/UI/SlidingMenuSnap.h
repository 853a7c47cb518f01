#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/ui/EventInterfaces.h"

#include <vector>

namespace engine {
class SceneObject;
namespace ui {
class CanvasGroup;
class Graphic;
class RectTransform;
class Text;
}
}

class ConfiguratorEltUI;

// A snapping carousel of choice elements: the user drags it, it coasts after
// the release, then settles with the element nearest the reference point
// there, and the indicator text names that element. A panel fills it with
// Reset, AddItem for each element it made under itemsParent, then SelectItem
// with instant true.
//
//   frame       | itemsParent along the axis            | selection
//   ------------+---------------------------------------+-------------------------
//   drag        | start + pointer travel, within [M, 0] |
//   release     | + v, v *= inertiaFactor per frame      | (until |v| < 10 or an end)
//   magnet      | 4 frames still, then to -item position| currentItem, indicator
//   settled     | = -item position                      | click list when asked
class SlidingMenuSnap : public engine::Component, public engine::ui::IBeginDragHandler, public engine::ui::IDragHandler, public engine::ui::IEndDragHandler {
public:
    void OnBeginDrag(engine::ui::PointerEventData& data) override;
    void OnDrag(engine::ui::PointerEventData& data) override;
    void OnEndDrag(engine::ui::PointerEventData& data) override;
    virtual void Display(bool display);

    void Reset();
    void AddItem(ConfiguratorEltUI& elt);
    void SelectItem(int itemId, bool instant, bool activateClick);
    void SelectCurrentItem();
    void DisplayInstantaneous(bool display);
    bool IsDisplayed() const;
    bool IsOpen() const;
    // The carousel's lowest position along its axis (the last item at the reference point's side).
    float Extent() const;

    // Content.
    engine::Ref<engine::ui::RectTransform> itemsParent;
    engine::Ref<engine::SceneObject> refPoint;
    bool translate { false };

    // Drag and motion.
    engine::Vec2 initDragPos { 0.0f };
    engine::Vec2 lastDragPos { 0.0f };
    engine::Vec3 initPosition { 0.0f };
    float initRotation { 0.0f };
    float lastDiffPosition { 0.0f };
    engine::RoutineHandle inertiaRoutine;
    float magnetSpeed { 3.0f };
    float inertiaFactor { 3.0f };
    float itemWidth { 200.0f };
    float itemSpace { 20.0f };

    // Look.
    engine::Ref<engine::ui::CanvasGroup> mainCanvasGroup;
    engine::Ref<engine::ui::CanvasGroup> iconsCanvasGroup;
    engine::Ref<engine::SceneObject> indicator;
    engine::Ref<engine::ui::Text> indicatorText;
    std::vector<engine::Ref<ConfiguratorEltUI>> buttons;
    bool clikToAction { true };
    engine::Ref<engine::ui::Graphic> dragArea;
    bool isHorizontal { true };
    bool isStatic { false };
    bool autoSwitchOrientation { true };
    bool isSwitchingState { false };
    engine::Ref<engine::ui::RectTransform> rectTransform;
    int currentItem { 0 };
    engine::RoutineHandle displayRoutine;

protected:
    void Start() override;
    void Update() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    int Axis() const { return isHorizontal ? 0 : 1; }
    float AxisPosition() const;
    void SetAxisPosition(float value);
    bool UnderCanvas() const;
    void Click(int index, bool activateClick);
    void TakeGroup();
    engine::Routine Inertia();
    engine::Routine Magnet(int itemId, bool instant, bool activateClick);

    engine::ScopedConnection sizeConnection_;
};

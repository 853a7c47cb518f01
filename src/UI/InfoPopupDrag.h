#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/ui/EventInterfaces.h"

#include <functional>

namespace engine {
class SceneObject;
namespace ui {
class CanvasGroup;
class Image;
class Text;
}
}
class InfoPopupManager;

// The parts of the dragged copy of a popup page.
class InfoPopupDraggableChild : public engine::Component {
public:
    engine::Ref<engine::ui::Image> thumbnail;
    engine::Ref<engine::ui::Text> title;
    engine::Ref<engine::ui::Text> content;
};

// Pages through the popup with a horizontal swipe. A drag on the popup's
// content makes a copy of the page that follows the finger, tilting ±25°
// towards the screen's edges. Past `dragPercentToChangePage` of the screen
// width the popup's owner is asked for the next page (to the right) or the
// previous one (to the left), once per crossing. Released past the threshold
// on a popup of several pages the change is confirmed; otherwise the copy
// eases back and the page of the drag's start is shown again.
//
// | event      | copy             | shouldPreview | asks the popup                     |
// |------------|------------------|---------------|------------------------------------|
// | drag start | made (if none)   | 0             | its page id and count              |
// | drag       | follows, tilts   | 1 past +p     | next, once until -p is crossed     |
// |            |                  | -1 past -p    | previous, once until +p is crossed |
// | drag end   | destroyed        | -             | confirm (past p, several pages)    |
// |            | eases back ~0.3 s| -             | the start page, once back          |
class InfoPopupDrag : public engine::Component,
                      public engine::ui::IBeginDragHandler,
                      public engine::ui::IDragHandler,
                      public engine::ui::IEndDragHandler {
public:
    using PopupTemplate = std::function<engine::SceneObject&(engine::SceneObject& parent)>;

    void OnBeginDrag(engine::ui::PointerEventData& data) override;
    void OnDrag(engine::ui::PointerEventData& data) override;
    void OnEndDrag(engine::ui::PointerEventData& data) override;

    engine::Ref<InfoPopupManager> infoPopupManager;
    // The reference point of the dragged copy.
    engine::Ref<engine::SceneObject> dragRef;
    engine::Vec2 initPosition { 0.0f };
    engine::Vec2 positionOffset { 0.0f };
    // Builds the copy; none makes no copy.
    PopupTemplate popupTemplate;
    engine::Ref<engine::SceneObject> popupDraggableInstance;
    engine::Ref<engine::SceneObject> arrowObject;
    float dragPercentToChangePage { 0.2f };
    engine::RoutineHandle movementRoutine;
    engine::Ref<engine::ui::CanvasGroup> mainContentCanvasGroup;
    bool firstDrag { true };
    int shouldPreview { 0 };
    int popupId { -1 };

    static constexpr float EdgeTilt = 25.0f;
    // How far the copy may leave the popup's height, in pixels.
    static constexpr float VerticalSlack = 200.0f;
    // The return takes a third of a second.
    static constexpr float ReturnSpeed = 3.0f;

protected:
    void OnEnable() override;

private:
    float ScreenWidth() const;
    float Ratio(engine::Vec2 pointer) const;
    int PageCount() const;
    void DropCopy();
    void SetContentAlpha(float alpha);
    void ShowArrow(bool shown);
    engine::Routine ReturnMovement();
};

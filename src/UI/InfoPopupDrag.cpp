/*
 * Turns pointer drags into page requests on the popup manager, with a tilting copy of the page as
 * the moving picture. The start of a drag records the pointer and its offset to a reference
 * object, and the later events measure against those two values. The copy reference doubles as the
 * state: while it is set, a drag or its return is under way, and DropCopy ends both. The return
 * runs over several frames, so it looks at that reference again after each wait.
 */
#include "UI/InfoPopupDrag.h"

#include "UI/InfoPopupManager.h"

#include "engine/core/SceneObject.h"
#include "engine/core/ScreenSize.h"
#include "engine/core/World.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>

float InfoPopupDrag::ScreenWidth() const
{
    float w = engine::ScreenSize::Of(GetWorld()).size.x;
    // A width under two pixels counts as 1, so the divisions by it in Ratio and OnDrag cannot hit
    // zero.
    return w < 2.0f ? 1.0f : w;
}

float InfoPopupDrag::Ratio(engine::Vec2 pointer) const
{
    // Signed share of the screen crossed since the drag began: with a width of 1000, going from x
    // 600 to 850 gives 0.25 and to 350 gives -0.25.
    return (pointer.x - initPosition.x) / ScreenWidth();
}

int InfoPopupDrag::PageCount() const
{
    return infoPopupManager ? infoPopupManager->GetPopupQuantity() : 0;
}

void InfoPopupDrag::SetContentAlpha(float alpha)
{
    if (mainContentCanvasGroup) {
        mainContentCanvasGroup->alpha = alpha;
    }
}

void InfoPopupDrag::ShowArrow(bool shown)
{
    if (arrowObject) {
        arrowObject->SetActive(shown);
    }
}

void InfoPopupDrag::DropCopy()
{
    if (auto* copy = popupDraggableInstance.Get()) {
        GetWorld().Destroy(*copy);
    }
    popupDraggableInstance = nullptr;
    SetContentAlpha(1.0f);
}

void InfoPopupDrag::OnBeginDrag(engine::ui::PointerEventData& data)
{
    firstDrag = false;
    auto* popup = infoPopupManager.Get();
    if (!popupDraggableInstance && popupTemplate) {
        // Start and offset are taken together with a new copy. With the reference at x 500 and the
        // pointer at 620, the offset is -120, which later keeps the grabbed point under the
        // finger.
        initPosition = data.position;
        engine::Vec3 reference = dragRef ? dragRef->GetTransform().Position() : GetTransform().Position();
        positionOffset = engine::Vec2 { reference.x, reference.y } - data.position;
        auto* parent = Owner().Parent() ? Owner().Parent() : &Owner();
        auto& copy = popupTemplate(*parent);
        popupDraggableInstance = &copy;
        auto* child = copy.GetComponentInChildren<InfoPopupDraggableChild>(true);
        if (child && popup) {
            if (child->thumbnail && popup->descriptionImg) {
                child->thumbnail->sprite = popup->descriptionImg->sprite;
                child->thumbnail->Owner().SetActive(popup->descriptionImg->sprite.has_value());
            }
            if (child->title && popup->title) {
                child->title->SetText(popup->title->text);
            }
            if (child->content && popup->description) {
                child->content->SetText(popup->description->text);
            }
        }
    }
    if (popup) {
        popupId = popup->GetPopupId();
    }
    shouldPreview = 0;
    // With several pages the next one shows under the copy; with one the
    // copy stands in for the popup.
    bool paged = !popup || PageCount() > 1;
    ShowArrow(paged);
    SetContentAlpha(paged ? 1.0f : 0.0f);
}

void InfoPopupDrag::OnDrag(engine::ui::PointerEventData& data)
{
    auto* copy = popupDraggableInstance.Get();
    if (!copy) {
        return;
    }
    float w = ScreenWidth();
    // Linear in the untilted reference point's x: with a width of 1000, 0 gives 25 degrees, 500
    // gives 0 and 1000 gives -25.
    float angle = EdgeTilt - 2.0f * EdgeTilt * (data.position.x + positionOffset.x) / w;
    engine::Quat tilt = engine::Math::AngleAxis(angle, engine::Math::Forward);
    // Turning the offset by the same tilt makes the copy swing about the pointer instead of its
    // own centre.
    engine::Vec3 r = tilt * engine::Vec3 { positionOffset.x, positionOffset.y, 0.0f };
    float y0 = GetTransform().Position().y;
    copy->GetTransform().SetRotation(tilt);
    copy->GetTransform().SetPosition(
        engine::Vec3 { data.position.x + r.x, std::clamp(data.position.y + r.y, y0 - VerticalSlack, y0 + VerticalSlack), r.z });

    // Each side is asked once per crossing: a side is asked again only
    // after the other side has been crossed.
    float ratio = Ratio(data.position);
    float p = dragPercentToChangePage;
    auto* popup = infoPopupManager.Get();
    // With p at 0.2, the ratios 0.25, 0.1 and 0.25 ask for the next page once; a following -0.25
    // asks for the previous one.
    if (shouldPreview != 1 && ratio > p) {
        shouldPreview = 1;
        if (popup) {
            popup->NextPopup();
        }
        return;
    }
    if (shouldPreview == -1) {
        return;
    }
    if (ratio < -p) {
        shouldPreview = -1;
        if (popup) {
            popup->PreviousPopup();
        }
    }
}

void InfoPopupDrag::OnEndDrag(engine::ui::PointerEventData& data)
{
    if (popupDraggableInstance) {
        StopRoutine(movementRoutine);
        // PageCount is 0 without a manager, so the call below needs no check of its own.
        if (std::abs(Ratio(data.position)) > dragPercentToChangePage && PageCount() > 1) {
            infoPopupManager->ConfirmPopupChange();
            DropCopy();
        } else {
            movementRoutine = StartRoutine(ReturnMovement());
        }
    }
    if (arrowObject && arrowObject->ActiveSelf()) {
        ShowArrow(false);
    }
}

engine::Routine InfoPopupDrag::ReturnMovement()
{
    auto* copy = popupDraggableInstance.Get();
    if (!copy) {
        co_return;
    }
    engine::Vec3 targetPosition = GetTransform().Position();
    engine::Quat targetRotation = GetTransform().Rotation();
    engine::Vec3 startPosition = copy->GetTransform().Position();
    engine::Quat startRotation = copy->GetTransform().Rotation();
    // An exponential ease-out: fast at first, settling at the popup.
    for (float t = 0.0f; t < 1.0f && popupDraggableInstance; t += GetWorld().GetTime().deltaTime() * ReturnSpeed) {
        // At t 0.1 the copy has covered half the way, at 0.5 about 97 percent.
        float e = std::clamp(1.0f - std::pow(2.0f, -10.0f * t), 0.0f, 1.0f);
        auto& moving = popupDraggableInstance->GetTransform();
        moving.SetPosition(startPosition + (targetPosition - startPosition) * e);
        // A component-wise blend of two quaternions is generally not of unit length, so it is
        // normalised before it serves as a rotation.
        moving.SetRotation(glm::normalize(startRotation * (1.0f - e) + targetRotation * e));
        co_await engine::EndOfFrame {};
    }
    // The copy may have been dropped during the last wait. Otherwise the start page is asked for
    // first, while the copy is still there.
    if (popupDraggableInstance) {
        if (infoPopupManager) {
            infoPopupManager->ChangePopup(popupId, true);
        }
        DropCopy();
    }
}

void InfoPopupDrag::OnEnable()
{
    if (popupDraggableInstance) {
        StopRoutine(movementRoutine);
        DropCopy();
    }
    if (arrowObject && arrowObject->ActiveSelf()) {
        // firstDrag turns false when the first drag starts, so an arrow that is on survives
        // enabling only until then.
        ShowArrow(firstDrag);
    }
    SetContentAlpha(1.0f);
}

/*
 * Lets the user drag a window and puts it back in its last place on a later run. A press records
 * which pointer took it and how far the window sits from that pointer. Update then moves the
 * window while the press lasts, and the release writes the position to the prefs, where Start
 * looks for it.
 */
#include "AppManagement/UIElementDrag.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

void UIElementDrag::Start()
{
    LoadPosition();
}

void UIElementDrag::OnPointerDown(engine::ui::PointerEventData& data)
{
    dragging = true;
    pointerId = data.pointerId;
    engine::Vec3 position = GetTransform().Position();
    // x and y hold the distance from the press point, so the window does not jump under the
    // pointer; z holds the depth itself. A window at x 500 pressed at 480 keeps 20, and sits at
    // 620 once the pointer reaches 600.
    offsetPosition = engine::Vec3 { position.x - data.position.x, position.y - data.position.y, position.z };
}

void UIElementDrag::OnPointerUp(engine::ui::PointerEventData&)
{
    dragging = false;
    SavePosition();
}

void UIElementDrag::Update()
{
    if (!dragging) {
        return;
    }
    engine::Vec2 pointer = PointerPosition();
    GetTransform().SetPosition(engine::Vec3 { offsetPosition.x + pointer.x, offsetPosition.y + pointer.y, offsetPosition.z });
}

engine::Vec2 UIElementDrag::PointerPosition() const
{
    const auto& input = GetWorld().GetInput();
    // The mouse is pointer -1; a finger is found by its id, and a finger
    // that is gone leaves the mouse position as the best guess.
    if (pointerId >= 0) {
        for (const auto& touch : input.Touches()) {
            if (touch.fingerId == pointerId) {
                return touch.position;
            }
        }
    }
    return input.MousePosition();
}

void UIElementDrag::SavePosition()
{
    auto& prefs = GetWorld().GetPrefs();
    const std::string& name = Owner().Name();
    engine::Vec3 position = GetTransform().Position();
    prefs.SetFloat(name + "-xWindow", position.x);
    prefs.SetFloat(name + "-yWindow", position.y);
    prefs.SetFloat(name + "-zWindow", position.z);
}

void UIElementDrag::LoadPosition()
{
    auto& prefs = GetWorld().GetPrefs();
    const std::string& name = Owner().Name();
    // The x key stands for the three, since SavePosition writes them together.
    if (!prefs.HasKey(name + "-xWindow")) {
        return;
    }
    GetTransform().SetPosition(engine::Vec3 {
        prefs.GetFloat(name + "-xWindow"),
        prefs.GetFloat(name + "-yWindow"),
        prefs.GetFloat(name + "-zWindow"),
    });
}

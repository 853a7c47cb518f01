/*
 * Joins two point objects with a line and keeps a length label over its middle. LateUpdate reads
 * both points again, moves the line and then calls PlaceLabel, which alone decides whether the
 * label shows. The label lives under a canvas, not under the segment, so its visibility has to be
 * managed by hand here.
 */
#include "BootOrganizer/MeasuringSegment.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <charconv>
#include <cmath>
#include <memory>

void MeasuringSegment::SetPoints(engine::SceneObject& from, engine::SceneObject& to)
{
    start = &from;
    end = &to;
}

float MeasuringSegment::Length() const
{
    const auto* a = start.Get();
    const auto* b = end.Get();
    if (!a || !b) {
        return 0.0f;
    }
    // Rounding happens in millimetres, before the division: 0.1234 m is 123.4 mm, rounds to 123
    // and returns 12.3 cm.
    const float millimetres = std::nearbyint(glm::length(b->GetTransform().Position() - a->GetTransform().Position()) * 1000.0f);
    return millimetres / 10.0f;
}

std::string MeasuringSegment::LabelText() const
{
    if (!fixedText.empty()) {
        return fixedText;
    }
    // The dot whatever the locale: to_chars does not read it.
    char digits[32];
    const auto written = std::to_chars(digits, digits + sizeof digits, Length(), std::chars_format::fixed, 1);
    // to_chars writes no terminator, so written.ptr marks where the digits end.
    return std::string(digits, written.ptr) + " cm";
}

void MeasuringSegment::EnableLabel(bool enabled)
{
    // Applies the change at once instead of waiting for the next LateUpdate.
    labelEnabled_ = enabled;
    PlaceLabel();
}

void MeasuringSegment::LateUpdate()
{
    if (auto* line = GetComponent<engine::LineRenderer>(); line && start && end) {
        line->SetPositions({ start->GetTransform().Position(), end->GetTransform().Position() });
    }
    PlaceLabel();
}

void MeasuringSegment::OnDisable()
{
    if (auto* text = label.Get()) {
        // LateUpdate no longer runs on a disabled segment, so the label would stay on screen if it
        // were not hidden here.
        text->Owner().SetActive(false);
    }
}

// The label sits over the middle of the line as the camera sees it, and
// hides while that middle is behind the camera.
void MeasuringSegment::PlaceLabel()
{
    auto* text = label.Get();
    if (!text) {
        return;
    }
    engine::Camera* eye = camera ? camera.Get() : engine::Camera::Main(GetWorld());
    // The segment's own state is tested too, because EnableLabel can reach this point while the
    // segment is disabled or its object inactive.
    bool shown = labelEnabled_ && IsEnabled() && Owner().ActiveInHierarchy() && eye && start && end;
    if (shown) {
        const engine::Vec3 screen = eye->WorldToScreenPoint((start->GetTransform().Position() + end->GetTransform().Position()) * 0.5f);
        shown = screen.z > 0.0f;
        auto* canvas = text->Owner().GetComponentInParent<engine::ui::Canvas>();
        const float scale = canvas ? canvas->RootCanvas().ScaleFactor() : 1.0f;
        if (auto* rect = text->Owner().GetComponent<engine::ui::RectTransform>(); rect && scale > 0.0f) {
            // Screen pixels become canvas units: x = 960 at a scale factor of 2 is anchored at
            // 480. This relies on the label's anchors being at the canvas's lower left corner, as
            // Create sets them.
            rect->SetAnchoredPosition(engine::Vec2 { screen.x, screen.y } / scale);
        }
        text->SetText(LabelText());
    }
    // The active state is touched only when it changes, not on each frame.
    if (text->Owner().ActiveSelf() != shown) {
        text->Owner().SetActive(shown);
    }
}

engine::SceneObject& MeasuringSegment::Create(engine::World& world, std::string name, engine::Color color, float width,
                                              engine::SceneObject* labelCanvas)
{
    auto& object = world.CreateObject(name);
    auto& line = object.AddComponent<engine::LineRenderer>();
    line.startWidth = line.endWidth = width;
    line.startColor = line.endColor = color;
    auto& segment = object.AddComponent<MeasuringSegment>();
    if (labelCanvas) {
        auto& rect = engine::ui::RectTransform::Create(*labelCanvas, name + " Label");
        rect.SetAnchorMin({ 0.0f, 0.0f });
        rect.SetAnchorMax({ 0.0f, 0.0f });
        // With the pivot at the bottom centre, the text stands above the projected middle of the
        // line instead of covering it.
        rect.SetPivot({ 0.5f, 0.0f });
        rect.SetSizeDelta({ 200.0f, 48.0f });
        auto& text = rect.Owner().AddComponent<engine::ui::Text>();
        text.fontSize = 30.0f;
        text.color = color;
        text.alignment = engine::ui::TextAnchor::MiddleCenter;
        text.raycastTarget = false;
        rect.Owner().SetActive(false);
        segment.label = &text;
    }
    return object;
}

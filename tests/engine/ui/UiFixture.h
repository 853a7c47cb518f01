#pragma once

#include "engine/testing/TestDriver.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiQuery.h"
#include "engine/core/ScreenSize.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

namespace engine::ui {

inline std::ostream& operator<<(std::ostream& os, const Rect& r)
{
    return os << "(" << r.x << ", " << r.y << ", " << r.width << " x " << r.height << ")";
}

}

namespace uitest {

using namespace engine;
using namespace engine::ui;

// A 1000 x 800 screen with one overlay canvas "Canvas" and an event system.
struct UiFixture : ::testing::Test {
    TestDriver d;
    Canvas* canvas { nullptr };
    EventSystem* events { nullptr };

    UiFixture()
    {
        ScreenSize::Of(d.world).size = { 1000.0f, 800.0f };
        canvas = &d.world.CreateObject("Canvas").AddComponent<Canvas>();
        events = &d.world.CreateObject("EventSystem").AddComponent<EventSystem>();
    }

    SceneObject& Root() { return canvas->Owner(); }

    // A widget pinned by anchors, pivot, position and size.
    static RectTransform& Widget(SceneObject& parent, const std::string& name, Vec2 anchorMin, Vec2 anchorMax, Vec2 position, Vec2 size,
        Vec2 pivot = { 0.5f, 0.5f })
    {
        auto& rt = RectTransform::Create(parent, name);
        rt.SetAnchors(anchorMin, anchorMax);
        rt.SetPivot(pivot);
        rt.SetSizeDelta(size);
        rt.SetAnchoredPosition(position);
        return rt;
    }
    // A fixed-size widget whose bottom-left corner sits at `at` in the parent's bottom-left frame.
    static RectTransform& Box(SceneObject& parent, const std::string& name, Vec2 at, Vec2 size)
    {
        return Widget(parent, name, { 0.0f, 0.0f }, { 0.0f, 0.0f }, at, size, { 0.0f, 0.0f });
    }

    // The rect's box in screen pixels (the overlay's world units).
    static Rect ScreenRect(RectTransform& rt)
    {
        Vec2 mn { INFINITY }, mx { -INFINITY };
        for (auto& c : rt.GetWorldCorners()) {
            mn = glm::min(mn, Vec2(c.x, c.y));
            mx = glm::max(mx, Vec2(c.x, c.y));
        }
        return Rect::MinMax(mn, mx);
    }

    UiQuery::StepFn Stepper()
    {
        return [this] { d.Step(); };
    }
};

inline bool Near(const Rect& a, const Rect& b, float eps = 0.01f)
{
    return std::abs(a.x - b.x) < eps && std::abs(a.y - b.y) < eps && std::abs(a.width - b.width) < eps && std::abs(a.height - b.height) < eps;
}

}

#pragma once

#include "engine/core/Component.h"
#include "engine/ui/UiMesh.h"

#include <cstdint>

namespace engine::ui {

class Canvas;
class RectTransform;

// Where and how a graphic draws this frame.
struct DrawContext {
    Mat4 localToWorld { 1.0f };
    Rect rect; // the graphic's local rect
    float alpha { 1.0f }; // group alpha, already combined
    const Rect* scissor { nullptr };

    Vec3 ToWorld(Vec2 local) const;
    // A local rect with texture coordinates `uv` (bottom-left origin).
    void Quad(UiMesh& mesh, const Rect& local, const Rect& uv, Color color) const;
};

// Base of every widget that draws and that pointers can hit. The final
// colour is color x tint x group alpha; Selectables write the tint.
class Graphic : public Component {
public:
    Color color { White };
    // Whether pointers hit this graphic (and so block the widgets below).
    bool raycastTarget { true };
    // Written by the Selectable that uses this graphic as its target.
    Color tint { White };

    RectTransform* GetRectTransform() const;
    Color FinalColor(float groupAlpha) const;

    // Whether a point in local rect coordinates hits this graphic.
    virtual bool HitLocal(Vec2 local) const;
    // Adds this graphic's triangles.
    virtual void Populate(UiMesh& mesh, const DrawContext& context) = 0;
    // A short description of what it shows, for tree dumps ("" for none).
    virtual std::string Describe() const { return {}; }
    // The world's unscaled time, in ticks, when the graphic was last enabled.
    int64_t ShownSinceTicks() const { return shownSinceTicks_; }

protected:
    // NOTE: a subclass that overrides these must call them: they keep the
    // graphic in the world's UiRegistry, where hit testing finds it.
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class UiRegistry;

    int registrySlot_ { -1 };
    int64_t shownSinceTicks_ { 0 };
};

}

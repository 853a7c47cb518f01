#pragma once

#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutInterfaces.h"

#include <optional>

namespace engine::ui {

enum class ImageType { Simple, Sliced, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };
// Horizontal: Left, Right; vertical: Bottom, Top; radial: where the sweep starts.
enum class FillOrigin { Bottom = 0, Right = 1, Top = 2, Left = 3 };

// A picture widget: a sprite (or plain colour without one), drawn whole,
// 9-sliced, or partly filled. Its preferred size is the sprite's size.
class Image : public Graphic, public ILayoutElement {
public:
    std::optional<Sprite> sprite;
    ImageType type { ImageType::Simple };
    bool preserveAspect { false };
    bool fillCenter { true };
    FillMethod fillMethod { FillMethod::Horizontal };
    float fillAmount { 1.0f };
    FillOrigin fillOrigin { FillOrigin::Left };
    bool fillClockwise { true };

    void Populate(UiMesh& mesh, const DrawContext& context) override;
    bool HitLocal(Vec2 local) const override;
    std::string Describe() const override;

    float PreferredSize(int axis) override;

private:
    Rect DrawRect(const Rect& rect) const;
    Rect UvOf(const Rect& texels) const;
    void PopulateSliced(UiMesh& mesh, const DrawContext& context, const Rect& r, Color c);
    void PopulateFilled(UiMesh& mesh, const DrawContext& context, const Rect& r, Color c);
};

}

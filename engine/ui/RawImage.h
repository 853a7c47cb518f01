#pragma once

#include "engine/ui/Graphic.h"

#include <memory>

namespace engine::ui {

// Shows a whole texture, such as the one a video player writes its frames
// into; `uvRect` picks the part shown (flip with a negative height).
class RawImage : public Graphic {
public:
    std::shared_ptr<Texture> texture;
    Rect uvRect { 0.0f, 0.0f, 1.0f, 1.0f };

    void Populate(UiMesh& mesh, const DrawContext& context) override;
};

}

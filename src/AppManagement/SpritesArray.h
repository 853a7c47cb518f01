#pragma once

#include "engine/ui/UiTypes.h"

#include <memory>
#include <vector>

// Picture variants of one authored picture, one entry per language; an
// empty entry means the language shows the authored picture.
struct SpritesArray {
    std::vector<std::shared_ptr<const engine::ui::Sprite>> sprites = std::vector<std::shared_ptr<const engine::ui::Sprite>>(25);
};

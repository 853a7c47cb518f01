#pragma once

#include "engine/render/Texture2D.h"

#include <memory>
#include <vector>

// Texture variants of one authored texture, one entry per language; an
// empty entry means the language shows the authored texture.
struct TexturesArray {
    std::vector<std::shared_ptr<engine::Texture2D>> textures = std::vector<std::shared_ptr<engine::Texture2D>>(25);
};

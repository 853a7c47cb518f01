#pragma once

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/ui/UiTypes.h"

#include <filesystem>
#include <memory>
#include <optional>

namespace engine {
class Texture2D;
}
namespace engine::ui {
class Image;
class RectTransform;
class ScrollRect;
}

namespace Utils {

class UI {
public:
    // The content position that brings `child` to the scroll view's origin,
    // after a layout pass over every canvas.
    static engine::Vec2 GetScrollRectSnapToPosition(engine::ui::ScrollRect& scroll, engine::ui::RectTransform& child);

    // A routine reading the file in chunks of at most 4,000,000 bytes, one a
    // frame, then showing it in `image`; a missing file shows `errorPicture`.
    static engine::Routine LoadTextureFromCache(std::filesystem::path file, engine::Ref<engine::ui::Image> image,
        std::optional<engine::ui::Sprite> errorPicture);

    // A picture over the whole decoded file (no mipmaps, 100 pixels a unit);
    // nothing when the file is missing or not a PNG or JPG.
    static std::optional<engine::ui::Sprite> LoadSprite(const std::filesystem::path& file);
    // A picture over the whole texture, 100 pixels a unit.
    static engine::ui::Sprite SpriteOf(std::shared_ptr<engine::Texture2D> texture);

    static constexpr size_t ChunkBytes = 4'000'000;
};

}

/*
 * Loads picture files as sprites and works out scroll positions. The loader for cached files is a
 * coroutine that spreads its reading over frames, while the plain one reads the whole file before
 * it returns. Both end in the same helper, which decodes the bytes and lays one sprite over the
 * whole texture.
 */
#include "AppManagement/Utils/UIUtils.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/image/ImageCodec.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"

#include <fstream>
#include <iterator>
#include <vector>

namespace Utils {

namespace {

std::optional<engine::ui::Sprite> SpriteFromBytes(const std::vector<uint8_t>& bytes, const std::filesystem::path& source)
{
    auto image = engine::ImageCodec::Decode(bytes, source.string());
    if (!image) {
        return std::nullopt;
    }
    return UI::SpriteOf(engine::Texture2D::FromImage(*image, false));
}

}

engine::Vec2 UI::GetScrollRectSnapToPosition(engine::ui::ScrollRect& scroll, engine::ui::RectTransform& child)
{
    // Positions are read only after this pass, since a pending layout could still move the child.
    for (auto* canvas : engine::ui::Canvas::RootCanvases(scroll.GetWorld())) {
        engine::ui::LayoutRebuilder::Rebuild(canvas->GetRectTransform());
    }
    engine::Vec3 viewport = scroll.viewport ? scroll.viewport->GetTransform().LocalPosition() : engine::Vec3(0.0f);
    engine::Vec3 local = child.GetTransform().LocalPosition();
    // The content moves by the opposite of the child's offset: with the viewport at zero, a child
    // at (0, -300) gives (0, 300).
    return -engine::Vec2(viewport.x + local.x, viewport.y + local.y);
}

// Arguments are taken by value so that the coroutine's frame owns them; a reference could dangle
// across the waits.
engine::Routine UI::LoadTextureFromCache(std::filesystem::path file, engine::Ref<engine::ui::Image> image,
    std::optional<engine::ui::Sprite> errorPicture)
{
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) {
        if (image) {
            image->sprite.reset();
            image->sprite = errorPicture;
        }
        co_return;
    }
    // The stream and buffers belong to the routine's frame, so they are
    // released when it ends or is stopped early.
    std::ifstream in(file, std::ios::binary);
    std::vector<uint8_t> memory;
    std::vector<char> chunk(ChunkBytes);
    co_await engine::EndOfFrame {};
    for (;;) {
        in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        // The last read may come up short and set the fail state, but gcount still tells how much
        // arrived: 9,000,000 bytes come as 4,000,000, 4,000,000 and 1,000,000, and the next read
        // gives 0.
        std::streamsize got = in.gcount();
        if (got <= 0) {
            break;
        }
        memory.insert(memory.end(), chunk.begin(), chunk.begin() + got);
        co_await engine::EndOfFrame {};
    }
    auto sprite = SpriteFromBytes(memory, file);
    if (!sprite) {
        engine::Log::Error("[Utils] Cannot decode picture " + file.string());
    }
    // The image is tested after the waits because it may be gone by now; if decoding failed it
    // keeps the picture it had.
    if (image && sprite) {
        image->sprite = sprite;
        image->SetEnabled(true);
    }
}

engine::ui::Sprite UI::SpriteOf(std::shared_ptr<engine::Texture2D> texture)
{
    engine::ui::Sprite sprite;
    // The size is read before the pointer is moved away below; the texture must not be null.
    sprite.textureSize = { static_cast<float>(texture->Width()), static_cast<float>(texture->Height()) };
    sprite.rect = { 0.0f, 0.0f, sprite.textureSize.x, sprite.textureSize.y };
    sprite.pixelsPerUnit = 100.0f;
    sprite.texture = std::move(texture);
    return sprite;
}

std::optional<engine::ui::Sprite> UI::LoadSprite(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return SpriteFromBytes(bytes, file);
}

}

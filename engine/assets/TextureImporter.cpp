#include "engine/assets/TextureImporter.h"

#include "engine/image/Image.h"
#include "engine/render/Texture2D.h"

#include <stb/stb_image.h> // PNG and JPG decode; the implementation comes from Debian's libstb

#include <climits>
#include <cstring>

namespace engine {

bool TextureImporter::DecodeImage(std::span<const uint8_t> bytes, Image& out, std::string& error)
{
    if (bytes.empty() || bytes.size() > static_cast<size_t>(INT_MAX)) {
        error = "[AssetBundle] Not a picture: " + std::to_string(bytes.size()) + " bytes";
        return false;
    }
    int w = 0, h = 0, channels = 0;
    const int length = static_cast<int>(bytes.size());
    if (!stbi_info_from_memory(bytes.data(), length, &w, &h, &channels)) {
        error = std::string("[AssetBundle] Not a PNG or JPG picture: ") + stbi_failure_reason();
        return false;
    }
    if (w <= 0 || h <= 0 || w > MaxSide || h > MaxSide) {
        error = "[AssetBundle] Picture too large: " + std::to_string(w) + " x " + std::to_string(h);
        return false;
    }
    stbi_uc* pixels = stbi_load_from_memory(bytes.data(), length, &w, &h, &channels, 4);
    if (!pixels) {
        error = std::string("[AssetBundle] Damaged picture: ") + stbi_failure_reason();
        return false;
    }
    out.width = w;
    out.height = h;
    out.pixels.assign(pixels, pixels + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    stbi_image_free(pixels);
    return true;
}

std::shared_ptr<Texture2D> TextureImporter::Decode(std::span<const uint8_t> bytes, const std::string& name, std::string& error)
{
    Image image;
    if (!DecodeImage(bytes, image, error)) {
        error += " (" + name + ")";
        return nullptr;
    }
    auto texture = Texture2D::FromImage(image, true);
    if (texture) {
        texture->name = name;
    }
    return texture;
}

}

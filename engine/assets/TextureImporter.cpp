/*
 * Turns encoded picture bytes into an image, or further into a named texture. Both routes go
 * through the same decode step, so they refuse the same input with the same error text.
 */
#include "engine/assets/TextureImporter.h"

#include "engine/image/Image.h"
#include "engine/image/ImageCodec.h"
#include "engine/render/Texture2D.h"

namespace engine {

bool TextureImporter::DecodeImage(std::span<const uint8_t> bytes, Image& out, std::string& error, std::string_view source)
{
    auto image = ImageCodec::Decode(bytes, source, error);
    if (!image) {
        return false;
    }
    // Reached only after a successful decode, so a failure leaves the caller's image untouched.
    out = std::move(*image);
    return true;
}

std::shared_ptr<Texture2D> TextureImporter::Decode(std::span<const uint8_t> bytes, const std::string& name, std::string& error)
{
    Image image;
    if (!DecodeImage(bytes, image, error, name)) {
        return nullptr;
    }
    auto texture = Texture2D::FromImage(image, true);
    if (texture) {
        texture->name = name;
    }
    return texture;
}

}

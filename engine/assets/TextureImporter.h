#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace engine {

class Texture2D;
struct Image;

// PNG and JPG pictures from outside (bundles, glTF images) into textures,
// through ImageCodec's checked decode: the header is read first and pictures
// beyond ImageCodec::MaxSide on a side are refused before any pixel is
// decoded. Safe on a worker thread.
class TextureImporter {
public:
    // Null with `error` set ("[ImageCodec] ... (name)") when the bytes are no
    // picture or too large; the texture is named `name`, with mipmaps.
    static std::shared_ptr<Texture2D> Decode(std::span<const uint8_t> bytes, const std::string& name, std::string& error);
    // The same into an RGBA8 image; false with `error` set, naming `source`.
    static bool DecodeImage(std::span<const uint8_t> bytes, Image& out, std::string& error, std::string_view source = {});
};

}

/*
 * Turns pictures between PNG or JPG bytes and RGBA8 memory images with the stb libraries, and
 * holds a few pixel operations on such images. The way in runs from a file to bytes, through a
 * chain of checks that ends in the full decode, and then into an image that owns its own pixels.
 * The way out encodes into a byte vector first and touches the disk only once that has worked.
 * Failures come back as an empty optional, an empty vector or false, mostly with a log line. The
 * functions keep no state between calls.
 */
#include "engine/image/ImageCodec.h"

#include "engine/core/Log.h"

#include <stb/stb_image.h> // PNG and JPG decode
#include <stb/stb_image_write.h> // PNG and JPG encode

#include <algorithm>
#include <climits>
#include <cmath>
#include <fstream>

namespace engine {

namespace {

void LogError(const std::string& line) { Log::Error("[ImageCodec] " + line); }

// stb keeps only the latest failure reason, so this has to be read right after the call that
// failed.
std::string StbReason() { return stbi_failure_reason() ? stbi_failure_reason() : "unknown"; }

// The encoders get a bare pointer and read width * height * 4 bytes from it, so the size must
// match exactly: a 4 x 2 image needs 32 bytes.
bool Valid(const Image& image)
{
    return !image.IsEmpty() && image.pixels.size() == image.Stride() * static_cast<size_t>(image.height);
}

// stb calls this repeatedly with successive pieces of the output; `context` is the vector handed
// to the encode call, and each piece goes on its end.
void Append(void* context, void* data, int size)
{
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    auto* bytes = static_cast<const uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

// The decoder library reads many more formats than the two pictures come
// in (TGA, BMP, PSD, GIF, HDR...); each is more code facing outside bytes,
// and some make a picture of any size from a few bytes. Only the PNG
// signature and the JPG start-of-image marker go on to it.
constexpr uint8_t PngSignature[8] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
constexpr uint8_t JpgMarker[3] = { 0xff, 0xd8, 0xff };

// The size test comes first, so input shorter than the signature is never read past its end.
template<size_t N>
bool StartsWith(std::span<const uint8_t> bytes, const uint8_t (&signature)[N])
{
    return bytes.size() >= N && std::equal(signature, signature + N, bytes.begin());
}

bool PngOrJpgSignature(std::span<const uint8_t> bytes) { return StartsWith(bytes, PngSignature) || StartsWith(bytes, JpgMarker); }

// The PNG decoder sizes its buffer from each chunk's declared length before
// it reads the chunk, so a small file that claims a 2 GB chunk costs 2 GB.
// Each chunk must fit in the bytes there are: the first that does not is
// named in `why`. Anything that is not a PNG passes (the decoder judges it).
bool PngChunksFit(std::span<const uint8_t> bytes, std::string& why)
{
    if (!StartsWith(bytes, PngSignature)) {
        return true;
    }
    // Each chunk: a big-endian length, a four-letter type, the data, a CRC.
    size_t at = sizeof PngSignature;
    // `at` never passes the end, so the subtraction cannot wrap. The 8 covers the length and type
    // fields; a shorter tail ends the walk and is left to the decoder.
    while (bytes.size() - at >= 8) {
        // Each byte is widened before its shift, since a promoted int would overflow on a top byte
        // of 0x80 or more. Bytes 00 00 00 0D give 13.
        const uint32_t length = (uint32_t(bytes[at]) << 24) | (uint32_t(bytes[at + 1]) << 16) | (uint32_t(bytes[at + 2]) << 8) | bytes[at + 3];
        std::string type(reinterpret_cast<const char*>(bytes.data() + at + 4), 4);
        for (auto& c : type) {
            c = (c >= 0x21 && c <= 0x7e) ? c : '?'; // outside bytes stay printable in the log
        }
        // Comparing with what is left, rather than adding `length` to `at`, keeps a huge claimed
        // length from wrapping the sum.
        if (length > bytes.size() - at - 8) {
            why = "chunk " + type + " claims " + std::to_string(length) + " bytes, " + std::to_string(bytes.size() - at - 8) + " are left";
            return false;
        }
        if (type == "IEND") {
            break;
        }
        // Steps over header, data and the 4-byte CRC: a 13-byte chunk at 8 leads to 8 + 8 + 17 =
        // 33. The minimum stops at the end of the input when the CRC is cut short.
        at += 8 + std::min<size_t>(length + size_t(4), bytes.size() - at - 8);
    }
    return true;
}

// Empty input means the encoder failed and has already logged it, so this returns without a second
// message and before the open could truncate an existing file.
bool WriteBytes(const std::vector<uint8_t>& bytes, const std::filesystem::path& path)
{
    if (bytes.empty()) {
        return false;
    }
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffered bytes, so the test below also catches errors that show up only
    // then.
    f.close();
    if (!f) {
        LogError("cannot write " + path.string());
        return false;
    }
    return true;
}

}

std::vector<uint8_t> ImageCodec::EncodePng(const Image& image)
{
    std::vector<uint8_t> out;
    if (!Valid(image)) {
        LogError("refusing to encode an empty or malformed image");
        return out;
    }
    if (stbi_write_png_to_func(Append, &out, image.width, image.height, 4, image.pixels.data(), static_cast<int>(image.Stride())) == 0) {
        LogError("PNG encoding failed");
        // The callback may have appended part of a file before the failure; clearing it makes an
        // empty vector the one sign of failure.
        out.clear();
    }
    return out;
}

std::vector<uint8_t> ImageCodec::EncodeJpg(const Image& image, int quality)
{
    std::vector<uint8_t> out;
    if (!Valid(image)) {
        LogError("refusing to encode an empty or malformed image");
        return out;
    }
    // Quality outside 1 to 100 is pulled to the nearer end, so 150 encodes as 100. JPG has no
    // alpha, so that channel is lost.
    if (stbi_write_jpg_to_func(Append, &out, image.width, image.height, 4, image.pixels.data(), std::clamp(quality, 1, 100)) == 0) {
        LogError("JPG encoding failed");
        out.clear();
    }
    return out;
}

bool ImageCodec::WritePng(const Image& image, const std::filesystem::path& path) { return WriteBytes(EncodePng(image), path); }

bool ImageCodec::WriteJpg(const Image& image, const std::filesystem::path& path, int quality) { return WriteBytes(EncodeJpg(image, quality), path); }

// `error` is written only on failure. The checks go from cheap to costly, and the pixel buffer is
// allocated only after the last of them.
std::optional<Image> ImageCodec::Decode(std::span<const uint8_t> bytes, std::string_view source, std::string& error)
{
    const std::string from = source.empty() ? std::string() : " (" + std::string(source) + ")";
    // stb takes the length as an int, so longer input has to be turned away before the cast.
    if (bytes.empty() || bytes.size() > static_cast<size_t>(INT_MAX)) {
        error = "[ImageCodec] Not a picture: " + std::to_string(bytes.size()) + " bytes" + from;
        return std::nullopt;
    }
    const int length = static_cast<int>(bytes.size());
    if (!PngOrJpgSignature(bytes)) {
        error = "[ImageCodec] Not a PNG or JPG picture: no PNG signature or JPG marker at the start" + from;
        return std::nullopt;
    }
    int w = 0, h = 0, channels = 0;
    // Reads just the header, which gives the dimensions before memory is spent on pixels.
    if (!stbi_info_from_memory(bytes.data(), length, &w, &h, &channels)) {
        error = "[ImageCodec] Not a PNG or JPG picture: " + StbReason() + from;
        return std::nullopt;
    }
    const std::string size = std::to_string(w) + " x " + std::to_string(h) + " pixels";
    if (w <= 0 || h <= 0) {
        error = "[ImageCodec] Picture refused: " + size + ", a side is empty" + from;
        return std::nullopt;
    }
    if (w > MaxSide || h > MaxSide) {
        error = "[ImageCodec] Picture too large: " + size + ", more than " + std::to_string(MaxSide) + " on a side" + from;
        return std::nullopt;
    }
    if (std::string why; !PngChunksFit(bytes, why)) {
        error = "[ImageCodec] Damaged picture: " + why + from;
        return std::nullopt;
    }
    // The final 4 asks for RGBA whatever the file stores; `channels` still receives the file's own
    // count.
    stbi_uc* data = stbi_load_from_memory(bytes.data(), length, &w, &h, &channels, 4);
    if (data == nullptr) {
        error = "[ImageCodec] Damaged picture: " + StbReason() + from;
        return std::nullopt;
    }
    Image img;
    img.width = w;
    img.height = h;
    // The pixels are copied into the vector because stb's buffer must go back through its own free
    // function.
    img.pixels.assign(data, data + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    stbi_image_free(data);
    return img;
}

std::optional<Image> ImageCodec::Decode(std::span<const uint8_t> bytes, std::string_view source)
{
    std::string error;
    auto image = Decode(bytes, source, error);
    if (!image) {
        Log::Error(error);
    }
    return image;
}

std::optional<Image> ImageCodec::Load(const std::filesystem::path& path)
{
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        LogError("cannot open " + path.string());
        return std::nullopt;
    }
    // An empty file yields no bytes, which Decode refuses and logs as 0 bytes.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    return Decode(bytes, path.string());
}

void ImageCodec::FlipVertically(Image& image)
{
    size_t stride = image.Stride();
    if (image.pixels.size() < stride * static_cast<size_t>(image.height)) {
        return;
    }
    // Swaps rows inward from both ends. With 5 rows, 0 trades with 4 and 1 with 3, while the
    // middle one stays.
    for (int y = 0; y < image.height / 2; ++y) {
        std::swap_ranges(image.pixels.begin() + static_cast<std::ptrdiff_t>(y * stride), image.pixels.begin() + static_cast<std::ptrdiff_t>((y + 1) * stride),
            image.pixels.begin() + static_cast<std::ptrdiff_t>((image.height - 1 - y) * stride));
    }
}

// A pixel counts as visible at any alpha above 0. A fully transparent image gives its whole area,
// as does one with too few pixels, so callers don't get an empty rectangle for a picture that has
// a size.
PixelRect ImageCodec::VisibleBounds(const Image& image)
{
    const PixelRect whole { 0, 0, image.width, image.height };
    if (image.IsEmpty() || image.pixels.size() < image.Stride() * static_cast<size_t>(image.height)) {
        return whole;
    }
    int left = image.width, right = -1, top = image.height, bottom = -1;
    for (int y = 0; y < image.height; ++y) {
        const uint8_t* row = image.PixelAt(0, y);
        // Once a row has a visible pixel, the columns up to `right` cannot
        // widen the bounds: the scan jumps past them.
        for (int x = 0; x < image.width; ++x) {
            if (row[x * 4 + 3] == 0) {
                continue;
            }
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = y;
            // If an earlier row set `right` to 90 and this one is first visible at 10, the scan
            // resumes at 91.
            x = std::max(x, right);
        }
    }
    if (right < 0) {
        return whole;
    }
    // Both edges are inclusive, hence the + 1: columns 3 to 7 are 5 wide.
    return { left, top, right - left + 1, bottom - top + 1 };
}

Image ImageCodec::Crop(const Image& image, PixelRect rect)
{
    // The rectangle is cut to the image: x -2 with width 5 becomes columns 0 to 2, so the result
    // can be smaller than asked. No overlap gives an empty image.
    const int x0 = std::max(0, rect.x), y0 = std::max(0, rect.y);
    const int x1 = std::min(image.width, rect.x + rect.width), y1 = std::min(image.height, rect.y + rect.height);
    Image out;
    if (x1 <= x0 || y1 <= y0 || image.pixels.size() < image.Stride() * static_cast<size_t>(image.height)) {
        return out;
    }
    out.width = x1 - x0;
    out.height = y1 - y0;
    out.pixels.resize(out.Stride() * static_cast<size_t>(out.height));
    for (int y = y0; y < y1; ++y) {
        std::copy_n(image.PixelAt(x0, y), out.Stride(), out.pixels.data() + static_cast<size_t>(y - y0) * out.Stride());
    }
    return out;
}

Image ImageCodec::Scaled(const Image& image, int width, int height)
{
    Image out;
    if (image.IsEmpty() || width <= 0 || height <= 0) {
        return out;
    }
    out.width = width;
    out.height = height;
    out.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    const float sx = static_cast<float>(image.width) / static_cast<float>(width);
    const float sy = static_cast<float>(image.height) / static_cast<float>(height);
    for (int y = 0; y < height; ++y) {
        // Maps pixel centres, not corners, so the picture doesn't shift. Halving 4 rows, row 0
        // lands at 0.5 and blends rows 0 and 1 equally. Doubling 2 rows, row 0 lands at -0.25 and
        // is clamped to 0.
        const float fy = std::clamp((static_cast<float>(y) + 0.5f) * sy - 0.5f, 0.0f, static_cast<float>(image.height - 1));
        const int y0 = static_cast<int>(fy);
        // On the last row there is no next one, so it is blended with itself.
        const int y1 = std::min(y0 + 1, image.height - 1);
        const float ty = fy - static_cast<float>(y0);
        for (int x = 0; x < width; ++x) {
            const float fx = std::clamp((static_cast<float>(x) + 0.5f) * sx - 0.5f, 0.0f, static_cast<float>(image.width - 1));
            const int x0 = static_cast<int>(fx);
            const int x1 = std::min(x0 + 1, image.width - 1);
            const float tx = fx - static_cast<float>(x0);
            uint8_t* dst = out.pixels.data() + (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
            for (int c = 0; c < 4; ++c) {
                const float top = image.PixelAt(x0, y0)[c] * (1.0f - tx) + image.PixelAt(x1, y0)[c] * tx;
                const float bottom = image.PixelAt(x0, y1)[c] * (1.0f - tx) + image.PixelAt(x1, y1)[c] * tx;
                // The weights sum to 1, so the blend stays within 0 to 255; rounding first avoids
                // the darkening that the cast's truncation would bring.
                dst[c] = static_cast<uint8_t>(std::nearbyint(top * (1.0f - ty) + bottom * ty));
            }
        }
    }
    return out;
}

}

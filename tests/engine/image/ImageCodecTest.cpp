/*
 * Tests the image codec on small pictures computed in memory: encoding and decoding, files,
 * refusal of bad input, flipping, visible bounds and cropping. Gradient gives pixels that reveal
 * their column and row, so a swapped axis or a shifted block shows up in a comparison. Transparent
 * gives clear pictures with painted blocks for the bounds. For the size limits, BlankPng supplies
 * pictures with large sides in few bytes, and the texture importer must accept and refuse the same
 * bytes as the codec.
 */
#include "engine/image/ImageCodec.h"

#include "BlankPng.h"
#include "engine/assets/TextureImporter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace engine {

namespace {

// Red grows with x, green with y, and alpha falls by one a column. Both sides must be at least 2,
// since the divisors are w - 1 and h - 1. Up to 256 columns alpha doesn't wrap: at width 37 it
// runs from 255 down to 219.
Image Gradient(int w, int h)
{
    Image img;
    img.width = w;
    img.height = h;
    img.pixels.resize(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint8_t* p = img.pixels.data() + (static_cast<size_t>(y) * w + x) * 4;
            p[0] = static_cast<uint8_t>(x * 255 / (w - 1));
            p[1] = static_cast<uint8_t>(y * 255 / (h - 1));
            p[2] = 128;
            p[3] = static_cast<uint8_t>(255 - x);
        }
    }
    return img;
}

}

TEST(ImageCodec, PngRoundTripIsExactIncludingAlpha)
{
    // The sides differ and are odd, so swapped sides or an assumed row alignment would not go
    // unnoticed.
    Image src = Gradient(37, 21);
    auto bytes = ImageCodec::EncodePng(src);
    ASSERT_FALSE(bytes.empty()) << "encoding a valid image gives bytes";
    // The first byte of a PNG signature is 0x89; the letters start at the second.
    EXPECT_EQ(bytes[1], 'P') << "the bytes are a PNG";
    auto back = ImageCodec::Decode(bytes);
    ASSERT_TRUE(back.has_value()) << "our own PNG decodes";
    EXPECT_EQ(back->width, 37);
    EXPECT_EQ(back->height, 21);
    EXPECT_EQ(back->pixels, src.pixels) << "PNG is lossless, alpha included, rows in the same order";
}

TEST(ImageCodec, JpgRoundTripIsCloseAndOpaque)
{
    Image src = Gradient(64, 32);
    auto bytes = ImageCodec::EncodeJpg(src, 95);
    ASSERT_GT(bytes.size(), 2u);
    EXPECT_EQ(bytes[0], 0xFF) << "JPG starts with a start-of-image marker";
    EXPECT_EQ(bytes[1], 0xD8);
    auto back = ImageCodec::Decode(bytes);
    ASSERT_TRUE(back.has_value()) << "our own JPG decodes";
    ASSERT_EQ(back->pixels.size(), src.pixels.size());
    int worst = 0;
    // One pixel is four bytes. Only the three colours count towards the worst difference, because
    // the source's alpha goes down to 192 and JPG drops it.
    for (size_t i = 0; i < src.pixels.size(); i += 4) {
        for (int c = 0; c < 3; ++c) {
            worst = std::max(worst, std::abs(int(src.pixels[i + c]) - int(back->pixels[i + c])));
        }
        EXPECT_EQ(back->pixels[i + 3], 255) << "JPG has no alpha: decoded pixels are opaque";
    }
    EXPECT_LT(worst, 24) << "quality 95 stays close to the source";
}

TEST(ImageCodec, BadInputFailsCleanly)
{
    std::vector<uint8_t> junk { 1, 2, 3, 4, 5 };
    EXPECT_FALSE(ImageCodec::Decode(junk).has_value()) << "random bytes are no image";
    EXPECT_FALSE(ImageCodec::Decode({}).has_value()) << "no bytes are no image";
    auto png = ImageCodec::EncodePng(Gradient(8, 8));
    png.resize(png.size() / 2);
    EXPECT_FALSE(ImageCodec::Decode(png).has_value()) << "a truncated PNG is refused";
    Image malformed;
    malformed.width = 4;
    malformed.height = 4;
    // A 4 x 4 picture needs 64 bytes, so an encoder that trusted the sides would read past these
    // 10.
    malformed.pixels.resize(10);
    EXPECT_TRUE(ImageCodec::EncodePng(malformed).empty()) << "pixels shorter than the size are refused";
    EXPECT_FALSE(ImageCodec::Load("/nonexistent/dir/picture.png").has_value()) << "a missing file is no image";
}

// A small download can declare a picture of gigabytes, so sides are read from
// the header and checked before any pixel is decoded.
TEST(ImageCodec, PictureSidesAreCheckedBeforeAnyPixelIsDecoded)
{
    // Each row takes 1 + 1500 bytes, about 18 million in all, which pack into some 114,000 bytes.
    // Decoded to RGBA8 the picture would take 576 million.
    const auto huge = testing::BlankPng(12000, 12000);
    ASSERT_LT(huge.size(), 200u * 1024u) << "the huge picture is a small file";
    auto cutHeader = huge;
    // The signature takes 8 bytes, the chunk's length and type 8 more, and the width 4, so the cut
    // falls just before the height.
    cutHeader.resize(20);
    // A small picture whose pixel chunk claims 1.8 GB: the decoder would
    // reserve that much before finding the bytes missing.
    auto longChunk = ImageCodec::EncodePng(Gradient(12, 8));
    const auto idat = std::search(longChunk.begin(), longChunk.end(), std::begin("IDAT"), std::begin("IDAT") + 4);
    // Must hold before the write below, which steps back four bytes from the match.
    ASSERT_NE(idat, longChunk.end()) << "the encoded picture has a pixel chunk";
    // A chunk's length is stored big-endian just before its type: 0x70600000 is 1885339648, the
    // number the refusal quotes. The chunk's checksum doesn't cover the length, so changing it
    // leaves the checksum as it was.
    const uint8_t claimed[4] = { 0x70, 0x60, 0x00, 0x00 };
    std::copy(std::begin(claimed), std::end(claimed), idat - 4);
    // A 2 x 2 true-colour TGA, a format the decoder library would read.
    std::vector<uint8_t> tga = { 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2, 0, 32, 8 };
    // The 18 header bytes are followed by four pixels of four bytes, so the file is complete and
    // can't be refused for being short.
    tga.resize(tga.size() + 2 * 2 * 4, 0x80);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        // Only the start of the message is compared; the source's name is looked for separately.
        const char* refusal; // null when the picture decodes
        int width;
    };
    // The limit is tested from both sides: 8193 is refused as a width and as a height, while 8192
    // decodes. The width of a refused case is 0 and isn't read.
    const Case cases[] = {
        { "a 12000 x 12000 picture of zeros", huge, "[ImageCodec] Picture too large: 12000 x 12000 pixels, more than 8192 on a side", 0 },
        { "a wide strip one over the limit", testing::BlankPng(8193, 1), "[ImageCodec] Picture too large: 8193 x 1", 0 },
        { "a tall strip one over the limit", testing::BlankPng(1, 8193), "[ImageCodec] Picture too large: 1 x 8193", 0 },
        { "a zero side", testing::BlankPng(0, 16), "[ImageCodec] Not a PNG or JPG picture", 0 },
        { "a header cut short", cutHeader, "[ImageCodec] Not a PNG or JPG picture", 0 },
        { "a picture of another format", tga, "[ImageCodec] Not a PNG or JPG picture: no PNG signature or JPG marker", 0 },
        { "a chunk longer than the file", longChunk, "[ImageCodec] Damaged picture: chunk IDAT claims 1885339648 bytes", 0 },
        { "a side at the limit", testing::BlankPng(8192, 2), nullptr, 8192 },
        { "a normal picture", ImageCodec::EncodePng(Gradient(12, 8)), nullptr, 12 },
    };
    for (const auto& c : cases) {
        std::string error;
        auto image = ImageCodec::Decode(c.bytes, "images/Car.png", error);
        if (c.refusal) {
            EXPECT_FALSE(image.has_value()) << c.what << " is refused";
            EXPECT_TRUE(error.starts_with(c.refusal)) << c.what << " is refused from its header, got: " << error;
            EXPECT_NE(error.find("(images/Car.png)"), std::string::npos) << "the refusal names the picture's source: " << error;
        } else {
            ASSERT_TRUE(image.has_value()) << c.what << " decodes: " << error;
            EXPECT_EQ(image->width, c.width) << c.what;
            // The 8192 x 2 picture is stored as 1-bit grey, so this also checks that decoding
            // widens it to four channels.
            EXPECT_EQ(image->pixels.size(), image->Stride() * static_cast<size_t>(image->height)) << c.what << " comes back as RGBA8";
        }
        // Bundle textures and glTF images go through the same check.
        Image imported;
        std::string importError;
        // Compared with the codec's actual result, not with the table, so the two decoders can't
        // drift apart.
        EXPECT_EQ(TextureImporter::DecodeImage(c.bytes, imported, importError, "Car.png"), image.has_value())
            << c.what << ": the bundle decoder agrees with the codec";
    }
}

TEST(ImageCodec, FilesRoundTrip)
{
    auto dir = std::filesystem::path(::testing::TempDir());
    Image src = Gradient(16, 9);
    ASSERT_TRUE(ImageCodec::WritePng(src, dir / "codec-test.png"));
    ASSERT_TRUE(ImageCodec::WriteJpg(src, dir / "codec-test.jpg", 80));
    auto png = ImageCodec::Load(dir / "codec-test.png");
    auto jpg = ImageCodec::Load(dir / "codec-test.jpg");
    ASSERT_TRUE(png && jpg) << "both written files load";
    EXPECT_EQ(png->pixels, src.pixels);
    // JPG is lossy, so the pixels aren't compared here.
    EXPECT_EQ(jpg->width, 16);
    EXPECT_FALSE(ImageCodec::WritePng(src, dir / "no-such-dir" / "x.png")) << "an unwritable path reports failure";
}

TEST(ImageCodec, FlipVerticallyReversesRows)
{
    Image img = Gradient(3, 3);
    Image flipped = img;
    ImageCodec::FlipVertically(flipped);
    // Green depends on the row alone: 0 in row 0 and 255 in row 2, so it tells which row came out
    // on top.
    EXPECT_EQ(flipped.PixelAt(1, 0)[1], img.PixelAt(1, 2)[1]) << "the top row becomes the bottom row";
    ImageCodec::FlipVertically(flipped);
    EXPECT_EQ(flipped.pixels, img.pixels) << "flipping twice restores the picture";
}

// A transparent picture with opaque blocks painted in, as a render with a clear background gives.
Image Transparent(int w, int h, std::initializer_list<PixelRect> blocks, uint8_t alpha = 255)
{
    Image img;
    img.width = w;
    img.height = h;
    // All four channels start at zero, so whatever no block covers stays fully transparent.
    img.pixels.assign(static_cast<size_t>(w) * h * 4, 0);
    for (const auto& b : blocks) {
        // Blocks aren't clipped here and must lie within the picture, or the writes leave the
        // pixel buffer.
        for (int y = b.y; y < b.y + b.height; ++y) {
            for (int x = b.x; x < b.x + b.width; ++x) {
                uint8_t* p = img.pixels.data() + (static_cast<size_t>(y) * w + x) * 4;
                p[0] = 200;
                p[3] = alpha;
            }
        }
    }
    return img;
}

TEST(ImageCodec, VisibleBoundsHoldEveryPixelWithAlpha)
{
    struct Case {
        const char* what;
        Image image;
        PixelRect bounds;
    };
    // For the two separate blocks, x runs from 2 to 40 + 10 = 50 and y from 3 to 30 + 4 = 34,
    // which gives a box of 48 x 31 at (2, 3). With nothing visible the result is the whole
    // picture, not an empty box.
    const Case cases[] = {
        { "a 600 x 400 block", Transparent(1920, 1080, { { 700, 300, 600, 400 } }), { 700, 300, 600, 400 } },
        { "nothing visible: the whole picture", Transparent(1920, 1080, {}), { 0, 0, 1920, 1080 } },
        { "two blocks apart: the box round both", Transparent(64, 48, { { 2, 30, 5, 4 }, { 40, 3, 10, 2 } }), { 2, 3, 48, 31 } },
        { "single pixels in opposite corners", Transparent(64, 48, { { 0, 47, 1, 1 }, { 63, 0, 1, 1 } }), { 0, 0, 64, 48 } },
        { "a faint edge counts as visible", Transparent(32, 32, { { 10, 11, 3, 2 } }, 1), { 10, 11, 3, 2 } },
    };
    for (const auto& c : cases) {
        const PixelRect found = ImageCodec::VisibleBounds(c.image);
        EXPECT_EQ(found, c.bounds) << c.what << ": found " << found.x << "," << found.y << " " << found.width << "x" << found.height;
    }
}

TEST(ImageCodec, CropCopiesTheBlockAndClipsToThePicture)
{
    // At 8 x 6 each column has its own red and each row its own green, so four matching bytes
    // prove the position.
    Image img = Gradient(8, 6);
    Image cut = ImageCodec::Crop(img, { 2, 1, 3, 4 });
    // The sides are asserted first because the pixel reads below rely on them.
    ASSERT_EQ(cut.width, 3) << "the block's width";
    ASSERT_EQ(cut.height, 4) << "the block's height";
    EXPECT_TRUE(std::equal(cut.PixelAt(0, 0), cut.PixelAt(0, 0) + 4, img.PixelAt(2, 1))) << "the block's top-left pixel is the picture's (2, 1)";
    // The last column is 2 + 3 - 1 = 4 and the last row 1 + 4 - 1 = 4.
    EXPECT_TRUE(std::equal(cut.PixelAt(2, 3), cut.PixelAt(2, 3) + 4, img.PixelAt(4, 4))) << "and its bottom-right one (4, 4)";
    // Columns 6 and 7 are all that is left of the ten asked for.
    EXPECT_EQ(ImageCodec::Crop(img, { 6, 4, 10, 10 }).width, 2) << "a block over the edge is clipped to the picture";
    EXPECT_TRUE(ImageCodec::Crop(img, { 9, 0, 2, 2 }).IsEmpty()) << "a block outside the picture gives nothing";
}

}

#include "BlankPng.h"

#include <array>
#include <string_view>

namespace engine::testing {

namespace {

uint32_t Crc32(const uint8_t* data, size_t size, uint32_t crc = 0)
{
    static const auto table = [] {
        std::array<uint32_t, 256> t {};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) {
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            }
            t[n] = c;
        }
        return t;
    }();
    crc = ~crc;
    for (size_t i = 0; i < size; ++i) {
        crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    }
    return ~crc;
}

void PutBigEndian(std::vector<uint8_t>& out, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<uint8_t>(v >> shift));
    }
}

void PutChunk(std::vector<uint8_t>& out, std::string_view type, const std::vector<uint8_t>& body)
{
    PutBigEndian(out, static_cast<uint32_t>(body.size()));
    const size_t start = out.size();
    out.insert(out.end(), type.begin(), type.end());
    out.insert(out.end(), body.begin(), body.end());
    PutBigEndian(out, Crc32(out.data() + start, out.size() - start));
}

// Deflate's bit order: fields are packed from the lowest bit of each byte,
// but Huffman codes go in from their highest bit.
struct BitWriter {
    std::vector<uint8_t>& out;
    int used { 8 };

    void Bit(unsigned bit)
    {
        if (used == 8) {
            out.push_back(0);
            used = 0;
        }
        out.back() |= static_cast<uint8_t>((bit & 1u) << used);
        ++used;
    }
    void Field(unsigned value, int bits)
    {
        for (int i = 0; i < bits; ++i) {
            Bit(value >> i);
        }
    }
    void Code(unsigned code, int bits)
    {
        for (int i = bits - 1; i >= 0; --i) {
            Bit(code >> i);
        }
    }
};

// One fixed-Huffman block of `count` zero bytes: a literal zero, then copies
// of the byte before, 258 at a time.
std::vector<uint8_t> ZlibZeros(uint64_t count)
{
    std::vector<uint8_t> out { 0x78, 0x01 };
    BitWriter bits { out };
    bits.Field(1, 1); // last block
    bits.Field(1, 2); // fixed Huffman codes
    const unsigned literalZero = 0x30; // 8 bits
    const unsigned length258 = 0xC5; // symbol 285, 8 bits, no extra bits
    const unsigned distance1 = 0x00; // distance code 0, 5 bits
    uint64_t left = count;
    if (left > 0) {
        bits.Code(literalZero, 8);
        --left;
    }
    for (; left >= 258; left -= 258) {
        bits.Code(length258, 8);
        bits.Code(distance1, 5);
    }
    for (; left > 0; --left) {
        bits.Code(literalZero, 8);
    }
    bits.Code(0, 7); // end of block
    // Adler-32 of zeros: the low sum stays 1, the high sum gains 1 a byte.
    PutBigEndian(out, static_cast<uint32_t>((count % 65521) << 16 | 1));
    return out;
}

}

std::vector<uint8_t> BlankPng(uint32_t width, uint32_t height)
{
    std::vector<uint8_t> png { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n' };
    std::vector<uint8_t> header;
    PutBigEndian(header, width);
    PutBigEndian(header, height);
    header.insert(header.end(), { 1, 0, 0, 0, 0 }); // 1-bit grey, deflate, no filter method, no interlace
    PutChunk(png, "IHDR", header);
    // Each row is a filter byte (0: none) and width bits of pixels.
    const uint64_t rowBytes = 1 + (static_cast<uint64_t>(width) + 7) / 8;
    PutChunk(png, "IDAT", ZlibZeros(rowBytes * height));
    PutChunk(png, "IEND", {});
    return png;
}

}

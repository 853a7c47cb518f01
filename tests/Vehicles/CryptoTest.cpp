#include "Vehicles/Crypto.h"

#include "Vehicles/CarsSpawner.h"
#include "common/BundleScrambler.h" // the packer's own scrambler, the reference

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// A length of bundle, unscrambled in chunks of `chunk` bytes (0: all at once),
// each chunk told where it starts in the whole.
struct ChunkCase {
    const char* name;
    std::size_t length;
    std::size_t chunk;
};

void PrintTo(const ChunkCase& c, std::ostream* os) { *os << c.name; }

Bytes Pattern(std::size_t length)
{
    Bytes bytes(length);
    for (std::size_t i = 0; i < length; ++i) {
        bytes[i] = static_cast<std::uint8_t>((i * 2654435761u) >> 11);
    }
    return bytes;
}

class CryptoChunks : public testing::TestWithParam<ChunkCase> { };

}

TEST_P(CryptoChunks, GivesThePackersBytesWholeOrChunkByChunk)
{
    const ChunkCase& c = GetParam();
    const Bytes plain = Pattern(c.length);
    const Bytes expected = tools::BundleScrambler::Scramble(plain, HalvexPortal::Crypto::passPhrase);
    Bytes bytes = plain;
    const std::size_t chunk = c.chunk == 0 ? std::max<std::size_t>(c.length, 1) : c.chunk;
    for (std::size_t offset = 0; offset < bytes.size(); offset += chunk) {
        const std::size_t n = std::min(chunk, bytes.size() - offset);
        HalvexPortal::Crypto::EncryptBasicInPlace(std::span(bytes).subspan(offset, n), offset);
    }
    ASSERT_EQ(bytes.size(), expected.size()) << c.name << ": the length is kept";
    const auto mismatch = std::mismatch(bytes.begin(), bytes.end(), expected.begin());
    EXPECT_TRUE(mismatch.first == bytes.end()) << c.name << ": every byte is the packer's; the first difference is at "
                                               << (mismatch.first - bytes.begin());
}

// 1409 bytes run past two whole key periods of the 22-character phrase
// (704 bytes each), so chunks of 1 byte end at every phase of the key.
INSTANTIATE_TEST_SUITE_P(Crypto, CryptoChunks,
    testing::Values(ChunkCase { "Empty", 0, 0 }, ChunkCase { "OneByte", 1, 0 }, ChunkCase { "LessThanAWord", 7, 0 },
        ChunkCase { "OneShortOfABlock", 63, 0 }, ChunkCase { "OneBlock", 64, 0 }, ChunkCase { "OnePastABlock", 65, 0 },
        ChunkCase { "OnePastAReadChunkAtOnce", CarsSpawner::ReadChunkSize + 1, 0 },
        ChunkCase { "OnePastAReadChunkInReadChunks", CarsSpawner::ReadChunkSize + 1, CarsSpawner::ReadChunkSize },
        ChunkCase { "EveryByteBoundary", 1409, 1 }, ChunkCase { "ChunksOf7", 1409, 7 }, ChunkCase { "ChunksOf63", 1409, 63 },
        ChunkCase { "ChunksOf64", 1409, 64 }, ChunkCase { "ChunksOf65", 1409, 65 }),
    [](const testing::TestParamInfo<ChunkCase>& info) { return std::string(info.param.name); });

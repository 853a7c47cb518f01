/*
 * Checks that archives read back as written, that equal input gives equal bytes, and that damaged
 * input yields no result instead of partial entries.
 */
#include "common/ZipWriter.h"

#include <gtest/gtest.h>

namespace {

using tools::ZipWriter;

TEST(ZipWriter, ArchiveReadsBackWithNamesAndBytes)
{
    ZipWriter zip;
    // One repeated byte deflates to almost nothing, so the archive's size shows how entries were
    // kept: both copies stored would exceed 400000 bytes, both deflated would fall far below
    // 200000, and one of each lands between 200000 and 300000.
    std::vector<std::uint8_t> big(200000, 0x5A);
    zip.Add("Car_1.glb", big);
    zip.Add("paint.png", { 0x89, 'P', 'N', 'G' });
    zip.Add("empty.txt", {});
    zip.Add("notes.txt", big);
    const auto bytes = zip.Finish();
    ASSERT_TRUE(bytes.has_value()) << "libzip writes the archive";
    EXPECT_GT(bytes->size(), big.size()) << "the model entry is stored as it is, so opening a car inflates nothing";
    EXPECT_LT(bytes->size(), big.size() + big.size() / 2) << "other entries are deflated";

    const auto entries = ZipWriter::Read(*bytes);
    ASSERT_TRUE(entries.has_value()) << "the archive is a valid zip";
    ASSERT_EQ(entries->size(), 4u) << "every entry is stored";
    EXPECT_EQ((*entries)[0].name, "Car_1.glb");
    EXPECT_EQ((*entries)[0].data, big) << "entry bytes survive the round trip";
    EXPECT_EQ((*entries)[1].data.size(), 4u) << "small entries keep their bytes";
    EXPECT_TRUE((*entries)[2].data.empty()) << "an empty entry stays empty";
}

TEST(ZipWriter, SameEntriesGiveTheSameBytes)
{
    ZipWriter a, b;
    a.Add("x.glb", { 1, 2, 3 });
    b.Add("x.glb", { 1, 2, 3 });
    EXPECT_EQ(a.Finish(), b.Finish()) << "regenerated bundles do not change when their content does not";
}

TEST(ZipWriter, ReadRejectsBytesThatAreNotAZip)
{
    EXPECT_FALSE(ZipWriter::Read({}).has_value()) << "no bytes, no archive";
    EXPECT_FALSE(ZipWriter::Read({ 'P', 'K', 3, 4, 0, 0, 0 }).has_value()) << "a truncated header is refused";
    ZipWriter zip;
    zip.Add("a.glb", { 1, 2, 3, 4 });
    auto bytes = *zip.Finish();
    // A zip keeps its central directory at the end, so dropping the second half removes the list
    // of entries a reader needs.
    bytes.resize(bytes.size() / 2);
    EXPECT_FALSE(ZipWriter::Read(bytes).has_value()) << "a cut archive is refused";
}

}

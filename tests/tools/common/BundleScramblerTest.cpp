/*
 * Pins down the scrambling byte by byte with a table of small inputs, then checks on a larger
 * buffer that a second pass restores the first, and that the build's own phrase has the expected
 * length and characters.
 */
#include "common/BundleScrambler.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using tools::BundleScrambler;

// name also becomes the test's name suffix, so it must be unique and hold only letters and digits.
struct ScrambleCase {
    const char* name;
    std::vector<std::uint8_t> input;
    std::string passPhrase;
    std::vector<std::uint8_t> expected;
};

// GoogleTest finds this by argument type and prints the case name instead of the struct's raw
// bytes.
void PrintTo(const ScrambleCase& c, std::ostream* os) { *os << c.name; }

class BundleScramblerTable : public testing::TestWithParam<ScrambleCase> {};

TEST_P(BundleScramblerTable, XorsEachByteWithTheRepeatingPhrase)
{
    const auto& c = GetParam();
    EXPECT_EQ(BundleScrambler::Scramble(c.input, c.passPhrase), c.expected)
        << "byte i is XORed with the low 8 bits of phrase[i % length]";
}

// Zero input shows the key itself: byte 3 uses phrase[3 % 3], which is 'a' again. The 0xE9 case
// matters where char is signed and the character is negative.
INSTANTIATE_TEST_SUITE_P(Cases, BundleScramblerTable,
    testing::Values(
        ScrambleCase { "KeyRestartsAfterLastCharacter", { 0x00, 0x00, 0x00, 0x00, 0x00 }, "abc", { 'a', 'b', 'c', 'a', 'b' } },
        ScrambleCase { "XorNotReplace", { 0xFF, 0x0F }, "AB", { 0xFF ^ 'A', 0x0F ^ 'B' } },
        ScrambleCase { "HighCharactersUseTheirLowByte", { 0x01 }, std::string(1, static_cast<char>(0xE9)), { 0x01 ^ 0xE9 } },
        ScrambleCase { "EmptyInput", {}, "abc", {} },
        ScrambleCase { "EmptyPhraseLeavesBytes", { 1, 2, 3 }, "", { 1, 2, 3 } }),
    [](const testing::TestParamInfo<ScrambleCase>& info) { return std::string(info.param.name); });

TEST(BundleScrambler, ScramblingTwiceGivesTheInputBack)
{
    // 10007 is not a multiple of 22, so the last repeat of the phrase is cut short.
    std::vector<std::uint8_t> bytes(10007);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 31 + 7);
    const std::string phrase = VORDI_BUNDLE_PASSPHRASE;
    const auto once = BundleScrambler::Scramble(bytes, phrase);
    EXPECT_NE(once, bytes) << "scrambling changes the bytes";
    EXPECT_EQ(BundleScrambler::Scramble(once, phrase), bytes) << "the same call unscrambles";
}

TEST(BundleScrambler, BuildPassPhraseIs22PrintableCharacters)
{
    const std::string phrase = VORDI_BUNDLE_PASSPHRASE;
    EXPECT_EQ(phrase.size(), 22u) << "the loader and the packer share a 22-character phrase";
    for (char c : phrase)
        EXPECT_TRUE(c > ' ' && c <= '~') << "pass phrase characters are printable ASCII";
}

}

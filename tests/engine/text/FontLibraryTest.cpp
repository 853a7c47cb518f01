/*
 * Checks how FontLibrary turns font files into faces, groups faces into named assets and resolves
 * names to those assets. The fixture gives a test a temporary folder of its own, so the
 * refused-file and empty-folder cases run on known content, while the other tests use installed
 * system fonts. A refusal is checked both by the return value and, where one is expected, by the
 * captured log. The alias test depends on order: a face is loaded first, an asset then refers to
 * its id, and an alias refers to the asset.
 */
#include "engine/text/FontLibrary.h"

#include "TextTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>

namespace engine {
namespace {

class FontLibraryTest : public engine::testing::TextTest {
protected:
    void SetUp() override
    {
        TextTest::SetUp();
        // A parameterised test name holds a slash, as in "IsRefusedWithALogLine/Missing", so this
        // path can be two levels deep and create_directories has to make both.
        folder = std::filesystem::path(::testing::TempDir())
            / ("fontlib-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Clears what an interrupted earlier run left behind, since EmptyFontFolderLoadsNothing
        // needs a folder without files.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    void TearDown() override
    {
        std::filesystem::remove_all(folder);
        TextTest::TearDown();
    }

    std::filesystem::path Write(const std::string& name, const std::string& bytes)
    {
        const auto path = folder / name;
        // The temporary stream closes at the end of this statement, so the bytes are written out
        // before the caller loads the path. Binary mode keeps them unchanged.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    std::filesystem::path folder;
};

struct BadFontCase {
    const char* name;
    std::string bytes; // nullptr-like: "<missing>" writes no file
    // Compared as the start of the cause, so an empty fragment accepts whatever cause follows the
    // file name.
    const char* logFragment;
};

class FontLibraryBadFile : public FontLibraryTest, public ::testing::WithParamInterface<BadFontCase> { };

TEST_P(FontLibraryBadFile, IsRefusedWithALogLine)
{
    const BadFontCase& c = GetParam();
    const auto path = c.bytes == "<missing>" ? folder / "missing.ttf" : Write("bad.ttf", c.bytes);
    FontLibrary fonts;
    EXPECT_EQ(fonts.LoadFace(path), -1) << c.name << " is not a font";
    EXPECT_EQ(fonts.FaceCount(), 0) << "nothing was added";
    EXPECT_TRUE(Logs().Contains("[FontLibrary] Cannot load font " + path.string() + ": " + c.logFragment))
        << "log names the file and the cause";
}

// The truncated case passes its length, 6, because its bytes include zeros. Built from a plain C
// string it would end at the first zero and become the same as the empty case.
INSTANTIATE_TEST_SUITE_P(Cases, FontLibraryBadFile,
    ::testing::Values(BadFontCase { "Missing", "<missing>", "" }, BadFontCase { "Empty", "", "file size 0" },
        BadFontCase { "Garbage", "this is not a font file at all", "FreeType error" },
        BadFontCase { "TruncatedTrueType", std::string("\x00\x01\x00\x00\x00\x10", 6), "FreeType error" }),
    [](const ::testing::TestParamInfo<BadFontCase>& info) { return std::string(info.param.name); });

TEST_F(FontLibraryTest, SameFileLoadsOnce)
{
    FontLibrary fonts;
    const std::filesystem::path file = "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf";
    const int id = fonts.LoadFace(file);
    ASSERT_GE(id, 0) << "Noto Sans loads";
    EXPECT_EQ(fonts.LoadFace(file), id) << "a second load gives the same face";
    EXPECT_EQ(fonts.FaceCount(), 1);
}

TEST_F(FontLibraryTest, SystemFontsCoverTheUiScripts)
{
    const FontAsset* asset = engine::testing::SystemFonts().DefaultAsset();
    ASSERT_NE(asset, nullptr);
    EXPECT_EQ(asset->name, "NotoSans") << "Noto Sans is the default asset";
    for (char32_t c : std::u32string(U"AéΩЖשع")) {
        bool covered = false;
        for (int id : asset->Chain(FontStyle::Regular)) {
            // Once a face covers the character, the short circuit skips the lookup for the rest of
            // the chain.
            covered = covered || engine::testing::SystemFonts().Face(id)->HasCodepoint(c);
        }
        EXPECT_TRUE(covered) << "the default chain covers U+" << std::hex << static_cast<int>(c);
    }
}

TEST_F(FontLibraryTest, EmptyFontFolderLoadsNothing)
{
    FontLibrary fonts;
    EXPECT_FALSE(fonts.LoadSystemFonts(folder)) << "no font in the folder";
    EXPECT_EQ(fonts.DefaultAsset(), nullptr) << "no asset without faces";
    EXPECT_TRUE(Logs().Contains("[FontLibrary] No font could be loaded from " + folder.string()));
}

TEST_F(FontLibraryTest, AliasesAndUnknownNames)
{
    FontLibrary fonts;
    const int id = fonts.LoadFace("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    ASSERT_GE(id, 0);
    ASSERT_TRUE(fonts.AddAsset(FontAsset { "Body", { std::vector<int> { id }, {}, {}, {} } }));
    EXPECT_FALSE(fonts.AddAsset(FontAsset { "Broken", { std::vector<int> { 42 }, {}, {}, {} } }))
        << "an asset without a loaded regular face is refused";
    EXPECT_TRUE(fonts.AddAlias("Brand SDF", "Body")) << "alias of a known asset";
    EXPECT_FALSE(fonts.AddAlias("Other", "Nope")) << "alias of an unknown asset";
    ASSERT_NE(fonts.FindAsset("Brand SDF"), nullptr);
    EXPECT_EQ(fonts.FindAsset("Brand SDF")->Chain(FontStyle::Bold), std::vector<int> { id })
        << "a missing bold chain falls back to the regular one";
    EXPECT_EQ(fonts.ResolveAsset("brand sdf")->name, "Body") << "names compare exactly; unknown gives the default";
    fonts.ResolveAsset("brand sdf");
    // ResolveAsset has now run twice with the same unknown name, so one log line per call would
    // give 2 here.
    int lines = 0;
    for (const auto& line : Logs().CapturedLines()) {
        lines += line == "[FontLibrary] Unknown font asset \"brand sdf\", using \"Body\"";
    }
    EXPECT_EQ(lines, 1) << "an unknown name is logged once";
}

}
}

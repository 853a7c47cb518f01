/*
 * Checks that the desktop share sheet writes pictures into an outbox folder and reports one result
 * through a callback on the next step. The Sheet helper owns the world and the last reported
 * result; a test calls Share, steps the world and then reads both the result and the files.
 * Refused or cancelled shares must still report, but leave no file behind.
 */
#include "engine/platform/ShareSheet.h"

#include "engine/testing/TestDriver.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>

namespace {

using Result = engine::ShareSheet::Result;

struct Sheet {
    engine::TestDriver d;
    std::optional<Result> reported;

    // Clears the previous result first, so a test that shares twice cannot mistake the old report
    // for the new one. The callback captures this, so the Sheet must stay in place until the step
    // that delivers the result.
    void Share(engine::ShareSheet& sheet, std::string name, std::vector<uint8_t> bytes = { 1, 2, 3 })
    {
        reported.reset();
        sheet.Share({ std::move(name), std::move(bytes) }, [this](Result r) { reported = r; });
    }
};

// Reads in binary mode so the bytes are compared unchanged. A file that cannot be opened gives an
// empty string, which fails the comparisons with "ab" and "c".
std::string Read(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

}

TEST(ShareSheet, TheDesktopSheetWritesEachPictureIntoTheOutboxAndReportsOnALaterFrame)
{
    Sheet s;
    engine::DesktopShareSheet sheet(s.d.world);
    s.Share(sheet, "Vordi_Terran_2025-poster.jpg", { 'a', 'b' });
    EXPECT_FALSE(s.reported) << "the result never arrives inside the call";
    s.d.Step();
    ASSERT_EQ(s.reported, Result::Shared) << "the next frame reports the picture shared";
    const auto first = s.d.DataFolder() / "outbox" / "Vordi_Terran_2025-poster.jpg";
    EXPECT_EQ(Read(first), "ab") << "the picture's bytes are in the outbox under its name";

    s.Share(sheet, "Vordi_Terran_2025-poster.jpg", { 'c' });
    s.d.Step();
    EXPECT_EQ(Read(s.d.DataFolder() / "outbox" / "Vordi_Terran_2025-poster-2.jpg"), "c") << "a second picture of the same name is numbered";
    EXPECT_EQ(Read(first), "ab") << "and the first one is kept";
    EXPECT_EQ(sheet.Written().size(), 2u) << "both files are listed";
}

TEST(ShareSheet, CancelAndFailureWriteNothingAndReportThemselves)
{
    struct Case {
        const char* what;
        Result answer;
        std::string name;
        std::vector<uint8_t> bytes;
        Result reported;
    };
    // The last two cases configure the sheet to answer Shared yet expect Failed: a bad name or an
    // empty picture is refused whatever the configured answer is.
    const Case cases[] = {
        { "the user closes the sheet", Result::Cancelled, "a.jpg", { 1 }, Result::Cancelled },
        { "the sheet fails", Result::Failed, "a.jpg", { 1 }, Result::Failed },
        { "a name that climbs out of the outbox", Result::Shared, "../a.jpg", { 1 }, Result::Failed },
        { "an empty picture", Result::Shared, "a.jpg", {}, Result::Failed },
    };
    for (const auto& c : cases) {
        Sheet s;
        engine::DesktopShareSheet sheet(s.d.world, c.answer);
        s.Share(sheet, c.name, c.bytes);
        s.d.Step();
        EXPECT_EQ(s.reported, c.reported) << c.what << ": the result is reported";
        EXPECT_TRUE(sheet.Written().empty()) << c.what << ": nothing is written";
        // From inside the outbox, ../a.jpg resolves to this path in the data folder, so this is
        // where an unchecked name would have landed.
        EXPECT_FALSE(std::filesystem::exists(s.d.DataFolder() / "a.jpg")) << c.what << ": nothing lands beside the outbox";
    }
}

/*
 * Checks the file side of the authoring tools: the sizes and colours of thumbnails, the field of
 * view for a shot, the names and folders of output files, and the writing itself. Most helpers
 * compute a value from their arguments and are checked against tables. Names go through a
 * reduction before they are joined to a folder, so the expected paths show which characters are
 * replaced. The last tests use a TestDriver, for its data folder and its log.
 */
#include "Tools/AuthoringFiles.h"

#include "engine/core/World.h"
#include "engine/image/ImageCodec.h"
#include "engine/testing/TestDriver.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace engine;

TEST(AuthoringFilesTest, ThumbnailsHalveDownToTheThumbnailSize)
{
    struct Case {
        int width, height;
        std::vector<std::pair<int, int>> steps;
    };
    // Each step takes, on each axis, the larger of half the size and the target, and stops once
    // both axes are at the target. From 960x540 the halves 480 and 270 are both too small, so the
    // last step is 512x293; from 600x2400 the width stops at 512 at once while the height goes on
    // 1200, 600, 300, 293.
    const Case cases[] = {
        { 3840, 2160, { { 1920, 1080 }, { 960, 540 }, { 512, 293 } } },
        { 1920, 1080, { { 960, 540 }, { 512, 293 } } },
        // Already within twice the thumbnail: straight to it.
        { 1000, 580, { { 512, 293 } } },
        // A tall shot halves its height alone once the width is at the thumbnail's.
        { 600, 2400, { { 512, 1200 }, { 512, 600 }, { 512, 300 }, { 512, 293 } } },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AuthoringFiles::ThumbnailSteps(c.width, c.height, 512, 293), c.steps)
            << "a " << c.width << "x" << c.height << " shot halves through these sizes to 512x293";
    }
}

TEST(AuthoringFilesTest, ThumbnailKeepsTheShotsColours)
{
    // 64x36 is four times 16x9 on each axis, so the thumbnail takes two exact halvings. Pixels are
    // four bytes, red first and alpha last; green and blue stay zero.
    Image shot { 64, 36, std::vector<uint8_t>(64 * 36 * 4, 0) };
    for (size_t i = 0; i < shot.pixels.size(); i += 4) {
        shot.pixels[i] = 200;
        shot.pixels[i + 3] = 255;
    }
    const Image thumb = AuthoringFiles::Thumbnail(shot, 16, 9);
    ASSERT_EQ(thumb.width, 16) << "the thumbnail has the thumbnail's width";
    ASSERT_EQ(thumb.height, 9) << "the thumbnail has the thumbnail's height";
    EXPECT_EQ(thumb.PixelAt(7, 4)[0], 200) << "a flat red shot gives a flat red thumbnail";
    EXPECT_EQ(thumb.PixelAt(7, 4)[3], 255) << "an opaque shot gives an opaque thumbnail";
}

TEST(AuthoringFilesTest, FieldOfViewFollowsThePosition)
{
    struct Case {
        int index;
        const char* name;
        float fieldOfView;
    };
    // The position is tested first: 0 always gives 15. Otherwise a name containing Interior, with
    // a capital I, gives 60, and the rest get 35.
    const Case cases[] = {
        { 0, "Front", 15.0f },
        { 0, "Interior", 15.0f }, // position 0 wins over the name
        { 3, "CamInteriorLeft", 60.0f },
        { 3, "interior", 35.0f }, // the name test minds the letter case
        { 6, "Official", 35.0f },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AuthoringFiles::ShotFieldOfView(c.index, c.name), c.fieldOfView) << "position " << c.index << " named " << c.name;
    }
}

TEST(AuthoringFilesTest, NamesFromOutsideStayInsideTheOutputFolder)
{
    const std::filesystem::path root = "/tmp/out";
    struct Case {
        std::vector<std::string_view> folders;
        std::string_view file;
        const char* expected;
    };
    // Slashes, backslashes and colons become underscores, so ../x turns into the single name .._x
    // and adds no folder level. A name that is just two dots, or empty, becomes one underscore.
    // The letter Ø takes two bytes in UTF-8 and leaves two underscores, which with its neighbours
    // makes the four in the expected name.
    const Case cases[] = {
        { { "CLASSIC", "../x" }, "../x_00_Red.png", "/tmp/out/CLASSIC/.._x/.._x_00_Red.png" },
        { { ".." }, "..", "/tmp/out/_/_" },
        { { "AppThumbs" }, "a/b\\c:d.png", "/tmp/out/AppThumbs/a_b_c_d.png" },
        { {}, "", "/tmp/out/_" },
        // A version label keeps its letters without their accents; a letter with no plain form does not.
        { { "Terran" }, "Terran_Édition Noire_Ø_00.png", "/tmp/out/Terran/Terran_Edition Noire____00.png" },
    };
    for (const auto& c : cases) {
        // The folders are written as braced lists, whose length is fixed in the source, so each
        // length needs its own call. A case with three folders would land in the last branch and
        // lose them; add a branch for it first.
        std::optional<std::filesystem::path> path;
        if (c.folders.size() == 2) {
            path = AuthoringFiles::PathUnder(root, { c.folders[0], c.folders[1] }, c.file);
        } else if (c.folders.size() == 1) {
            path = AuthoringFiles::PathUnder(root, { c.folders[0] }, c.file);
        } else {
            path = AuthoringFiles::PathUnder(root, {}, c.file);
        }
        ASSERT_TRUE(path) << "every name is reduced to something the join takes: " << c.file;
        EXPECT_EQ(path->string(), c.expected) << "the file stays under the output folder";
    }
}

TEST(AuthoringFilesTest, StepAndStoreNames)
{
    EXPECT_EQ(AuthoringFiles::UiStepName("vordi_pico", 1, "menuclosed"), "vordi_pico_01_menuclosed") << "step numbers take two digits";
    EXPECT_EQ(AuthoringFiles::UiStepName("../pico", 12, "usp"), ".._pico_12_usp") << "the car id is reduced";
    EXPECT_EQ(AuthoringFiles::RecordedFrameName(7), "frame_00007") << "frame numbers take five digits";
    // The size is given in pixels, here 2 * 1170 = 2340 by 2 * 2532 = 5064. The label parts are
    // joined by underscores, so an empty last part still leaves its underscore.
    EXPECT_EQ(AuthoringFiles::StoreFileName(2 * 1170, 2 * 2532, { "Pico", "Phone", "" }), "screen_2340x5064_Pico_Phone_.jpg")
        << "before the menus show, the label ends with the underscore";
    EXPECT_EQ(AuthoringFiles::StoreFileName(2 * 1170, 2 * 2532, { "Pico", "Phone", "Main" }), "screen_2340x5064_Pico_Phone_Main.jpg")
        << "with the menus shown, the label ends with Main";
}

TEST(AuthoringFilesTest, OutputRootIsTwoFoldersAboveTheData)
{
    TestDriver driver;
    // From /tmp/a/b/data, one step up is /tmp/a/b and two are /tmp/a, where the named output
    // folder goes.
    driver.world.SetDataFolder("/tmp/a/b/data");
    EXPECT_EQ(AuthoringFiles::OutputRoot(driver.world, "Screenshots_Cars"), std::filesystem::path("/tmp/a/Screenshots_Cars"))
        << "the tools write beside the app's folder, not into it";
}

TEST(AuthoringFilesTest, AFailedWriteIsAnError)
{
    TestDriver driver;
    driver.world.GetLog().SetCapture(true);
    // Four pixels of four bytes make the 16 bytes; the buffer must match the width and height.
    const Image image { 2, 2, std::vector<uint8_t>(16, 255) };
    // A file where the folder should be: the folder cannot be made.
    const auto blocker = driver.DataFolder() / "blocker";
    std::ofstream(blocker) << "x";
    EXPECT_FALSE(AuthoringFiles::WritePicture(image, blocker / "shot.png", "Screenshots")) << "the write fails";
    EXPECT_TRUE(driver.world.GetLog().Contains("[Screenshots] cannot write")) << "the failure is logged under the tool's name";

    // Neither new nor folder exists yet, so two levels have to be made before the picture can be
    // written.
    const auto good = driver.DataFolder() / "new" / "folder" / "shot.png";
    EXPECT_TRUE(AuthoringFiles::WritePicture(image, good, "Screenshots")) << "missing folders are created";
    EXPECT_TRUE(std::filesystem::exists(good)) << "the picture is on disk";
}

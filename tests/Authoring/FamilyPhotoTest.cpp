/*
 * Checks the group photo tool on two levels: the static layout and framing arithmetic, which runs
 * without a world, and the component's messages when it has nothing to work with. Layout turns a
 * car count, a row length, a cell size and an origin into positions, and Frame turns a box and a
 * view into a camera distance, a position and clip planes. The last test reads its results from
 * the captured world log.
 */
#include "Tools/FamilyPhoto.h"

#include "engine/core/World.h"
#include "engine/testing/TestDriver.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace engine;

TEST(FamilyPhotoTest, SevenCarsInRowsOfFive)
{
    // Seven cars fill a row of five and leave two over. With cells 4 wide, car k in a row of n
    // stands at x = (k - (n - 1) / 2) * 4, so the five run from -8 to 8 and the two stand at -2
    // and 2.
    const auto positions = FamilyPhoto::Layout(7, 5, Vec2(4.0f, 6.0f), Vec3(0.0f));
    ASSERT_EQ(positions.size(), 7u) << "one position per car";
    const float firstRow[] = { -8.0f, -4.0f, 0.0f, 4.0f, 8.0f };
    for (int k = 0; k < 5; ++k) {
        EXPECT_FLOAT_EQ(positions[static_cast<size_t>(k)].x, firstRow[k]) << "the row of five is centred, car " << k;
        EXPECT_FLOAT_EQ(positions[static_cast<size_t>(k)].z, 3.0f) << "row 0 lies half a cell depth along +z";
    }
    EXPECT_FLOAT_EQ(positions[5].x, -2.0f) << "the row of two is centred: half a cell width left";
    EXPECT_FLOAT_EQ(positions[6].x, 2.0f) << "the row of two is centred: half a cell width right";
    EXPECT_FLOAT_EQ(positions[5].z, -3.0f) << "row 1 lies half a cell depth along -z";
}

TEST(FamilyPhotoTest, NoCarsPerRowGivesOneColumn)
{
    // A row length of 0 acts as one car per row. Three cars then make three rows 6 apart, at z =
    // (1 - row) * 6 from the origin.
    const auto positions = FamilyPhoto::Layout(3, 0, Vec2(4.0f, 6.0f), Vec3(10.0f, 1.0f, 0.0f));
    ASSERT_EQ(positions.size(), 3u) << "one position per car";
    const float depths[] = { 6.0f, 0.0f, -6.0f };
    for (int k = 0; k < 3; ++k) {
        EXPECT_FLOAT_EQ(positions[static_cast<size_t>(k)].x, 10.0f) << "every car stands in the one column, at the origin's x";
        EXPECT_FLOAT_EQ(positions[static_cast<size_t>(k)].y, 1.0f) << "the cars stand at the origin's height";
        EXPECT_FLOAT_EQ(positions[static_cast<size_t>(k)].z, depths[k]) << "the rows are centred on the origin, car " << k;
    }
}

TEST(FamilyPhotoTest, FrameDistanceFitsTheBox)
{
    struct Case {
        Vec3 euler;
        float fieldOfView;
        float aspect;
        float distance;
    };
    // A cube of half-size 1 at (0, 1, 5): straight along +z with a 90° view
    // the nearest face's corners need 1 / tan 45° + 1 = 2; a view twice as
    // wide as high does not change it, and a 60° view needs 1 / tan 30° + 1.
    const Case cases[] = {
        { Vec3(0.0f), 90.0f, 1.0f, 2.0f * 1.1f },
        { Vec3(0.0f), 90.0f, 2.0f, 2.0f * 1.1f },
        { Vec3(0.0f), 60.0f, 1.0f, (1.0f / std::tan(30.0f * Math::Deg2Rad) + 1.0f) * 1.1f },
        // Half as wide as high: the width rules, 1 / 0.5 + 1.
        { Vec3(0.0f), 90.0f, 0.5f, 3.0f * 1.1f },
    };
    const Bounds box { Vec3(0.0f, 1.0f, 5.0f), Vec3(1.0f) };
    for (const auto& c : cases) {
        const auto framing = FamilyPhoto::Frame(box, c.euler, c.fieldOfView, c.aspect, 1.1f);
        EXPECT_NEAR(framing.distance, c.distance, 1e-4f) << "fov " << c.fieldOfView << " aspect " << c.aspect;
        EXPECT_NEAR(framing.position.z, 5.0f - c.distance, 1e-4f) << "the camera stands back from the centre along the view";
        EXPECT_NEAR(framing.farClipPlane, c.distance + 2.0f * std::sqrt(3.0f) + 10.0f, 1e-4f) << "the far plane reaches past the box";
        // Both sides of the lower limit are covered: a distance of 2.2 gives 2.2 - 1.73 - 1, which
        // is below zero, so 0.01 is used, while the narrow view's 3.3 gives about 0.57 and stands.
        EXPECT_NEAR(framing.nearClipPlane, std::max(c.distance - std::sqrt(3.0f) - 1.0f, 0.01f), 1e-4f) << "the near plane stays before the box";
    }
    // The camera backs away against its view direction, so a view that points downward has to lift
    // it above the box's centre.
    const auto tilted = FamilyPhoto::Frame(box, Vec3(18.0f, 0.0f, 0.0f), 60.0f, 1.0f, 1.1f);
    EXPECT_GT(tilted.position.y, box.center.y) << "a view tilted down 18° looks from above";
}

TEST(FamilyPhotoTest, WarnsWithoutCarsOrCamera)
{
    TestDriver driver;
    driver.world.GetLog().SetCapture(true);
    auto& photo = driver.world.CreateObject("Photo").AddComponent<FamilyPhoto>();
    photo.cars.push_back({});
    photo.cars.back().name = "unselected";
    photo.cars.back().carTemplate = "/nowhere/car.glb";
    // The list is not empty, but its one entry is unselected, and that must be reported just like
    // having no car.
    photo.cars.back().selected = false;
    photo.Arrange();
    EXPECT_TRUE(driver.world.GetLog().Contains("FamilyPhoto: no car selected.")) << "an empty selection is reported";
    photo.Capture();
    EXPECT_TRUE(driver.world.GetLog().Contains("FamilyPhoto: no camera to capture with.")) << "no camera, no picture";
    EXPECT_TRUE(photo.LastPicture().empty()) << "nothing was written";
}

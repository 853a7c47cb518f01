// The records exchanged with the packer and the normal of a trunk face.
#include "BootOrganizer/Luggage.h"
#include "BootOrganizer/MathHelper.h"
#include "BootOrganizer/PackedLuggage.h"
#include "BootOrganizer/PackingResult.h"
#include "BootOrganizer/Polygon.h"
#include "BootOrganizer/TrunkLayout.h"

#include <gtest/gtest.h>

using engine::Vec3;
using namespace Packing;

// Dividing a zero sum by its length would give NaN, which compares unequal even to itself, so the
// comparison with zero also catches a missing guard. For the collinear points, the x terms of
// Newell's sum are -1 - 3 - 5 + 9 = 0, with the closing edge cancelling the others.
TEST(NormalOfPolygon, DegenerateFacesHaveTheZeroNormal)
{
    struct Case {
        const char* what;
        std::vector<Vec3> points;
    };
    const Case cases[] = {
        { "no point", {} },
        { "one point", { { 1, 2, 3 } } },
        { "two points", { { 0, 0, 0 }, { 1, 0, 0 } } },
        { "collinear points", { { 0, 0, 0 }, { 1, 1, 1 }, { 2, 2, 2 }, { 3, 3, 3 } } },
    };
    for (const Case& c : cases) {
        Vec3 n = MathHelper::NormalOfPolygon(c.points);
        EXPECT_EQ(n, Vec3(0.0f)) << c.what << " spans no area, so its normal is zero";
    }
}

TEST(NormalOfPolygon, SenseFollowsThePointOrder)
{
    // A unit square in the plane y = 0. Its one non-zero term comes from the edge (1, 0, 1) to (1,
    // 0, 0): (1 - 0) * (1 + 1) = 2, which normalises to (0, 1, 0).
    std::vector<Vec3> ccw { { 0, 0, 0 }, { 0, 0, 1 }, { 1, 0, 1 }, { 1, 0, 0 } };
    std::vector<Vec3> cw(ccw.rbegin(), ccw.rend());
    Vec3 a = MathHelper::NormalOfPolygon(ccw);
    Vec3 b = MathHelper::NormalOfPolygon(cw);
    EXPECT_NEAR(glm::length(a), 1.0f, 1e-6f) << "the normal is a unit vector";
    EXPECT_NEAR(std::fabs(a.y), 1.0f, 1e-6f) << "a horizontal square has a vertical normal";
    // Exact comparison works here because reversal changes only signs, and a negative zero equals
    // a positive one.
    EXPECT_EQ(a, -b) << "reversing the points reverses the normal";
    // Newell's sum for these points is (0, +2, 0) with prev.z - cur.z terms.
    EXPECT_GT(a.y, 0.0f) << "this order gives the upward normal";
}

TEST(Polygon, NormalIsComputedOnceFromTheSharedPoints)
{
    // The triangle starts in the xy plane, with its normal along z. Moving the third point to (1,
    // 0, 1) lays it in the xz plane, where a fresh normal would lie along y, so a recomputation
    // could not go unnoticed.
    auto points = std::make_shared<std::vector<Vec3>>(std::vector<Vec3> { { 0, 0, 0 }, { 1, 0, 0 }, { 1, 1, 0 } });
    Polygon face(points);
    Vec3 before = face.Normal();
    EXPECT_EQ(&face.Points(), points.get()) << "the polygon shares the caller's point list";
    (*points)[2] = { 1, 0, 1 };
    EXPECT_EQ(face.Normal(), before) << "changing the points afterwards does not update the normal";
    EXPECT_EQ(face.Points()[2], Vec3(1, 0, 1)) << "but the points themselves are the caller's";
}

TEST(TrunkLayout, GeometrySharesTheFaceList)
{
    TrunkLayout layout;
    EXPECT_EQ(layout.GetGeometry().Faces, nullptr) << "no polygons until the caller sets them";
    layout.polygons = std::make_shared<PolygonList>();
    layout.polygons->push_back(Polygon(std::vector<Vec3> { { 0, 0, 0 }, { 1, 0, 0 }, { 1, 0, 1 } }));
    // Comparing the shared pointers tests identity: an equal copy of the list would fail.
    EXPECT_EQ(layout.GetGeometry().Faces, layout.polygons) << "the polyhedron's faces are the layout's own list";
}

TEST(Luggage, ConstructorLeavesTheOptionalFlagsAtTheirDefaults)
{
    // The three numbers 4, 7 and 3 differ, so a mix-up between index, model id and colour would be
    // caught. The box takes its sizes as width, height, depth.
    Luggage l(BoundingBox(0.3f, 0.2f, 0.5f), 4, "Sac", Luggage::SOFT, true, false, "pic.png", 7, 3);
    EXPECT_TRUE(l.CanRotate) << "an item may rotate unless told otherwise";
    EXPECT_FALSE(l.Rigide) << "an item is not rigid unless told";
    EXPECT_FALSE(l.BridgingGap.has_value()) << "no own gap limit";
    EXPECT_FALSE(l.BridgingMaxUnsupported.has_value()) << "no own unsupported limit";
    EXPECT_EQ(l.Stamp, nullptr) << "no voxel shape: the packer uses a box";
    EXPECT_EQ(l.Id, 4) << "the caller's index is kept";
    EXPECT_EQ(l.ModelId, 7) << "the model id is kept";
    EXPECT_EQ(l.Color, 3) << "the colour is kept";
    EXPECT_EQ(l.Type, Luggage::SOFT) << "the type is kept";
    EXPECT_FLOAT_EQ(l.BoundingBox.Volume(), 0.3f * 0.5f * 0.2f) << "volume is width x depth x height";
}

TEST(PackingResult, KeepsTheVeryListsItIsGiven)
{
    auto packed = std::make_shared<PackedLuggageList>();
    auto notPacked = std::make_shared<LuggageList>();
    auto layout = std::make_shared<TrunkLayout>();
    // The lists are shared with the caller, so items added to them later are visible through the
    // result as well.
    PackingResult result(packed, notPacked, layout);
    EXPECT_EQ(result.PackedLuggage, packed) << "the packed list is the one passed in";
    EXPECT_EQ(result.NotPackedLuggage, notPacked) << "the refused list is the one passed in";
    EXPECT_EQ(result.TrunkLayout, layout) << "the layout is the one passed in";

    // This constructor has to allocate both lists, as code that fills a result would otherwise
    // dereference null.
    PackingResult fresh(layout);
    ASSERT_NE(fresh.PackedLuggage, nullptr) << "the layout-only constructor makes a packed list";
    ASSERT_NE(fresh.NotPackedLuggage, nullptr) << "and a refused list";
    EXPECT_TRUE(fresh.PackedLuggage->empty() && fresh.NotPackedLuggage->empty()) << "both start empty";
}

TEST(Cuboid, CopyKeepsEveryValue)
{
    Cuboid box({ 1, 2, 3 }, 0.1f, 0.2f, 0.3f);
    // The quaternion's first component is w, so (1, 0, 0, 0) is the identity.
    EXPECT_EQ(box.Rotation, engine::Quat(1, 0, 0, 0)) << "a new box is not rotated";
    // The box is turned before it is copied; with the default rotation, a copy that forgot this
    // field would still look right.
    box.Rotation = engine::Math::AngleAxis(90.0f, engine::Math::Up);
    Cuboid copy(box);
    EXPECT_EQ(copy.Origin, box.Origin) << "origin copied";
    EXPECT_EQ(copy.Width, 0.1f) << "width copied";
    EXPECT_EQ(copy.Height, 0.2f) << "height copied";
    EXPECT_EQ(copy.Depth, 0.3f) << "depth copied";
    EXPECT_EQ(copy.Rotation, box.Rotation) << "rotation copied";
}

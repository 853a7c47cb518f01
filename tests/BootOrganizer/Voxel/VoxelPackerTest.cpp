// The greedy packer: order, orientations, scoring, support limits, ramps,
// and the run spread over frames.
#include "BootOrganizer/Voxel/VoxelGrid.h"
#include "BootOrganizer/Voxel/VoxelPacker.h"
#include "BootOrganizer/Voxel/VoxelStamp.h"
#include "../TrunkFixtures.h"
#include "engine/testing/TestDriver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>

using engine::Vec3;
using Packing::BoundingBox;
using Packing::Luggage;
using Packing::LuggageList;
using Packing::Voxel::VoxelGrid;
using Packing::Voxel::VoxelPacker;
using Packing::Voxel::VoxelStamp;
using namespace TrunkFixtures;

namespace {

// Runs the greedy packer on small trunks and checks which items are placed, where, in what order
// and how they are turned. PackSync sorts a list and places it in one call, TryPlace handles a
// single item on a grid the test prepared, and Pack spreads the same work over frames. The
// diagnostics kept by a packer describe the item it tried last, so tests that read them keep the
// packer alive after the run. The last test replays finished runs on a fresh grid to check every
// placement against the limits that held at that moment.
std::shared_ptr<Luggage> Item(int id, Vec3 size, bool canRotate = true, Luggage::LuggageType type = Luggage::HARD)
{
    // The two false arguments are priority and fragile. Tests that need them set the fields on the
    // finished item.
    auto l = std::make_shared<Luggage>(BoundingBox(size.x, size.y, size.z), id, "item" + std::to_string(id), type, false,
        false, "", std::nullopt, std::nullopt);
    l->CanRotate = canRotate;
    return l;
}

// Lists ids in placement order, which is the packing order and not the input order. An item
// without an id shows as -1, which no fixture uses.
std::vector<int> Ids(const Packing::PackedLuggageList& list)
{
    std::vector<int> ids;
    for (const auto& p : list) {
        ids.push_back(p->Luggage->Id.value_or(-1));
    }
    return ids;
}

std::vector<int> Ids(const LuggageList& list)
{
    std::vector<int> ids;
    for (const auto& l : list) {
        ids.push_back(l->Id.value_or(-1));
    }
    return ids;
}

void ExpectVec(Vec3 actual, Vec3 expected, const std::string& what)
{
    // The tolerance of 0.0001 m is a two-hundredth of a cell: float noise passes, a shift by one
    // cell does not.
    EXPECT_NEAR(glm::distance(actual, expected), 0.0f, 1e-4f)
        << what << ": got (" << actual.x << ", " << actual.y << ", " << actual.z << ")";
}

std::shared_ptr<Packing::PackingResult> PackSync(const Packing::Polyhedron& trunk, const LuggageList& items,
    VoxelPacker* packerOut = nullptr)
{
    // The local packer is gone when the call returns. A test that wants LastDiag or CurrentSlopes
    // afterwards passes its own, which stays owned by the test.
    VoxelPacker local(VoxelPacker::Settings::Default);
    VoxelPacker& packer = packerOut ? *packerOut : local;
    return packer.PackSync(items, trunk, std::make_shared<Packing::TrunkLayout>());
}

// A trunk whose floor is one ramp rising toward +z, with a flat ceiling at
// `top` and side walls; 0.36 m wide and 0.40 m deep, so no column centre
// lies on a face diagonal.
Packing::Polyhedron RampTrunk(float degrees, float top)
{
    // At 30 degrees the floor climbs 0.4 * 0.577 = 0.23 m, at 70 degrees 1.10 m. The ceiling must
    // lie higher than that, or floor and ceiling would cross, which is why the steep case uses a
    // top of 1.2.
    float rise = 0.4f * std::tan(degrees * engine::Math::Deg2Rad);
    return Trunk({ RampFloor(0, 0.36f, 0.4f, degrees), FlatFace(0, 0.36f, 0, 0.4f, top),
        Quad({ 0, 0, 0 }, { 0, top, 0 }, { 0, top, 0.4f }, { 0, rise, 0.4f }),
        Quad({ 0.36f, 0, 0 }, { 0.36f, rise, 0.4f }, { 0.36f, top, 0.4f }, { 0.36f, top, 0 }) });
}

// Carries no behaviour; it exists because a routine is started on a component.
struct Host : engine::Component { };

}

TEST(VoxelPacker, UnitItemsFillATwoCellCubeFloorFirstThenZThenX)
{
    LuggageList items;
    for (int i = 0; i < 9; ++i) {
        items.push_back(Item(i, { 0.02f, 0.02f, 0.02f }));
    }
    VoxelPacker packer(VoxelPacker::Settings::Default);
    auto result = PackSync(BoxTrunk({ 0.04f, 0.04f, 0.04f }), items, &packer);
    ASSERT_EQ(result->PackedLuggage->size(), 8u) << "eight unit cells fit in a 2 x 2 x 2 trunk of one quad per face";
    EXPECT_EQ(Ids(*result->PackedLuggage), (std::vector<int> { 0, 1, 2, 3, 4, 5, 6, 7 }))
        << "identical items keep their input order";
    // In cells. x changes fastest, then z, then the level: item 2 goes to (0, 0, 1) because row z
    // = 0 is full, and item 4 is the first to climb, after the four floor cells are gone.
    const Vec3 expected[] = { { 0, 0, 0 }, { 1, 0, 0 }, { 0, 0, 1 }, { 1, 0, 1 }, { 0, 1, 0 }, { 1, 1, 0 }, { 0, 1, 1 },
        { 1, 1, 1 } };
    for (size_t i = 0; i < 8; ++i) {
        const auto& box = (*result->PackedLuggage)[i]->PlacedBox;
        ExpectVec(box.Origin, expected[i] * 0.02f, "item " + std::to_string(i) + ": lowest top, then z, then x");
        EXPECT_EQ(box.Rotation, engine::Quat(1, 0, 0, 0)) << "item " << i << " stands as given";
    }
    EXPECT_EQ(Ids(*result->NotPackedLuggage), (std::vector<int> { 8 })) << "the ninth has no room left";
    // Compares pointers, so a copy with equal values would fail.
    EXPECT_EQ(result->PackedLuggage->front()->Luggage, items.front()) << "results carry the caller's own items";
    const auto& diag = packer.LastDiag();
    // With the trunk full, the 2 x 2 offsets all rest at level 2 and run into the ceiling. That
    // happens once for standing and once for lying, 4 + 4 = 8.
    EXPECT_EQ(diag.ceiling, 8)
        << "four offsets standing (the quarter turn has the same dimensions and is skipped), four more lying";
    EXPECT_EQ(diag.feasible, 0) << "no position was feasible";
}

TEST(VoxelPacker, SecondItemGoesBesideThenBehindThenOnTop)
{
    struct Case {
        const char* what;
        Vec3 trunk;
        int zStrips;
        Vec3 secondOrigin;
    };
    // The cubes are two cells wide, and each trunk leaves just one way to go on. 4 x 4 x 2 cells
    // has room along x, 2 x 4 x 4 only along z, and 2 x 4 x 2 only upward, at level 2 or 0.04 m.
    const Case cases[] = {
        { "wide enough for two at z = 0: beside along +x", { 0.08f, 0.08f, 0.04f }, 1, { 0.04f, 0, 0 } },
        { "only one across: on the floor further toward +z", { 0.04f, 0.08f, 0.08f }, 1, { 0, 0, 0.04f } },
        { "no floor left: on top of the first", { 0.04f, 0.08f, 0.04f }, 2, { 0, 0.04f, 0 } },
    };
    for (const Case& c : cases) {
        auto result = PackSync(BoxTrunk(c.trunk, c.zStrips), { Item(0, Vec3(0.04f)), Item(1, Vec3(0.04f)) });
        ASSERT_EQ(result->PackedLuggage->size(), 2u) << c.what << ": both fit";
        ExpectVec((*result->PackedLuggage)[0]->PlacedBox.Origin, { 0, 0, 0 }, std::string(c.what) + ": first in the corner");
        ExpectVec((*result->PackedLuggage)[1]->PlacedBox.Origin, c.secondOrigin, c.what);
    }
}

TEST(VoxelPacker, TallItemIsLaidDownOnlyWhenItMayRotate)
{
    // 0.20 x 0.10 x 0.10 trunk; the item stands 0.20 tall.
    const auto trunk = BoxTrunk({ 0.20f, 0.10f, 0.10f });
    VoxelPacker packer(VoxelPacker::Settings::Default);

    auto fixed = PackSync(trunk, { Item(0, { 0.10f, 0.20f, 0.10f }, false) }, &packer);
    // The grid is 5 cells high and the upright item 10. Turning about the vertical doesn't change
    // the height, so no upright stamp can fit.
    EXPECT_TRUE(fixed->PackedLuggage->empty()) << "upright only, it is too tall";
    EXPECT_TRUE(packer.LastDiag().tooBig) << "every upright stamp is larger than the grid";

    auto free = PackSync(trunk, { Item(0, { 0.10f, 0.20f, 0.10f }, true) }, &packer);
    ASSERT_EQ(free->PackedLuggage->size(), 1u) << "laid on its side it fits";
    const auto& box = free->PackedLuggage->front()->PlacedBox;
    // The item is as wide as it is deep, so the box sizes can't tell those two axes apart. The
    // rotation checks below do.
    EXPECT_FLOAT_EQ(box.Width, 0.20f) << "its height now runs along x";
    EXPECT_FLOAT_EQ(box.Height, 0.10f) << "its width is now vertical";
    EXPECT_FLOAT_EQ(box.Depth, 0.10f) << "its depth runs along z";
    ExpectVec(box.Origin, { 0, 0, 0 }, "in the corner");
    // Orientation [120]: the item's +x goes to +z, +y to +x, +z to +y.
    ExpectVec(box.Rotation * Vec3(1, 0, 0), { 0, 0, 1 }, "item +x turns to +z");
    ExpectVec(box.Rotation * Vec3(0, 1, 0), { 1, 0, 0 }, "item +y turns to +x");
    ExpectVec(box.Rotation * Vec3(0, 0, 1), { 0, 1, 0 }, "item +z turns to +y");
}

TEST(VoxelPacker, StandingWinsOverALowerLyingPosition)
{
    // Lying down would give a lower top, but tipping is only tried when no
    // standing position exists.
    VoxelPacker packer(VoxelPacker::Settings::Default);
    // Standing, the item's top is at 0.08; lying it would be at 0.04, which wins on lowest top
    // alone. The result shows that the two groups are tried one after the other and not scored
    // together.
    auto result = PackSync(BoxTrunk({ 0.20f, 0.20f, 0.24f }), { Item(0, { 0.04f, 0.08f, 0.04f }) }, &packer);
    ASSERT_EQ(result->PackedLuggage->size(), 1u) << "the item fits";
    const auto& box = result->PackedLuggage->front()->PlacedBox;
    EXPECT_FLOAT_EQ(box.Height, 0.08f) << "it stands";
    EXPECT_EQ(box.Rotation, engine::Quat(1, 0, 0, 0)) << "as given";
    // A footprint of 2 x 2 cells in 10 x 12 has (10 - 2 + 1) * (12 - 2 + 1) = 99 offsets, and the
    // empty floor accepts them all. A second orientation in the scan would raise the count.
    EXPECT_EQ(packer.LastDiag().feasible, 9 * 11) << "only the standing offsets were scanned (the quarter turn is the same size)";
}

TEST(VoxelPacker, RotationFromPermMatchesTheOrientationTable)
{
    struct Case {
        VoxelStamp::Permutation p;
        Vec3 x, y, z;
    };
    // Entry k of a permutation names the item axis that ends up along trunk axis k: { 1, 2, 0 }
    // puts the item's y along x, its z along y and its x along z. Swapping just two axes would
    // mirror the item, so those three rows flip one axis to stay true rotations. The cyclic rows
    // need no flip.
    const Case cases[] = {
        { { 0, 1, 2 }, { 1, 0, 0 }, { 0, 1, 0 }, { 0, 0, 1 } },
        { { 2, 1, 0 }, { 0, 0, -1 }, { 0, 1, 0 }, { 1, 0, 0 } },
        { { 0, 2, 1 }, { -1, 0, 0 }, { 0, 0, 1 }, { 0, 1, 0 } },
        { { 1, 2, 0 }, { 0, 0, 1 }, { 1, 0, 0 }, { 0, 1, 0 } },
        { { 2, 0, 1 }, { 0, 1, 0 }, { 0, 0, 1 }, { 1, 0, 0 } },
        { { 1, 0, 2 }, { 0, -1, 0 }, { 1, 0, 0 }, { 0, 0, 1 } },
    };
    for (const Case& c : cases) {
        engine::Quat q = VoxelPacker::RotationFromPerm(c.p);
        std::string name = "perm " + std::to_string(c.p[0]) + std::to_string(c.p[1]) + std::to_string(c.p[2]);
        ExpectVec(q * Vec3(1, 0, 0), c.x, name + ": item +x");
        ExpectVec(q * Vec3(0, 1, 0), c.y, name + ": item +y");
        ExpectVec(q * Vec3(0, 0, 1), c.z, name + ": item +z");
    }
}

TEST(VoxelPacker, ItemsLargerThanTheTrunkAreTooBigAndNothingElse)
{
    const auto trunk = BoxTrunk({ 0.20f, 0.10f, 0.10f });
    struct Case {
        Vec3 size;
        const char* what;
    };
    const Case cases[] = {
        { { 0.30f, 0.02f, 0.02f }, "longer than every extent" },
        { { 0.50f, 0.02f, 0.02f }, "longer than all extents together" },
    };
    for (const Case& c : cases) {
        VoxelPacker packer(VoxelPacker::Settings::Default);
        auto result = PackSync(trunk, { Item(0, c.size) }, &packer);
        EXPECT_EQ(Ids(*result->NotPackedLuggage), (std::vector<int> { 0 })) << c.what << ": not placed";
        const auto& d = packer.LastDiag();
        EXPECT_TRUE(d.tooBig) << c.what << ": too big";
        // An item that can't fit in any orientation is dropped before a single offset is scanned,
        // so the counters of refused positions stay at zero.
        EXPECT_EQ(d.outside + d.ceiling + d.collision + d.flatRejected + d.unsupported + d.clearanceRejected + d.feasible, 0)
            << c.what << ": no position was even tried";
    }
}

TEST(VoxelPacker, ZeroDimensionTakesOneCellButKeepsItsZeroExtent)
{
    VoxelGrid grid(BoxTrunk({ 0.20f, 0.10f, 0.10f }), 0.02f);
    VoxelPacker packer(VoxelPacker::Settings::Default);
    std::shared_ptr<Packing::PackedLuggage> placed;
    ASSERT_TRUE(packer.TryPlace(grid, Item(0, { 0.10f, 0.0f, 0.10f }), placed)) << "a flat item fits";
    // TryPlace commits to the grid it is given, so the count shows the stamp that was really used:
    // 0.10 m is 5 cells, and a zero size is raised to one.
    EXPECT_EQ(grid.CountOccupied(), 5 * 1 * 5) << "its stamp is one cell thick";
    EXPECT_FLOAT_EQ(placed->PlacedBox.Height, 0.0f) << "its placed box keeps the zero height";
}

TEST(VoxelPacker, SoftItemWithoutStampIsPackedShrunk)
{
    // A 4-cell cube trunk; the item's 4.4 cells take 5, shrunk to 3.96 they take 4.
    const auto trunk = BoxTrunk(Vec3(0.08f), 2);
    // The item is 0.088 m on every side in a trunk of 0.08 m, so only the stamp's rounding to
    // whole cells decides.
    struct Case {
        Luggage::LuggageType type;
        bool placed;
        const char* what;
    };
    const Case cases[] = {
        { Luggage::HARD, false, "a hard item keeps its full size and does not fit" },
        { Luggage::SOFT, true, "a soft item is squeezed to 0.9 of its size and fits" },
    };
    for (const Case& c : cases) {
        auto result = PackSync(trunk, { Item(0, Vec3(0.088f), true, c.type) });
        ASSERT_EQ(result->PackedLuggage->size(), c.placed ? 1u : 0u) << c.what;
        if (c.placed) {
            // Only the stamp shrinks. The placed box keeps 0.088 m and so sticks out of the 0.08 m
            // trunk a little, standing for the squeezed material.
            EXPECT_FLOAT_EQ(result->PackedLuggage->front()->PlacedBox.Width, 0.088f)
                << "the placed box still has the item's own size";
        }
    }
    auto stamped = Item(0, Vec3(0.10f), true, Luggage::SOFT);
    stamped->Stamp = VoxelStamp::Box(0.10f, 0.10f, 0.10f, 0.02f);
    EXPECT_TRUE(PackSync(trunk, { stamped })->PackedLuggage->empty()) << "a soft item's own stamp is never shrunk";
}

TEST(VoxelPacker, ItemsWithOwnStampsArePackedByTheirShape)
{
    // An L seen from the side: the bottom row two cells long, one cell
    // standing on its left end.
    auto l = VoxelStamp::FromBits(2, 2, 1, std::vector<uint8_t> { 0b0111 });
    // Bit x + 2 * y stands for a cell, so 0b0111 sets (0, 0), (1, 0) and (0, 1) and leaves (1, 1)
    // free. Rotation is off to keep the notch where the test expects it. The L goes first, being
    // twice as long as the cube.
    auto item = Item(0, { 0.04f, 0.04f, 0.02f }, false);
    item->Stamp = l;
    auto cube = Item(1, Vec3(0.02f), false);
    // 2 x 2 x 1 trunk: the cube fills the notch of the L.
    auto result = PackSync(BoxTrunk({ 0.04f, 0.04f, 0.02f }), { item, cube });
    // The two boxes overlap in space, as the L's box is the whole trunk. Both fit only because
    // collisions are decided by filled cells.
    ASSERT_EQ(result->PackedLuggage->size(), 2u) << "both fit together";
    ExpectVec((*result->PackedLuggage)[1]->PlacedBox.Origin, { 0.02f, 0.02f, 0 }, "the cube rests in the notch");
}

TEST(VoxelPacker, SortLuggageRules)
{
    auto make = [](Vec3 size, bool priority = false, bool fragile = false) {
        return Luggage(BoundingBox(size.x, size.y, size.z), 0, "", Luggage::HARD, priority, fragile, "", std::nullopt,
            std::nullopt);
    };
    struct Case {
        Luggage a, b;
        int expected;
        const char* what;
    };
    // A negative result puts a before b. Priority is compared first, then fragility, then length,
    // then volume, so the 0.5 m items lose although they are five times as long. Length 0.6
    // against 0.3 is exactly twice and already counts. With a trunk of 1.0, 0.95 passes the 90%
    // mark although it is less than twice 0.6; 0.3 against 0.2 meets neither length rule.
    const Case cases[] = {
        { make(Vec3(0.1f), true), make(Vec3(0.5f)), 1, "a priority item goes after the other" },
        { make(Vec3(0.1f)), make(Vec3(0.5f), true), -1, "the other goes before a priority item" },
        { make(Vec3(0.5f), false, true), make(Vec3(0.1f)), 1, "a fragile item goes after the other" },
        { make(Vec3(0.1f), true), make(Vec3(0.1f), false, true), 1, "priority weighs more than fragility" },
        { make({ 0.6f, 0.05f, 0.05f }), make(Vec3(0.3f)), -1, "twice as long goes first whatever the volume" },
        { make(Vec3(0.3f)), make({ 0.6f, 0.05f, 0.05f }), 1, "and the other way round" },
        { make({ 0.95f, 0.05f, 0.05f }), make(Vec3(0.6f)), -1, "an item of 90% of the trunk's length goes first" },
        { make(Vec3(0.3f)), make(Vec3(0.2f)), -1, "otherwise the larger volume first" },
        { make({ 0.2f, 0.3f, 0.4f }), make({ 0.4f, 0.2f, 0.3f }), 0, "equal volumes compare equal" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VoxelPacker::SortLuggage(c.a, c.b, 1.0f), c.expected) << c.what;
    }
}

TEST(VoxelPacker, PackingOrderIsAnInsertionSort)
{
    // A (long, small), B and C (larger volumes): A before C by length, B
    // before A and C before B by volume; a cycle that an insertion sort
    // resolves as B, A, C.
    LuggageList items { Item(0, { 1.0f, 0.05f, 0.05f }), Item(1, { 0.6f, 0.1f, 0.1f }), Item(2, { 0.4f, 0.3f, 0.3f }) };
    // The trunk length of 10 keeps the 90% rule out of play. B goes in front of A by volume, 0.006
    // against 0.0025. C then meets A, which is over twice as long as C and stays ahead, so C stops
    // there and is never compared with B. Because the order is cyclic, std::sort must not be used
    // with this comparison.
    VoxelPacker::SortForPacking(items, 10.0f);
    EXPECT_EQ(Ids(items), (std::vector<int> { 1, 0, 2 })) << "each item moves left past those it must precede";

    LuggageList same { Item(0, Vec3(0.1f)), Item(1, Vec3(0.2f)), Item(2, Vec3(0.1f)), Item(3, Vec3(0.2f)) };
    VoxelPacker::SortForPacking(same, 1.0f);
    EXPECT_EQ(Ids(same), (std::vector<int> { 1, 3, 0, 2 })) << "equal items keep their input order";
}

TEST(VoxelPacker, ReachableItemsNeedNothingAboveOrInFront)
{
    struct Case {
        bool priority, fragile, placed;
        const char* what;
    };
    // The trunk is a single row of two cells with z = 1 taken, so the one place left is behind it,
    // at z = 0.
    const Case cases[] = {
        { false, false, true, "an ordinary item may go behind another" },
        { true, false, false, "a priority item may not have anything in front" },
        { false, true, false, "a fragile item may not either" },
    };
    for (const Case& c : cases) {
        // Two cells deep; the front cell is taken.
        VoxelGrid grid(BoxTrunk({ 0.02f, 0.02f, 0.04f }), 0.02f);
        auto unit = VoxelStamp::Box(0.02f, 0.02f, 0.02f, 0.02f);
        grid.Commit(*unit, 0, 0, 1);
        auto item = Item(0, Vec3(0.02f));
        item->Priority = c.priority;
        item->Fragile = c.fragile;
        VoxelPacker packer(VoxelPacker::Settings::Default);
        std::shared_ptr<Packing::PackedLuggage> placed;
        EXPECT_EQ(packer.TryPlace(grid, item, placed), c.placed) << c.what;
        if (!c.placed) {
            // One offset is refused for its front in each of the two groups, standing and lying.
            EXPECT_EQ(packer.LastDiag().clearanceRejected, 2) << c.what << ": refused standing and lying";
        }
    }

    auto reach = Item(0, Vec3(0.02f));
    reach->Priority = true;
    // The priority item comes first in the input, so its place at the end is the work of the sort.
    // The ordinary item has by then taken z = 0, which leaves the cell at the opening.
    auto result = PackSync(BoxTrunk({ 0.02f, 0.02f, 0.04f }), { reach, Item(1, Vec3(0.02f)) });
    EXPECT_EQ(Ids(*result->PackedLuggage), (std::vector<int> { 1, 0 })) << "the priority item is packed last";
    ExpectVec((*result->PackedLuggage)[1]->PlacedBox.Origin, { 0, 0, 0.02f }, "toward the opening, with nothing in front");
}

TEST(VoxelPacker, RigidItemsBridgeWhatOrdinaryItemsMayNot)
{
    // A 3 x 6 x 2 trunk: a pillar 5 cells tall at x = 0, then a beam three
    // cells long resting on it with two thirds of it over a 5-cell drop.
    struct Case {
        bool rigid;
        std::optional<float> gap, maxUnsupported;
        bool placed;
        const char* what;
    };
    // An empty value falls back to the packer's settings. The beam at level 5 has one column row
    // on the pillar and two over five empty cells, so the floor is found only by a look of six. A
    // gap of 0.15 reaches it; 0.02 looks two cells down and leaves 2/3 = 0.667 unsupported, which
    // passes 0.7 but not 0.6.
    const Case cases[] = {
        { false, {}, {}, false, "ordinary: 2/3 unsupported exceeds 0.5" },
        { true, {}, {}, true, "rigid: a 0.15 m gap reaches the floor" },
        { true, 0.02f, {}, true, "rigid with a 0.02 m gap: 2/3 unsupported is within 0.7" },
        { true, 0.02f, 0.6f, false, "rigid with its own 0.6 limit: 2/3 is too much" },
    };
    for (const Case& c : cases) {
        // The pillar has the larger volume, 80 against 48 cubic centimetres, and neither is twice
        // as long as the other, so it is placed first. Both are kept upright, or the beam could be
        // tipped instead of bridging.
        auto pillar = Item(0, { 0.02f, 0.10f, 0.04f }, false);
        auto beam = Item(1, { 0.06f, 0.02f, 0.04f }, false);
        beam->Rigide = c.rigid;
        beam->BridgingGap = c.gap;
        beam->BridgingMaxUnsupported = c.maxUnsupported;
        auto result = PackSync(BoxTrunk({ 0.06f, 0.12f, 0.04f }), { pillar, beam });
        ASSERT_FALSE(result->PackedLuggage->empty()) << c.what << ": the pillar stands";
        ExpectVec(result->PackedLuggage->front()->PlacedBox.Origin, { 0, 0, 0 }, "pillar in the corner");
        EXPECT_EQ(result->PackedLuggage->size(), c.placed ? 2u : 1u) << c.what;
        if (c.placed) {
            EXPECT_NEAR((*result->PackedLuggage)[1]->PlacedBox.Origin.y, 0.10f, 1e-5f) << c.what << ": on the pillar";
        }
    }
}

TEST(VoxelPacker, DetectSlopesFindsRampsWithInteriorAbove)
{
    VoxelPacker::SetDebugLog(false);
    struct Case {
        const char* what;
        Packing::Polyhedron trunk;
        int ramps;
    };
    const float rise30 = 0.4f * std::tan(30.0f * engine::Math::Deg2Rad);
    // The angles sit on both sides of the accepted range: 3 is too flat, 70 too steep, and 25 to
    // 35 are ramps. The sloped ceiling has the slant of the first row, so only the missing
    // interior over it tells them apart. Row order matters, since the last row is used again below
    // by its index.
    const Case cases[] = {
        { "a 30 degree floor", RampTrunk(30.0f, 0.5f), 1 },
        { "a 3 degree floor is flat enough", RampTrunk(3.0f, 0.5f), 0 },
        { "a 70 degree floor is a wall", RampTrunk(70.0f, 1.2f), 0 },
        { "a 30 degree ceiling has no interior above it",
            Trunk({ FlatFace(0, 0.36f, 0, 0.4f, 0),
                Quad({ 0, 0.2f, 0 }, { 0.36f, 0.2f, 0 }, { 0.36f, 0.2f + rise30, 0.4f }, { 0, 0.2f + rise30, 0.4f }) }),
            0 },
        { "two floors 10 degrees apart are one ramp",
            Trunk({ RampFloor(0, 0.18f, 0.4f, 25.0f), RampFloor(0.18f, 0.36f, 0.4f, 35.0f),
                FlatFace(0, 0.36f, 0, 0.4f, 0.5f) }),
            1 },
    };
    for (const Case& c : cases) {
        VoxelGrid grid(c.trunk, 0.02f);
        EXPECT_EQ(VoxelPacker::DetectSlopes(c.trunk, grid).size(), static_cast<size_t>(c.ramps)) << c.what;
    }

    // The upward normal of a floor that climbs toward +z leans back toward -z: at 30 degrees it is
    // (0, 0.866, -0.5).
    auto up = [](float degrees) {
        float a = degrees * engine::Math::Deg2Rad;
        return Vec3(0.0f, std::cos(a), -std::sin(a));
    };
    auto single = RampTrunk(30.0f, 0.5f);
    // at(0) throws when no ramp was found, which fails the test instead of reading past the end.
    ExpectVec(VoxelPacker::DetectSlopes(single, VoxelGrid(single, 0.02f)).at(0), up(30.0f),
        "the ramp direction is the floor's upward normal");
    const Case& merged = cases[4];
    // Both normals have length one, so the normalised sum lies halfway between them, at 30
    // degrees.
    ExpectVec(VoxelPacker::DetectSlopes(merged.trunk, VoxelGrid(merged.trunk, 0.02f)).at(0),
        glm::normalize(up(25.0f) + up(35.0f)), "merged ramps point along the normalised sum of their normals");
}

TEST(VoxelPacker, OnARampFloorItemsAreTiltedOntoIt)
{
    const auto trunk = RampTrunk(30.0f, 0.5f);
    VoxelPacker packer(VoxelPacker::Settings::Default);
    // The cube covers five cells along the slope. Between the first and last column centre the
    // floor climbs 4 * 0.02 * 0.577 = 0.046 m, more than two cells, so the levels beneath are too
    // uneven at every offset.
    auto upright = PackSync(trunk, { Item(0, Vec3(0.10f), false) }, &packer);
    EXPECT_TRUE(upright->PackedLuggage->empty()) << "an item that may not rotate finds no flat support on a ramp";
    EXPECT_GT(packer.LastDiag().flatRejected, 0) << "its positions were refused for uneven support";

    auto tilted = PackSync(trunk, { Item(0, Vec3(0.10f), true) }, &packer);
    ASSERT_EQ(tilted->PackedLuggage->size(), 1u) << "an item that may rotate is tilted onto the ramp";
    ASSERT_EQ(packer.CurrentSlopes().size(), 1u) << "one ramp";
    const auto& box = tilted->PackedLuggage->front()->PlacedBox;
    // Valid only after a run, since the ramps belong to the trunk packed last.
    ExpectVec(box.Rotation * Vec3(0, 1, 0), packer.CurrentSlopes()[0], "its up follows the ramp");
    // The bounds of a 0.10 m cube tilted by 30 degrees are 0.10 * (0.866 + 0.5) = 0.137 m high.
    EXPECT_GT(box.Height, 0.10f) << "the placed box is the tilted stamp's bounds";
}

TEST(VoxelPacker, PackRunsOneItemPerFrame)
{
    engine::TestDriver d;
    auto& host = d.world.CreateObject("Packer").AddComponent<Host>();
    VoxelPacker packer(VoxelPacker::Settings::Default);
    // The caller creates both lists and the routine appends to them while it runs, so partial
    // results can be read between frames.
    auto packed = std::make_shared<Packing::PackedLuggageList>();
    auto notPacked = std::make_shared<LuggageList>();
    // Pairs of items placed so far and items in total. The callback holds this vector by
    // reference, so it has to outlive the run.
    std::vector<std::pair<int, int>> reports;
    // Room for two of the three cubes.
    LuggageList items { Item(0, Vec3(0.04f)), Item(1, Vec3(0.04f)), Item(2, Vec3(0.04f)) };
    // The trunk is 4 x 2 x 2 cells and a cube 2 x 2 x 2. Starting a routine runs it up to its
    // first pause, which comes after the first item.
    auto run = host.StartRoutine(packer.Pack(items, BoxTrunk({ 0.08f, 0.04f, 0.04f }), packed, notPacked,
        [&](int placed, int total) { reports.emplace_back(placed, total); }));

    EXPECT_EQ(reports, (std::vector<std::pair<int, int>> { { 1, 3 } })) << "the first item is tried inside the start";
    d.Step();
    EXPECT_EQ(reports.size(), 2u) << "one more item in the next frame";
    d.Step();
    // The report is made after every item, fitting or not. The total of 3 includes the refused
    // one, so reaching the total is no sign of the end.
    EXPECT_EQ(reports.back(), std::make_pair(2, 3)) << "the last item did not fit, so placed stays below total";
    EXPECT_TRUE(run.IsRunning()) << "the run ends in the step after the last item";
    d.Step();
    EXPECT_FALSE(run.IsRunning()) << "and then it has ended";
    EXPECT_EQ(reports.size(), 3u) << "the final step reports nothing";
    EXPECT_EQ(packed->size(), 2u) << "placed items went to the caller's list";
    EXPECT_EQ(Ids(*notPacked), (std::vector<int> { 2 })) << "the refused item went to the caller's other list";
}

TEST(VoxelPacker, EmptyListEndsInTheFirstStep)
{
    engine::TestDriver d;
    auto& host = d.world.CreateObject("Packer").AddComponent<Host>();
    VoxelPacker packer(VoxelPacker::Settings::Default);
    auto packed = std::make_shared<Packing::PackedLuggageList>();
    auto notPacked = std::make_shared<LuggageList>();
    int reports = 0;
    auto run = host.StartRoutine(
        packer.Pack({}, BoxTrunk(Vec3(0.04f), 2), packed, notPacked, [&](int, int) { ++reports; }));
    // Checked without a single Step: with no item to try there is no pause, and the routine
    // finishes inside StartRoutine.
    EXPECT_FALSE(run.IsRunning()) << "nothing to pack: the run is over at once";
    EXPECT_EQ(reports, 0) << "progress is never reported";
    EXPECT_TRUE(packed->empty() && notPacked->empty()) << "nothing placed or refused";
}

TEST(VoxelPacker, DebugLogDescribesTheRun)
{
    engine::TestDriver d;
    // Capture must be on before the run, as the lines are read back from the log afterwards.
    d.world.GetLog().SetCapture(true);
    d.world.GetLog().SetEchoToStderr(false);
    // The switch is kept per world, so it is set only after the driver has created one.
    VoxelPacker::SetDebugLog(true);
    auto fits = Item(0, Vec3(0.02f));
    fits->Name = "A";
    auto big = Item(1, { 0.5f, 0.02f, 0.02f });
    big->Name = "B";
    PackSync(BoxTrunk(Vec3(0.04f), 2), { fits, big });
    const auto lines = d.world.GetLog().CapturedLines();
    // Finds the text anywhere in any captured line. The order of the lines is not checked by this.
    auto has = [&](const std::string& text) {
        for (const auto& line : lines) {
            if (line.find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(has("[VoxelPacker] GRILLE : 8 faces | grille=(2,2,2) vs=0.02 | ")) << "the grid is described first";
    EXPECT_TRUE(has("[VoxelPacker] DetectSlopes : 8 faces, 0 rampe(s).")) << "then its ramps";
    EXPECT_TRUE(has("[VoxelPacker] PLACÉ 'A' canRotate=True orientation=debout boxHWD=(0.02,0.02,0.02) "
                    "stampHWD=(0.02,0.02,0.02) rempli=1 à y=0.00 | spreadAppui=0 (maxSpread=1) surBagage=False rampes=0"))
        << "a placed item names its orientation and support";
    EXPECT_TRUE(has("[VoxelPacker] NON PLACÉ 'B' dims=(0.50,0.02,0.02) grille=(2,2,2) vs=(0.02) | tropGrand=True "
                    "horsCoffre=0 plafond=0 collision=0 appuiNonPlat=0 porteÀFaux=0 clearance=0 faisables=0"))
        << "a refused item says why";
    // One of eight cells is 12.5%, shown as 13%, and 8 cells of 8 cubic centimetres are 0.064
    // litres, shown as 0.1.
    EXPECT_TRUE(has("[VoxelPacker] RÉSUMÉ : placés=1/2 | coffre=8 voxels (0.1 L) | occupés=1 (13% du volume utile)"))
        << "the summary counts placed items and filled volume";

    engine::TestDriver other;
    // The first world still exists with its switch on. The answer turns false because it is read
    // from the world created last.
    EXPECT_FALSE(VoxelPacker::DebugLog()) << "the switch belongs to its world";
}

TEST(VoxelPacker, EachOrientationCommitsTheStampTurnedByItsRotation)
{
    // A seeded random 2 x 3 x 4 shape: mirror images of it differ, and its
    // three sides differ, so a trunk of exactly the permuted sides admits one
    // orientation only.
    auto shape = std::make_shared<VoxelStamp>(2, 3, 4);
    // A fixed start value gives the same shape on every run. About one cell in three stays empty.
    uint32_t seed = 12345u;
    for (int z = 0; z < 4; ++z) {
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < 2; ++x) {
                seed = seed * 1664525u + 1013904223u;
                shape->Set(x, y, z, (seed >> 16) % 3 != 0);
            }
        }
    }
    const std::array<int, 3> dims { 2, 3, 4 };
    // Half the shape's size in cells, which is its centre: rotation is about this point.
    const Vec3 h { 1.0f, 1.5f, 2.0f };
    for (const VoxelStamp::Permutation& p : VoxelStamp::AllPermutations) {
        const std::string which = "permutation " + std::to_string(p[0]) + std::to_string(p[1]) + std::to_string(p[2]);
        // Takes the sides in the order of the permutation: { 2, 1, 0 } gives a trunk of 4 x 3 x 2
        // cells. Since 2, 3 and 4 all differ, the other five orientations are too large along some
        // axis.
        const Vec3 trunkSize = Vec3(static_cast<float>(dims[static_cast<size_t>(p[0])]),
                                   static_cast<float>(dims[static_cast<size_t>(p[1])]),
                                   static_cast<float>(dims[static_cast<size_t>(p[2])]))
            * 0.02f;
        VoxelGrid grid(BoxTrunk(trunkSize), 0.02f);
        VoxelPacker packer(VoxelPacker::Settings::Default);
        auto item = Item(0, { 0.04f, 0.06f, 0.08f });
        item->Stamp = shape;
        std::shared_ptr<Packing::PackedLuggage> placed;
        ASSERT_TRUE(packer.TryPlace(grid, item, placed)) << which << ": the shape fits its own trunk";

        // Where each filled cell's centre goes when the item turns by the
        // placed rotation about its centre.
        const engine::Quat r = placed->PlacedBox.Rotation;
        // The turned shape's half size. The absolute value removes the signs of flipped axes, and
        // adding it moves the turned shape's lowest corner back to zero.
        const Vec3 turnedHalf = glm::abs(r * h);
        std::vector<uint8_t> expected(static_cast<size_t>(grid.nx * grid.ny * grid.nz), 0);
        for (int z = 0; z < 4; ++z) {
            for (int y = 0; y < 3; ++y) {
                for (int x = 0; x < 2; ++x) {
                    if (!shape->Get(x, y, z)) {
                        continue;
                    }
                    // For { 2, 1, 0 }, cell (0, 0, 0) has its centre at (-0.5, -1, -1.5) from the
                    // middle. Turned that is (-1.5, -1, 0.5), and adding (2, 1.5, 1) gives (0.5,
                    // 0.5, 1.5), so cell (0, 0, 1). Results end in .5, far from a cell border, so
                    // float noise can't change the floor.
                    const Vec3 c = r * (Vec3(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)) + 0.5f - h)
                        + turnedHalf;
                    expected[static_cast<size_t>(grid.Index(static_cast<int>(std::floor(c.x)),
                        static_cast<int>(std::floor(c.y)), static_cast<int>(std::floor(c.z))))]
                        = 1;
                }
            }
        }
        int mismatches = 0;
        for (int z = 0; z < grid.nz; ++z) {
            for (int y = 0; y < grid.ny; ++y) {
                for (int x = 0; x < grid.nx; ++x) {
                    // Compares taken and free cells alike. If the stamp were turned one way and
                    // the box drawn another, the lopsided shape would show it here.
                    mismatches += grid.IsOccupied(x, y, z) != (expected[static_cast<size_t>(grid.Index(x, y, z))] != 0);
                }
            }
        }
        EXPECT_EQ(mismatches, 0) << which << ": the committed cells are the shape as the item is drawn turned";
    }
}

namespace {

// Hard boxes of whole millimetres in a box boot and in a boot with a step
// across its back half, every face on a cell boundary.
struct BootCase {
    const char* what;
    Vec3 size;
    // The step: below stepHeight, nothing from stepZ to the back.
    float stepZ;
    // Zero or less means a plain box, and stepZ is then not used to build the trunk.
    float stepHeight;
};

Packing::Polyhedron BootOf(const BootCase& b)
{
    if (b.stepHeight <= 0.0f) {
        return BoxTrunk(b.size);
    }
    // The interior follows from the three level faces: columns in front of zs run from 0 to Y,
    // those behind from s to Y. The other faces are vertical and only close the outline; each
    // L-shaped side is split into two quads.
    const float X = b.size.x, Y = b.size.y, Z = b.size.z, zs = b.stepZ, s = b.stepHeight;
    // Seen from the side an L: the low floor in front, the step behind.
    return Trunk({ FlatFace(0, X, 0, zs, 0), FlatFace(0, X, zs, Z, s), FlatFace(0, X, 0, Z, Y),
        Quad({ 0, 0, zs }, { 0, s, zs }, { X, s, zs }, { X, 0, zs }), Quad({ 0, 0, 0 }, { 0, Y, 0 }, { X, Y, 0 }, { X, 0, 0 }),
        Quad({ 0, s, Z }, { X, s, Z }, { X, Y, Z }, { 0, Y, Z }),
        Quad({ 0, 0, 0 }, { 0, 0, zs }, { 0, s, zs }, { 0, s, Z }), Quad({ 0, Y, 0 }, { 0, Y, Z }, { 0, s, Z }, { 0, 0, 0 }),
        Quad({ X, 0, 0 }, { X, s, Z }, { X, s, zs }, { X, 0, zs }), Quad({ X, Y, 0 }, { X, 0, 0 }, { X, s, Z }, { X, Y, Z }) });
}

LuggageList RandomBoxes(uint32_t seed, int count)
{
    LuggageList items;
    // Draws a whole number from lo to hi, both included, so hi must not be below lo. The state is
    // this function's own copy of the seed, so equal arguments give equal lists.
    auto next = [&seed](int lo, int hi) {
        seed = seed * 1664525u + 1013904223u;
        return lo + static_cast<int>((seed >> 8) % static_cast<uint32_t>(hi - lo + 1));
    };
    for (int i = 0; i < count; ++i) {
        // Values in braces are evaluated from left to right, so the three draws go to width,
        // height and depth in that order. Sides are 0.04 to 0.26 m, mostly not whole cells.
        const Vec3 size { next(40, 260) / 1000.0f, next(40, 260) / 1000.0f, next(40, 260) / 1000.0f };
        auto l = Item(i, size);
        // One in six on average, drawn apart from fragility, so an item can be both.
        l->Priority = next(0, 5) == 0;
        l->Fragile = next(0, 5) == 0;
        items.push_back(l);
    }
    return items;
}

}

TEST(VoxelPacker, RandomBoxesStayApartInsideTheBootAndSupported)
{
    const BootCase boots[] = {
        { "box boot", { 0.90f, 0.46f, 0.70f }, 0.0f, 0.0f },
        { "stepped boot", { 0.90f, 0.46f, 0.70f }, 0.40f, 0.12f },
    };
    // A hundredth of a millimetre, enough for float noise on faces that touch.
    const float eps = 1e-5f;
    for (const BootCase& boot : boots) {
        for (uint32_t seed = 1; seed <= 4; ++seed) {
            const std::string where = std::string(boot.what) + ", seed " + std::to_string(seed);
            const LuggageList items = RandomBoxes(seed, 24);
            const auto trunk = BootOf(boot);
            auto result = PackSync(trunk, items);
            const auto& placed = *result->PackedLuggage;
            // The checks below run over what was placed, so a nearly empty result would pass them
            // without proving much.
            ASSERT_GT(placed.size(), 4u) << where << ": a run places a good part of the boxes";

            // Drawn boxes: apart, and inside the boot.
            for (size_t a = 0; a < placed.size(); ++a) {
                const auto& A = placed[a]->PlacedBox;
                const Vec3 lo = A.Origin, hi = A.Origin + Vec3(A.Width, A.Height, A.Depth);
                const bool inOuter = lo.x >= -eps && lo.y >= -eps && lo.z >= -eps && hi.x <= boot.size.x + eps
                    && hi.y <= boot.size.y + eps && hi.z <= boot.size.z + eps;
                // True when the box reaches behind stepZ and also below the step's top. For the
                // box boot the height is 0, and a box lower than that is already refused by
                // inOuter.
                const bool inStep = hi.z > boot.stepZ + eps && lo.y < boot.stepHeight - eps;
                EXPECT_TRUE(inOuter && !inStep) << where << ": box " << a << " lies inside the boot";
                for (size_t b = a + 1; b < placed.size(); ++b) {
                    const auto& B = placed[b]->PlacedBox;
                    const Vec3 blo = B.Origin, bhi = B.Origin + Vec3(B.Width, B.Height, B.Depth);
                    // Boxes overlap only if their ranges overlap on all three axes; the margin
                    // lets neighbours share a face.
                    const bool overlap = lo.x < bhi.x - eps && blo.x < hi.x - eps && lo.y < bhi.y - eps
                        && blo.y < hi.y - eps && lo.z < bhi.z - eps && blo.z < hi.z - eps;
                    EXPECT_FALSE(overlap) << where << ": boxes " << a << " and " << b << " do not overlap";
                }
            }

            // Replayed in placement order, each box met its limits when it was placed.
            VoxelGrid grid(trunk, 0.02f);
            // The grid starts empty and receives a box only after its checks, so each box sees
            // just those placed before it. Checking against the final state would be wrong,
            // because a later box may stand in front of or on an earlier one.
            const auto& s = VoxelPacker::Settings::Default;
            for (size_t a = 0; a < placed.size(); ++a) {
                const auto& box = placed[a]->PlacedBox;
                const Luggage& l = *placed[a]->Luggage;
                // The stamp can be rebuilt from the placed box because these trunks have no ramps:
                // boxes turn by right angles only, and width, height and depth already follow the
                // trunk's axes.
                auto stamp = VoxelStamp::Box(box.Width, box.Height, box.Depth, 0.02f);
                const Vec3 cell = (box.Origin - grid.origin) / 0.02f;
                // Rounds to the nearest cell. The division can give 2.9999 for 3, which a plain
                // cast would cut to 2.
                const int oi = static_cast<int>(std::lround(cell.x)), oj = static_cast<int>(std::lround(cell.y)),
                          ok = static_cast<int>(std::lround(cell.z));
                // Fragility brings its own gap limit; priority affects only the clearance check
                // below.
                const float gap = l.Fragile ? s.maxGapUnderFragile : s.maxGapUnder;
                EXPECT_TRUE(grid.CanPlace(*stamp, oi, oj, ok)) << where << ": box " << a << " takes free inside cells";
                EXPECT_LE(grid.UnsupportedFraction(*stamp, oi, oj, ok, gap), s.maxUnsupported)
                    << where << ": box " << a << " is supported within its limit";
                if (l.Fragile || l.Priority) {
                    EXPECT_TRUE(grid.NothingAbove(*stamp, oi, oj, ok) && grid.NothingInFront(*stamp, oi, oj, ok))
                        << where << ": reachable box " << a << " had nothing above or in front";
                }
                grid.Commit(*stamp, oi, oj, ok);
            }

            // Uses a new packer on the same list, which the first run left in its input order.
            auto again = PackSync(trunk, items);
            ASSERT_EQ(again->PackedLuggage->size(), placed.size()) << where << ": a second run places as many";
            for (size_t a = 0; a < placed.size(); ++a) {
                const auto& p = placed[a];
                const auto& q = (*again->PackedLuggage)[a];
                // Compared exactly and by pointer: the same input has to give the same positions
                // bit for bit, not merely close ones.
                EXPECT_TRUE(p->Luggage == q->Luggage && p->PlacedBox.Origin == q->PlacedBox.Origin
                    && p->PlacedBox.Width == q->PlacedBox.Width && p->PlacedBox.Depth == q->PlacedBox.Depth)
                    << where << ": placement " << a << " is the same in a second run";
            }
        }
    }
}

/*
 * Tests an endless terrain that lays square tiles around a moving target and drops those left
 * behind, and that puts its own sky in place while enabled. The fixture gives the terrain a bare
 * object to follow and templates that create empty tiles, so only the placing is tested. Tests
 * move the target, step the world a frame at a time and look at the terrain's tile list. A pass
 * spreads over many frames, so the whole grid can be checked only once IsGenerating has turned
 * false.
 */
#include "Vehicles/Driving/DrivingTerrain.h"

#include "engine/core/Transform.h"
#include "engine/render/RenderSettings.h"
#include "engine/testing/TestDriver.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <utility>

namespace {

// A terrain following a bare target, with tiles that carry nothing but their marker.
struct Terrain {
    // Must stay the first member: the references below are initialised from its world, in the
    // order of declaration.
    engine::TestDriver d;
    engine::SceneObject& target { d.world.CreateObject("Car") };
    engine::SceneObject& tilesParent { d.world.CreateObject("Tiles") };
    DrivingTerrain* terrain { nullptr };
    int firstTiles { 0 };

    explicit Terrain(engine::Vec3 at = { 0.0f, 0.0f, 0.0f })
    {
        target.GetTransform().SetPosition(at);
        // Something for the terrain to clear away when it starts.
        tilesParent.CreateChild("Leftover");
        auto& object = d.world.CreateObject("Terrain");
        // Held inactive until target, parent, templates and sky are set, as activation applies the
        // sky and lets the terrain start.
        object.SetActive(false);
        terrain = &object.AddComponent<DrivingTerrain>();
        terrain->target = &target;
        terrain->tilesParent = &tilesParent;
        terrain->tileTemplate = [](engine::SceneObject& parent) -> engine::SceneObject& { return parent.CreateChild("Tile"); };
        // Captures this to count its calls, so the fixture must stay where it was built for as
        // long as the terrain may lay tiles.
        terrain->firstTileTemplate = [this](engine::SceneObject& parent) -> engine::SceneObject& {
            ++firstTiles;
            return parent.CreateChild("FirstTile");
        };
        // Differs from the 1.0 of the sky it replaces, so a test can tell the two apart.
        terrain->skyEnvironment.exposure = 0.6f;
        object.SetActive(true);
    }
    int LiveTiles() const
    {
        int n = 0;
        for (const auto& t : terrain->tiles) {
            // An entry whose tile is gone tests false and is not counted, so this can be less than
            // the size of the list.
            n += t ? 1 : 0;
        }
        return n;
    }
};

TEST(DrivingTerrain, TilePositionsRoundHalvesToEven)
{
    struct Case {
        float metres;
        int tile;
    };
    // With 50 m tiles, 75 m is 1.5 tiles and goes to 2, while 125 m is 2.5 and also goes to 2.
    // Rounding halves upwards would give 3 there and 1 for 25 m. The 74 m case, 1.48 tiles, is an
    // ordinary one beside the halves.
    for (const Case k : { Case { 75.0f, 2 }, Case { 125.0f, 2 }, Case { 25.0f, 0 }, Case { -25.0f, 0 }, Case { -75.0f, -2 }, Case { 74.0f, 1 } }) {
        EXPECT_EQ(DrivingTerrain::TileIndex(k.metres, 50.0f), k.tile) << k.metres << " m lies on tile " << k.tile;
    }
}

TEST(DrivingTerrain, APassLaysTheGridOneCellAFrameAroundTheRoundedTile)
{
    // Both coordinates lie on a half, 2.5 and -1.5 tiles, so the centre is cell (2, -2) only with
    // rounding to even.
    Terrain t({ 125.0f, 0.0f, -75.0f });
    t.d.Step();
    EXPECT_EQ(t.tilesParent.Find("Leftover"), nullptr) << "the start clears what the tiles' parent held";
    EXPECT_TRUE(t.terrain->CheckExistingTile(2, -2)) << "the first frame lays the tile under the car";
    // At one tile a frame the 121 cells need well under 200 frames; the limit ends the loop if a
    // pass never finishes.
    for (int frame = 0; frame < 200 && t.terrain->IsGenerating(); ++frame) {
        const int before = t.LiveTiles();
        t.d.Step();
        ASSERT_LE(t.LiveTiles() - before, 1) << "a frame adds at most one tile";
    }
    EXPECT_FALSE(t.terrain->IsGenerating()) << "a pass ends";
    EXPECT_EQ(t.LiveTiles(), 121) << "an 11 x 11 grid";
    std::set<std::pair<int, int>> cells;
    for (const auto& ref : t.terrain->tiles) {
        auto* tile = ref.Get();
        ASSERT_NE(tile, nullptr);
        // The set keeps a cell once however often it occurs, so 121 live tiles with 121 distinct
        // cells means none is doubled. Here x runs from -3 to 7 and y from -7 to 3.
        cells.insert({ tile->x, tile->y });
        EXPECT_LE(std::abs(tile->x - 2), 5) << "x = 2.5 tiles rounds to tile 2; no tile lies further than 5 from it";
        EXPECT_LE(std::abs(tile->y + 2), 5) << "z = -1.5 tiles rounds to tile -2; no tile lies further than 5 from it";
        const engine::Vec3 at = tile->GetTransform().Position();
        EXPECT_EQ(at, (engine::Vec3 { 50.0f * static_cast<float>(tile->x), 0.0f, 50.0f * static_cast<float>(tile->y) }))
            << "a tile sits at its cell's corner grid point";
    }
    EXPECT_EQ(cells.size(), 121u) << "no cell holds two tiles";
    EXPECT_EQ(t.firstTiles, 1) << "only the cell under the car gets the first tile";
}

TEST(DrivingTerrain, APassRestartsAfterAThirdOfATileAndDropsTilesOutOfRange)
{
    Terrain t;
    t.d.Step();
    ASSERT_TRUE(t.d.StepUntil([&] { return !t.terrain->IsGenerating(); }, 200));
    // A third of a 50 m tile is about 16.67 m, so 16 and 17 lie on either side of the limit.
    t.target.GetTransform().SetPosition({ 16.0f, 0.0f, 0.0f });
    t.d.Step();
    EXPECT_FALSE(t.terrain->IsGenerating()) << "16 m of travel keeps the grid";
    t.target.GetTransform().SetPosition({ 17.0f, 0.0f, 0.0f });
    t.d.Step();
    EXPECT_TRUE(t.terrain->IsGenerating()) << "17 m of travel starts a new pass";
    EXPECT_EQ(t.terrain->lastPositionGeneration, (engine::Vec3 { 17.0f, 0.0f, 0.0f })) << "the pass remembers where it started";

    t.target.GetTransform().SetPosition({ 100.0f, 0.0f, 0.0f });
    ASSERT_TRUE(t.d.StepUntil([&] { return !t.terrain->IsGenerating(); }, 200));
    t.d.Step();
    EXPECT_EQ(t.LiveTiles(), 121) << "moving on two tiles keeps the grid whole";
    for (const auto& ref : t.terrain->tiles) {
        // At 100 m the centre is tile 2, so the lowest column is 2 - 5 = -3. The grid around the
        // start reached down to -5.
        EXPECT_GE(ref->x, -3) << "the columns left behind are gone";
    }
}

TEST(DrivingTerrain, TheSkyIsTheTerrainsWhileItIsEnabled)
{
    Terrain t;
    // Held by reference, so the check after the terrain is disabled sees the settings as they are
    // then.
    auto& settings = engine::RenderSettings::Of(t.d.world);
    EXPECT_EQ(settings.environment.exposure, 0.6f) << "enabled, the terrain's sky shows";
    EXPECT_FALSE(settings.imageLighting) << "outdoors the studio's lighting is off";
    EXPECT_EQ(settings.reflectionIntensity, 1.0f) << "the sky is reflected fully";
    t.terrain->Owner().SetActive(false);
    EXPECT_EQ(settings.environment.exposure, 1.0f) << "disabled, the sky it replaced comes back";
}

}

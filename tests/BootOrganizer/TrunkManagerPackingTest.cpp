// The trunk manager packing quantity rows of cube templates into a box
// volume that sits on the car away from the origin.
#include "AppManagement/Analytics.h"
#include "AppManagement/AnalyticsRecorder.h"
#include "BootOrganizer/Packing.h"
#include "BootOrganizer/TrunkData.h"
#include "BootOrganizer/TrunkManager.h"
#include "BootOrganizer/TrunkVolume.h"
#include "BootOrganizer/Voxel/VoxelStamp.h"
#include "UI/TrunkObjectUI.h"
#include "Vehicles/CarAnimated.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/testing/TestDriver.h"

#include <gtest/gtest.h>

#include <memory>

using engine::Vec3;

namespace {

// Each call of the spawner creates a new child with a mesh of its own, so units packed from the
// same template share no object.
TemplateObject CubeTemplate(std::string name)
{
    return { std::move(name), [](engine::SceneObject& parent) -> engine::SceneObject& {
                auto& o = parent.CreateChild("instance");
                o.AddComponent<engine::MeshFilter>().mesh = std::make_shared<engine::Mesh>(engine::Mesh::Cube(0.5f));
                return o;
            } };
}

// Sets up a manager, a car with one box volume, a catalogue with one cube, and callbacks that
// record what the manager reports. The callbacks capture `this`, so the fixture must stay where it
// was built.
struct PackingCar {
    engine::TestDriver d;
    std::shared_ptr<AnalyticsRecorder> recorder { std::make_shared<AnalyticsRecorder>() };
    Packing::Packing* facade { nullptr };
    TrunkData& data { d.world.CreateObject("TrunkData").AddComponent<TrunkData>() };
    engine::SceneObject& root { d.world.CreateObject("Car") };
    CarAnimated& car { root.AddComponent<CarAnimated>() };
    engine::SceneObject& volumeObject { root.CreateChild("TrunkVolume") };
    TrunkVolume& volume { volumeObject.AddComponent<TrunkVolume>() };
    TrunkManager& manager { root.CreateChild("Trunk").AddComponent<TrunkManager>() };
    const Vec3 carAt { 3.0f, 0.0f, -1.0f };
    std::vector<std::pair<int, int>> progress;
    std::vector<bool> ready;
    int done { 0 };

    explicit PackingCar(bool withFacade = true)
    {
        // Captured messages let a test search the log for an expected error, and switching the
        // echo off keeps that error out of the test output.
        d.world.GetLog().SetCapture(true);
        d.world.GetLog().SetEchoToStderr(false);
        d.world.SetService<AnalyticsSink>(recorder);
        d.world.CreateObject("Analytics").AddComponent<Analytics>();
        if (withFacade) {
            facade = &d.world.CreateObject("Packing").AddComponent<Packing::Packing>();
            // At 0.05 m per cell the 0.6 x 0.2 x 0.4 m box measures 12 x 4 x 8 cells, and a 0.2 m
            // cube takes 4 cells along each side.
            facade->voxelSize = 0.05f;
        }
        // A 0.6 x 0.2 x 0.4 m box: room for eight 0.2 m cubes on its floor.
        for (int i = 0; i < 8; ++i) {
            // The bits of `i` choose the corner: bit 0 for x, bit 1 for y, bit 2 for z. Corner 5
            // is binary 101 and lies at (0.6, 0, 0.4).
            volume.vertices.push_back({ (i & 1) ? 0.6f : 0.0f, (i & 2) ? 0.2f : 0.0f, (i & 4) ? 0.4f : 0.0f });
        }
        // Each quad lists four corner numbers. The floor 0, 1, 5, 4 has the y bit clear in all of
        // them, and the ceiling 2, 6, 7, 3 has it set. Renumbering the corners means rewriting
        // this table.
        volume.quads = { { 0, 1, 5, 4 }, { 2, 6, 7, 3 }, { 0, 2, 3, 1 }, { 4, 5, 7, 6 }, { 0, 4, 6, 2 }, { 1, 3, 7, 5 } };
        root.GetTransform().SetPosition(carAt);
        // With the car at (3, 0, -1) the volume lies at (3, 0.5, -3) in the world. A pose away
        // from the origin makes a volume that was moved for packing and not put back show up in
        // the checks.
        volumeObject.GetTransform().SetLocalPosition({ 0.0f, 0.5f, -2.0f });

        data.trunkAccessoryTypes = { { "Box", "", "cube", true, false } };
        TrunkAccesory cube;
        cube.name = "cube";
        cube.templateObject = CubeTemplate("cube_model");
        data.trunkAccessories.accesories = { cube };

        manager.volume = &volume;
        d.Step();
        // The three callbacks only record, in the order of the calls, so a test can check both the
        // values and how often each one came.
        manager.trunkObjectPacked.Set([this](int packed, int total) { progress.emplace_back(packed, total); });
        manager.trunkPackingIsReadyToDisplay.Set([this](bool all) { ready.push_back(all); });
        manager.trunkPackingIsDone.Set([this] { ++done; });
    }

    // The row object's name is built before `name` is moved into the user object. The world owns
    // the row, so the returned reference stays usable after the call.
    TrunkObjectUI& Row(std::string name, Vec3 size, int quantity)
    {
        auto& row = d.world.CreateObject("Row " + name).AddComponent<TrunkObjectUI>();
        TrunkUserObject u;
        u.name = std::move(name);
        u.dimensions = size;
        row.SetData(u);
        row.SetQuantity(quantity);
        return row;
    }

    Vec3 VolumeAt() const { return volumeObject.GetTransform().Position(); }
};

}

// Five 0.2 m cubes fit in one layer: 0.6 / 0.2 gives three along x and 0.4 / 0.2 gives two along
// z, so there are six places.
TEST(TrunkManagerPackingTest, RowsOfTwoAndThreePackAsFiveUnitsAndTheVolumeGoesBack)
{
    PackingCar c;
    const Vec3 before = c.VolumeAt();
    c.manager.PackLuggages({ &c.Row("small", Vec3(0.2f), 2), &c.Row("big", Vec3(0.2f), 3) });
    ASSERT_EQ(c.manager.luggages.size(), 5u) << "one item per unit";
    // Units 0 and 1 come from the row of two, units 2 to 4 from the row of three. `luggages` and
    // `trunkUserObjs` run in parallel under the same index.
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(c.manager.luggages[static_cast<size_t>(k)]->Id, k) << "ids follow the rows' order";
        EXPECT_EQ(c.manager.trunkUserObjs[static_cast<size_t>(k)].name, k < 2 ? "small" : "big") << "unit " << k << "'s user object";
    }
    // Starting at -1 tells a missing event or parameter apart from one that reports zero luggage.
    int counted = -1;
    for (const auto& e : c.recorder->events) {
        if (e.name == "BootOrganizer") {
            for (const auto& p : e.params) {
                if (p.name == "BootCarNbLuggages") {
                    counted = static_cast<int>(std::get<int64_t>(p.value));
                }
            }
        }
    }
    EXPECT_EQ(counted, 5) << "the analytics event counts every unit";

    // The packing ends some steps after the call, so the test steps until the display reports and
    // gives up after 200 steps.
    ASSERT_TRUE(c.d.StepUntil([&] { return !c.ready.empty(); }, 200)) << "the display reports";
    EXPECT_EQ(c.done, 1) << "the packing is done once";
    // Needed before reading the entry at size minus 2, which would wrap around on a shorter list.
    ASSERT_GE(c.progress.size(), 2u) << "progress was reported";
    EXPECT_EQ(c.progress[c.progress.size() - 2], std::make_pair(5, 5)) << "the last object placed reports (5, 5)";
    EXPECT_EQ(c.progress.back(), std::make_pair(5, 5)) << "the display ends with (5, 5) once more";
    EXPECT_EQ(c.ready, std::vector<bool> { true }) << "every unit was placed";
    EXPECT_LT(glm::distance(c.VolumeAt(), before), 1e-4f) << "the volume is back at its pose on the car";
    EXPECT_EQ(c.volumeObject.Parent(), &c.root) << "the volume is back on the car";
    for (const auto& o : c.manager.luggagesObj) {
        ASSERT_TRUE(o) << "no placed object is destroyed";
        EXPECT_EQ(o->Parent(), &c.volumeObject) << "placed objects ride with the volume";
    }
}

// The plank is 3 m long while the longest side of the box is 0.6 m, so no rotation along the axes
// can fit it. The four cubes must still be placed.
TEST(TrunkManagerPackingTest, AnOversizeUnitIsAMisfitAndIsDestroyed)
{
    PackingCar c;
    c.data.trunkAccessories.accesories[0].stampNx = c.data.trunkAccessories.accesories[0].stampNy
        = c.data.trunkAccessories.accesories[0].stampNz = 2;
    // One byte with all eight bits set fills the 2 x 2 x 2 stamp, so the cube is solid.
    c.data.trunkAccessories.accesories[0].stampBits = { 0xFF };
    c.manager.PackLuggages({ &c.Row("cube", Vec3(0.2f), 4), &c.Row("plank", Vec3(0.2f, 0.1f, 3.0f), 1) });
    ASSERT_TRUE(c.d.StepUntil([&] { return !c.ready.empty(); }, 200)) << "the display reports";
    EXPECT_EQ(c.progress.back(), std::make_pair(4, 5)) << "four of five units were placed";
    EXPECT_EQ(c.ready, std::vector<bool> { false }) << "not every unit was placed";
    c.d.Step();
    // The cubes take indices 0 to 3 and the plank index 4. The entry stays in the list and reads
    // as false once its object is gone.
    EXPECT_FALSE(c.manager.luggagesObj[4]) << "the misfit's object is destroyed";
    EXPECT_TRUE(c.manager.luggagesObj[0]) << "a placed object stays";
}

TEST(TrunkManagerPackingTest, ResampledStampRefusesASideLongerThanTheGridBeforeAllocating)
{
    PackingCar c;
    TrunkAccesory& a = c.data.trunkAccessories.accesories[0];
    a.stampNx = a.stampNy = a.stampNz = 2;
    a.stampBits = { 0xFF };
    c.manager.PackLuggages({ &c.Row("cube", Vec3(0.2f), 1) });
    // Cells are the side divided by 0.05 m. A side of 0.07 m is 1.4 cells and gives 1, while 0.005
    // m is a tenth of a cell and still gives 1, so a thin object keeps a cell. A side of 0.7 m
    // would need 14 cells where the longest side of the box has 12.
    struct Row {
        Vec3 size;
        bool expectStamp;
        bool expectOversize;
        engine::Vec3 cells;
    } rows[] = {
        { { 0.05f, 0.07f, 0.35f }, true, false, { 1, 1, 7 } },
        { { 0.005f, 0.2f, 0.4f }, true, false, { 1, 4, 8 } },
        // A typed-in 1000 km is refused without a stamp of that size.
        { { 0.1f, 0.1f, 1.0e6f }, false, true, {} },
        { { 0.7f, 0.1f, 0.1f }, false, true, {} },
    };
    for (const Row& row : rows) {
        TrunkUserObject u;
        u.dimensions = row.size;
        // Reset for each row, so a flag raised by one size cannot pass for the result of the next.
        bool oversize = false;
        auto stamp = c.manager.BuildResampledStamp(u, &oversize);
        EXPECT_EQ(stamp != nullptr, row.expectStamp) << row.size.x << "x" << row.size.y << "x" << row.size.z << ": stamp";
        EXPECT_EQ(oversize, row.expectOversize) << row.size.x << "x" << row.size.y << "x" << row.size.z << ": oversize";
        if (stamp) {
            EXPECT_EQ(Vec3(stamp->nx, stamp->ny, stamp->nz), row.cells) << "cells of " << row.size.z << " m deep";
        }
    }
    // A single zero count makes the source stamp unusable although its bits are still there. The
    // oversize pointer is left out here, as it is optional.
    c.data.trunkAccessories.accesories[0].stampNx = 0;
    TrunkUserObject u;
    u.dimensions = Vec3(0.1f);
    EXPECT_EQ(c.manager.BuildResampledStamp(u), nullptr) << "an accessory with a zero cell count has no stamp";
}

// Whoever waits on a packing must get a final progress of nothing placed and a ready call with
// false, whichever step gives up. Otherwise the wait would not end.
TEST(TrunkManagerPackingTest, EveryEarlyExitEndsTheWaitAndRestoresTheVolume)
{
    enum class Exit { NoCar, NoVolume, NoFacade, EmptyLayout, NoResult };
    for (Exit exit : { Exit::NoCar, Exit::NoVolume, Exit::NoFacade, Exit::EmptyLayout, Exit::NoResult }) {
        // The facade has to be missing from the start, so it is left out at construction. The car,
        // the volume and its faces are taken away afterwards from a complete set-up.
        PackingCar c(exit != Exit::NoFacade);
        const Vec3 before = c.VolumeAt();
        if (exit == Exit::NoCar) {
            c.manager.car = {};
        }
        if (exit == Exit::NoVolume) {
            c.manager.volume = {};
        }
        if (exit == Exit::EmptyLayout) {
            // The volume itself stays on the car; only its faces are gone, so the manager has a
            // volume but nothing to pack into.
            c.volume.quads.clear();
        }
        std::vector<TrunkObjectUI*> rows { &c.Row("cube", Vec3(0.2f), 2) };
        c.manager.PackLuggages(rows);
        // This case needs a job that has already started, so it acts after PackLuggages, while the
        // others prepare their fault before it.
        if (exit == Exit::NoResult) {
            // The job is cancelled under the manager and its display finds nothing.
            c.facade->Cancel();
            c.facade->BestPacking = nullptr;
            // Matching the facade's generation keeps PackedDone from refusing the call as stale,
            // so it goes on to the missing result.
            c.manager.packingGeneration = c.facade->Generation;
            c.manager.PackedDone();
        }
        c.d.Step(3);
        // A scoped enum does not print by itself. The number in a failure message follows the
        // enum's order, from 0 for NoCar to 4 for NoResult.
        const int what = static_cast<int>(exit);
        const int units = 2;
        ASSERT_FALSE(c.progress.empty()) << "exit " << what << " reports progress";
        EXPECT_EQ(c.progress.back(), std::make_pair(0, units)) << "exit " << what << " reports nothing placed";
        EXPECT_EQ(c.ready, std::vector<bool> { false }) << "exit " << what << " ends the wait with not all added";
        EXPECT_FALSE(c.manager.volumeDetached) << "exit " << what << " leaves the volume attached";
        EXPECT_LT(glm::distance(c.VolumeAt(), before), 1e-4f) << "exit " << what << " leaves the volume at its pose";
    }
}

// A result counts only if its generation is the one the manager waits for. This keeps a late job
// from displaying over a newer request.
TEST(TrunkManagerPackingTest, AStaleResultIsRefused)
{
    PackingCar c;
    c.manager.PackLuggages({ &c.Row("cube", Vec3(0.2f), 2) });
    // Shifts the manager's number by one after the job has started, so the job's own result no
    // longer matches when it arrives.
    c.manager.packingGeneration -= 1;
    c.d.Step(5);
    // The search text must match the manager's message exactly, accents included.
    EXPECT_TRUE(c.d.world.GetLog().Contains("[TrunkManager] Résultat de packing périmé")) << "the stale result is named in an error";
    EXPECT_TRUE(c.ready.empty()) << "a stale result is never displayed";
    EXPECT_EQ(c.done, 0) << "a stale result does not count as done";
}

/*
 * Builds a small car hierarchy with known vertex counts and checks which meshes the statistics
 * component adds up. The sums are read twice, first straight from Count and then from the log
 * after the display flag has been set and one frame stepped.
 */
#include "Tools/MeshStats.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/testing/TestDriver.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {
void AddMesh(SceneObject& object, size_t vertices)
{
    auto mesh = std::make_shared<Mesh>();
    mesh->positions.resize(vertices);
    object.AddComponent<MeshFilter>().mesh = mesh;
}
}

TEST(MeshStatsTest, SmallMeshesAndInactiveObjectsAreLeftOut)
{
    TestDriver driver;
    driver.world.GetLog().SetCapture(true);
    SceneObject& car = driver.world.CreateObject("Car");
    auto& stats = car.AddComponent<MeshStats>();
    AddMesh(car.CreateChild("Body"), 5000);
    AddMesh(car.CreateChild("Badge"), 999);
    SceneObject& wheel = car.CreateChild("Wheel");
    // Exactly 1000 vertices sits on the limit and still counts, while the badge's 999 does not.
    // The rim's 200 are dropped and not added to its parent wheel.
    AddMesh(wheel, 1000);
    AddMesh(wheel.CreateChild("Rim"), 200);
    AddMesh(car.CreateChild("Seat").CreateChild("Body"), 1500);
    SceneObject& hidden = car.CreateChild("Hidden");
    AddMesh(hidden, 8000);
    hidden.SetActive(false);
    stats.ignoreUnder = 1000;

    const auto counted = stats.Count();
    EXPECT_EQ(counted.total, 7500u) << "meshes under 1000 vertices and inactive objects add nothing";
    // A list of pairs, not a map, so that the two objects named Body keep separate entries: 5000 +
    // 1000 + 1500 = 7500.
    const std::vector<std::pair<std::string, size_t>> perObject { { "Body", 5000 }, { "Wheel", 1000 }, { "Body", 1500 } };
    EXPECT_EQ(counted.perObject, perObject) << "only objects with a counted mesh are listed, each with its own sum, namesakes apart";

    stats.displayStats = true;
    driver.Step();
    EXPECT_FALSE(stats.displayStats) << "the flag is cleared";
    EXPECT_TRUE(driver.world.GetLog().Contains("Total :7500")) << "the total is logged";
    EXPECT_TRUE(driver.world.GetLog().Contains("Wheel - 1000")) << "each object's sum is logged";
}

// Meshes to voxel stamps: closed shapes fill what they enclose, concave ones
// keep their notch, and a mesh that cannot be read gives no stamp.
#include "BootOrganizer/Voxel/MeshVoxelizer.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/testing/TestDriver.h"

#include <gtest/gtest.h>

#include <memory>

using engine::Vec3;
using Packing::Voxel::MeshVoxelizer;

namespace {

engine::SceneObject& CubeObject(engine::World& world, engine::SceneObject* parent, float size, Vec3 position)
{
    engine::SceneObject& o = parent ? parent->CreateChild("Cube") : world.CreateObject("Cube");
    o.AddComponent<engine::MeshFilter>().mesh = std::make_shared<engine::Mesh>(engine::Mesh::Cube(size));
    o.GetTransform().SetPosition(position);
    return o;
}

}

TEST(MeshVoxelizer, AClosedCubeFillsEveryCellOnce)
{
    engine::TestDriver d;
    // Column centres fall on the diagonals the cube's faces share: each
    // such edge must be crossed once, or the column's parity breaks.
    auto& cube = CubeObject(d.world, nullptr, 0.1f, { 0.3f, 0.2f, 0.1f });
    auto stamp = MeshVoxelizer::Voxelize(cube, 0.02f);
    ASSERT_NE(stamp, nullptr) << "a cube mesh gives a stamp";
    EXPECT_EQ(stamp->nx * 100 + stamp->ny * 10 + stamp->nz, 555) << "0.1 m is 5 cells along each axis";
    EXPECT_EQ(stamp->FilledCount(), 125) << "every cell of the solid cube is filled";
}

TEST(MeshVoxelizer, AConcaveShapeKeepsItsNotch)
{
    engine::TestDriver d;
    // Two cubes side by side on the floor and one on the left one, as three
    // child meshes at their own places, the parent hidden.
    auto& shape = d.world.CreateObject("Steps");
    CubeObject(d.world, &shape, 0.1f, { 0.05f, 0.05f, 0.05f });
    CubeObject(d.world, &shape, 0.1f, { 0.15f, 0.05f, 0.05f });
    CubeObject(d.world, &shape, 0.1f, { 0.05f, 0.15f, 0.05f });
    shape.SetActive(false);
    auto stamp = MeshVoxelizer::Voxelize(shape, 0.02f);
    ASSERT_NE(stamp, nullptr) << "hidden meshes count";
    EXPECT_EQ(stamp->nx * 10000 + stamp->ny * 100 + stamp->nz, 101005) << "the shape's world box: 10 x 10 x 5 cells";
    EXPECT_EQ(stamp->FilledCount(), 375) << "three quarters of the box are filled, none past a face on a cell boundary";
    EXPECT_TRUE(stamp->Get(2, 7, 2)) << "the upper left cube is there";
    EXPECT_FALSE(stamp->Get(7, 7, 2)) << "the upper right quarter is the notch";
}

TEST(MeshVoxelizer, NoStampWithoutAReadableMesh)
{
    engine::TestDriver d;
    d.world.GetLog().SetCapture(true);
    d.world.GetLog().SetEchoToStderr(false);

    auto& empty = d.world.CreateObject("Empty");
    EXPECT_EQ(MeshVoxelizer::Voxelize(empty, 0.02f), nullptr) << "an object without a mesh gives none";

    auto& broken = CubeObject(d.world, nullptr, 0.1f, Vec3 { 0.0f });
    auto mesh = broken.GetComponent<engine::MeshFilter>()->mesh;
    mesh->name = "BrokenCube";
    mesh->SetTriangles({ 0, 1, 999 });
    EXPECT_EQ(MeshVoxelizer::Voxelize(broken, 0.02f), nullptr) << "a mesh that cannot be read gives none";
    EXPECT_TRUE(d.world.GetLog().Contains("[MeshVoxelizer] Mesh 'BrokenCube' cannot be read"))
        << "and says which mesh, so the author knows its box is packed instead";

    auto flat = MeshVoxelizer::VoxelizeTriangles({ { 0, 0, 0 }, { 0.1f, 0, 0 }, { 0, 0, 0.1f } }, Vec3 { 0.0f },
        { 0.1f, 0.04f, 0.1f }, 0.02f);
    EXPECT_EQ(flat->FilledCount(), 5 * 2 * 5) << "a surface that encloses nothing gives the full box";
}

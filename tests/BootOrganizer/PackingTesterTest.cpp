// The authors' packing harness in a small scene: a facade, a catalogue, a
// trunk volume away from the origin and cube templates.
#include "BootOrganizer/PackingTester.h"
#include "AppManagement/Utils/SceneObjects.h"
#include "BootOrganizer/Packing.h"
#include "BootOrganizer/TrunkVolume.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/testing/TestDriver.h"

#include <gtest/gtest.h>

#include <memory>

using engine::Vec3;

namespace {

// A template making a cube of this size, named as the catalogue knows it.
TemplateObject CubeTemplate(std::string name, float size)
{
    // The size is captured by value, as the factory is called long after this function has
    // returned. Each call builds a mesh of its own, so no two instances share one.
    return { std::move(name), [size](engine::SceneObject& parent) -> engine::SceneObject& {
                auto& o = parent.CreateChild("instance");
                o.AddComponent<engine::MeshFilter>().mesh = std::make_shared<engine::Mesh>(engine::Mesh::Cube(size));
                return o;
            } };
}

// The world owns all the objects, and the references below only point into it. Members are
// initialised in the order written, so the driver must stay first and volumeObject must stand
// before volume.
struct Harness {
    engine::TestDriver d;
    Packing::Packing& packing { d.world.CreateObject("Packing").AddComponent<Packing::Packing>() };
    TrunkData& catalogue { d.world.CreateObject("TrunkData").AddComponent<TrunkData>() };
    engine::SceneObject& volumeObject { d.world.CreateObject("Volume") };
    TrunkVolume& volume { volumeObject.AddComponent<TrunkVolume>() };
    PackingTester& tester { d.world.CreateObject("Tester").AddComponent<PackingTester>() };
    const Vec3 volumeAt { 1.0f, 0.5f, -2.0f };

    explicit Harness(bool withVolume = true)
    {
        // Logged counts captured lines, so capture has to be on before the tester runs.
        d.world.GetLog().SetCapture(true);
        d.world.GetLog().SetEchoToStderr(false);
        // A 0.2 x 0.1 x 0.1 m box: room for two 0.1 m cubes side by side.
        for (int i = 0; i < 8; ++i) {
            // Bits 0, 1 and 2 of i choose the far side in x, y and z: corner 5, binary 101, is
            // (0.2, 0, 0.1). The quads below index the corners in this order.
            volume.vertices.push_back({ (i & 1) ? 0.2f : 0.0f, (i & 2) ? 0.1f : 0.0f, (i & 4) ? 0.1f : 0.0f });
        }
        // One quad per side of the box, its corners in an order that makes the cross product of
        // the first two edges point outwards. The first, 0-1-5-4, is the bottom at y = 0.
        volume.quads = { { 0, 1, 5, 4 }, { 2, 6, 7, 3 }, { 0, 2, 3, 1 }, { 4, 5, 7, 6 }, { 0, 4, 6, 2 }, { 1, 3, 7, 5 } };
        volumeObject.GetTransform().SetPosition(volumeAt);
        // Hidden at first, so that a test can see the tester show it.
        volumeObject.SetActive(false);

        catalogue.trunkAccessoryTypes = { { "Box", "", "cube", true, false } };
        // Letter case differs at every link: the templates say "cube" and "Cube", the accessory
        // "CUBE", its equivalent "Little cube" and the user object "little cube". Only lookups
        // that ignore case join them.
        TrunkAccesory cube;
        cube.name = "CUBE";
        cube.userObjectEquivalent = "Little cube";
        catalogue.trunkAccessories.accesories = { cube };
        TrunkUserObject little;
        little.name = "little cube";
        little.isTemplate = true;
        catalogue.defaultTrunkUserObjects = { little };

        tester.packing = &packing;
        tester.trunkData = &catalogue;
        if (withVolume) {
            tester.trunkDebugVolume = &volume;
        }
        // Slots 0, 3 and 4 resolve, slot 1 is an empty template and slot 2 is unknown to the
        // catalogue. The names and counts expected in the tests follow from this order.
        tester.templatesToSpawn = { CubeTemplate("cube", 0.1f), TemplateObject {}, CubeTemplate("Mystery", 0.1f),
            CubeTemplate("Cube", 0.1f), CubeTemplate("cube", 0.1f) };
    }

    int Logged(const std::string& fragment)
    {
        int n = 0;
        for (const auto& line : d.world.GetLog().CapturedLines()) {
            // The comparison adds 1 or 0, so a line holding the fragment twice still counts once.
            // The count covers everything logged since the harness was built.
            n += line.find(fragment) != std::string::npos;
        }
        return n;
    }

    // Each shown object's mesh centre lies in the volume, and no two share a place.
    void ExpectShownInsideTheVolume(size_t expectedShown, const std::string& what)
    {
        size_t shown = 0;
        std::vector<Vec3> centres;
        for (const auto& ref : tester.luggagesObj) {
            if (!ref || !ref->ActiveSelf()) {
                continue;
            }
            ++shown;
            // Taking the position away is enough to reach the volume's own frame, because the
            // volume is moved but neither turned nor scaled.
            const Vec3 c = Utils::SceneObjects::GetBoundsFromMesh(*ref).center - volumeAt;
            EXPECT_TRUE(c.x > 0 && c.x < 0.2f && c.y > 0 && c.y < 0.1f && c.z > 0 && c.z < 0.1f)
                << what << ": " << ref->Name() << " is shown inside the volume";
            for (const Vec3& other : centres) {
                // Half a cube's edge: cubes side by side have centres 0.1 apart, while two in the
                // same place would give 0.
                EXPECT_GT(glm::distance(c, other), 0.05f) << what << ": " << ref->Name() << " has a place of its own";
            }
            centres.push_back(c);
        }
        EXPECT_EQ(shown, expectedShown) << what << ": shown objects";
    }
};

}

TEST(PackingTester, PWithoutAVolumeDoesNothing)
{
    Harness h(false);
    h.d.PressKey(engine::Key::P);
    h.d.Step(3);
    EXPECT_EQ(h.Logged("[PackingTester] Beginning packing"), 0) << "no packing starts";
    EXPECT_EQ(h.packing.Generation, 0) << "the facade gets no job";
    EXPECT_TRUE(h.tester.luggages.empty()) << "no item is made";
}

TEST(PackingTester, RunSyncPacksResolvedTemplatesAndLeavesTheOthersHidden)
{
    Harness h;
    h.d.Step();
    // No frame runs between this call and the checks up to the second run, so RunSync must have
    // packed and shown everything by the time it returns.
    h.tester.RunSync();
    EXPECT_TRUE(h.volumeObject.ActiveSelf()) << "the volume is shown";
    ASSERT_EQ(h.tester.luggages.size(), 3u) << "the three cubes the catalogue resolves, whatever their letter case";
    // Ids and name suffixes count different things: the second accepted item has id 1 but comes
    // from slot 3, hence "Cube-3" below.
    EXPECT_EQ(h.tester.luggages[1]->Id, 1) << "ids count the accepted items";
    EXPECT_EQ(h.tester.luggages[1]->Name, "Cube-3") << "named after the template and its slot";
    EXPECT_TRUE(h.tester.luggages[0]->CanRotate) << "the type's flags are copied";
    ASSERT_NE(h.tester.luggages[0]->Stamp, nullptr) << "the cube's mesh gave a stamp";
    EXPECT_EQ(h.Logged("[PackingTester] 'Mystery' non résolu via TrunkAccessoriesStorage"), 1)
        << "the unresolved template is named";
    auto* container = h.volumeObject.Find(PackingTester::ContainerName);
    ASSERT_NE(container, nullptr) << "the test objects live under the volume";
    auto* mystery = container->Find("Mystery-2");
    ASSERT_NE(mystery, nullptr) << "the unresolved instance stays in the container";
    EXPECT_FALSE(mystery->ActiveSelf()) << "hidden";
    EXPECT_EQ(h.Logged("[PackingTester] 2/3 objets placés."), 1) << "two of three cubes fit the volume";
    h.ExpectShownInsideTheVolume(2, "at once");

    h.tester.RunSync();
    // Without this frame the first run's objects would still be counted. Four remain: three cubes
    // and Mystery, as the empty slot makes none. The container pointer dates from the first run,
    // so the container itself has to be kept.
    h.d.Step();
    EXPECT_EQ(container->ChildCount(), 4u) << "a second run clears the first run's objects at the end of the frame";
}

TEST(PackingTester, PTwiceLeavesTheFirstPackingRunningAndShowsTheSecond)
{
    Harness h;
    h.d.PressKey(engine::Key::P);
    h.d.Step();
    EXPECT_EQ(h.packing.Generation, 1) << "P started a job";
    h.d.PressKey(engine::Key::P);
    h.d.Step();
    EXPECT_EQ(h.packing.Generation, 2) << "the second P started another without cancelling";
    // Frames enough for the job to end and for the display, which shows one object per frame. The
    // counts below run from the start, so a result published by the first job would make them 2.
    h.d.Step(10);
    EXPECT_EQ(h.Logged("[PackingTester] Packed done!"), 1) << "only the second packing publishes";
    EXPECT_EQ(h.Logged("[PackingTester] Launch display of all objects"), 1) << "and is shown";
    h.ExpectShownInsideTheVolume(2, "one object per frame");
}

TEST(PackingTester, GenerateMeshKeepsTrianglesAndQuadsOnly)
{
    Harness h;
    auto polygon = [](size_t n) {
        std::vector<Vec3> points;
        for (size_t i = 0; i < n; ++i) {
            // Corners spread evenly over a unit circle in the plane y = 0; with n = 4, corner 1 is
            // a quarter turn round, at (0, 0, 1).
            const float a = static_cast<float>(i) * 6.2831853f / static_cast<float>(n);
            points.push_back({ std::cos(a), 0.0f, std::sin(a) });
        }
        return Packing::Polygon(points);
    };
    // The pentagon stands in the middle, so the quad must still be added after a polygon was
    // refused. Keeping the pentagon's corners would give 12 positions, not 7.
    auto& trunk = h.tester.GenerateMesh({ polygon(3), polygon(5), polygon(4) });
    auto* filter = trunk.GetComponent<engine::MeshFilter>();
    ASSERT_TRUE(filter && filter->mesh) << "the trunk gets a mesh";
    EXPECT_EQ(filter->mesh->positions.size(), 7u) << "three corners and four; the pentagon is left out";
    EXPECT_EQ(filter->mesh->GetIndices(0).size(), 9u) << "one triangle and the quad's two";
    EXPECT_EQ(h.Logged("Only triangles and quads are supported."), 1) << "the pentagon is reported";
}

// A sample car's boot as the organiser shows it, drawn headless: the boot
// opened with a demo's luggage, the rear backrests folded for the ski demo,
// then five objects packed over the folded seats. Each picture is written
// to trunk-render/ in the build folder to be looked at.
#include "BootOrganizer/BakedLuggage.h"
#include "BootOrganizer/Packing.h"
#include "BootOrganizer/TrunkData.h"
#include "BootOrganizer/TrunkManager.h"
#include "BootOrganizer/TrunkVolume.h"
#include "AppManagement/Utils/SceneObjects.h"
#include "Scenes/Scenes.h"
#include "UI/TrunkObjectUI.h"
#include "Vehicles/CarAnimated.h"
#include "engine/anim/Animator.h"
#include "engine/assets/GltfImporter.h"
#include "engine/assets/ModelAsset.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/image/ImageCodec.h"
#include "engine/platform/GlContext.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Renderer.h"
#include "engine/testing/TestDriver.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

using engine::Vec3;

namespace {

// The size sets the picture and also the threshold of the comparisons: 480 * 360 / 50 is 3456, so
// more than 2 % of the pixels have to change.
constexpr int Width = 480;
constexpr int Height = 360;

// Builds the world, the sample car, the camera and the light before the test body. A skip or a
// failed ASSERT in SetUp keeps GoogleTest from running the body, which can therefore use
// `renderer`, `car` and `manager` without checking them.
class TrunkSampleRender : public ::testing::Test {
protected:
    void SetUp() override
    {
        d.world.GetLog().SetEchoToStderr(false);
        renderer = engine::InstallPlatformRenderer(d.world, { .headless = true, .width = Width, .height = Height, .msaaSamples = 1, .shadowMapSize = 0 });
        if (!renderer) {
            GTEST_SKIP() << "EGL/OpenGL 3.3 could not be initialised headless; no pixels to draw";
        }
        // The component types have to be registered before the model is instantiated below, since
        // the car's trunk manager and volumes are made from records in the model.
        Scenes::RegisterAll(d.world);
        engine::Animator::Register(d.world);
        // The catalogue has to be filled before a demo or a luggage row asks for an object by
        // name.
        BakedLuggage::FillCatalogue(d.world.CreateObject("TrunkData").AddComponent<TrunkData>());
        facade = &d.world.CreateObject("Packing").AddComponent<Packing::Packing>();
        // This is the cell size of the packing grid. Halving it gives eight times as many cells to
        // work through.
        facade->voxelSize = 0.04f;

        const auto file = std::filesystem::path(VORDI_BINARY_DIR) / "content/sample/models/Vordi_Vela_Estate_2025.glb";
        ASSERT_TRUE(std::filesystem::exists(file)) << "the build generates the sample cars: " << file;
        model = engine::GltfImporter::ImportGlbFile(file);
        ASSERT_TRUE(model) << "the sample estate imports";
        car = &model->Instantiate(nullptr);
        // The car's own lamps are switched off so that the pictures are lit by the sun added below
        // and not by the state of the car's lights.
        for (auto* lamp : car->GetComponentsInChildren<engine::Light>(true)) {
            lamp->SetEnabled(false);
        }
        manager = car->GetComponent<TrunkManager>();
        ASSERT_NE(manager, nullptr) << "the car's root carries its trunk manager";

        // The organiser's own view of the boot, from behind and above.
        engine::SceneObject* view = Utils::SceneObjects::FindObjectInGrandChildren(*car, "Viewpoint_Trunk");
        ASSERT_NE(view, nullptr) << "the car has a boot viewpoint";
        auto& cam = d.world.CreateObject("Camera");
        cam.SetTag("MainCamera");
        // The offsets are added to world positions and so run along the world's axes, not the
        // car's. The camera aims at the volume the manager currently holds, which is why the
        // manager is fetched first.
        cam.GetTransform().SetPosition(view->GetTransform().Position() + Vec3(0.9f, 0.5f, -0.6f));
        cam.GetTransform().LookAt(manager->volume->GetTransform().Position() + Vec3(0.0f, -0.2f, 0.45f));
        auto& camera = cam.AddComponent<engine::Camera>();
        camera.fieldOfView = 55.0f;
        // A plain background stays the same in every picture, so the pixels that differ come from
        // the car and its luggage.
        camera.clearFlags = engine::CameraClearFlags::SolidColor;
        camera.backgroundColor = { 0.82f, 0.84f, 0.87f, 1.0f };
        auto& sun = d.world.CreateObject("Sun");
        sun.GetTransform().SetEulerAngles({ 55.0f, 20.0f, 0.0f });
        sun.AddComponent<engine::Light>().intensity = 1.2f;
        d.Step();
    }

    // Advances one frame so that the latest changes are drawn, then reads the screen back and
    // writes it as a PNG. It uses EXPECT and returns an empty image on failure, because
    // GoogleTest's ASSERT only works in functions that return void.
    engine::Image Shot(const std::string& name)
    {
        d.Step();
        auto image = renderer->CaptureScreen();
        EXPECT_TRUE(image.has_value()) << "the screen reads back";
        if (!image) {
            return {};
        }
        const auto folder = std::filesystem::path(VORDI_BINARY_DIR) / "trunk-render";
        std::filesystem::create_directories(folder);
        EXPECT_TRUE(engine::ImageCodec::WritePng(*image, folder / (name + ".png"))) << "the picture is written";
        return *image;
    }

    // Counts the pixels, within the area both pictures share, whose first three channels differ by
    // more than 30 in total. A shift of 10 in each channel adds up to 30 and is ignored, while 11,
    // 10 and 10 make 31 and count. This keeps slight shading noise out of the result.
    static int ChangedPixels(const engine::Image& a, const engine::Image& b)
    {
        int changed = 0;
        for (int y = 0; y < a.height && y < b.height; ++y) {
            for (int x = 0; x < a.width && x < b.width; ++x) {
                const uint8_t* p = a.PixelAt(x, y);
                const uint8_t* q = b.PixelAt(x, y);
                changed += std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 30 ? 1 : 0;
            }
        }
        return changed;
    }

    // Whether every spawned object's mesh box lies in the volume's box,
    // give or take `slack` metres.
    static void ExpectInside(const std::vector<engine::Ref<engine::SceneObject>>& objects, TrunkVolume& volume, float slack, const char* what)
    {
        // The limits start inside out so that the first vertex replaces both. A volume without
        // vertices keeps them that way, and every object then fails the check instead of passing
        // unseen.
        Vec3 lo(1e9f), hi(-1e9f);
        for (int i = 0; i < static_cast<int>(volume.vertices.size()); ++i) {
            lo = glm::min(lo, volume.WorldVertex(i));
            hi = glm::max(hi, volume.WorldVertex(i));
        }
        for (const auto& o : objects) {
            // This ASSERT leaves only the helper: the test is marked as failed, but the caller
            // carries on.
            ASSERT_TRUE(o) << what << ": the object still exists";
            const Utils::WorldBox b = Utils::SceneObjects::GetBoundsFromMesh(*o);
            // The extents are half sizes, so centre minus and plus extents give the two faces of
            // the box on each axis.
            for (int a = 0; a < 3; ++a) {
                EXPECT_GE(b.center[a] - b.extents[a], lo[a] - slack) << what << ": " << o->Name() << " stays in the boot on axis " << a;
                EXPECT_LE(b.center[a] + b.extents[a], hi[a] + slack) << what << ": " << o->Name() << " stays in the boot on axis " << a;
            }
        }
    }

    // Plays demo `id` for `seconds`, checks that its `pieces` lie in the
    // volume of its seat layout, and takes the picture.
    engine::Image Demo(int id, float seconds, size_t pieces, const std::string& volume, const std::string& picture)
    {
        // The seconds have to cover the two-second wait if a step fires, plus a fifth of a second
        // per piece; otherwise the count below is taken too early. The volume name must belong to
        // a node with a TrunkVolume, as the result is dereferenced.
        manager->DisplayDemo(id);
        d.StepSeconds(seconds);
        EXPECT_EQ(manager->spawnedElements.size(), pieces) << "demo " << id << " places all its pieces";
        ExpectInside(manager->spawnedElements, *Volume(volume), 0.03f, picture.c_str());
        return Shot(picture);
    }

    // Makes a luggage row as the user interface would fill it. The name has to be in the
    // catalogue, because the lookup is dereferenced. The component belongs to the world, so its
    // address stays valid after the call and can be passed to PackLuggages.
    TrunkObjectUI& Row(const std::string& name, int quantity)
    {
        auto& row = d.world.CreateObject("Row " + name).AddComponent<TrunkObjectUI>();
        row.SetData(*TrunkData::instance()->GetTrunkUserObjectFromDemo(name));
        row.SetQuantity(quantity);
        return row;
    }

    // Returns null both when the car has no node of that name and when the node has no
    // TrunkVolume.
    TrunkVolume* Volume(const std::string& node) const
    {
        engine::SceneObject* o = Utils::SceneObjects::FindObjectInGrandChildren(*car, node);
        return o ? o->GetComponent<TrunkVolume>() : nullptr;
    }

    // The driver is declared first and so destroyed last. The raw pointers below refer to objects
    // it or its world keeps, and the model is held here so that it lasts as long as the test.
    engine::TestDriver d;
    engine::Renderer* renderer { nullptr };
    Packing::Packing* facade { nullptr };
    std::shared_ptr<engine::ModelAsset> model;
    engine::SceneObject* car { nullptr };
    TrunkManager* manager { nullptr };
};

}

TEST_F(TrunkSampleRender, DemosAndAPackedBootShowInTheOpenBoot)
{
    ASSERT_EQ(manager->GetNBDemos(), 3) << "the estate's set-up for every version has three demos";
    manager->InitTrunkDisplay();
    // Gives the boot time to open before the reference picture, so that its movement isn't counted
    // as a change later.
    d.StepSeconds(1.5f);
    const engine::Image empty = Shot("1-boot-open");

    // Two seconds are enough because the boot is already open. If a step fired here, the first
    // piece would only come after two seconds and the count of three would fail.
    const engine::Image weekend = Demo(0, 2.0f, 3u, "TrunkVolume", "2-demo-weekend");
    EXPECT_GT(ChangedPixels(empty, weekend), Width * Height / 50) << "the demo's luggage shows in the boot";
    // The longer time leaves room for the folding step and its two-second wait before the two
    // pieces come in.
    const engine::Image skiing = Demo(2, 3.5f, 2u, "TrunkVolume_Folded", "3-demo-ski-seats-folded");
    EXPECT_GT(ChangedPixels(weekend, skiing), Width * Height / 50) << "the folded backrests and the skis change the picture";

    // The user's own luggage, packed over the folded rear seats.
    manager->DisplayDemo(-1);
    manager->ResetAnimations();
    // The seats are folded after the reset, so that its steps can't undo the fold. Row 1 has two
    // seats, and both have to go down to free the space of the folded volume.
    manager->UpdateSeatState(1, 0, SeatState::BACKRESTFOLDED);
    manager->UpdateSeatState(1, 1, SeatState::BACKRESTFOLDED);
    d.StepSeconds(1.5f);
    // The volume has to be swapped before PackLuggages, which packs into whichever one the manager
    // holds at that point.
    manager->volume = Volume("TrunkVolume_Folded");
    ASSERT_NE(manager->volume.Get(), nullptr) << "the folded layout's volume is on the car";
    std::vector<bool> ready;
    // Set before the packing starts so that the first report can't be missed. The answers are
    // collected in a list, which also lets the wait below see that one has arrived.
    manager->trunkPackingIsReadyToDisplay.Set([&](bool all) { ready.push_back(all); });
    // The quantities 1, 1, 1 and 2 add up to the five objects expected below.
    manager->PackLuggages({ &Row("Pram", 1), &Row("Large suitcase", 1), &Row("Cabin suitcase", 1), &Row("Sports bag", 2) });
    // The packing reports over later frames, so the test steps until the first answer, with 600 as
    // the limit that ends a packing that never reports.
    ASSERT_TRUE(d.StepUntil([&] { return !ready.empty(); }, 600)) << "the packing reports its display";
    EXPECT_TRUE(ready.front()) << "all five objects, the pram among them, fit over the folded seats";
    // The report comes before the objects are all revealed; the extra time lets each of them
    // become active before it is checked.
    d.StepSeconds(6.0f);
    ASSERT_EQ(manager->luggagesObj.size(), 5u) << "five objects were packed";
    for (const auto& o : manager->luggagesObj) {
        ASSERT_TRUE(o) << "a placed object stays";
        EXPECT_TRUE(o->ActiveSelf()) << o->Name() << " is revealed";
    }
    // The slack is a little more than one 0.04 cell of the packing grid, because positions found
    // on that grid can be off by about a cell.
    ExpectInside(manager->luggagesObj, *manager->volume, 0.05f, "packed luggage");
    const engine::Image packed = Shot("4-packed-five");
    EXPECT_GT(ChangedPixels(empty, packed), Width * Height / 50) << "the packed luggage shows in the boot";
}

// A tap on luggage in a sample car's boot: the demo's and the packed
// objects sit under the car's rigid body, and the click ray cast from the
// viewing camera through each object's place on screen finds its tap box.
#include "TapRay.h"

#include "BootOrganizer/BakedLuggage.h"
#include "BootOrganizer/Packing.h"
#include "BootOrganizer/TrunkData.h"
#include "BootOrganizer/TrunkManager.h"
#include "BootOrganizer/TrunkVolume.h"
#include "AppManagement/Utils/SceneObjects.h"
#include "Scenes/Scenes.h"
#include "UI/TrunkObjectUI.h"
#include "engine/anim/Animator.h"
#include "engine/assets/GltfImporter.h"
#include "engine/assets/ModelAsset.h"
#include "engine/core/ScreenSize.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/testing/TestDriver.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

using engine::Vec3;

namespace {

// Builds the whole chain a tap depends on: catalogue, packing, an imported car with its trunk
// manager, and a camera looking into the boot. Each test then fills the boot in its own way and
// hands the objects to the common check.
class TrunkAccessoryTap : public ::testing::Test {
protected:
    // Applied to the car's root and to the camera's offsets alike, so those offsets can be written
    // in the car's full size.
    static constexpr float Scale = 0.25f;

    void SetUp() override
    {
        d.world.GetLog().SetCapture(true);
        d.world.GetLog().SetEchoToStderr(false);
        engine::ScreenSize::Of(d.world).size = { 640.0f, 360.0f };
        // Both registrations stand before Instantiate, which has to return a car that already
        // carries its TrunkManager.
        Scenes::RegisterAll(d.world);
        engine::Animator::Register(d.world);
        BakedLuggage::FillCatalogue(d.world.CreateObject("TrunkData").AddComponent<TrunkData>());
        d.world.CreateObject("Packing").AddComponent<Packing::Packing>().voxelSize = 0.04f;

        const auto file = std::filesystem::path(VORDI_BINARY_DIR) / "content/sample/models/Vordi_Vela_Estate_2025.glb";
        // A fatal failure in SetUp keeps the test body from running, so the tests can use car,
        // manager and camera without checking them.
        ASSERT_TRUE(std::filesystem::exists(file)) << "the build generates the sample cars: " << file;
        model = engine::GltfImporter::ImportGlbFile(file);
        ASSERT_TRUE(model) << "the sample estate imports";
        // The studio shows the car under a content root at a quarter of its size.
        auto& root = d.world.CreateObject("Root");
        root.GetTransform().SetLocalScale(Vec3(Scale));
        car = &model->Instantiate(&root);
        ASSERT_NE(car->GetComponent<engine::Rigidbody>(), nullptr) << "the car's root carries its rigid body";
        manager = car->GetComponent<TrunkManager>();
        ASSERT_NE(manager, nullptr) << "the car's root carries its trunk manager";

        engine::SceneObject* view = Utils::SceneObjects::FindObjectInGrandChildren(*car, "Viewpoint_Trunk");
        ASSERT_NE(view, nullptr) << "the car has a boot viewpoint";
        auto& eye = d.world.CreateObject("Camera");
        eye.SetTag("MainCamera");
        // The offset runs along the world's axes: 0.9 at full size becomes 0.225 here.
        eye.GetTransform().SetPosition(view->GetTransform().Position() + Scale * Vec3(0.9f, 0.5f, -0.6f));
        eye.GetTransform().LookAt(manager->volume->GetTransform().Position() + Scale * Vec3(0.0f, -0.2f, 0.45f));
        camera = &eye.AddComponent<engine::Camera>();
        camera->fieldOfView = 55.0f;
        // At a quarter of the size the luggage is close to the camera, and a larger near distance
        // could cut it off.
        camera->nearClipPlane = 0.02f;
        d.Step();
        manager->InitTrunkDisplay();
        d.StepSeconds(1.5f);
    }

    // Each object has its tap box, and the click ray through the box's
    // centre on screen meets it among the luggage on the tap layer.
    void ExpectEachTapFindsItsObject(const std::vector<engine::Ref<engine::SceneObject>>& objects, const char* what)
    {
        // A fatal check here ends only this helper, so the remaining objects are skipped but the
        // test itself goes on.
        ASSERT_FALSE(objects.empty()) << what << ": there is luggage to tap";
        for (const auto& o : objects) {
            ASSERT_TRUE(o) << what << ": the object still exists";
            const auto screen = TapBoxOnScreen(*camera, *o);
            ASSERT_TRUE(screen) << what << ": " << o->Name() << " has its tap box";
            // A point behind the camera can also be projected to a place on screen, so the depth
            // is checked before the ray is cast.
            ASSERT_GT(screen->z, 0.0f) << what << ": " << o->Name() << " is in front of the camera";
            // The ray is followed through every tap box it meets, so an object standing behind
            // another still passes.
            const bool found = TapRayMeets(*camera, *screen, *o);
            EXPECT_TRUE(found) << what << ": the ray through " << o->Name() << " at (" << screen->x << ", " << screen->y
                               << ") meets its tap box";
        }
    }

    // The name must be in the catalogue filled by SetUp, as the entry found is dereferenced
    // without a check.
    TrunkObjectUI& Row(const std::string& name, int quantity)
    {
        auto& row = d.world.CreateObject("Row " + name).AddComponent<TrunkObjectUI>();
        row.SetData(*TrunkData::instance()->GetTrunkUserObjectFromDemo(name));
        row.SetQuantity(quantity);
        return row;
    }

    engine::TestDriver d;
    std::shared_ptr<engine::ModelAsset> model;
    // These three point at objects in the test world and own nothing.
    engine::SceneObject* car { nullptr };
    TrunkManager* manager { nullptr };
    engine::Camera* camera { nullptr };
};

}

TEST_F(TrunkAccessoryTap, TheClickRayMeetsEachDemoObjectInTheBoot)
{
    manager->DisplayDemo(0);
    // Time for the demo objects to appear and get their tap boxes, which are looked up next.
    d.StepSeconds(2.0f);
    ExpectEachTapFindsItsObject(manager->spawnedElements, "demo");
}

TEST_F(TrunkAccessoryTap, TheClickRayMeetsEachPackedObjectInTheBoot)
{
    // Declared before the callback that fills it by reference. It keeps each report in order, and
    // the test judges the first one.
    std::vector<bool> ready;
    manager->trunkPackingIsReadyToDisplay.Set([&](bool all) { ready.push_back(all); });
    manager->PackLuggages({ &Row("Large suitcase", 1), &Row("Cabin suitcase", 2) });
    // Packing goes on over several frames, so the test steps until the report comes and fails
    // after 600 steps without one.
    ASSERT_TRUE(d.StepUntil([&] { return !ready.empty(); }, 600)) << "the packing reports its display";
    ASSERT_TRUE(ready.front()) << "three suitcases fit in the estate's boot";
    // The report says the packing is ready to display, not that it is shown, so the objects get
    // time to reach their places before the rays are cast.
    d.StepSeconds(4.0f);
    ExpectEachTapFindsItsObject(manager->luggagesObj, "packed");
}

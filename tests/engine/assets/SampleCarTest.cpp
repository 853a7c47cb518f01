/*
 * Takes one generated car model through the asset path and then plays its door. The .glb is zipped
 * in memory, opened as a bundle, loaded by name and instantiated, which builds components through
 * the factories registered in the world. The log captured along the way shows whether names and
 * references resolved. Last, a trigger moves the animator's second layer from Wait to Open, and
 * the hinge's rotation is compared before and after.
 */
#include "engine/anim/Animator.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/ComponentData.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/ModelAsset.h"
#include "engine/render/MeshRenderer.h"
#include "engine/testing/TestDriver.h"

#include "TestArchives.h"
#include "WaitFor.h"

#include "engine/testing/SampleModels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

using namespace engine;
namespace fs = std::filesystem;

namespace {

std::vector<fs::path> SampleModels() { return engine::testing::SampleModels(VORDI_BINARY_DIR); }

// Stands in for the showroom's car component, which this layer cannot see.
class DummyCar : public Component {
public:
    SceneObject* bodyAnimatorObject { nullptr };
};

}

TEST(SampleCar, LoadsFromABundleInMemoryAndOpensItsDoor)
{
    const auto models = SampleModels();
    if (models.empty()) {
        GTEST_SKIP() << "no generated sample models (run the sample-content generator first)";
    }
    const fs::path glb = models.front();
    // The stem, such as "a" for a.glb, names both the zip entry (with .glb added) and the asset
    // asked for later, so the two must agree.
    const std::string carId = glb.stem().string();
    std::vector<uint8_t> bytes(fs::file_size(glb));
    std::ifstream(glb, std::ios::binary).read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));

    TestDriver driver;
    // Capture has to start before the load and the factories have to be registered before
    // Instantiate, as the checks below read what those steps logged and built.
    driver.world.GetLog().SetCapture(true);
    Animator::Register(driver.world);
    ComponentRegistry::Register(driver.world, "CarAnimated", [](SceneObject& o, const ComponentData& f) -> Component* {
        auto& car = o.AddComponent<DummyCar>();
        car.bodyAnimatorObject = f.ResolveRef("bodyAnimator");
        return &car;
    });

    auto open = AssetBundle::LoadFromMemoryAsync(engine::testing::MakeZip({ { carId + ".glb", bytes } }));
    ASSERT_TRUE(engine::testing::StepUntilLoaded(driver, [&] { return open->isDone; }));
    ASSERT_TRUE(open->bundle) << "the sample car's bundle opens";
    auto load = open->bundle->LoadAssetAsync(carId);
    ASSERT_TRUE(engine::testing::StepUntilLoaded(driver, [&] { return load->isDone; }));
    ASSERT_TRUE(load->asset.model) << "the sample car imports";

    SceneObject& content = driver.world.CreateObject("Content");
    SceneObject& car = load->asset.model->Instantiate(&content);
    auto* dummy = car.GetComponent<DummyCar>();
    ASSERT_TRUE(dummy) << "the root's CarAnimated record reached the registered factory";
    EXPECT_EQ(dummy->bodyAnimatorObject, &car) << "its bodyAnimator reference names the root";
    EXPECT_FALSE(car.GetComponentsInChildren<MeshRenderer>().empty()) << "the car has meshes";

    for (const auto& line : driver.world.GetLog().CapturedLines()) {
        EXPECT_EQ(line.find("[Animator]"), std::string::npos) << "every clip and node the animator names exists: " << line;
        EXPECT_EQ(line.find("missing node"), std::string::npos) << "every reference of the model resolves: " << line;
    }

    auto* animator = car.GetComponent<Animator>();
    ASSERT_TRUE(animator) << "the root carries the animator";
    // Guards the layer index 1 used from here on.
    ASSERT_GE(animator->GetLayerCount(), 2);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(1).IsName("Wait")) << "the front-left door starts waiting";
    const auto& layer = animator->Controller()->layers[1];
    const int open_ = layer.FindState("Open");
    // A negative result would turn into a huge index in the cast to size_t below.
    ASSERT_GE(open_, 0);
    const auto clip = layer.states[static_cast<size_t>(open_)].clip;
    ASSERT_TRUE(clip && !clip->Curves().empty()) << "the Open state plays a clip of the model";
    // The hinge is found through the clip itself, so the test fixes no node name of the model.
    SceneObject* hinge = car.Find(clip->Curves()[0].path);
    ASSERT_TRUE(hinge) << "the clip's node exists";
    // Taken before the trigger, since the clip then changes this rotation.
    const Quat closed = hinge->GetTransform().LocalRotation();

    animator->SetTrigger("OpenFLDoor");
    // A normalizedTime of 1 is one full pass of the clip, so the rotation is compared at its end
    // and not midway.
    ASSERT_TRUE(driver.StepUntil([&] {
        auto info = animator->GetCurrentAnimatorStateInfo(1);
        return info.IsName("Open") && info.normalizedTime >= 1.0f;
    }));
    EXPECT_GT(Math::Angle(closed, hinge->GetTransform().LocalRotation()), 10.0f) << "the door has swung open";
}

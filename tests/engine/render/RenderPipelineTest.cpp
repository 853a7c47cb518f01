/*
 * Checks the order in which the pipeline announces cameras and lets their components prepare them,
 * and the separate matrices a camera keeps for each eye. Listeners and a probe component write to
 * one journal, which is compared with the expected sequence after a step. A null renderer runs
 * these steps without drawing.
 */
#include "engine/render/RenderPipeline.h"

#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/testing/TestDriver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine {

namespace {

// Writes its steps into a shared journal, with the camera's projection as it
// stood when the step ran.
class PreCullProbe : public Component {
public:
    // Must be set before the first step, as the callback uses it without a check.
    std::vector<std::string>* journal { nullptr };
    // A diagonal of 2 is no lens projection, so it cannot be mistaken for the camera's own.
    Mat4 projection { 2.0f };

protected:
    void OnPreCull() override
    {
        journal->push_back("pre-cull " + Owner().Name());
        // The probe needs a camera on its own object. Setting the projection here tests that
        // changes made at this point are accepted just before the camera draws.
        GetComponent<Camera>()->SetProjectionMatrix(projection);
    }
};

struct RenderPipelineTest : ::testing::Test {
    TestDriver driver;
    std::vector<std::string> journal;

    RenderPipelineTest() { Renderer::Install(driver.world, { .nullRenderer = true, .width = 64, .height = 48 }); }

    Camera& AddCamera(const std::string& name, float depth)
    {
        auto& cam = driver.world.CreateObject(name).AddComponent<Camera>();
        cam.depth = depth;
        return cam;
    }
};

}

TEST_F(RenderPipelineTest, EachDrawingCameraIsAnnouncedThenItsOwnComponentsPrepareIt)
{
    // Created first but given the greater depth, so drawing in order of creation would fail the
    // test.
    Camera& second = AddCamera("second", 1.0f);
    AddCamera("first", 0.0f);
    auto& probe = second.Owner().AddComponent<PreCullProbe>();
    probe.journal = &journal;
    Camera& otherDisplay = AddCamera("other display", 2.0f);
    // Display 1 is not plugged in, so this camera must leave no entry at all, not even a begin.
    otherDisplay.targetDisplay = 1;
    auto& pipeline = RenderPipeline::Of(driver.world);
    // The connection is kept so that the listener can be removed later in the test.
    Connection begin = pipeline.beginCameraRendering.Add([&](Camera* c) { journal.push_back("begin " + c->Owner().Name()); });
    Connection end = pipeline.endCameraRendering.Add([&](Camera* c) { journal.push_back("end " + c->Owner().Name()); });

    driver.Step();

    const std::vector<std::string> expected { "begin first", "end first", "begin second", "pre-cull second", "end second" };
    EXPECT_EQ(journal, expected) << "cameras in drawing order, each announced, then its own components, then its end; a display that does not exist draws nothing";
    EXPECT_TRUE(second.HasCustomProjection()) << "what the step set is what the camera draws with";

    // The cameras stay and still draw in the next step. An empty journal therefore shows that the
    // probe and both listeners have gone quiet.
    journal.clear();
    probe.SetEnabled(false);
    begin.Disconnect();
    end.Disconnect();
    driver.Step();
    EXPECT_TRUE(journal.empty()) << "a disabled component is not prepared and a gone listener is not called";
}

TEST(CameraStereo, EachEyeKeepsItsOwnMatricesAndFallsBackToTheCamerasOwn)
{
    TestDriver driver;
    auto& cam = driver.world.CreateObject("eye").AddComponent<Camera>();
    // Taken before any eye is set, to compare with afterwards.
    const Mat4 own = cam.ViewProjectionMatrix();
    EXPECT_EQ(cam.GetStereoViewMatrix(StereoscopicEye::Left) * cam.GetStereoProjectionMatrix(StereoscopicEye::Left), cam.WorldToCameraMatrix() * cam.ProjectionMatrix())
        << "an eye never set uses the camera's own matrices";
    const Mat4 leftView = Math::TRS(Vec3(1, 2, 3), Math::Identity(), Vec3(1.0f));
    const Mat4 rightProjection(3.0f);
    // The left eye gets only a view and the right only a projection. A value stored for the wrong
    // eye or in the wrong slot then shows up in the checks below.
    cam.SetStereoViewMatrix(StereoscopicEye::Left, leftView);
    cam.SetStereoProjectionMatrix(StereoscopicEye::Right, rightProjection);
    EXPECT_EQ(cam.GetStereoViewMatrix(StereoscopicEye::Left), leftView) << "the left eye's view is kept";
    EXPECT_EQ(cam.GetStereoProjectionMatrix(StereoscopicEye::Right), rightProjection) << "the right eye's projection is kept";
    EXPECT_EQ(cam.GetStereoViewMatrix(StereoscopicEye::Right), cam.WorldToCameraMatrix()) << "the other eye's view is untouched";
    EXPECT_EQ(cam.ViewProjectionMatrix(), own) << "the eyes' matrices leave the camera's own alone";
    // The two resets are separate and take no eye, so one call clears the matrices of that kind.
    // The right eye's projection, set above, shows it.
    cam.ResetStereoViewMatrices();
    cam.ResetStereoProjectionMatrices();
    EXPECT_EQ(cam.GetStereoProjectionMatrix(StereoscopicEye::Right), cam.ProjectionMatrix()) << "a reset eye falls back to the camera's own";
}

}

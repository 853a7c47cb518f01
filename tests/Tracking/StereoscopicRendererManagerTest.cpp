/*
 * Checks the switching of stereoscopic modes on plain cameras, and the red-blue composite on the
 * GPU. The first fixture builds two eye cameras with half-width viewports and a post-processing
 * camera; Start marks the portal ready, sets the mode and runs one frame, in which the manager
 * finds the eyes and applies it. Anaglyph moves the eyes onto textures that the material feeds to
 * the post-processing camera, and None undoes this. The second fixture skips the eye cameras,
 * fills the material by hand and compares pixels with the same formula on the CPU.
 */
#include "../engine/render/RenderFixture.h"

#include "Tracking/StereoscopicRendererManager.h"

#include "Tracking/HalvexPortal/Scripts/Config/HalvexPortalVariables.h"
#include "Tracking/HalvexPortal/Scripts/Plugin/HalvexPortalPrepareCamera.h"

#include "engine/core/SceneObject.h"
#include "engine/core/DisplayOutputs.h"
#include "engine/render/Texture2D.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

using namespace engine;
using Orvalis::HalvexPortalPrepareCamera;
using Orvalis::HalvexPortalVariables;
using Mode = StereoscopicRendererManager::StereoscopicMode;

// The eye cameras of one channel, with the viewports the renderer gave them,
// and a post-processing camera; the portal reports its set-up done.
struct StereoscopicRendererManagerTest : ::testing::Test {
    TestDriver d;
    // AddEye runs during member initialisation and uses d, so d has to stay declared above. The
    // "-L" and "-R" endings decide which texture slot a camera feeds, and the two viewports are
    // the halves that None has to bring back.
    Camera& left { AddEye("0-L", { 0.0f, 0.0f, 0.5f, 1.0f }) };
    Camera& right { AddEye("0-R", { 0.5f, 0.0f, 0.5f, 1.0f }) };
    Camera& post { d.world.CreateObject("PostProcess").AddComponent<Camera>() };
    StereoscopicRendererManager* manager { nullptr };

    StereoscopicRendererManagerTest() { d.world.GetLog().SetCapture(true); }

    Camera& AddEye(const char* name, ViewportRect rect)
    {
        auto& object = d.world.CreateObject(name);
        auto& camera = object.AddComponent<Camera>();
        camera.rect = rect;
        object.AddComponent<HalvexPortalPrepareCamera>();
        return camera;
    }

    StereoscopicRendererManager& Start(Mode mode)
    {
        // Set before the manager's first frame: without it the manager finds no eye cameras and
        // the mode waits.
        HalvexPortalVariables::Of(d.world).isInitDone = true;
        manager = &d.world.CreateObject("Stereo").AddComponent<StereoscopicRendererManager>();
        manager->renderMode = mode;
        manager->postProdCamera = &post;
        d.Step();
        return *manager;
    }
};

}

TEST_F(StereoscopicRendererManagerTest, TheScaleFactorFollowsTheOutputDisplaysWidth)
{
    struct Case {
        const char* name;
        std::vector<DisplayOutputs::Display> displays;
        float factor;
        int textureWidth, textureHeight;
    };
    // The second display counts when there is one, otherwise the first. 3840 / 1920 = 2 gives eye
    // textures of 1920 * 2 / 2 = 1920 by 1080 * 2 = 2160; 1280 / 1920 is below 1 and is held at 1,
    // giving 960 by 1080.
    const Case cases[] = {
        { "a 3840-pixel second display", { { 1280, 800 }, { 3840, 2160 } }, 2.0f, 1920, 2160 },
        { "a 1280-pixel display alone", { { 1280, 800 } }, 1.0f, 960, 1080 },
        { "a 3840-pixel main display alone", { { 3840, 2160 } }, 2.0f, 1920, 2160 },
    };
    auto& m = Start(Mode::None);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The displays change after the manager has started, so the factor has to be worked out
        // anew, and a new apply has to size the textures by it.
        DisplayOutputs::Of(d.world).connected = c.displays;
        EXPECT_FLOAT_EQ(m.getRenderScaleFactor(), c.factor) << "width / 1920, never below 1";
        m.Apply3DMode(Mode::AnaglyphRedBlue);
        ASSERT_TRUE(left.targetTexture) << "the eye draws into a texture";
        EXPECT_EQ(left.targetTexture->Width(), c.textureWidth) << "half the scaled 1920-pixel output per eye";
        EXPECT_EQ(left.targetTexture->Height(), c.textureHeight) << "the scaled 1080-pixel output";
    }
}

TEST_F(StereoscopicRendererManagerTest, SideBySideAnaglyphDrawsEachEyeFullFrameAndSamplesItTwiceAsWide)
{
    auto& m = Start(Mode::AnaglyphRedBlue);
    ASSERT_EQ(m.renderCamera.size(), 2u) << "both eye cameras are found";
    EXPECT_TRUE(m.isSBS) << "without a portal configuration the layout is side by side";
    for (Camera* eye : { &left, &right }) {
        EXPECT_EQ(eye->rect, (ViewportRect { 0, 0, 1, 1 })) << eye->Owner().Name() << " draws its whole texture";
    }
    ASSERT_TRUE(m.AnaglyphRedBlueMaterial) << "the anaglyph material exists";
    const Material& material = *m.AnaglyphRedBlueMaterial;
    EXPECT_EQ(material.GetTextureScale("_LeftEyeTexture"), Vec2(2.0f, 1.0f)) << "the left texture is sampled twice as wide";
    EXPECT_EQ(material.GetTextureScale("_RightEyeTexture"), Vec2(2.0f, 1.0f)) << "the right texture is sampled twice as wide";
    // The feeds cross: each camera's texture goes to the slot named for the other eye, and a
    // change to the name matching has to keep this pairing.
    EXPECT_EQ(material.GetTexture("_LeftEyeTexture"), right.targetTexture) << "the \"-R\" camera feeds the left eye";
    EXPECT_EQ(material.GetTexture("_RightEyeTexture"), left.targetTexture) << "the \"-L\" camera feeds the right eye";
    EXPECT_FLOAT_EQ(material.GetFloat("_redCompensation"), -0.149f) << "the built-in corrections reach the material";
    EXPECT_FLOAT_EQ(material.GetFloat("_blackDepth"), 0.0133f) << "the built-in black depth reaches the material";
    EXPECT_TRUE(post.IsEnabled()) << "the post-processing camera composes the output";
    EXPECT_EQ(post.compositeMaterial, m.AnaglyphRedBlueMaterial) << "through the anaglyph material";
    ASSERT_TRUE(m.postProdCameraData) << "the post-processing camera's settings are kept";
    EXPECT_EQ(m.postProdCameraData->rendererIndex, 1) << "the anaglyph renderer";
    EXPECT_TRUE(d.world.GetLog().Contains("[StereoscopicRendererManager] : Switching to mode AnaglyphRedBlue")) << "the switch is logged";
}

TEST_F(StereoscopicRendererManagerTest, NoneAfterAnaglyphRestoresTheViewportsAndReleasesTheTextures)
{
    auto& m = Start(Mode::AnaglyphRedBlue);
    // A weak pointer watches the texture without keeping it alive, so it expires only when both
    // the camera and the material have let go.
    std::weak_ptr<RenderTexture> first = left.targetTexture;
    m.Apply3DMode(Mode::AnaglyphRedBlue);
    EXPECT_TRUE(first.expired()) << "applying again releases the last apply's textures";

    m.Apply3DMode(Mode::None);
    // Anaglyph was applied twice, and by the second time the cameras had full-frame viewports; the
    // halves come back only if that second apply did not overwrite the captured ones.
    EXPECT_EQ(left.rect, (ViewportRect { 0.0f, 0.0f, 0.5f, 1.0f })) << "the left eye's captured viewport is back";
    EXPECT_EQ(right.rect, (ViewportRect { 0.5f, 0.0f, 0.5f, 1.0f })) << "the right eye's captured viewport is back";
    EXPECT_FALSE(left.targetTexture) << "the left eye draws to its display again";
    EXPECT_FALSE(right.targetTexture) << "the right eye draws to its display again";
    EXPECT_FALSE(m.AnaglyphRedBlueMaterial->GetTexture("_LeftEyeTexture")) << "the material lets the textures go";
    EXPECT_FALSE(post.IsEnabled()) << "post-processing is off";
    EXPECT_FALSE(post.compositeMaterial) << "and composes nothing";
    EXPECT_EQ(m.postProdCameraData->rendererIndex, 2) << "the renderer index is the mode's value";
}

TEST_F(StereoscopicRendererManagerTest, TheModeIsAppliedOnceTheEyeCamerasExist)
{
    // Start is not used here, because it would set isInitDone and the first frame would already
    // find the eyes. The post-processing camera stays unset, so the mode has to apply without one.
    manager = &d.world.CreateObject("Stereo").AddComponent<StereoscopicRendererManager>();
    manager->renderMode = Mode::AnaglyphRedBlue;
    d.Step();
    EXPECT_TRUE(d.world.GetLog().Contains("[StereoscopicRendererManager] : No render camera found, cannot apply 3D mode"))
        << "before the portal is set up there is nothing to apply to";
    EXPECT_FALSE(left.targetTexture) << "the eyes are left as they are";

    HalvexPortalVariables::Of(d.world).isInitDone = true;
    d.Step();
    EXPECT_TRUE(left.targetTexture) << "the first frame that finds the eyes applies the mode";
    EXPECT_EQ(manager->renderMode, Mode::AnaglyphRedBlue) << "the mode asked for";
}

namespace {

// The anaglyph composite on the GPU, against the same mix worked out on the CPU.
class AnaglyphCompositeTest : public engine::testing::RenderFixture {
protected:
    // The order matters: the case rows fill the fields by position, and SetAnaglyphCorrection is
    // passed them in the same order.
    struct Corrections {
        float redGain, redGamma, redCompensation, cyanGain, cyanGamma, cyanCompensation, blackDepth;
    };

    static std::shared_ptr<Texture2D> Picture(const Image& image)
    {
        auto t = std::make_shared<Texture2D>(image.width, image.height);
        t->SetPixels(image);
        // Point filtering reads one texel unblended, which the pixel-by-pixel comparison needs.
        t->filterMode = FilterMode::Point;
        t->Apply();
        return t;
    }

    static Image Pattern(int seed)
    {
        Image img { 4, 4, std::vector<uint8_t>(64) };
        for (size_t i = 0; i < img.pixels.size(); ++i) {
            // Every fourth byte is alpha and stays opaque. The seed moves the colours apart: the
            // first pixel is 91, 128, 165 for seed 1 and 182, 219, 0 for seed 2.
            img.pixels[i] = i % 4 == 3 ? 255 : static_cast<uint8_t>((i * 37 + static_cast<size_t>(seed) * 91) % 256);
        }
        return img;
    }

    // The composite's mix, on gamma-encoded values.
    static uint8_t Byte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }
    // Red comes from the left eye, green and blue from the right; each side's compensation mixes
    // in a share of the other. With left red 91, right green 219 and right blue 0, the second case
    // gives red 0.357 - 0.149 * 0.5 * 0.859 = 0.293, which the black depth lifts to 0.0133 +
    // 0.9867 * 0.293 = 0.302, byte 77.
    static void Mix(const uint8_t* l, const uint8_t* r, const Corrections& c, uint8_t* out)
    {
        float lr = l[0] / 255.0f, rg = r[1] / 255.0f, rb = r[2] / 255.0f;
        float red = std::clamp(c.redGain * std::pow(lr, c.redGamma) + c.redCompensation * 0.5f * (rg + rb), 0.0f, 1.0f);
        float green = std::clamp(c.cyanGain * std::pow(rg, c.cyanGamma) + c.cyanCompensation * lr, 0.0f, 1.0f);
        float blue = std::clamp(c.cyanGain * std::pow(rb, c.cyanGamma) + c.cyanCompensation * lr, 0.0f, 1.0f);
        // Squeezes 0..1 into blackDepth..1, so black becomes blackDepth and full intensity stays
        // 1. It needs the clamped value, since a negative compensation can push the mix below 0.
        auto lift = [&](float v) { return Byte(c.blackDepth + (1.0f - c.blackDepth) * v); };
        out[0] = lift(red);
        out[1] = lift(green);
        out[2] = lift(blue);
    }
};

}

TEST_F(AnaglyphCompositeTest, TheGpuCompositeEqualsTheCpuMixAndIsAPlainSplitAtNeutralSettings)
{
    const Image leftEye = Pattern(1), rightEye = Pattern(2);
    auto& managerObject = driver.world.CreateObject("Stereo");
    auto& manager = managerObject.AddComponent<StereoscopicRendererManager>();
    manager.AnaglyphRedBlueMaterial = std::make_shared<Material>("Anaglyph");
    manager.AnaglyphRedBlueMaterial->SetTexture("_LeftEyeTexture", Picture(leftEye));
    manager.AnaglyphRedBlueMaterial->SetTexture("_RightEyeTexture", Picture(rightEye));
    auto& post = driver.world.CreateObject("PostProcess").AddComponent<Camera>();
    // As large as the pictures, so each output pixel falls on one texel.
    post.targetTexture = std::make_shared<RenderTexture>(4, 4);
    post.compositeMaterial = manager.AnaglyphRedBlueMaterial;

    const Corrections cases[] = {
        { 1, 1, 0, 1, 1, 0, 0 },
        { 1, 1, -0.149f, 1, 1, -0.102f, 0.0133f },
        { 0.8f, 2.2f, 0.1f, 1.3f, 0.5f, -0.3f, 0.2f },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "red gain " << c.redGain << ", red gamma " << c.redGamma << ", black depth " << c.blackDepth);
        manager.SetAnaglyphCorrection(c.redGain, c.redGamma, c.redCompensation, c.cyanGain, c.cyanGamma, c.cyanCompensation, c.blackDepth);
        driver.Step();
        auto image = renderer->ReadPixels(*post.targetTexture);
        ASSERT_TRUE(image && image->width == 4 && image->height == 4) << "the composite reads back";
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 4; ++x) {
                uint8_t expected[3];
                Mix(leftEye.PixelAt(x, y), rightEye.PixelAt(x, y), c, expected);
                const uint8_t* seen = image->PixelAt(x, y);
                for (int k = 0; k < 3; ++k) {
                    EXPECT_LE(std::abs(seen[k] - expected[k]), 1) << "pixel " << x << ", " << y << " channel " << k << " as the CPU mixes it";
                }
                // Only the first row passes this condition. With gains and gammas of 1 and nothing
                // added, a byte divided by 255 comes back unchanged, so exact equality can be
                // asked for.
                if (c.redGain == 1 && c.blackDepth == 0 && c.redCompensation == 0) {
                    EXPECT_EQ(seen[0], leftEye.PixelAt(x, y)[0]) << "neutral: red is the left eye's red";
                    EXPECT_EQ(seen[1], rightEye.PixelAt(x, y)[1]) << "neutral: green is the right eye's green";
                    EXPECT_EQ(seen[2], rightEye.PixelAt(x, y)[2]) << "neutral: blue is the right eye's blue";
                }
            }
        }
    }
}

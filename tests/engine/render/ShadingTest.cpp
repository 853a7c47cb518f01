#include "RenderFixture.h"

#include "engine/render/RenderSettings.h"
#include "engine/render/StudioStage.h"

#include <algorithm>
#include <string>

namespace engine::testing {

namespace {

float Luma(const Image& img, int x, int y)
{
    const uint8_t* p = img.PixelAt(x, y);
    return 0.2126f * p[0] + 0.7152f * p[1] + 0.0722f * p[2];
}

// Pixels that stand alone against all 8 neighbours: far darker (how a NaN
// reaches the screen, as black) or far brighter (a sparkle or a speck).
struct Outliers {
    int dark { 0 };
    int bright { 0 };
    std::string where;
};

Outliers CountOutliers(const Image& img, float margin = 60.0f)
{
    Outliers o;
    for (int y = 1; y + 1 < img.height; ++y) {
        for (int x = 1; x + 1 < img.width; ++x) {
            const float c = Luma(img, x, y);
            float lo = 1e9f, hi = -1e9f;
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    if (dx != 0 || dy != 0) {
                        lo = std::min(lo, Luma(img, x + dx, y + dy));
                        hi = std::max(hi, Luma(img, x + dx, y + dy));
                    }
                }
            }
            const bool dark = c + margin < lo, bright = c > hi + margin;
            o.dark += dark ? 1 : 0;
            o.bright += bright ? 1 : 0;
            if (dark || bright) {
                o.where += " (" + std::to_string(x) + "," + std::to_string(y) + ") " + std::to_string(int(c)) + " among " + std::to_string(int(lo)) + ".." + std::to_string(int(hi));
            }
        }
    }
    return o;
}

class Shading : public RenderFixture {
protected:
    static constexpr int Side = 96;
    void SetUp() override { InstallRenderer({ .headless = true, .width = Side, .height = Side, .msaaSamples = 4 }); }
};

}

// A lamp at the camera puts the half vector of every pixel on its view ray,
// where rounding takes the Fresnel base a hair below zero; a flaked paint
// sphere lit the same way sparkles wherever a flake faces the lamp. Neither
// may leave a pixel standing alone.
TEST_F(Shading, ALampAtTheCameraLeavesNoNaNAndNoSpeck)
{
    const Vec3 eye { 0.0f, 2.2f, -3.0f };
    AddCamera(eye, { 0.0f, 0.3f, 0.0f }, Color(0.5f, 0.5f, 0.5f, 1.0f));
    auto& lampObject = driver.world.CreateObject("Lamp");
    lampObject.GetTransform().SetPosition(eye);
    auto& lamp = lampObject.AddComponent<Light>();
    lamp.type = LightType::Point;
    lamp.range = 20.0f;
    lamp.intensity = 3.0f;
    AddSun({ 50.0f, -30.0f, 0.0f }, 0.6f);

    auto floor = Solid("Standard", { 0.8f, 0.8f, 0.8f, 1.0f });
    floor->SetFloat("_Smoothness", 0.3f);
    AddMesh("Floor", Mesh::Plane(20.0f), floor);
    auto paint = Solid("CarPaint", { 0.7f, 0.05f, 0.05f, 1.0f });
    paint->SetFloat("_Metallic", 0.6f);
    // Rough enough that the lamp's own highlight spans several pixels.
    paint->SetFloat("_Smoothness", 0.6f);
    paint->SetVector("_Tiling_Flakes", { 40.0f, 40.0f, 0.0f, 0.0f });
    paint->SetFloat("_FlakesBumpStrength", 0.3f);
    paint->SetFloat("_Fresnel_Flakes", 0.6f);
    AddMesh("Ball", Mesh::Sphere(0.6f), paint, { 0.0f, 0.6f, 0.0f });

    driver.Step();
    const Image img = Frame();
    ASSERT_EQ(img.width, Side);
    const Outliers o = CountOutliers(img);
    EXPECT_EQ(o.dark, 0) << "no pixel is black among lit neighbours (a NaN in the shading):" << o.where;
    EXPECT_EQ(o.bright, 0) << "no pixel is a speck far brighter than all its neighbours:" << o.where;
}


// Room light reaches a model's cabin only through its glass: a block under
// the model's pane shows darker than the same block of the same model beside
// the pane, while a block of another model under that pane keeps its light.
TEST_F(Shading, OnlyTheModelUnderItsOwnGlassLosesRoomLight)
{
    RenderSettings::Of(driver.world).imageLighting = true;
    auto& cam = AddCamera({ 0.5f, 0.45f, -4.0f }, { 0.5f, 0.2f, 0.0f });
    auto grey = Solid("Standard", { 0.6f, 0.6f, 0.6f, 1.0f });
    auto glass = Solid("Glass", { 0.1f, 0.1f, 0.1f, 0.3f });
    auto& model = driver.world.CreateObject("Model");
    auto& pane = AddMesh("Pane", Mesh::Plane(3.0f), glass, { 0.0f, 1.0f, 0.0f });
    auto& inside = AddMesh("Inside", Mesh::Cube(0.4f), grey, { -0.7f, 0.2f, 0.0f });
    auto& beside = AddMesh("Beside", Mesh::Cube(0.4f), grey, { 2.2f, 0.2f, 0.0f });
    pane.Owner().SetParent(&model);
    inside.Owner().SetParent(&model);
    beside.Owner().SetParent(&model);
    AddMesh("Neighbour", Mesh::Cube(0.4f), grey, { 0.7f, 0.2f, 0.0f });

    driver.Step();
    const Image img = Frame();
    ASSERT_EQ(img.width, Side);
    auto lumaOf = [&](Vec3 world) {
        const Vec3 s = cam.WorldToScreenPoint(world);
        return Luma(img, static_cast<int>(s.x), img.height - 1 - static_cast<int>(s.y));
    };
    const float inCabin = lumaOf({ -0.7f, 0.2f, -0.2f });
    const float outside = lumaOf({ 2.2f, 0.2f, -0.2f });
    const float neighbour = lumaOf({ 0.7f, 0.2f, -0.2f });
    EXPECT_GT(outside, 20.0f) << "the room lights a block outside the cabin";
    EXPECT_LT(inCabin, outside * 0.85f) << "a block under its model's glass takes less room light than one beside the pane";
    EXPECT_NEAR(neighbour, outside, outside * 0.05f) << "a block of another model keeps its light under a pane not its own";
}

}

/*
 * Renders an imported car model without a window and judges the frames by counting pixels, so no
 * stored reference picture is needed. The fixture loads the model, places a camera and a sun, and
 * keeps a handle on the body paint. Each test then takes two frames with one change between them,
 * a paint colour or a door, and checks how many pixels differ. The limits are shares of the frame
 * or of the car, not exact values.
 */
#include "RenderFixture.h"

#include "engine/assets/GltfImporter.h"
#include "engine/assets/ModelAsset.h"
#include "engine/anim/Animator.h"

#include <filesystem>

using namespace engine;
using namespace engine::testing;

namespace {

class SampleCarRender : public RenderFixture {
protected:
    static constexpr int Width = 192;
    static constexpr int Height = 128;
    const Color background { 0.0f, 1.0f, 0.0f, 1.0f };

    void SetUp() override
    {
        InstallRenderer({ .headless = true, .width = Width, .height = Height, .msaaSamples = 1, .shadowMapSize = 0 });
        // With no renderer, set-up ends here, and car and paint stay null.
        if (!renderer) {
            return;
        }
        auto file = std::filesystem::path(VORDI_BINARY_DIR) / "content/sample/models/Vordi_Aster_2025.glb";
        ASSERT_TRUE(std::filesystem::exists(file)) << "the build generates the sample cars: " << file;
        Animator::Register(driver.world);
        model = GltfImporter::ImportGlbFile(file);
        ASSERT_TRUE(model) << "the sample car imports";
        car = &model->Instantiate(nullptr);
        auto& cam = AddCamera({ 4.2f, 2.0f, 5.6f }, { 0.0f, 0.6f, 0.0f }, background);
        cam.fieldOfView = 40.0f;
        AddSun({ 45.0f, -40.0f, 0.0f }, 1.2f);
        // The material is changed in place later, so one handle recolours each renderer that
        // shares it. Empty slots are skipped, and if several materials carry the name, the last
        // one found is kept.
        for (auto* r : car->GetComponentsInChildren<MeshRenderer>(true)) {
            for (auto& m : r->SharedMaterials()) {
                if (m && m->name == "Paint_Primary") {
                    paint = m;
                }
            }
        }
        ASSERT_TRUE(paint) << "the body carries the primary paint material";
    }

    // The step must come between setting the colour and reading the frame, or the picture would
    // still show the old paint. The colour stays on the material until the next call.
    Image RenderWithPaint(Color c)
    {
        paint->SetColor("_Color", c);
        paint->SetColor("_BaseColor", c);
        driver.Step();
        return Frame();
    }

    std::shared_ptr<ModelAsset> model;
    SceneObject* car { nullptr };
    std::shared_ptr<Material> paint;
};

}

TEST_F(SampleCarRender, CarCoversTheFrameAndShowsItsPaint)
{
    Image red = RenderWithPaint({ 0.8f, 0.05f, 0.05f, 1.0f });
    Image blue = RenderWithPaint({ 0.05f, 0.1f, 0.8f, 1.0f });
    ASSERT_EQ(red.width, Width);

    int carPixels = 0, paintPixels = 0, redDominant = 0, blueDominant = 0;
    for (int y = 0; y < Height; ++y) {
        for (int x = 0; x < Width; ++x) {
            Color r = PixelAt(red, x, y);
            Color b = PixelAt(blue, x, y);
            if (!Near(r, background, 0.08f)) {
                ++carPixels;
            }
            // Background is the same in both frames and sums to about 0. Unlit, the two paints
            // would differ by 0.75 + 0.05 + 0.75 = 1.55, so 0.15 still catches dimly lit paint.
            float change = std::abs(r.r - b.r) + std::abs(r.g - b.g) + std::abs(r.b - b.b);
            if (change > 0.15f) {
                ++paintPixels;
                redDominant += (r.r > r.g && r.r > r.b) ? 1 : 0;
                blueDominant += (b.b > b.r && b.b > b.g) ? 1 : 0;
            }
        }
    }
    // 192 * 128 = 24576 pixels, so the car must cover more than 2457 and fewer than 19660.
    const int total = Width * Height;
    EXPECT_GT(carPixels, total / 10) << "the car fills a plausible share of the frame";
    EXPECT_LT(carPixels, total * 8 / 10) << "and is framed, not filling it";
    EXPECT_GT(paintPixels, carPixels / 5) << "a changed paint changes a good part of the car";
    EXPECT_GT(redDominant, paintPixels * 9 / 10) << "the body shows the red paint that was set";
    EXPECT_GT(blueDominant, paintPixels * 9 / 10) << "and then the blue one";
}

TEST_F(SampleCarRender, OpeningADoorChangesThePicture)
{
    Image closed = RenderWithPaint({ 0.6f, 0.6f, 0.6f, 1.0f });
    auto* animator = car->GetComponent<Animator>();
    ASSERT_NE(animator, nullptr) << "the car's root carries its animator";
    animator->SetTrigger("OpenFRDoor"); // the side the camera sees
    // The door needs time to move before the second frame is read.
    driver.StepSeconds(1.5f);
    Image open = Frame();
    int changed = 0;
    for (int y = 0; y < Height; ++y) {
        for (int x = 0; x < Width; ++x) {
            changed += Near(PixelAt(closed, x, y), PixelAt(open, x, y), 0.1f) ? 0 : 1;
        }
    }
    // 1% of the frame is 245 pixels, so at least 246 must change.
    EXPECT_GT(changed, Width * Height / 100) << "the front-right door swings open in view";
}

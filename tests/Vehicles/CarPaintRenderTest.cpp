/*
 * Renders a generated sample car headless and checks by pixel comparison that repainting it
 * through its car component shows on screen. SetUp registers the paints and the car component
 * before it imports and instantiates the model, then adds a camera and a sun. The test takes three
 * pictures from that one view, so a pixel that differs between them differs because of the paint.
 */
#include "../engine/render/RenderFixture.h"

#include "Vehicles/CarAnimated.h"
#include "Vehicles/ColorsDictionnary.h"

#include "engine/assets/GltfImporter.h"
#include "engine/assets/ModelAsset.h"

#include <filesystem>

using namespace engine;
using namespace engine::testing;

namespace {

// A sample car painted through its car component, drawn headless.
class CarPaintRender : public RenderFixture {
protected:
    static constexpr int Width = 192;
    static constexpr int Height = 128;
    // Pure green is far from both test paints, so a pixel near it counts as background and the
    // others as car.
    const Color background { 0.0f, 1.0f, 0.0f, 1.0f };

    void SetUp() override
    {
        auto file = std::filesystem::path(VORDI_BINARY_DIR) / "content/sample/models/Vordi_Aster_2025.glb";
        if (!std::filesystem::exists(file)) {
            GTEST_SKIP() << "no generated sample car (build the vordi-sample-cars target first): " << file;
        }
        InstallRenderer({ .headless = true, .width = Width, .height = Height, .msaaSamples = 1, .shadowMapSize = 0 });
        if (!renderer) {
            return;
        }
        auto& paints = driver.world.CreateObject("ColorsDictionnary").AddComponent<ColorsDictionnary>();
        ColorsDictionnary::CarColorDefinition red, blue;
        red.baseColor = { 0.8f, 0.05f, 0.05f, 1.0f };
        blue.baseColor = { 0.05f, 0.1f, 0.8f, 1.0f };
        paints.colors.Set("RED", red);
        paints.colors.Set("BLUE", blue);
        CarAnimated::Register(driver.world);

        model = GltfImporter::ImportGlbFile(file);
        ASSERT_TRUE(model) << "the sample car imports";
        car = model->Instantiate(nullptr).GetComponent<CarAnimated>();
        ASSERT_TRUE(car) << "the sample car gets its car component";
        auto& cam = AddCamera({ 4.2f, 2.0f, 5.6f }, { 0.0f, 0.6f, 0.0f }, background);
        cam.fieldOfView = 40.0f;
        AddSun({ 45.0f, -40.0f, 0.0f }, 1.2f);
    }

    Image Paint(const std::string& primary, const std::string& secondary)
    {
        // The colour change is followed by one step, so that the frame read back is drawn with the
        // new paint.
        car->SetColor(primary, secondary);
        driver.Step();
        return Frame();
    }

    // True when the channel is the largest and the colour is not grey. The small tolerance lets
    // the channel pass the comparison with itself. Red (0.8, 0.05, 0.05) sums to 0.9, below 2.4,
    // and passes; grey (0.5, 0.5, 0.5) sums to 1.5, not below 1.5, and fails.
    static bool Dominant(Color c, float Color::*channel)
    {
        const float v = c.*channel;
        return v > c.r - 1e-6f && v > c.g - 1e-6f && v > c.b - 1e-6f && (c.r + c.g + c.b) < 3.0f * v;
    }

    std::shared_ptr<ModelAsset> model;
    CarAnimated* car { nullptr };
};

}

TEST_F(CarPaintRender, SetColorRepaintsTheBodyOnScreen)
{
    Image red = Paint("RED", "");
    Image blue = Paint("BLUE", "");
    Image twoTone = Paint("BLUE", "RED");

    int carPixels = 0, changed = 0, redThenBlue = 0, secondaryShown = 0;
    for (int y = 0; y < Height; ++y) {
        for (int x = 0; x < Width; ++x) {
            const Color r = PixelAt(red, x, y), b = PixelAt(blue, x, y), t = PixelAt(twoTone, x, y);
            carPixels += Near(r, background, 0.08f) ? 0 : 1;
            if (!Near(r, b, 0.15f)) {
                ++changed;
                redThenBlue += (Dominant(r, &Color::r) && Dominant(b, &Color::b)) ? 1 : 0;
            }
            // Counts pixels that are red in the two-tone picture but differ from the plain blue
            // one, so parts that look red under either paint are left out.
            secondaryShown += (Near(b, t, 0.15f) || !Dominant(t, &Color::r)) ? 0 : 1;
        }
    }
    // An empty picture fails here too, since 0 is not greater than 0 / 5.
    EXPECT_GT(changed, carPixels / 5) << "a new paint changes a good part of the car";
    EXPECT_GT(redThenBlue, changed * 9 / 10) << "the body shows red, then blue";
    EXPECT_GT(secondaryShown, 0) << "a two-tone paint shows its secondary colour somewhere on the body";
    EXPECT_LT(secondaryShown, changed) << "and the primary on the rest";
}

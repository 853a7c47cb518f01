/*
 * Follows a second display through being absent, plugged in, activated at another size and
 * unplugged. One test reads back the pictures that cameras draw, with a step after each change so
 * that a new frame reflects it. The other needs no renderer and checks the display table alone:
 * its count, sizes and refusals.
 */
#include "RenderFixture.h"

#include "engine/core/DisplayOutputs.h"

namespace {

using namespace engine;

// Each camera draws on its target display: the screen is display 0, and a
// display plugged in gets a picture of its own at its drawing size.
class DisplayOutputsRenderTest : public engine::testing::RenderFixture {
protected:
    // The cameras share one place and differ in colour and display, so a pixel's colour tells
    // which camera drew it. This name hides the base fixture's material helper inside this class.
    Camera& Solid(const char* name, int display, Color colour)
    {
        auto& cam = AddCamera({ 0.0f, 0.0f, -5.0f }, { 0.0f, 0.0f, 0.0f }, colour);
        cam.Owner().SetName(name);
        cam.targetDisplay = display;
        return cam;
    }
    DisplayOutputs& Outputs() { return DisplayOutputs::Of(driver.world); }
};

}

TEST_F(DisplayOutputsRenderTest, EachCameraDrawsOnItsOwnDisplay)
{
    if (!renderer) {
        return;
    }
    const Color red(1, 0, 0, 1), green(0, 1, 0, 1);
    Solid("Screen camera", 0, red);
    Camera& second = Solid("Second display camera", 1, green);

    driver.Step();
    EXPECT_FALSE(renderer->CaptureScreen(1)) << "no picture for a display that is not connected";
    EXPECT_TRUE(Near(PixelAt(Frame(), W / 2, H / 2), red)) << "the screen shows its own camera only";

    // The size differs from the 64 by 48 screen in both width and aspect: 32 / 16 = 2 against 4:3.
    // A picture or camera still using the screen's size is caught.
    Outputs().Plug(driver.world, { 32, 16 });
    driver.Step();
    auto picture = renderer->CaptureScreen(1);
    ASSERT_TRUE(picture) << "a plugged display has a picture";
    EXPECT_EQ(picture->width, 32) << "at the display's width";
    EXPECT_EQ(picture->height, 16) << "and height";
    EXPECT_TRUE(Near(PixelAt(*picture, 16, 8), green)) << "drawn by the camera aimed at it, got " << Str(PixelAt(*picture, 16, 8));
    EXPECT_TRUE(Near(PixelAt(Frame(), W / 2, H / 2), red)) << "the screen is unchanged";
    EXPECT_FLOAT_EQ(second.Aspect(), 2.0f) << "the camera frames the display it draws on";

    // The arguments after the display number are width, height and refresh rate. The new size
    // shows in the picture drawn by the next step.
    EXPECT_TRUE(Outputs().Activate(driver.world, 1, 40, 10, 60)) << "a connected display activates";
    driver.Step();
    picture = renderer->CaptureScreen(1);
    ASSERT_TRUE(picture) << "the activated display has a picture";
    EXPECT_EQ(picture->width, 40) << "at the requested drawing width";

    EXPECT_TRUE(Outputs().Unplug(1)) << "the display unplugs";
    driver.Step();
    EXPECT_FALSE(renderer->CaptureScreen(1)) << "an unplugged display has no picture";
}

TEST(DisplayOutputs, PlugUnplugAndActivateKeepTheMainDisplayFirst)
{
    engine::TestDriver d;
    auto& outputs = DisplayOutputs::Of(d.world);
    EXPECT_EQ(outputs.Count(), 1) << "the screen alone at first";
    EXPECT_FALSE(outputs.Unplug(0)) << "the main display never unplugs";
    EXPECT_FALSE(outputs.Activate(d.world, 1, 1920, 1080, 60)) << "no display 1 to activate";
    outputs.Plug(d.world, { 2560, 1440 });
    ASSERT_EQ(outputs.Count(), 2) << "the screen and the plugged display";
    // Display numbers index the connected list, with the screen at 0, so the first plugged display
    // is 1.
    EXPECT_EQ(outputs.RenderingSize(d.world, 1), Vec2(2560, 1440)) << "drawn at its system size until activated";
    EXPECT_TRUE(outputs.Activate(d.world, 1, 1920, 1080, 50)) << "display 1 activates";
    EXPECT_EQ(outputs.RenderingSize(d.world, 1), Vec2(1920, 1080)) << "then drawn at the requested size";
    EXPECT_EQ(outputs.connected[1].systemWidth, 2560) << "its system size stays";
    // The rate of 50 differs from the 60 in the refused call above, so it can only come from the
    // accepted one.
    EXPECT_EQ(outputs.connected[1].refreshRate, 50) << "at the requested rate";
    EXPECT_FALSE(outputs.RenderingSize(d.world, 2)) << "no size for a display that is not there";
    EXPECT_TRUE(outputs.Unplug(1)) << "display 1 unplugs";
    EXPECT_EQ(outputs.Count(), 1) << "the screen is left";
}

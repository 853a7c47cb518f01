/*
 * Checks how engine::VideoSurface carries the pictures of a VideoPlayer into the texture of a
 * RawImage on the same scene object. The test driver steps the world, the player moves on, and the
 * surface copies a picture when there is a new one. The test reads the texture back and compares
 * its colour with the frame due at that time.
 */
#include "engine/media/VideoSurface.h"

#include "engine/core/SceneObject.h"
#include "engine/media/VideoPlayer.h"
#include "engine/render/Texture2D.h"
#include "engine/testing/TestDriver.h"
#include "engine/ui/RawImage.h"

#include "MediaTestFiles.h"

#include <gtest/gtest.h>

namespace {

// A surface showing a player of ten solid colours at 10 fps.
struct VideoSurfaceTest : testing::Test {
    media_test::TempFolder folder;
    engine::TestDriver d;
    // The members initialise in the order they are declared: the driver must exist before its
    // world makes the object, and the object before its components.
    engine::SceneObject& object { d.world.CreateObject("Video") };
    engine::VideoPlayer& player { object.AddComponent<engine::VideoPlayer>() };
    engine::ui::RawImage& image { object.AddComponent<engine::ui::RawImage>() };
    engine::VideoSurface& surface { object.AddComponent<engine::VideoSurface>() };

    VideoSurfaceTest()
    {
        const auto clip = (folder / "colours.mp4").string();
        EXPECT_EQ(media_test::WriteSolidColourVideo(clip, media_test::TenColours, 10, 32, 24), "") << "the test clip can be written";
        player.SetUrl(clip);
        surface.player = &player;
        // One step with the player not yet started, so the test can check that no texture is made
        // without a picture.
        d.Step();
    }

    engine::Image Shown() const
    {
        // A missing texture, or one of another type, gives an empty image instead of a null
        // access.
        auto* texture = dynamic_cast<engine::Texture2D*>(image.texture.get());
        return texture ? texture->GetImage() : engine::Image {};
    }
};

TEST_F(VideoSurfaceTest, TheImageShowsThePlayersCurrentPicture)
{
    EXPECT_EQ(image.texture, nullptr) << "nothing is shown before the first picture";
    player.Play();
    d.Step();
    ASSERT_NE(image.texture, nullptr) << "the first picture reaches the image";
    EXPECT_EQ(image.texture->Width(), 32) << "the texture takes the clip's size";
    EXPECT_TRUE(media_test::IsColour(Shown(), media_test::TenColours[0])) << "the first frame's colour";
    const auto* first = image.texture.get();
    // One step of 0.02 s and then 0.55 s make about 0.57 s, inside index 5, which is shown from
    // 0.5 s to 0.6 s. Indexes 0 to 5 are the six pictures counted below.
    d.StepSeconds(0.55f);
    EXPECT_TRUE(media_test::IsColour(Shown(), media_test::TenColours[5])) << "the picture follows the player's clock";
    EXPECT_EQ(image.texture.get(), first) << "a clip of one size keeps one texture";
    EXPECT_GE(surface.framesShown(), 6u) << "each new picture is copied";
    const auto shown = surface.framesShown();
    player.Pause();
    d.StepSeconds(0.3f);
    EXPECT_EQ(surface.framesShown(), shown) << "a paused player copies nothing";
}

}

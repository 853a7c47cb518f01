// The short clips under videos/ that the sample cars' selling points play:
// each one is there, small, a few seconds long, and its frames move.

#include "samplegen/SellingPointArt.h"

#include "engine/media/VideoPlayer.h"

#include "../SampleContent.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

TEST(SampleClips, EachSellingPointHasATinyClipWhoseFramesMove)
{
    using Art = tools::SellingPointArt;
    for (const auto& key : Art::Keys()) {
        SCOPED_TRACE(key);
        const std::filesystem::path clip = std::filesystem::path(sample::BinaryDir()) / "content/sample" / Art::VideoPath(key);
        // Asserted before the size check because file_size throws when the file does not exist.
        ASSERT_TRUE(std::filesystem::is_regular_file(clip)) << "the clip was written: " << clip;
        EXPECT_LT(std::filesystem::file_size(clip), 200'000u) << "the clip stays tiny";

        engine::VideoPlayer player;
        player.SetUrl(clip.string());
        player.Play();
        ASSERT_TRUE(player.isPrepared()) << "the clip opens: " << player.error();
        EXPECT_NEAR(player.length(), double(Art::ClipFrames) / Art::ClipFps, 0.1) << "a few seconds long";
        EXPECT_EQ(player.width(), Art::ClipWidth) << "its size";
        // The two frames are taken 0.01 s after the start and 0.09 s before the end (0.01 + length
        // - 0.1), so the second one is still inside the clip and does not depend on what the
        // player does once it has finished.
        player.Advance(0.01f);
        const engine::Image first = player.CurrentFrame();
        player.Advance(static_cast<float>(player.length()) - 0.1f);
        const engine::Image last = player.CurrentFrame();
        ASSERT_EQ(first.pixels.size(), last.pixels.size()) << "two frames of one size";
        long difference = 0;
        for (size_t i = 0; i < first.pixels.size(); ++i) {
            difference += std::abs(int(first.pixels[i]) - int(last.pixels[i]));
        }
        // The mean change per byte is an integer division, so it must reach 4 to pass: over 1000
        // bytes a sum of 3999 gives 3 and fails, 4000 gives 4.
        EXPECT_GT(difference / long(first.pixels.size()), 3) << "the last frame differs clearly from the first";
    }
}

}

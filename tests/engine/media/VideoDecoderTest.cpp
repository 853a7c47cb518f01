/*
 * Runs engine::VideoDecoder against a generated clip of ten solid-colour frames and against
 * addresses that must not open. The clip is written once per suite into a shared temporary folder,
 * and each test opens it with a decoder of its own, so no decoding position carries over. Since a
 * frame is one known colour, its index can be told from its middle pixel. The parameterised suite
 * inherits the same fixture and adds a corrupt file to the folder.
 */
#include "engine/media/VideoDecoder.h"

#include "MediaTestFiles.h"

#include <gtest/gtest.h>

#include <cctype>

namespace {

using media_test::Rgb;

const std::vector<Rgb>& Colours = media_test::TenColours;
using media_test::IsColour;

class VideoDecoderTest : public testing::Test {
protected:
    // Runs once per suite, and the derived error suite calls it again for itself. The folder has
    // to exist before Clip() is called, because Clip() dereferences the pointer.
    static void SetUpTestSuite()
    {
        folder = new media_test::TempFolder();
        std::string error = media_test::WriteSolidColourVideo(Clip(), Colours, 10, 64, 48);
        ASSERT_EQ(error, "") << "the test clip can be written";
    }
    static void TearDownTestSuite()
    {
        delete folder;
        // Nulling the pointer leaves no dangling value between the two suites that share this
        // static member.
        folder = nullptr;
    }
    static std::filesystem::path Clip() { return *folder / "colours.mp4"; }
    static media_test::TempFolder* folder;
};

media_test::TempFolder* VideoDecoderTest::folder = nullptr;

TEST_F(VideoDecoderTest, ReportsTheClipsProperties)
{
    engine::VideoDecoder decoder;
    ASSERT_TRUE(decoder.Open(Clip().string())) << decoder.error();
    EXPECT_NEAR(decoder.length(), 1.0, 1e-3) << "ten frames at 10 fps last one second";
    EXPECT_EQ(decoder.width(), 64) << "frame width";
    EXPECT_EQ(decoder.height(), 48) << "frame height";
    EXPECT_NEAR(decoder.frameRate(), 10.0, 1e-6) << "frame rate";
    EXPECT_EQ(decoder.frameCount(), 10) << "frame count";
}

TEST_F(VideoDecoderTest, DecodesEveryFrameInOrderAsRgba)
{
    engine::VideoDecoder decoder;
    ASSERT_TRUE(decoder.Open("file://" + Clip().string())) << "a file:// address opens like a path: " << decoder.error();
    engine::Image image;
    // Starts at a value that no frame has, so the check for 0.0 on the first frame passes only if
    // DecodeNext really wrote the time.
    double seconds = -1.0;
    for (size_t i = 0; i < Colours.size(); ++i) {
        ASSERT_TRUE(decoder.DecodeNext(image, seconds)) << "frame " << i << " decodes: " << decoder.error();
        // At 10 fps frame i starts at i / 10 s, so frame 3 is expected at 0.3 s.
        EXPECT_NEAR(seconds, 0.1 * double(i), 1e-6) << "frame " << i << " is presented at its own time";
        EXPECT_EQ(image.width, 64) << "RGBA picture width";
        EXPECT_EQ(image.pixels.size(), size_t(64 * 48 * 4)) << "RGBA8, no padding";
        EXPECT_TRUE(IsColour(image, Colours[i])) << "frame " << i << " has the colour it was written with";
    }
    EXPECT_FALSE(decoder.DecodeNext(image, seconds)) << "the stream ends after the last frame";
    EXPECT_EQ(decoder.error(), "") << "the end of the stream is no error";
}

TEST_F(VideoDecoderTest, SeekToStartDecodesTheFirstFrameAgain)
{
    engine::VideoDecoder decoder;
    ASSERT_TRUE(decoder.Open(Clip().string())) << decoder.error();
    engine::Image image;
    double seconds = 0.0;
    // Drains the clip first, so the seek is made from the end of the stream and not from a fresh
    // decoder.
    while (decoder.DecodeNext(image, seconds)) {
    }
    ASSERT_TRUE(decoder.SeekToStart()) << decoder.error();
    ASSERT_TRUE(decoder.DecodeNext(image, seconds)) << decoder.error();
    EXPECT_NEAR(seconds, 0.0, 1e-6) << "the first frame comes again after a seek to the start";
    EXPECT_TRUE(IsColour(image, Colours.front())) << "first frame colour after the seek";
}

struct BadSource {
    const char* name;
    std::string address;
    std::string fragment;
};

class VideoDecoderOpenErrorTest : public VideoDecoderTest, public testing::WithParamInterface<BadSource> { };

TEST_P(VideoDecoderOpenErrorTest, FailsCleanlyWithAMessage)
{
    // This file exists but holds one repeated byte, so it gets a different message from the
    // missing file.
    media_test::WriteBytes(*folder / "corrupt.mp4", std::string(4096, '\x5a'));
    std::string address = GetParam().address;
    // The parameters are built when the tests are registered, before the folder exists, so they
    // carry the four-character mark $DIR, which is replaced here. Addresses without the mark are
    // used as they stand.
    if (auto at = address.find("$DIR"); at != std::string::npos) {
        address.replace(at, 4, folder->Path().string());
    }
    engine::VideoDecoder decoder;
    EXPECT_FALSE(decoder.Open(address)) << GetParam().name << " does not open";
    EXPECT_NE(decoder.error().find(GetParam().fragment), std::string::npos)
        << GetParam().name << " says why; got: " << decoder.error();
    EXPECT_FALSE(decoder.IsOpen()) << "nothing stays open after a failure";
    engine::Image image;
    double seconds = 0.0;
    EXPECT_FALSE(decoder.DecodeNext(image, seconds)) << "a failed decoder gives no frames";
}

INSTANTIATE_TEST_SUITE_P(Sources, VideoDecoderOpenErrorTest,
    testing::Values(BadSource { "missing", "$DIR/none.mp4", "no such video file" },
        BadSource { "corrupt", "$DIR/corrupt.mp4", "cannot open video" },
        BadSource { "other scheme", "ftp://127.0.0.1/clip.mp4", "unsupported address scheme" },
        BadSource { "relative file url", "file://clip.mp4", "unsupported file address" },
        BadSource { "empty", "", "empty video address" },
        // Port 9 on loopback has no listener in the test machine: the
        // connection is refused at once.
        BadSource { "refused http", "http://127.0.0.1:9/clip.mp4", "cannot open video" }),
    [](const testing::TestParamInfo<BadSource>& info) {
        // GoogleTest accepts only letters, digits and underscores in parameter names, so "other
        // scheme" becomes "other_scheme". The cast is needed because isalnum is undefined for
        // negative char values.
        std::string n = info.param.name;
        for (auto& c : n) {
            if (!std::isalnum(static_cast<unsigned char>(c))) {
                c = '_';
            }
        }
        return n;
    });

}

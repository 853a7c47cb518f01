/*
 * Checks the reading of landmark recordings, one JSON object a line, and their replay through a
 * detector that calls back from its own thread. Pose33 writes the pose text for good and bad
 * recordings alike. The replay test collects results under a mutex and stops the detector before
 * it looks at them.
 */
#include "Tracking/Pose/LandmarkFile.h"
#include "Tracking/Pose/ReplayPoseDetector.h"

#include <gtest/gtest.h>

#include <mutex>

namespace {

using Pose::LandmarkFile;

// Only landmark 0 takes noseX; the rest sit at 0.5. The presence goes in as raw JSON, so a caller
// can pass null or a quoted word. Pose33(0.25f) starts with
// [[0.250000,0.5,0,1],[0.500000,0.5,0,1].
std::string Pose33(float noseX, const char* presence = "1")
{
    std::string p = "[";
    for (int i = 0; i < Pose::LandmarkCount; ++i) {
        p += (i ? "," : "") + std::string("[") + std::to_string(i == 0 ? noseX : 0.5f) + ",0.5,0," + presence + "]";
    }
    return p + "]";
}

}

TEST(LandmarkFileTest, ARecordingReadsFrameByFrame)
{
    const std::string text = "{\"t\":0,\"poses\":[" + Pose33(0.25f) + "]}\n\n{\"t\":40,\"poses\":[]}\n{\"t\":80,\"poses\":[" + Pose33(0.75f, "null")
        + "]}\n";
    std::string error;
    auto file = LandmarkFile::Parse(text, error);
    ASSERT_TRUE(file) << "a well-formed recording reads: " << error;
    ASSERT_EQ(file->frames.size(), 3u) << "one frame a line, blank lines skipped";
    EXPECT_EQ(file->frames[1].timestampMs, 40) << "each frame keeps its time";
    EXPECT_TRUE(file->frames[1].poses.empty()) << "a frame may see nobody";
    EXPECT_FLOAT_EQ(file->frames[2].poses[0][0].x, 0.75f) << "the nose of the last frame";
    EXPECT_FALSE(file->frames[2].poses[0][15].presence) << "a null presence reads as none";
}

TEST(LandmarkFileTest, AMalformedLineRefusesTheRecording)
{
    struct Case {
        const char* what;
        std::string text;
    };
    std::string shortPose = Pose33(0.5f);
    // Cuts from the comma before the last landmark, which also takes the pose's closing bracket;
    // the next line puts that back and leaves 32 landmarks.
    shortPose.erase(shortPose.rfind(",["));
    shortPose += "]";
    const Case cases[] {
        { "not JSON", "{\"t\":0," },
        { "32 landmarks", "{\"t\":0,\"poses\":[" + shortPose + "]}" },
        { "time going back", "{\"t\":40,\"poses\":[]}\n{\"t\":0,\"poses\":[]}" },
        { "a text coordinate", "{\"t\":0,\"poses\":[" + Pose33(0.5f, "\"high\"") + "]}" },
        { "no time", "{\"poses\":[]}" },
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(LandmarkFile::Parse(c.text, error)) << "refused: " << c.what;
        EXPECT_NE(error.find("line"), std::string::npos) << "the error names the line: " << c.what;
    }
}

TEST(ReplayPoseDetectorTest, TheRecordingArrivesInOrderOnAnotherThread)
{
    std::string error;
    auto file = LandmarkFile::Parse("{\"t\":0,\"poses\":[" + Pose33(0.1f) + "]}\n{\"t\":10,\"poses\":[" + Pose33(0.2f) + "]}\n", error);
    ASSERT_TRUE(file) << error;
    Pose::ReplayPoseDetector detector(std::move(*file));
    // Guards noses and caller, which the callback fills on another thread.
    std::mutex mutex;
    std::vector<float> noses;
    std::thread::id caller;
    ASSERT_TRUE(detector.Start([&](const Pose::PoseLandmarkerResult& r) {
        std::lock_guard lock(mutex);
        noses.push_back(r.poses.at(0).at(0).x);
        caller = std::this_thread::get_id();
    })) << "the replay starts";
    // Gives a 10 ms recording at least a second, and still ends if the replay never does.
    for (int i = 0; i < 200 && detector.IsRunning(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Called without the mutex held, since a callback still under way needs it to finish. It also
    // has to come before the captured locals go out of scope.
    detector.Stop();
    std::lock_guard lock(mutex);
    EXPECT_EQ(noses, (std::vector<float> { 0.1f, 0.2f })) << "both frames arrive, in order";
    EXPECT_NE(caller, std::this_thread::get_id()) << "results come on the detector's own thread";
}

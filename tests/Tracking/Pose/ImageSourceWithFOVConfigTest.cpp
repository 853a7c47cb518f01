/*
 * Opens the camera window on a world with two cameras and checks both ends of its work: the
 * choices it lists on opening and the tracker settings it writes to the document on closing. The
 * fixture installs the image source, with the second camera selected, before a window exists, and
 * Open runs one frame so that the lists are filled when a test looks at them. The closing test
 * writes a document first and reads it back from disk afterwards.
 */
#include "Tracking/Pose/ImageSourceWithFOVConfig.h"

#include "Tracking/HalvexPortal/Scripts/Data/PortalConfiguration.h"
#include "Tracking/Pose/ImageSource.h"

#include "engine/core/SceneObject.h"
#include "engine/testing/TestDriver.h"
#include "engine/ui/Dropdown.h"

#include <gtest/gtest.h>

namespace {

using Orvalis::Data::PortalConfiguration;
using Pose::ImageSourceWithFOVConfig;

// The device's two cameras, the second one current.
struct FieldOfViewWindowTest : ::testing::Test {
    engine::TestDriver d;
    std::filesystem::path orvalis { d.DataFolder() / "Orvalis.config" };

    FieldOfViewWindowTest()
    {
        auto& provider = Pose::ImageSourceProvider::Of(d.world);
        provider.currentSource = std::make_shared<Pose::ImageSource>(std::vector<Pose::CameraDevice> {
            { "0", { 61.5f, 48.2f } }, { "1", { 78.0f, 62.25f } } });
        provider.currentSource->SelectSource(1);
    }

    ImageSourceWithFOVConfig& Open()
    {
        auto& window = ImageSourceWithFOVConfig::Create(d.world.CreateObject("Modal"));
        d.Step();
        return window;
    }
};

// Follows each angle in a label; the labels are compared byte for byte, so the exact sequence
// matters.
const std::string Mark = "\xEF\xBF\xBD";

}

TEST_F(FieldOfViewWindowTest, CamerasAreListedWithTheirFieldOfViewAndTheCurrentOneChosen)
{
    auto& window = Open();
    auto* cameras = window.sourceInput.Get();
    ASSERT_TRUE(cameras) << "the camera list is found at its path";
    ASSERT_EQ(cameras->options.size(), 2u) << "one entry per camera";
    EXPECT_EQ(cameras->options[0].text, "0-0 (61.50" + Mark + " x 48.20" + Mark + ")") << "the first camera's label";
    EXPECT_EQ(cameras->options[1].text, "1-1 (78.00" + Mark + " x 62.25" + Mark + ")") << "the second camera's label";
    EXPECT_EQ(cameras->Value(), 1) << "the current camera is preselected";
    auto* kinds = window.sourceTypeInput.Get();
    ASSERT_TRUE(kinds) << "the source kinds are found at their path";
    ASSERT_EQ(kinds->options.size(), 3u) << "every kind but Unknown";
    EXPECT_EQ(kinds->options.back().text, "Video") << "Unknown is never offered";
}

TEST_F(FieldOfViewWindowTest, ClosingWritesOnlyTheFirstTrackersCamera)
{
    PortalConfiguration config = PortalConfiguration::StdConfig();
    auto trackers = config.BodyTrackers.value();
    trackers[0].Type = "MediaPipe";
    trackers[0].OffsetX = 0.4f;
    trackers[0].MediaPipeCameraResolutionWidth = 640;
    // An exact copy of the first tracker, of the same type, so only its place in the list can
    // spare it from the change.
    trackers.push_back(trackers[0]);
    config.BodyTrackers = trackers;
    ASSERT_TRUE(PortalConfiguration::SetConfig(orvalis, config)) << "the installation's document is written";

    auto& window = Open();
    // The fixture selected camera 1, so index 0 is a real change.
    window.sourceInput->SetValue(0);
    EXPECT_TRUE(window.isChanged) << "choosing a camera marks the window changed";
    window.Exit();

    auto written = PortalConfiguration::GetConfig(orvalis);
    ASSERT_TRUE(written && written->BodyTrackers && written->BodyTrackers->size() == 2u) << "the document reads back whole";
    auto expected = trackers[0];
    expected.MediaPipeCameraId = 0;
    expected.MediaPipeCameraHorizontalFOV = 61.5f;
    expected.MediaPipeCameraVerticalFOV = 48.2f;
    // Whole trackers are compared, so the offset and the resolution width set above would show if
    // closing reset them.
    EXPECT_EQ((*written->BodyTrackers)[0], expected) << "tracker 0 changes its camera id and fields of view only";
    EXPECT_EQ((*written->BodyTrackers)[1], trackers[1]) << "the other trackers stay as they were";
    EXPECT_FALSE(window.Owner().ActiveSelf()) << "the window closes";
}

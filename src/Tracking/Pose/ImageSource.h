#pragma once

#include "engine/core/Math.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class World;
}

namespace Pose {

// The kinds of source a detector reads; Unknown stays last, so a kind's
// position in a list without it is its value.
enum class ImageSourceType { WebCamera = 0, Image = 1, Video = 2, Unknown = 3 };
const char* ToString(ImageSourceType type);

// One camera as the device lists it, with the field of view it reports.
struct CameraDevice {
    std::string name;
    engine::Vec2 fieldOfView { 0.0f }; // horizontal, vertical, degrees
};

struct Resolution {
    int width { 0 };
    int height { 0 };
    double frameRate { 30.0 };
    // "640x480 (30Hz)".
    std::string ToString() const;
};

// The detector's camera source: its cameras, the current one, the
// resolutions it offers and a mirror flag. This build has no camera driver:
// the source is scripted, with the cameras it is given.
class ImageSource {
public:
    explicit ImageSource(std::vector<CameraDevice> cameras = DefaultCameras(), std::vector<Resolution> resolutions = DefaultResolutions());

    static std::vector<CameraDevice> DefaultCameras();
    static std::vector<Resolution> DefaultResolutions();

    std::vector<std::string> SourceCandidateNames() const;
    const std::vector<CameraDevice>& Cameras() const { return cameras_; }
    // The current camera, none when the source has no camera.
    const CameraDevice* Current() const;
    std::string SourceName() const { return Current() ? Current()->name : std::string(); }
    // False, with a log line, for an index outside the list.
    bool SelectSource(int index);

    const std::vector<Resolution>& AvailableResolutions() const { return resolutions_; }
    const Resolution& CurrentResolution() const { return resolution_; }
    void SelectResolution(const Resolution& r) { resolution_ = r; }

    bool isHorizontallyFlipped { false };

    bool Play();
    void Stop() { playing_ = false; }
    bool IsPrepared() const { return playing_; }

private:
    std::vector<CameraDevice> cameras_;
    std::vector<Resolution> resolutions_;
    Resolution resolution_;
    int current_ { 0 };
    bool playing_ { false };
};

// The world's current source, as the detector's settings switch it.
struct ImageSourceProvider {
    ImageSourceType currentSourceType { ImageSourceType::WebCamera };
    std::shared_ptr<ImageSource> currentSource { std::make_shared<ImageSource>() };

    static ImageSourceProvider& Of(engine::World& world);
    // Every kind, Unknown last.
    static std::vector<ImageSourceType> SourceTypes();
    void SwitchSource(ImageSourceType type) { currentSourceType = type; }
};

}

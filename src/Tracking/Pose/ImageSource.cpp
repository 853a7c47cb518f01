/*
 * Implements a scripted camera source whose cameras and resolutions are fixed at construction.
 * Selecting a camera only moves an index, so the resolution and the play state stay as they were.
 * Play succeeds exactly when that index names a camera, and the provider that holds the source is
 * reached through the world.
 */
#include "Tracking/Pose/ImageSource.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace Pose {

const char* ToString(ImageSourceType type)
{
    switch (type) {
    case ImageSourceType::WebCamera:
        return "WebCamera";
    case ImageSourceType::Image:
        return "Image";
    case ImageSourceType::Video:
        return "Video";
    case ImageSourceType::Unknown:
        break;
    }
    return "Unknown";
}

std::string Resolution::ToString() const
{
    // The rate is cut to whole hertz, not rounded: 29.97 prints as 29Hz, the same text as 29.0.
    return std::to_string(width) + "x" + std::to_string(height) + " (" + std::to_string(static_cast<int>(frameRate)) + "Hz)";
}

ImageSource::ImageSource(std::vector<CameraDevice> cameras, std::vector<Resolution> resolutions)
    : cameras_(std::move(cameras))
    , resolutions_(std::move(resolutions))
{
    // The first resolution offered is the starting one, 640x480 with the default list. An empty
    // list leaves the default of 0x0.
    if (!resolutions_.empty()) {
        resolution_ = resolutions_.front();
    }
}

// A phone's cameras as a device reports them; the third is the wide one the
// standard "Orvalis.config" names.
std::vector<CameraDevice> ImageSource::DefaultCameras()
{
    return { { "Back", { 78.0f, 62.25f } }, { "Front", { 61.5f, 48.2f } }, { "Front wide", { 87.0f, 58.0f } } };
}

std::vector<Resolution> ImageSource::DefaultResolutions() { return { { 640, 480, 30.0 }, { 1280, 720, 30.0 } }; }

std::vector<std::string> ImageSource::SourceCandidateNames() const
{
    std::vector<std::string> names;
    for (const auto& c : cameras_) {
        names.push_back(c.name);
    }
    return names;
}

const CameraDevice* ImageSource::Current() const
{
    // The index starts at 0, so an empty camera list is the case that gives null here.
    return current_ >= 0 && current_ < static_cast<int>(cameras_.size()) ? &cameras_[static_cast<size_t>(current_)] : nullptr;
}

bool ImageSource::SelectSource(int index)
{
    // Refusing before the assignment keeps the earlier camera current.
    if (index < 0 || index >= static_cast<int>(cameras_.size())) {
        engine::Log::Error("[ImageSource] camera index " + std::to_string(index) + " is outside the " + std::to_string(cameras_.size()) + " cameras");
        return false;
    }
    current_ = index;
    return true;
}

bool ImageSource::Play()
{
    playing_ = Current() != nullptr;
    return playing_;
}

ImageSourceProvider& ImageSourceProvider::Of(engine::World& world) { return world.Service<ImageSourceProvider>(); }

std::vector<ImageSourceType> ImageSourceProvider::SourceTypes()
{
    return { ImageSourceType::WebCamera, ImageSourceType::Image, ImageSourceType::Video, ImageSourceType::Unknown };
}

}

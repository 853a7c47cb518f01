/*
 * Fills the window's controls from the world's current image source, writes each change back to
 * that source at once, and on Exit carries the camera choice into the configuration file. A
 * control's old listeners are dropped, its current value is set without notice and only then is
 * the new listener added, so filling the window does not count as a change. Picking another source
 * type fills the whole window again, while picking a camera refills the resolutions. The listeners
 * share one change flag, which decides in Exit between restarting and resuming the solution.
 */
#include "Tracking/Pose/ImageSourceWithFOVConfig.h"

#include "Tracking/HalvexPortal/Scripts/Config/HalvexPortalConfig.h"
#include "Tracking/HalvexPortal/Scripts/Data/PortalConfiguration.h"
#include "Tracking/Pose/DeviceCameraPlugin.h"
#include "Tracking/Pose/ImageSource.h"
#include "Tracking/Pose/MediaPipeManager.h"
#include "Tracking/Pose/PoseTrackingSolution_Halvex.h"

#include "BootOrganizer/Voxel/LogFormat.h" // shortest decimal text
#include "Scenes/UiKit.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Toggle.h"

#include <algorithm>

namespace Pose {

namespace {

// These paths have to match the object names that Create gives. After a rename on one side only,
// the lookup finds nothing and the initializer returns without a message.
constexpr const char* SourceTypePath = "Scroll View/Viewport/Contents/SourceType/Dropdown";
constexpr const char* SourcePath = "Scroll View/Viewport/Contents/Source/Dropdown";
constexpr const char* ResolutionPath = "Scroll View/Viewport/Contents/Resolution/Dropdown";
constexpr const char* FlippedPath = "Scroll View/Viewport/Contents/IsHorizontallyFlipped/Toggle";
constexpr const char* Degree = "\xEF\xBF\xBD"; // U+FFFD, as the device prints the degree sign

std::shared_ptr<ImageSource> Source(engine::World& world) { return ImageSourceProvider::Of(world).currentSource; }

// Null both for a missing object and for one that lacks the component, so callers need a single
// check.
template<typename T>
T* Control(engine::SceneObject& root, const char* path)
{
    engine::SceneObject* object = root.Find(path);
    return object ? object->GetComponent<T>() : nullptr;
}

// Clearing the listeners keeps a repeated fill from stacking a second one, which would handle each
// choice twice. The dropdown's value is not touched here, so the caller sets it after the options
// are in place.
void Refill(engine::ui::Dropdown& dropdown, std::vector<std::string> labels)
{
    dropdown.onValueChanged.Clear();
    dropdown.options.clear();
    for (auto& l : labels) {
        dropdown.options.push_back({ std::move(l), std::nullopt });
    }
}

}

// Two decimals, halves away from zero; a field of view never reaches the
// thousands, so no digit grouping shows.
std::string ImageSourceWithFOVConfig::CameraLabel(int index, const std::string& name, float horizontal, float vertical)
{
    using Packing::Voxel::LogFormat::Fixed;
    return std::to_string(index) + "-" + name + " (" + Fixed(horizontal, 2) + Degree + " x " + Fixed(vertical, 2) + Degree + ")";
}

ImageSourceWithFOVConfig& ImageSourceWithFOVConfig::Create(engine::SceneObject& parent)
{
    auto& window = parent.CreateChild("ImageSourceWithFOVConfig");
    auto& contents = window.CreateChild("Scroll View").CreateChild("Viewport").CreateChild("Contents");
    // Returns the object of the inner control, not of the row, so the component added by the
    // caller lands at the end of the looked-up path. Rows are 56 high and their y steps by 70,
    // which leaves a gap of 14.
    const auto row = [&](const char* name, const char* control, float y) -> engine::SceneObject& {
        auto& r = Scenes::UiKit::Placed(contents, name, { 0.5f, 1.0f }, { 0.5f, 1.0f }, { 0.0f, y }, { 560.0f, 56.0f });
        return Scenes::UiKit::Placed(r.Owner(), control, { 0.5f, 0.5f }, { 0.5f, 0.5f }, { 0.0f, 0.0f }, { 560.0f, 56.0f }).Owner();
    };
    row("SourceType", "Dropdown", -20.0f).AddComponent<engine::ui::Dropdown>();
    row("Source", "Dropdown", -90.0f).AddComponent<engine::ui::Dropdown>();
    row("Resolution", "Dropdown", -160.0f).AddComponent<engine::ui::Dropdown>();
    row("IsHorizontallyFlipped", "Toggle", -230.0f).AddComponent<engine::ui::Toggle>();
    // Added after the controls, so they exist by the time Start looks them up.
    return window.AddComponent<ImageSourceWithFOVConfig>();
}

void ImageSourceWithFOVConfig::InitializeContents()
{
    InitializeSourceType();
    InitializeSource();
    InitializeResolution();
    InitializeIsHorizontallyFlipped();
}

void ImageSourceWithFOVConfig::InitializeSourceType()
{
    sourceTypeInput = Control<engine::ui::Dropdown>(Owner(), SourceTypePath);
    auto* dropdown = sourceTypeInput.Get();
    if (!dropdown) {
        return;
    }
    std::vector<std::string> labels;
    // With Unknown left out, an option's position equals its enum value: "Video" is option 2 and
    // ImageSourceType::Video is 2. The casts below in both directions rely on this.
    for (ImageSourceType t : ImageSourceProvider::SourceTypes()) {
        if (t != ImageSourceType::Unknown) {
            labels.push_back(ToString(t));
        }
    }
    Refill(*dropdown, std::move(labels));
    dropdown->SetValueWithoutNotify(static_cast<int>(ImageSourceProvider::Of(GetWorld()).currentSourceType));
    dropdown->onValueChanged.Add(this, [this](int value) {
        ImageSourceProvider::Of(GetWorld()).SwitchSource(static_cast<ImageSourceType>(value));
        isChanged = true;
        // SwitchSource changes only the type, so the refill reads the same source object again. It
        // also replaces this listener.
        InitializeContents();
    });
}

void ImageSourceWithFOVConfig::InitializeSource()
{
    sourceInput = Control<engine::ui::Dropdown>(Owner(), SourcePath);
    auto* dropdown = sourceInput.Get();
    auto source = Source(GetWorld());
    if (!dropdown) {
        return;
    }
    // The source can be null; the empty list then takes the same way out as a source without
    // cameras.
    const auto names = source ? source->SourceCandidateNames() : std::vector<std::string> {};
    if (names.empty()) {
        dropdown->interactable = false;
        return;
    }
    std::vector<std::string> labels;
    for (size_t i = 0; i < names.size(); ++i) {
        // A camera without a field of view is still listed, as 0.00 x 0.00. Skipping it would
        // shift the later options away from their camera indices.
        const auto fov = DeviceCameraPlugin::GetCameraFieldOfView(names[i], static_cast<int>(i)).value_or(engine::Vec2 { 0.0f });
        labels.push_back(CameraLabel(static_cast<int>(i), names[i], fov.x, fov.y));
    }
    Refill(*dropdown, std::move(labels));
    // The current camera is found by its name, and option 0 is shown when the name is not in the
    // list.
    const auto current = std::find(names.begin(), names.end(), source->SourceName());
    dropdown->SetValueWithoutNotify(current == names.end() ? 0 : static_cast<int>(current - names.begin()));
    dropdown->onValueChanged.Add(this, [this](int value) {
        // The source is fetched again when the choice is made rather than captured, because the
        // provider may hold another one by then. Options follow camera order, so the value is the
        // camera index as it stands.
        if (auto s = Source(GetWorld())) {
            s->SelectSource(value);
        }
        selectedCamera = value;
        isChanged = true;
        InitializeResolution();
    });
}

void ImageSourceWithFOVConfig::InitializeResolution()
{
    resolutionInput = Control<engine::ui::Dropdown>(Owner(), ResolutionPath);
    auto* dropdown = resolutionInput.Get();
    auto source = Source(GetWorld());
    if (!dropdown) {
        return;
    }
    if (!source || source->AvailableResolutions().empty()) {
        dropdown->interactable = false;
        return;
    }
    std::vector<std::string> labels;
    int current = 0;
    for (const Resolution& r : source->AvailableResolutions()) {
        // Resolutions are compared by their text, that is by width, height and whole hertz. The
        // label count is read before the push, so it is the index of the entry at hand: with the
        // default list and 1280x720 selected, current becomes 1.
        if (r.ToString() == source->CurrentResolution().ToString()) {
            current = static_cast<int>(labels.size());
        }
        labels.push_back(r.ToString());
    }
    Refill(*dropdown, std::move(labels));
    dropdown->SetValueWithoutNotify(current);
    dropdown->onValueChanged.Add(this, [this](int value) {
        // The check is against the list of the source as it is now, which need not be the one the
        // options were made from. The value is recorded below even if it could not be applied.
        if (auto s = Source(GetWorld()); s && value >= 0 && value < static_cast<int>(s->AvailableResolutions().size())) {
            s->SelectResolution(s->AvailableResolutions()[static_cast<size_t>(value)]);
        }
        selectedResolution = value;
        isChanged = true;
    });
}

void ImageSourceWithFOVConfig::InitializeIsHorizontallyFlipped()
{
    isHorizontallyFlippedInput = Control<engine::ui::Toggle>(Owner(), FlippedPath);
    auto* toggle = isHorizontallyFlippedInput.Get();
    auto source = Source(GetWorld());
    if (!toggle || !source) {
        return;
    }
    // A toggle has no options and does not go through Refill, so its old listener is removed here.
    toggle->onValueChanged.Clear();
    toggle->SetIsOnWithoutNotify(source->isHorizontallyFlipped);
    toggle->onValueChanged.Add(this, [this](bool on) {
        if (auto s = Source(GetWorld())) {
            s->isHorizontallyFlipped = on;
        }
        isChanged = true;
    });
}

// Works in three steps: hide the window, bring the solution back, then update the file. A return
// in the file part leaves the first two in effect.
void ImageSourceWithFOVConfig::Exit()
{
    Owner().SetActive(false);
    if (auto* manager = MediaPipeManager::instance(); manager && manager->solution) {
        // A restart is needed for the solution to take up a changed source; without a change it
        // only leaves its pause.
        if (isChanged) {
            manager->solution->Stop();
            manager->solution->Play();
        } else {
            manager->solution->Resume();
        }
    }
    const std::string folder = Orvalis::HalvexPortalConfig::GetOrvalisConfigFolderPath();
    const std::string path = Orvalis::HalvexPortalConfig::FindOrvalisConfFile(folder);
    if (path.empty()) {
        engine::Log::Error("[ImageSourceWithFOVConfig] : No Orvalis.config file in folder [" + folder
            + "]! Please check your HalvexPortalManager object config !");
        return;
    }
    engine::Log::Info("[ImageSourceWithFOVConfig] Loading Orvalis.config file from path:" + path);
    auto config = Orvalis::Data::PortalConfiguration::GetConfig(path);
    if (!config) {
        return;
    }
    // A document without trackers gets one default entry, since front() on an empty list is
    // undefined.
    if (!config->BodyTrackers || config->BodyTrackers->empty()) {
        config->BodyTrackers = std::vector<Orvalis::Tracking::BodyTrackerConfig> { {} };
    }
    // A reference, so the assignments below edit the document that is saved. Fields not assigned
    // here go back as they were read.
    auto& tracker = config->BodyTrackers->front();
    auto* dropdown = sourceInput.Get();
    auto source = Source(GetWorld());
    // Without a usable dropdown value the tracker keeps its stored camera and the document is
    // still saved. A camera whose field of view is unknown instead returns before the save, so an
    // index is not stored beside another camera's angles.
    if (dropdown && source && dropdown->Value() >= 0 && dropdown->Value() < static_cast<int>(source->Cameras().size())) {
        const int index = dropdown->Value();
        const auto fov = DeviceCameraPlugin::GetCameraFieldOfView(source->Cameras()[static_cast<size_t>(index)].name, index);
        // A device that cannot tell the field of view leaves the document alone.
        if (!fov) {
            return;
        }
        tracker.MediaPipeCameraId = index;
        tracker.MediaPipeCameraHorizontalFOV = fov->x;
        tracker.MediaPipeCameraVerticalFOV = fov->y;
    }
    using Packing::Voxel::LogFormat::Text;
    // Logged from the tracker entry, so the line shows what is about to be saved, whether or not
    // it changed.
    engine::Log::Info("[ImageSourceWithFOVConfig] : Using Device ID=" + std::to_string(tracker.MediaPipeCameraId) + " FOV="
        + Text(tracker.MediaPipeCameraHorizontalFOV) + Degree + " x " + Text(tracker.MediaPipeCameraVerticalFOV) + Degree);
    engine::Log::Info("Saving Orvalis.config file to path:" + path);
    Orvalis::Data::PortalConfiguration::SetConfig(path, *config);
}

}

#pragma once

#include "engine/image/Image.h"

#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {
class World;
}

// File names and folders of the authoring capture tools. Every part made of
// a car id, a paint key, a translated name or a version label is reduced to
// the checked join's character set first, and every final path goes through
// that join, so a name such as "../x" stays a file inside the output folder.
namespace AuthoringFiles {

// `part` with its letters' accents taken off, then every character outside
// ASCII letters, digits, "_", "-", "." and blanks turned into "_"; "", "."
// and ".." become "_".
std::string SafePart(std::string_view part);

// root / folders... / fileName, each segment reduced by SafePart and joined
// by the checked join; nothing when the join still refuses.
std::optional<std::filesystem::path> PathUnder(const std::filesystem::path& root, std::initializer_list<std::string_view> folders,
                                               std::string_view fileName);

// The data folder + "/../../" + folder, made absolute: where the tools
// write, beside the app's own data rather than inside it.
std::filesystem::path OutputRoot(const engine::World& world, std::string_view folder);

// Creates the file's folder and writes the picture (PNG, or JPG at
// `jpgQuality` when above 0). A failure is logged as an error under
// `logName` and gives false.
bool WritePicture(const engine::Image& image, const std::filesystem::path& path, std::string_view logName, int jpgQuality = 0);

// The local date and time as "yyyyMMdd_HHmmss", for names that must not
// replace an earlier run's files.
std::string LocalStamp();

// The picture with alpha dropped to opaque, as an RGB read-back gives it.
engine::Image Opaque(engine::Image image);

// The sizes a shot of w x h goes through on its way to a thumbnail: halved
// (never below the thumbnail) while twice the thumbnail is still smaller
// than a side, then the thumbnail itself as the last entry.
std::vector<std::pair<int, int>> ThumbnailSteps(int width, int height, int thumbWidth, int thumbHeight);
// The thumbnail of a shot through those steps.
engine::Image Thumbnail(const engine::Image& shot, int thumbWidth, int thumbHeight);

// Vertical field of view of a shot from camera position `index` named `name`.
float ShotFieldOfView(int index, std::string_view name);

// "{car}_{NN}_{step}" of a UI step picture (car id reduced), without the mode.
std::string UiStepName(std::string_view carId, int index, std::string_view step);
// "frame_{NNNNN}" of a recorded frame.
std::string RecordedFrameName(int frame);

// "screen_{W}x{H}_{label}.jpg" of a store image, the label's parts joined by "_".
std::string StoreFileName(int width, int height, std::initializer_list<std::string_view> labelParts);

}

/*
 * Makes the names, paths and pixel data that the capture tools write to disk. SafePart is the
 * base: PathUnder runs every segment through it, and UiStepName and StoreFileName use it on the
 * parts they take from outside. WritePicture then creates the folder and encodes the image. The
 * functions share no state, so they can be called in any order.
 */
#include "Tools/AuthoringFiles.h"

#include "AppManagement/Utils/StringHelper.h"

#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/World.h"
#include "engine/image/ImageCodec.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace AuthoringFiles {

std::string SafePart(std::string_view part)
{
    // A translated name or version label keeps its letters without their accents.
    const std::string folded = Utils::StringHelper::StripAccents(std::string(part));
    std::string out;
    out.reserve(folded.size());
    for (char c : folded) {
        const bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.' || c == ' ';
        // Works byte by byte, so "C/D" becomes "C_D", and a character that still takes three UTF-8
        // bytes here becomes three underscores.
        out += safe ? c : '_';
    }
    if (out.empty() || out == "." || out == "..") {
        return "_";
    }
    // The join caps a segment's length.
    if (out.size() > 200) {
        // Only ASCII is left at this point, so the cut cannot split a character.
        out.resize(200);
    }
    return out;
}

std::optional<std::filesystem::path> PathUnder(const std::filesystem::path& root, std::initializer_list<std::string_view> folders,
                                               std::string_view fileName)
{
    std::vector<std::string> parts;
    for (auto folder : folders) {
        parts.push_back(SafePart(folder));
    }
    parts.push_back(SafePart(fileName));
    std::filesystem::path path = root;
    for (const auto& part : parts) {
        auto joined = engine::Paths::Join(path, { part });
        if (!joined) {
            // One refused segment drops the whole path; a caller does not get a shortened one.
            return std::nullopt;
        }
        path = *joined;
    }
    return path;
}

std::filesystem::path OutputRoot(const engine::World& world, std::string_view folder)
{
    std::error_code ec;
    auto root = std::filesystem::absolute(world.DataFolder() / ".." / ".." / std::string(folder), ec);
    // Folds the ".." away by text alone: /a/b/data/../../Shots becomes /a/Shots.
    return root.lexically_normal();
}

bool WritePicture(const engine::Image& image, const std::filesystem::path& path, std::string_view logName, int jpgQuality)
{
    std::error_code ec;
    // An error here is not reported by itself; a folder that could not be made shows up as the
    // failed write below.
    std::filesystem::create_directories(path.parent_path(), ec);
    const bool written = jpgQuality > 0 ? engine::ImageCodec::WriteJpg(image, path, jpgQuality) : engine::ImageCodec::WritePng(image, path);
    if (!written) {
        engine::Log::Error("[" + std::string(logName) + "] cannot write " + path.string());
    }
    return written;
}

std::string LocalStamp()
{
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    std::strftime(stamp, sizeof stamp, "%Y%m%d_%H%M%S", &local);
    return stamp;
}

engine::Image Opaque(engine::Image image)
{
    // Alpha is the fourth byte of each pixel, hence the start at 3 and the stride of 4. The image
    // came in by value, so the caller's copy keeps its alpha.
    for (size_t i = 3; i < image.pixels.size(); i += 4) {
        image.pixels[i] = 255;
    }
    return image;
}

std::vector<std::pair<int, int>> ThumbnailSteps(int width, int height, int thumbWidth, int thumbHeight)
{
    std::vector<std::pair<int, int>> steps;
    int w = width;
    int h = height;
    // 1920x1080 down to 480x270 gives 960x540, then stops because 2 * 480 is no longer below 960,
    // and the thumbnail is added last. A shot already within twice the thumbnail gets that last
    // entry alone.
    while (2 * thumbWidth < w || 2 * thumbHeight < h) {
        w = std::max(w / 2, thumbWidth);
        h = std::max(h / 2, thumbHeight);
        steps.emplace_back(w, h);
    }
    steps.emplace_back(thumbWidth, thumbHeight);
    return steps;
}

engine::Image Thumbnail(const engine::Image& shot, int thumbWidth, int thumbHeight)
{
    // Each halving samples only neighbouring pixels, so the chain filters
    // as well as a box filter over the whole shot would.
    engine::Image current = shot;
    for (auto [w, h] : ThumbnailSteps(shot.width, shot.height, thumbWidth, thumbHeight)) {
        current = engine::ImageCodec::Scaled(current, w, h);
    }
    return current;
}

float ShotFieldOfView(int index, std::string_view name)
{
    // The index is tested before the name, so even an interior view listed first gets 15 degrees.
    if (index == 0) {
        return 15.0f;
    }
    return name.find("Interior") != std::string_view::npos ? 60.0f : 35.0f;
}

std::string UiStepName(std::string_view carId, int index, std::string_view step)
{
    char number[16];
    std::snprintf(number, sizeof number, "%02d", index);
    return SafePart(carId) + "_" + number + "_" + std::string(step);
}

std::string RecordedFrameName(int frame)
{
    char name[32];
    // Zero padding keeps the names in frame order when sorted as text, up to frame 99999.
    std::snprintf(name, sizeof name, "frame_%05d", frame);
    return name;
}

std::string StoreFileName(int width, int height, std::initializer_list<std::string_view> labelParts)
{
    std::string label;
    bool first = true;
    for (auto part : labelParts) {
        // An empty part stays empty instead of becoming SafePart's "_": "a", "", "b" give "a__b".
        label += (first ? "" : "_") + (part.empty() ? std::string() : SafePart(part));
        first = false;
    }
    return "screen_" + std::to_string(width) + "x" + std::to_string(height) + "_" + label + ".jpg";
}

}

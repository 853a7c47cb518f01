#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class ModelAsset;
}

// One car of an authoring tool's list: a label and the car model's .glb,
// loaded on first use. It counts only when selected and its model is set.
struct ScreenshotCarEntry {
    std::string name;
    std::filesystem::path carTemplate;
    bool selected { true };

    bool Counts() const { return selected && !carTemplate.empty(); }
    // The loaded model; null, with a warning naming the entry, when it
    // cannot be loaded.
    std::shared_ptr<engine::ModelAsset> Load(std::string_view logName);
    // The template's name: its file name without the extension.
    std::string TemplateName() const { return carTemplate.stem().string(); }

private:
    std::shared_ptr<engine::ModelAsset> loaded_;
    bool tried_ { false };
};

// The car list that the shot tools and the group photo share.
class IScreenshotCarList {
public:
    virtual ~IScreenshotCarList() = default;
    virtual const std::vector<ScreenshotCarEntry>& Cars() const = 0;
};

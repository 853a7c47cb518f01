#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <filesystem>
#include <optional>
#include <string>

namespace engine {
class Camera;
}
class Car;
class ColorsDictionnary;

// The paint swatches of the paint chooser: a car painted in every paint of
// the dictionary, one picture per paint key, into the app's own texture
// folder. The author sets `doScreenshots`.
class ColorThumbs : public engine::Component {
public:
    bool doScreenshots { false };
    engine::Ref<engine::Camera> mainCamera;
    bool isTransparent { false };
    int resWidth { 256 };
    int resHeight { 256 };
    engine::Ref<Car> car;
    engine::Ref<ColorsDictionnary> colorsDico;

    // Where the swatch of `key` goes; nothing when the join refuses it.
    std::optional<std::filesystem::path> SwatchPath(const std::string& key) const;
    bool IsRunning() const { return running_ > 0; }

protected:
    void Start() override;
    void Update() override;

private:
    engine::Routine ThumbsRoutine();
    int running_ { 0 };
};

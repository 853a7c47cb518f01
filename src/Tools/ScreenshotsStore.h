#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Camera;
class SceneObject;
namespace ui {
class Text;
}
}
class MainMenu;

// The app-store pictures: each car in turn, with its background, shot in
// each device's frame at twice the device's resolution, once bare and once
// with the main menus shown. The author sets `doScreenshots`; the pictures
// go to data folder + "/../../Screenshots".
class ScreenshotsStore : public engine::Component {
public:
    bool doScreenshots { false };
    engine::Ref<engine::Camera> mainCamera;
    bool isTransparent { false };
    int resWidth { 1080 };
    int resHeight { 1920 };
    std::vector<engine::Ref<engine::SceneObject>> cars;
    // Euler angles in degrees of the main light, one per car.
    std::vector<engine::Vec3> mainLightAngle;
    engine::Ref<engine::SceneObject> mainLight;
    std::vector<engine::Ref<engine::SceneObject>> devices;
    std::vector<engine::Ref<engine::SceneObject>> devicesMasks;
    // Pixel size of each device.
    std::vector<engine::Vec2> devicesRes;
    std::vector<engine::Ref<engine::SceneObject>> backgrounds;
    std::vector<engine::Ref<engine::SceneObject>> blurryBackgrounds;
    std::vector<engine::Ref<MainMenu>> mainMenus;
    int currentCarId { 0 };
    int currentDevice { 0 };
    // The menu state's label in the file name: empty, then "Main".
    std::string menu;

    void ActivateCar(int index);
    void ActivateBackgrounds(int index);
    void ActivateDevice(int index);
    void ActivateMainMenu();
    // The picture's path for the current car, device and menu; nothing when the join refuses it.
    std::optional<std::filesystem::path> ShotPath(int width, int height) const;
    bool IsRunning() const { return running_ > 0; }

protected:
    void Update() override;

private:
    engine::Routine ScreenshotsRoutine();
    engine::Routine Shoot();
    int running_ { 0 };
};

// The store pictures taken inside the running app: each car in turn, the
// screen as the user sees it captured `resFactor` times enlarged, into
// data folder + "/../../Screenshots_Store". `replaceCar` moves the scene's
// first car model onto `carPosition`.
class ScreenshotsStoreInApp : public engine::Component {
public:
    bool doScreenshots { false };
    bool replaceCar { false };
    engine::Ref<engine::Camera> mainCamera;
    int resFactor { 3 };
    std::vector<engine::Ref<engine::SceneObject>> backgrounds;
    std::vector<engine::Ref<engine::SceneObject>> cars;
    std::vector<std::string> carsNames;
    engine::Ref<engine::SceneObject> carPosition;
    engine::Ref<engine::ui::Text> carText;
    std::string currentCar;

    // Only background `index` active.
    void ActivateBackgrounds(int index);
    void PositionCar();
    bool IsRunning() const { return running_ > 0; }

protected:
    void Update() override;

private:
    engine::Routine ScreenshotsRoutine();
    int running_ { 0 };
};

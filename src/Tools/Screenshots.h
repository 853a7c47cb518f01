#pragma once

#include "Tools/ScreenshotCarEntry.h"

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/image/Image.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Camera;
class SceneObject;
}
class CarAnimated;
class CarConfiguratorManager;
class ColorsDictionnary;

// What the two shot batches share: the capture camera and the object moved
// to each position, the car list and holder, the paint dictionary and the
// configurator, and the loading of one car after another. The author sets
// `doScreenshots`; the batch starts at the next frame.
class CarShotBatch : public engine::Component, public IScreenshotCarList {
public:
    bool doScreenshots { false };
    engine::Ref<engine::Camera> mainCamera;
    engine::Ref<engine::SceneObject> cameraObj;
    int resWidth { 1920 };
    int resHeight { 1080 };
    int currentCamPos { 0 };
    engine::Ref<ColorsDictionnary> colorsDico;
    engine::Ref<engine::SceneObject> carHolder;
    std::vector<ScreenshotCarEntry> cars;
    engine::Ref<CarAnimated> currentCarInstance;
    std::string currentVersion;
    engine::Ref<CarConfiguratorManager> carConfiguratorManager;

    const std::vector<ScreenshotCarEntry>& Cars() const override { return cars; }
    // Whether a batch runs.
    bool IsRunning() const { return running_ > 0; }

protected:
    void Start() override;
    void Update() override;
    // The batch itself.
    virtual engine::Routine BatchRoutine() = 0;
    // The log prefix: "Screenshots" or "ScreenshotsIso".
    virtual std::string LogName() const = 0;

    // Logs how many cars count and activates the camera's object.
    void BeginBatch();
    // The entry's car, instantiated under the holder at the origin, named
    // after its template and shadowless, a frame end later; null (with a
    // warning where the entry had a model) when it cannot be.
    engine::RoutineOf<CarAnimated*> LoadCar(ScreenshotCarEntry& entry);
    // Shoots the camera from where it stands and writes the picture to
    // `path`; the picture, or nothing when none could be made.
    engine::RoutineOf<std::optional<engine::Image>> ShootAndWrite(bool alpha, std::optional<std::filesystem::path> path);
    // Destroys the car and frees what nothing uses any more.
    engine::Routine EndCar();
    bool IsConfigurable() const;
    // Prepares the configurator for the current car: its offer, then the car.
    bool InitConfigurator();

    std::string carName_;
    int running_ { 0 };
};

// Marketing shots of every car of a list: each chosen paint, each offered
// version of a configurable car, from each named camera position; the shot
// from the official position also gives the catalogue thumbnails.
class Screenshots : public CarShotBatch {
public:
    bool isTransparent { false };
    int thumbResWidth { 512 };
    int thumbResHeight { 293 };
    std::vector<engine::Ref<engine::SceneObject>> cameraPositions;
    int cameraId { 0 };
    int officielCameraId { 6 };
    std::string subFolderName { "CLASSIC" };
    bool doAllColors { false };
    std::string topColorForAllColors;
    std::string currentColor;

    // Moves the camera to position `currentCamPos` and sets its lens.
    void SetCameraParameters();
    void SetFOV();
    // Where the current shot goes; nothing when the join refuses a part.
    std::optional<std::filesystem::path> ScreenShotName() const;
    std::optional<std::filesystem::path> ScreenShotNameOfficial(bool withVersion) const;

protected:
    engine::Routine BatchRoutine() override;
    std::string LogName() const override { return "Screenshots"; }

private:
    // One shot from the current position (and the thumbnails from the official one).
    engine::Routine Screenshot();
    // Every position (cameraId -1) or position cameraId alone; `wait` seconds after each of all.
    engine::Routine ShootPositions(float wait);
};

// The iso shots: each car in its default paint and every offered version,
// seen from a list of angles around it. Always with alpha, no thumbnails.
class ScreenshotsIso : public CarShotBatch {
public:
    std::vector<engine::Vec3> rotations;
    int cameraId { -1 };
    std::string subFolderName { "ISO" };

    void SetCameraParameters();
    std::optional<std::filesystem::path> ScreenShotName() const;

protected:
    engine::Routine BatchRoutine() override;
    std::string LogName() const override { return "ScreenshotsIso"; }

private:
    engine::Routine Screenshot();
};

/*
 * Takes store pictures with two components, each running its work as a routine spread over many
 * frames. A flag set from outside is picked up in Update, which starts the routine; it then goes
 * through the cars in list order, switches the scene over, waits, captures and has AuthoringFiles
 * name and write the picture. ScreenshotsStore renders through a camera, and its Shoot and
 * ShotPath read the current car, device, menu label and resolution that the Activate methods leave
 * in the fields, so those must run first. ScreenshotsStoreInApp enlarges the drawn screen instead
 * and needs no camera.
 */
#include "Tools/ScreenshotsStore.h"

#include "Tools/AuthoringFiles.h"
#include "Tools/CameraShot.h"
#include "UI/MainMenu.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/image/ImageCodec.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Text.h"
#include "Vehicles/CarAnimated.h"

#include <algorithm>
#include <memory>

using namespace engine;

namespace {
constexpr int StoreJpgQuality = 75;

// Only entry `index` of `objects` active.
void ActivateOnly(const std::vector<Ref<SceneObject>>& objects, int index)
{
    // An index outside the list, such as -1, matches no entry and so turns them all off; null
    // entries are skipped.
    for (int i = 0; i < static_cast<int>(objects.size()); ++i) {
        if (objects[static_cast<size_t>(i)]) {
            objects[static_cast<size_t>(i)]->SetActive(i == index);
        }
    }
}

// Bounds-checked lookup: null for an index out of range as well as for an empty reference, so
// callers need a single test.
SceneObject* At(const std::vector<Ref<SceneObject>>& objects, int index)
{
    return index >= 0 && index < static_cast<int>(objects.size()) ? objects[static_cast<size_t>(index)].Get() : nullptr;
}
}

void ScreenshotsStore::Update()
{
    if (doScreenshots) {
        // Cleared before the routine starts, so one request gives one batch and not a new one each
        // frame.
        doScreenshots = false;
        (void)StartRoutine(ScreenshotsRoutine());
    }
}

void ScreenshotsStore::ActivateCar(int index)
{
    currentCarId = index;
    ActivateOnly(cars, index);
    // A car without an angle of its own keeps the light as the previous car left it.
    if (mainLight && index >= 0 && index < static_cast<int>(mainLightAngle.size())) {
        mainLight->GetTransform().SetEulerAngles(mainLightAngle[static_cast<size_t>(index)]);
    }
}

void ScreenshotsStore::ActivateBackgrounds(int index)
{
    ActivateOnly(backgrounds, index);
    ActivateOnly(blurryBackgrounds, index);
}

void ScreenshotsStore::ActivateDevice(int index)
{
    currentDevice = index;
    ActivateOnly(devices, index);
    ActivateOnly(devicesMasks, index);
    // The blurred background of the current car is hung under this device's mask. That reads
    // currentCarId, so ActivateCar has to come before ActivateDevice.
    if (auto* blurry = At(blurryBackgrounds, currentCarId); blurry && At(devicesMasks, index)) {
        blurry->SetParent(At(devicesMasks, index));
    }
    // A device without a listed size leaves the previous resolution in force.
    if (index >= 0 && index < static_cast<int>(devicesRes.size())) {
        resWidth = static_cast<int>(devicesRes[static_cast<size_t>(index)].x);
        resHeight = static_cast<int>(devicesRes[static_cast<size_t>(index)].y);
    }
}

void ScreenshotsStore::ActivateMainMenu()
{
    menu = "Main";
    for (auto& mainMenu : mainMenus) {
        if (mainMenu) {
            mainMenu->Owner().SetActive(true);
        }
    }
}

std::optional<std::filesystem::path> ScreenshotsStore::ShotPath(int width, int height) const
{
    const SceneObject* car = At(cars, currentCarId);
    const SceneObject* device = At(devices, currentDevice);
    // Missing cars or devices give an empty name part instead of stopping the shot. The size is
    // the caller's, so the name carries the size of the picture and not that of the device.
    const std::string name = AuthoringFiles::StoreFileName(width, height, { car ? car->Name() : std::string(), device ? device->Name() : std::string(), menu });
    return AuthoringFiles::PathUnder(AuthoringFiles::OutputRoot(GetWorld(), "Screenshots"), {}, name);
}

Routine ScreenshotsStore::ScreenshotsRoutine()
{
    // Counted up here and down at the end, so IsRunning stays true until the last of several
    // overlapping runs is over. An early exit added between the two would leave it true.
    ++running_;
    for (int i = 0; i < static_cast<int>(cars.size()); ++i) {
        ActivateCar(i);
        ActivateBackgrounds(i);
        for (int j = 0; j < static_cast<int>(devices.size()); ++j) {
            ActivateDevice(j);
            // Gives the newly activated objects a second before they are shot.
            co_await Seconds { 1.0f };
            co_await Shoot();
            ActivateMainMenu();
            co_await Seconds { 1.0f };
            co_await Shoot();
        }
    }
    --running_;
}

Routine ScreenshotsStore::Shoot()
{
    if (!mainCamera) {
        Log::Error("ScreenshotsStore: no camera");
        co_return;
    }
    // Twice the device's size: 1080 by 1920 is rendered, and named, as 2160 by 3840.
    const int width = 2 * resWidth;
    const int height = 2 * resHeight;
    auto shot = co_await CameraShot::Shoot(*mainCamera, width, height, isTransparent);
    const auto path = ShotPath(width, height);
    if (shot && path && AuthoringFiles::WritePicture(*shot, *path, "ScreenshotsStore", StoreJpgQuality)) {
        Log::Info("Took screenshot to: " + path->string());
    }
}

void ScreenshotsStoreInApp::Update()
{
    if (doScreenshots) {
        doScreenshots = false;
        (void)StartRoutine(ScreenshotsRoutine());
    }
    if (replaceCar) {
        replaceCar = false;
        PositionCar();
    }
}

void ScreenshotsStoreInApp::ActivateBackgrounds(int index) { ActivateOnly(backgrounds, index); }

void ScreenshotsStoreInApp::PositionCar()
{
    auto* car = GetWorld().FindObjectOfType<CarAnimated>();
    if (!car || !carPosition) {
        return;
    }
    // The car component may sit deep in a hierarchy, so the topmost ancestor is moved and the
    // whole model follows with its inner offsets unchanged.
    SceneObject* top = &car->Owner();
    while (top->Parent()) {
        top = top->Parent();
    }
    Transform& root = top->GetTransform();
    const Transform& target = carPosition->GetTransform();
    root.SetPositionAndRotation(target.Position(), target.Rotation());
    root.SetLocalScale(target.LocalScale());
}

Routine ScreenshotsStoreInApp::ScreenshotsRoutine()
{
    ++running_;
    // All cars go off first, since the loop below switches on just one at a time and off again
    // after its picture.
    for (auto& car : cars) {
        if (car) {
            car->SetActive(false);
        }
    }
    Renderer* renderer = Renderer::Of(GetWorld());
    for (int i = 0; i < static_cast<int>(cars.size()); ++i) {
        if (cars[static_cast<size_t>(i)]) {
            cars[static_cast<size_t>(i)]->SetActive(true);
        }
        // With fewer names than cars, the remaining ones get an empty name, in the text on screen
        // as in the file name.
        currentCar = i < static_cast<int>(carsNames.size()) ? carsNames[static_cast<size_t>(i)] : std::string();
        if (carText) {
            carText->SetText(currentCar);
        }
        co_await Seconds { 0.5f };
        // The capture reads the finished frame, which by now shows the new car and its name.
        co_await EndOfFrame {};
        // The screen as drawn, interface included, enlarged by the factor.
        auto screen = renderer ? renderer->CaptureScreen() : std::nullopt;
        if (screen) {
            // A factor of zero or less counts as 1. With 3, a screen of 1080 by 1920 pixels
            // becomes 3240 by 5760.
            const int factor = std::max(resFactor, 1);
            const int width = screen->width * factor;
            const int height = screen->height * factor;
            const auto path = AuthoringFiles::PathUnder(AuthoringFiles::OutputRoot(GetWorld(), "Screenshots_Store"), {}, AuthoringFiles::StoreFileName(width, height, { currentCar }));
            if (path && AuthoringFiles::WritePicture(ImageCodec::Scaled(*screen, width, height), *path, "ScreenshotsStoreInApp", StoreJpgQuality)) {
                Log::Info("Took screenshot to: " + path->string());
            }
        } else {
            Log::Error("ScreenshotsStoreInApp: the screen could not be read");
        }
        co_await Seconds { 0.5f };
        if (cars[static_cast<size_t>(i)]) {
            cars[static_cast<size_t>(i)]->SetActive(false);
        }
    }
    --running_;
}

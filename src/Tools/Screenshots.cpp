/*
 * Drives two kinds of catalogue batch over a shared base. The base instantiates a car, shoots and
 * writes a picture, and removes the car again; each derived batch decides the paints or versions,
 * the camera placement and the file names. State passes through members: the current car, version,
 * colour and camera position must be set before a shot, because the file name is built from them.
 * The batches are coroutines that suspend often, so the current car is held by a reference that is
 * tested again after waits.
 */
#include "Tools/Screenshots.h"

#include "AppManagement/AppManager.h"
#include "AppManagement/TranslationManager.h"
#include "Tools/AuthoringFiles.h"
#include "Tools/CameraShot.h"
#include "Vehicles/CarAnimated.h"
#include "Vehicles/CarConfigurator.h"
#include "Vehicles/CarConfiguratorManager.h"
#include "Vehicles/ColorsDictionnary.h"

#include "engine/assets/AssetBundle.h"
#include "engine/assets/ModelAsset.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/StringUtil.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"

#include <algorithm>

using namespace engine;

namespace {

// An empty key stays empty instead of being looked up; "red" is looked up as "[COLOR_red]".
std::string PaintName(const std::string& key) { return key.empty() ? std::string() : TranslationManager::Translate("[COLOR_" + key + "]"); }

// Pads 7 to "07" so files sort by position; 12 and 123 stay as they are.
std::string TwoDigits(int n)
{
    std::string s = std::to_string(n);
    return s.size() < 2 ? "0" + s : s;
}

}

// CarShotBatch.

void CarShotBatch::Start()
{
    // What the author has set is kept, and only the gaps are filled from the scene.
    if (!colorsDico) {
        colorsDico = ColorsDictionnary::instance();
    }
    if (!carConfiguratorManager) {
        carConfiguratorManager = GetWorld().FindObjectOfType<CarConfiguratorManager>();
    }
}

void CarShotBatch::Update()
{
    if (doScreenshots) {
        doScreenshots = false;
        currentCamPos = 0;
        (void)StartRoutine(BatchRoutine());
    }
}

bool CarShotBatch::IsConfigurable() const { return currentCarInstance && currentCarInstance->configurator; }

void CarShotBatch::BeginBatch()
{
    if (cameraObj) {
        cameraObj->SetActive(true);
    }
    // Counted before any model is loaded, so a car that then fails to load is still in this
    // number.
    const auto count = std::count_if(cars.begin(), cars.end(), [](const ScreenshotCarEntry& e) { return e.Counts(); });
    Log::Info(LogName() + ": " + std::to_string(count) + " car(s) to process");
}

// Gives back null when the entry does not count, the model cannot be loaded, the copy has no
// CarAnimated or the car vanishes during the wait. A rejected copy is destroyed here, so the
// caller can go straight to the next entry without EndCar.
RoutineOf<CarAnimated*> CarShotBatch::LoadCar(ScreenshotCarEntry& entry)
{
    auto model = entry.Counts() ? entry.Load(LogName()) : nullptr;
    if (!model) {
        co_return nullptr;
    }
    SceneObject& copy = model->Instantiate(carHolder.Get());
    copy.SetName(entry.TemplateName());
    auto* car = copy.GetComponent<CarAnimated>();
    if (!car) {
        Log::Warning(LogName() + ": no CarAnimated on " + copy.Name());
        copy.GetWorld().Destroy(copy);
        co_return nullptr;
    }
    copy.GetTransform().SetPosition(Vec3(0.0f));
    currentCarInstance = car;
    // Kept as text because file names and log lines need it even after the car is gone.
    carName_ = copy.Name();
    co_await EndOfFrame {};
    if (!currentCarInstance) {
        co_return nullptr;
    }
    if (car->shadow) {
        car->shadow->SetActive(false);
    }
    co_return car;
}

// Works when the car has already gone as well. The closing wait puts a frame between this car's
// removal and the next one's loading.
Routine CarShotBatch::EndCar()
{
    if (currentCarInstance) {
        GetWorld().Destroy(currentCarInstance->Owner());
    }
    AssetBundle::UnloadUnusedAssets();
    co_await EndOfFrame {};
}

// The path is built by the caller before the shot, so it describes the state at the request and
// not after the wait. A failed write still returns the picture; only a missing camera, shot or
// path gives nothing.
RoutineOf<std::optional<Image>> CarShotBatch::ShootAndWrite(bool alpha, std::optional<std::filesystem::path> path)
{
    if (!mainCamera) {
        Log::Error(LogName() + ": no camera");
        co_return std::nullopt;
    }
    // Copied before the wait, so the error names the position that was asked for.
    const int position = currentCamPos;
    auto shot = co_await CameraShot::Shoot(*mainCamera, resWidth, resHeight, alpha);
    if (!shot || !path) {
        Log::Error(LogName() + ": no picture for position " + std::to_string(position));
        co_return std::nullopt;
    }
    if (AuthoringFiles::WritePicture(*shot, *path, LogName())) {
        Log::Info("Took screenshot to: " + path->string());
    }
    co_return shot;
}

// Init receives the car's name in lower case and runs before the car is handed over. Callers read
// the manager's version list only after this returns true.
bool CarShotBatch::InitConfigurator()
{
    if (!carConfiguratorManager || !currentCarInstance) {
        Log::Warning(LogName() + ": no configurator in the scene for " + carName_);
        return false;
    }
    carConfiguratorManager->Init(StringUtil::ToLowerAscii(carName_), "FR_fr");
    carConfiguratorManager->SetCar(currentCarInstance.Get());
    return true;
}

// Screenshots.

void Screenshots::SetCameraParameters()
{
    // An index out of range or an emptied slot leaves the camera where it was, and its field of
    // view unchanged.
    if (currentCamPos < 0 || currentCamPos >= static_cast<int>(cameraPositions.size()) || !cameraPositions[static_cast<size_t>(currentCamPos)]) {
        Log::Warning("Screenshots: no camera position " + std::to_string(currentCamPos));
        return;
    }
    const Transform& position = cameraPositions[static_cast<size_t>(currentCamPos)]->GetTransform();
    if (cameraObj) {
        cameraObj->GetTransform().SetPositionAndRotation(position.Position(), position.Rotation());
    }
    SetFOV();
}

void Screenshots::SetFOV()
{
    if (!mainCamera) {
        return;
    }
    // SetFOV checks the position by itself, so an unknown one passes an empty name along with its
    // index.
    const bool known = currentCamPos >= 0 && currentCamPos < static_cast<int>(cameraPositions.size()) && cameraPositions[static_cast<size_t>(currentCamPos)];
    mainCamera->fieldOfView = AuthoringFiles::ShotFieldOfView(currentCamPos, known ? cameraPositions[static_cast<size_t>(currentCamPos)]->Name() : std::string());
}

// For car "Foo", version "GT", colour "Red" and position 3, a configurable car gives
// foo_gt_Red_03.png and any other car foo_03_Red.png, provided SafePart leaves the parts
// unchanged. Both go into a folder named after the car.
std::optional<std::filesystem::path> Screenshots::ScreenShotName() const
{
    const std::string car = StringUtil::ToLowerAscii(carName_);
    const std::string version = StringUtil::ToLowerAscii(currentVersion);
    const auto root = AuthoringFiles::OutputRoot(GetWorld(), "Screenshots_Cars");
    const std::string number = TwoDigits(currentCamPos);
    if (IsConfigurable()) {
        return AuthoringFiles::PathUnder(root, { subFolderName, car },
                                         AuthoringFiles::SafePart(car + "_" + version) + "_" + AuthoringFiles::SafePart(currentColor) + "_" + number + ".png");
    }
    return AuthoringFiles::PathUnder(root, { subFolderName, car }, AuthoringFiles::SafePart(car) + "_" + number + "_" + AuthoringFiles::SafePart(currentColor) + ".png");
}

// Keeps the car name's own case, unlike the catalogue names, and lowers only the version. With an
// empty version both variants give the same path.
std::optional<std::filesystem::path> Screenshots::ScreenShotNameOfficial(bool withVersion) const
{
    std::string name = AuthoringFiles::SafePart(carName_);
    if (withVersion && !currentVersion.empty()) {
        name += "_" + AuthoringFiles::SafePart(StringUtil::ToLowerAscii(currentVersion));
    }
    return AuthoringFiles::PathUnder(AuthoringFiles::OutputRoot(GetWorld(), "Screenshots_Cars"), { "AppThumbs" }, name + ".png");
}

// Writes the full picture first and derives the thumbnail from that same image, so the official
// position is not drawn twice.
Routine Screenshots::Screenshot()
{
    // Read before the wait, so the comparison below uses the position that was shot.
    const int position = currentCamPos;
    auto shot = co_await ShootAndWrite(isTransparent, ScreenShotName());
    if (!shot) {
        co_return;
    }
    if (position == officielCameraId) {
        const Image thumb = AuthoringFiles::Thumbnail(*shot, thumbResWidth, thumbResHeight);
        auto plain = ScreenShotNameOfficial(false);
        auto versioned = ScreenShotNameOfficial(true);
        // Both paths must be valid before either file is written, and the versioned file is tried
        // only after the plain one succeeded.
        if (plain && versioned && AuthoringFiles::WritePicture(thumb, *plain, "Screenshots") && AuthoringFiles::WritePicture(thumb, *versioned, "Screenshots")) {
            Log::Info("Took OFFICIAL screenshot to: " + versioned->string());
        }
    }
    AssetBundle::UnloadUnusedAssets();
}

// A `cameraId` of -1 walks through all positions and pauses `wait` seconds after each shot; any
// other value shoots that one position without a pause.
Routine Screenshots::ShootPositions(float wait)
{
    if (cameraId == -1) {
        for (int j = 0; j < static_cast<int>(cameraPositions.size()); ++j) {
            currentCamPos = j;
            SetCameraParameters();
            Log::Info("ScreenShot " + std::to_string(j));
            co_await Screenshot();
            if (wait > 0.0f) {
                co_await Seconds { wait };
            }
        }
        co_return;
    }
    currentCamPos = cameraId;
    SetCameraParameters();
    const bool known = cameraId >= 0 && cameraId < static_cast<int>(cameraPositions.size()) && cameraPositions[static_cast<size_t>(cameraId)];
    Log::Info("ScreenShot " + (known ? cameraPositions[static_cast<size_t>(cameraId)]->Name() : std::to_string(cameraId)));
    co_await Screenshot();
}

// Nests cars, then paints, then versions for a configurable car, and ends in ShootPositions.
// Breaks leave only the paint or version loop, so EndCar still runs for every car that was loaded.
// With 3 paints, 2 listed versions and 4 positions, a configurable car yields 24 shots.
Routine Screenshots::BatchRoutine()
{
    ++running_;
    BeginBatch();
    for (auto& entry : cars) {
        CarAnimated* car = co_await LoadCar(entry);
        if (!car) {
            continue;
        }
        std::vector<std::string> paints;
        std::string secondary;
        // All paints share one secondary colour, whereas a single run uses the car's own pair.
        if (doAllColors && colorsDico) {
            for (const auto& [key, paint] : colorsDico->colors) {
                paints.push_back(key);
            }
            secondary = topColorForAllColors;
        } else {
            paints.push_back(car->defaultColor);
            secondary = car->defaultColorSecondary;
        }
        for (const auto& paint : paints) {
            // The shots of the previous paint took many frames, in which the car may have been
            // destroyed.
            if (!currentCarInstance) {
                break;
            }
            if (!IsConfigurable()) {
                Log::Info(carName_ + " => color : " + paint + " / " + secondary);
                if (!car->defaultColor.empty()) {
                    car->SetColor(paint, secondary);
                }
                AppManager* app = AppManager::instance();
                currentVersion = app ? app->GetCarDefinition(StringUtil::ToLowerAscii(carName_)) : std::string();
                currentColor = PaintName(paint) + (secondary.empty() ? "" : "_" + secondary);
                currentCamPos = 0;
                // Four frames pass between the paint change and the first shot.
                for (int i = 0; i < 4; ++i) {
                    co_await EndOfFrame {};
                }
                co_await ShootPositions(cameraId == -1 ? 2.0f : 0.0f);
                continue;
            }
            if (!InitConfigurator()) {
                break;
            }
            // A copy, because the loop suspends and calls UpdateVersion on the manager that owns
            // the original.
            const auto versions = carConfiguratorManager->importerData.versions;
            const auto& listed = car->configurator->versionIDs;
            for (const auto& version : versions) {
                // Listed as the configurator lists a model's versions: by the
                // label reduced to lower-case letters ("Hy-Line 145" is "hyline145").
                const std::string id = CarConfiguratorManager::CleanStrToLower(version.label);
                // The importer may know versions this model does not list, and those are skipped.
                if (std::none_of(listed.begin(), listed.end(), [&](const std::string& v) { return CarConfiguratorManager::CleanStrToLower(v) == id; })) {
                    continue;
                }
                Log::Info(carName_ + " => version : " + version.label);
                currentVersion = version.label;
                // Emptied before the update, so the previous version's colour cannot end up in
                // this version's file name.
                carConfiguratorManager->currentDicoColor.clear();
                carConfiguratorManager->UpdateVersion(version.label);
                currentCamPos = 0;
                co_await Seconds { 0.5f };
                // Both are used again right after the half second, and either may have gone by
                // then.
                if (!currentCarInstance || !carConfiguratorManager) {
                    break;
                }
                // With all colours on, the loop's paint is applied over the version's; otherwise
                // the name follows the colour the manager holds after the update.
                if (doAllColors) {
                    car->SetColor(paint, secondary);
                    currentColor = PaintName(paint) + (secondary.empty() ? "" : "_" + PaintName(secondary));
                    co_await Seconds { 0.5f };
                } else {
                    currentColor = PaintName(carConfiguratorManager->currentDicoColor);
                    if (!carConfiguratorManager->currentSecondaryDicoColor.empty()) {
                        currentColor += "_" + PaintName(carConfiguratorManager->currentSecondaryDicoColor);
                    }
                }
                co_await EndOfFrame {};
                co_await ShootPositions(0.0f);
            }
        }
        co_await EndCar();
    }
    --running_;
}

// ScreenshotsIso.

void ScreenshotsIso::SetCameraParameters()
{
    // This batch only turns the camera object and leaves its position alone; an index outside the
    // list changes nothing.
    if (cameraObj && currentCamPos >= 0 && currentCamPos < static_cast<int>(rotations.size())) {
        cameraObj->GetTransform().SetEulerAngles(rotations[static_cast<size_t>(currentCamPos)]);
    }
}

// Holds no colour, as each car or version is shot in one paint: "Foo" at angle 2 gives foo_2.png,
// and with version "GT" foo_gt_2.png.
std::optional<std::filesystem::path> ScreenshotsIso::ScreenShotName() const
{
    const std::string car = StringUtil::ToLowerAscii(carName_);
    const auto root = AuthoringFiles::OutputRoot(GetWorld(), "Screenshots_Cars");
    const std::string first = IsConfigurable() ? car + "_" + StringUtil::ToLowerAscii(currentVersion) : car;
    return AuthoringFiles::PathUnder(root, { subFolderName, car }, AuthoringFiles::SafePart(first) + "_" + std::to_string(currentCamPos) + ".png");
}

Routine ScreenshotsIso::Screenshot()
{
    // Alpha is requested here whatever the settings say, and the returned picture is not needed
    // since it is already written.
    co_await ShootAndWrite(true, ScreenShotName());
    AssetBundle::UnloadUnusedAssets();
}

// Follows the same course per car without a paint loop: a plain car is shot in its default
// colours, a configurable one once per version of the importer, at each chosen angle.
Routine ScreenshotsIso::BatchRoutine()
{
    ++running_;
    BeginBatch();
    for (auto& entry : cars) {
        CarAnimated* car = co_await LoadCar(entry);
        if (!car) {
            continue;
        }
        // The angles to shoot: all of them, or `cameraId` alone.
        std::vector<int> angles;
        if (cameraId == -1) {
            for (int j = 0; j < static_cast<int>(rotations.size()); ++j) {
                angles.push_back(j);
            }
        } else {
            angles.push_back(cameraId);
        }
        if (!IsConfigurable()) {
            Log::Info(carName_ + " => color : " + car->defaultColor + " / " + car->defaultColorSecondary);
            if (!car->defaultColor.empty()) {
                car->SetColor(car->defaultColor, car->defaultColorSecondary);
            }
            currentCamPos = 0;
            for (int i = 0; i < 4; ++i) {
                co_await EndOfFrame {};
            }
            for (int j : angles) {
                currentCamPos = j;
                SetCameraParameters();
                Log::Info("ScreenShot " + std::to_string(j));
                co_await Screenshot();
                co_await Seconds { 2.0f };
            }
        } else {
            // When the configurator cannot start, an empty list of the same type takes its place,
            // so nothing is shot and the car is still removed below.
            const auto versions = InitConfigurator() ? carConfiguratorManager->importerData.versions : decltype(carConfiguratorManager->importerData.versions) {};
            for (const auto& version : versions) {
                // Tested at the top of each round, because the previous version's shots suspended
                // the routine.
                if (!currentCarInstance || !carConfiguratorManager) {
                    break;
                }
                Log::Info(carName_ + " => version : " + version.label);
                currentVersion = version.label;
                carConfiguratorManager->UpdateVersion(version.label);
                co_await Seconds { 0.5f };
                co_await EndOfFrame {};
                for (int j : angles) {
                    currentCamPos = j;
                    SetCameraParameters();
                    Log::Info("ScreenShot " + std::to_string(j));
                    co_await Screenshot();
                }
            }
        }
        co_await EndCar();
    }
    --running_;
}

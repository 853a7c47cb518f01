#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

#include <cstddef>
#include <map>
#include <memory>
#include <string>

class CarAnimated;
class CarOptimizationUI;

namespace engine {
class AssetBundle;
struct AssetBundleRequest;
class ModelAsset;
class SceneObject;
}

// Turns a car id into a car in the scene. It reads the car's scrambled model
// bundle from the local cache, unscrambles it in memory, opens it as an
// archive, instantiates the model named after the car id under the content
// root and announces the car through `carSpawned`. It then fetches and opens
// the car's plain texture bundle for the texture streaming. It owns every
// archive it opened and unloads them all before the next car.
//
// Bundles are outside input: a missing, damaged or foreign bundle ends in
// `carSpawned` with null, and the bad model bundle file is deleted so that
// the card offers the download again. A bundle that takes the app down
// while it loads leaves its load mark (BundleLoadMark), and the next load
// deletes it instead of crashing again. Everything runs in routines on the
// main thread, spread over frames.
class CarsSpawner : public engine::Component {
public:
    // Raised once per load, with the new car (inactive, `carId` set) or
    // null when the load failed. Listeners may destroy the car or the
    // spawner: destruction waits for the end of the frame.
    using CarSpawnedDelegate = engine::Event<CarAnimated*>;

    // The model bundle is read one chunk a frame, so that a large bundle
    // never freezes a frame.
    static constexpr std::size_t ReadChunkSize = 4'000'000;

    // Loads and shows a car; ignored while a load runs.
    void LoadCar(const std::string& carID);
    // Loads `carToLoad`.
    void LoadCarTest();
    // Listener of WebServer::carTexturesReceived for the car being loaded.
    void CarTexturesDownloaded(const std::string& carId, bool error);
    // Moves the model along x and z so that the centre of its renderers'
    // bounds sits on its parent's origin.
    static void CenterModelXZOnRoot(engine::SceneObject* model);

    // Events.
    CarSpawnedDelegate carSpawned;

    // State.
    engine::Ref<CarAnimated> currentCar;
    // Archives this spawner opened and still holds, by archive name.
    std::map<std::string, std::shared_ptr<engine::AssetBundle>> loadedAssetBundles;
    bool waitingDownloadTextures { false };
    bool isLoading { false };
    bool isLoadingBundle { false };
    engine::RoutineHandle loadingRoutine;

    // Scene data.
    // Test switch: when set, the next frame loads `carToLoad` and clears it.
    bool load { false };
    std::string carToLoad { "Halbrin_2025" };
    // The content root the cars are instantiated under.
    engine::Ref<engine::SceneObject> parent;
    // Its progress bar shows the texture bundle download; may be absent.
    engine::Ref<CarOptimizationUI> carOptimizationUI;

protected:
    void Update() override;

private:
    void LoadBundle(const std::string& assetName, const std::string& path);
    engine::Routine InstantiateBundleRoutine(std::string assetName, std::string path);
    // Opens bundles / filePath into `loadedAssetBundles` under assetName, or
    // deletes the file when it gives no archive; clears `isLoadingBundle`.
    // It runs beside the load that awaits it, so stopping that load lets it finish.
    engine::Routine LoadAssetBundle(std::string assetName, std::string filePath, bool encrypted);
    // The car model's load, asked of its archive as it opens so that the
    // worker goes straight on to it; taken by the load that awaits the archive.
    std::shared_ptr<engine::AssetBundleRequest> modelLoad;
    // Readies the hidden car's meshes, textures and programs for its first
    // draw, a few parts a frame; ends early when the car goes.
    engine::Routine WarmUpCar(engine::Ref<CarAnimated> car);
    // Instantiates the model and sets the car up; null (and nothing left
    // in the scene) when the asset is no car model.
    CarAnimated* InstantiateCar(const engine::ModelAsset& model, const std::string& assetName);
    void AttachTextures(const std::shared_ptr<engine::AssetBundle>& textures);
    void StopWaitingForTextures();
    static void ReleaseUnusedAssets();

    // The car whose texture download is awaited, and the listener's connection.
    std::string awaitedTexturesCarId_;
    engine::Connection texturesConnection_;
};

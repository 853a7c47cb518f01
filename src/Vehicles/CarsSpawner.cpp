#include "Vehicles/CarsSpawner.h"

#include "AppManagement/AppManager.h"
#include "AppManagement/CarId.h"
#include "Vehicles/BundleLoadMark.h"
#include "UI/CarOptimizationUI.h"
#include "Vehicles/CarAnimated.h"
#include "Vehicles/Content/WebServer.h"
#include "Vehicles/Crypto.h"

#include "engine/assets/AssetBundle.h"
#include "engine/assets/ModelAsset.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Paths.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/Bounds.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <span>
#include <system_error>
#include <utility>
#include <vector>

namespace fs = std::filesystem;
using engine::Log;

namespace {

// The wall-clock time a frame gives to readying a new car for its first draw.
constexpr std::chrono::milliseconds WarmUpShare { 4 };

fs::path BundlesRoot(engine::World& world)
{
    auto* app = AppManager::instance();
    return app ? app->BundlesFolder() : world.DataFolder() / "bundles";
}

// bundles / relative, through the checked join; empty (logged) for a refused car id.
std::optional<fs::path> BundleFile(engine::World& world, const std::string& relative)
{
    return engine::Paths::JoinRelative(BundlesRoot(world), relative);
}

void RemoveFile(const std::optional<fs::path>& path)
{
    if (!path) {
        return;
    }
    std::error_code ec;
    if (fs::remove(*path, ec)) {
        Log::Info("[CarSpawner] Bundle file deleted : " + path->string());
    }
}

// An object counts for the bounds only when it and its ancestors up to the model are shown.
bool ShownWithin(const engine::SceneObject& object, const engine::SceneObject& model)
{
    for (const engine::SceneObject* o = &object; o; o = o->Parent()) {
        if (!o->ActiveSelf()) {
            return false;
        }
        if (o == &model) {
            return true;
        }
    }
    return true;
}

}

// Requests.

void CarsSpawner::LoadCar(const std::string& carID)
{
    if (isLoading) {
        return;
    }
    if (auto* car = currentCar.Get()) {
        GetWorld().Destroy(car->Owner());
    }
    Log::Info("[CarSpawner] Try to instantiate car " + CarId::Printable(carID));
    LoadBundle(carID, "cars/");
}

void CarsSpawner::LoadCarTest() { LoadCar(carToLoad); }

void CarsSpawner::CarTexturesDownloaded(const std::string& carId, bool /*error*/)
{
    // The event is shared by every request: an answer for another car is not ours.
    if (carId != awaitedTexturesCarId_) {
        return;
    }
    StopWaitingForTextures();
}

void CarsSpawner::StopWaitingForTextures()
{
    texturesConnection_.Disconnect();
    awaitedTexturesCarId_.clear();
    waitingDownloadTextures = false;
}

void CarsSpawner::Update()
{
    if (load) {
        load = false;
        LoadCarTest();
    }
}

// Loading.

void CarsSpawner::LoadBundle(const std::string& assetName, const std::string& path)
{
    if (loadingRoutine) {
        StopRoutine(loadingRoutine);
    }
    for (auto& [name, bundle] : loadedAssetBundles) {
        if (bundle) {
            bundle->Unload(true);
        }
    }
    loadedAssetBundles.clear();
    // A stopped load no longer waits for its textures.
    StopWaitingForTextures();
    loadingRoutine = StartRoutine(InstantiateBundleRoutine(assetName, path));
}

engine::Routine CarsSpawner::InstantiateBundleRoutine(std::string assetName, std::string path)
{
    co_await engine::Seconds { 0.1f };
    ReleaseUnusedAssets();
    isLoading = true;
    const std::string filePath = path + assetName;
    const std::string texturePath = path + assetName + "_textures";
    const std::string textureName = assetName + "_textures";

    // A mark left by a load that never ended means that bundle took the app
    // down: it is thrown away, so the card offers the download again.
    const auto modelFile = BundleFile(GetWorld(), filePath);
    if (modelFile && BundleLoadMark::LoadWasCut(*modelFile)) {
        BundleLoadMark::Discard(*modelFile, "CarSpawner");
        isLoading = false;
        carSpawned(nullptr);
        co_return;
    }
    // Held until the car, shown by the listeners of its announcement, has been
    // drawn and has run its first frame: a crash anywhere up to there leaves the mark.
    std::unique_ptr<BundleLoadMark> mark = modelFile ? BundleLoadMark::Begin(*modelFile) : nullptr;

    // Model archive.
    std::shared_ptr<engine::AssetBundleRequest> preloaded;
    std::shared_ptr<engine::AssetBundle> bundle = engine::AssetBundle::GetLoadedAssetBundle(assetName);
    if (bundle) {
        Log::Info("[CarSpawner] Bundle already available " + assetName);
    } else {
        isLoadingBundle = true;
        auto bundleLoad = StartRoutine(LoadAssetBundle(assetName, filePath, true));
        co_await bundleLoad;
        preloaded = std::exchange(modelLoad, nullptr);
        if (auto it = loadedAssetBundles.find(assetName); it != loadedAssetBundles.end()) {
            bundle = it->second;
            Log::Info("[CarSpawner] Bundle has been loaded locally : " + assetName);
        }
    }

    // Model.
    CarAnimated* car = nullptr;
    if (bundle) {
        std::string contents = "Bundle contains : ";
        for (const auto& name : bundle->GetAllAssetNames()) {
            contents += "\n" + name;
        }
        Log::Info(contents);
        auto request = preloaded ? std::move(preloaded) : bundle->LoadAssetAsync(assetName, engine::AssetType::Model);
        co_await request;
        if (request && request->asset.model) {
            car = InstantiateCar(*request->asset.model, assetName);
        }
    }
    if (!car) {
        if (bundle) {
            bundle->Unload(true);
            loadedAssetBundles.erase(assetName);
        }
        Log::Error("[CarSpawner] Object not loaded!");
        RemoveFile(modelFile);
        mark.reset();
        isLoading = false;
        carSpawned(nullptr);
        co_return;
    }
    // The listeners may show the car at once: its meshes, textures and
    // programs are made ready first, so the frame that first draws it has
    // no extra work.
    engine::Ref<CarAnimated> warmed = car;
    co_await WarmUpCar(warmed);
    if (!warmed) {
        // Destroyed by someone else while it was being readied: nothing to show.
        Log::Error("[CarSpawner] Car removed before it was shown : " + assetName);
        bundle->Unload(true);
        loadedAssetBundles.erase(assetName);
        mark.reset();
        isLoading = false;
        carSpawned(nullptr);
        co_return;
    }
    isLoading = false;
    carSpawned(car);

    // The instance keeps what it uses; the archive is no longer needed.
    bundle->Unload(false);
    loadedAssetBundles.erase(assetName);
    co_await engine::EndOfFrame {};
    co_await engine::NextFrame {};
    mark.reset();

    // Texture archive.
    if (auto textures = engine::AssetBundle::GetLoadedAssetBundle(textureName)) {
        Log::Info("[CarSpawner] Bundle textures already available " + textureName);
        AttachTextures(textures);
    } else {
        if (auto* web = WebServer::instance()) {
            // Waiting is set before the request, whose answer may come at once.
            awaitedTexturesCarId_ = assetName;
            waitingDownloadTextures = true;
            texturesConnection_ = web->carTexturesReceived.Add(this,
                [this](std::string carId, bool error) { CarTexturesDownloaded(carId, error); });
            auto* overlay = carOptimizationUI.Get();
            auto download = web->DownloadCarTextures(assetName, overlay ? overlay->downloaderInfo : engine::Ref<DownloaderInfo>());
            co_await download;
            // The download's routine ends right after its answer; it ends without one only when the service went.
            StopWaitingForTextures();
        }
        isLoadingBundle = true;
        auto texturesLoad = StartRoutine(LoadAssetBundle(textureName, texturePath, false));
        co_await texturesLoad;
        if (auto it = loadedAssetBundles.find(textureName); it != loadedAssetBundles.end()) {
            AttachTextures(it->second);
            Log::Info("[CarSpawner] Bundle has been loaded locally : " + textureName);
        }
    }

    co_await engine::Seconds { 0.1f };
    ReleaseUnusedAssets();
}

engine::Routine CarsSpawner::WarmUpCar(engine::Ref<CarAnimated> car)
{
    if (!car || !engine::Renderer::Of(GetWorld())) {
        co_return;
    }
    std::vector<engine::Ref<engine::MeshRenderer>> parts;
    for (auto* part : car->Owner().GetComponentsInChildren<engine::MeshRenderer>(true)) {
        parts.emplace_back(part);
    }
    // A part's first draw can cost the driver several milliseconds: a frame
    // takes parts until its share is spent, then the rest waits for the next.
    auto frameStart = std::chrono::steady_clock::now();
    for (auto& part : parts) {
        if (std::chrono::steady_clock::now() - frameStart >= WarmUpShare) {
            co_await engine::NextFrame {};
            frameStart = std::chrono::steady_clock::now();
        }
        auto* renderer = engine::Renderer::Of(GetWorld());
        if (!car || !renderer) {
            co_return;
        }
        if (auto* p = part.Get()) {
            renderer->WarmUp(*p);
        }
    }
    // The car is shown in a frame of its own, not on top of the last parts.
    co_await engine::NextFrame {};
}

CarAnimated* CarsSpawner::InstantiateCar(const engine::ModelAsset& model, const std::string& assetName)
{
    engine::SceneObject& instance = model.Instantiate(parent.Get());
    auto* car = instance.GetComponent<CarAnimated>();
    if (!car) {
        // A model without the car component at its root is no car.
        Log::Error("[CarSpawner] Model has no CarAnimated at its root : " + instance.Name());
        GetWorld().Destroy(instance);
        return nullptr;
    }
    Log::Info("[CarSpawner] Object instantiated : " + instance.Name());
    auto& transform = instance.GetTransform();
    transform.SetLocalPosition(engine::Vec3 { 0.0f });
    transform.SetLocalEulerAngles(engine::Vec3 { 0.0f, 180.0f, 0.0f });
    auto* app = AppManager::instance();
    if (!app || !app->isMR()) {
        CenterModelXZOnRoot(&instance);
    }
    currentCar = car;
    instance.SetActive(false);
    car->carId = assetName;
    return car;
}

void CarsSpawner::AttachTextures(const std::shared_ptr<engine::AssetBundle>& textures)
{
    CarAnimated* car = currentCar.Get();
    if (!car) {
        car = GetWorld().FindObjectOfType<CarAnimated>(true);
    }
    if (car) {
        car->texsBundle = textures;
    }
}

engine::Routine CarsSpawner::LoadAssetBundle(std::string assetName, std::string filePath, bool encrypted)
{
    const auto fullPath = BundleFile(GetWorld(), filePath);
    std::shared_ptr<engine::AssetBundle> result;
    if (fullPath && encrypted) {
        Log::Info("[CarSpawner] start bundle loading");
        std::ifstream file(*fullPath, std::ios::binary);
        std::vector<std::uint8_t> buffer;
        Log::Info("[CarSpawner] read memory stream");
        bool readable = static_cast<bool>(file);
        // The buffer is reserved to the file's size, so appending a chunk never
        // moves what was read before; a file too large to open is refused unread.
        std::error_code sizeError;
        const auto fileSize = readable ? fs::file_size(*fullPath, sizeError) : 0;
        if (readable && !sizeError) {
            if (fileSize > engine::AssetBundle::MaxArchiveSize) {
                Log::Error("[CarSpawner] Bundle too large : " + fullPath->string());
                readable = false;
            } else {
                buffer.reserve(static_cast<size_t>(fileSize));
            }
        }
        while (readable) {
            const size_t before = buffer.size();
            // Within the reserve a chunk reads what is left of it; past the
            // reserve (a file that grew) a peek finds the end without growing.
            size_t want = std::min(ReadChunkSize, buffer.capacity() - before);
            if (want == 0 && file.peek() != std::ifstream::traits_type::eof()) {
                want = ReadChunkSize;
            }
            buffer.resize(before + want);
            file.read(reinterpret_cast<char*>(buffer.data() + before), static_cast<std::streamsize>(want));
            const auto got = static_cast<size_t>(file.gcount());
            buffer.resize(before + got);
            if (file.bad()) {
                Log::Error("[CarSpawner] Cannot read bundle : " + fullPath->string());
                readable = false;
                break;
            }
            if (got == 0) {
                break;
            }
            if (buffer.size() > engine::AssetBundle::MaxArchiveSize) {
                Log::Error("[CarSpawner] Bundle too large : " + fullPath->string());
                readable = false;
                break;
            }
            // Each chunk is unscrambled as it comes, so no frame handles the whole bundle.
            HalvexPortal::Crypto::EncryptBasicInPlace(std::span(buffer).subspan(before, got), before);
            co_await engine::EndOfFrame {};
        }
        file.close();
        if (readable) {
            Log::Info("[CarSpawner] Load bundle");
            auto request = engine::AssetBundle::LoadFromMemoryAsync(std::move(buffer), assetName);
            if (!request) {
                Log::Error("[CarSpawner] bundle is null!");
                isLoadingBundle = false;
                co_return;
            }
            modelLoad = request->LoadAssetAsync(assetName, engine::AssetType::Model);
            co_await request;
            result = request->bundle;
        }
    } else if (fullPath) {
        Log::Info("Load asset from : file://" + fullPath->string());
        auto request = engine::AssetBundle::LoadFromFileAsync(*fullPath);
        if (request) {
            co_await request;
            result = request->bundle;
        }
    }
    if (!result) {
        Log::Error("[CarSpawner] not loaded!");
        RemoveFile(fullPath);
    } else {
        Log::Info("[CarSpawner] bundle loaded : " + assetName);
        loadedAssetBundles[assetName] = result;
    }
    isLoadingBundle = false;
}

// Centring.

void CarsSpawner::CenterModelXZOnRoot(engine::SceneObject* model)
{
    if (!model || !model->Parent()) {
        return;
    }
    std::optional<engine::Bounds> bounds;
    for (auto* renderer : model->GetComponentsInChildren<engine::MeshRenderer>(true)) {
        if (!ShownWithin(renderer->Owner(), *model)) {
            continue;
        }
        if (auto b = renderer->WorldBounds()) {
            if (bounds) {
                bounds->Encapsulate(*b);
            } else {
                bounds = *b;
            }
        }
    }
    if (!bounds) {
        return;
    }
    const engine::Vec3 centre = model->Parent()->GetTransform().InverseTransformPoint(bounds->center);
    auto& transform = model->GetTransform();
    engine::Vec3 position = transform.LocalPosition();
    position.x -= centre.x;
    position.z -= centre.z;
    transform.SetLocalPosition(position);
}

void CarsSpawner::ReleaseUnusedAssets()
{
    // Nothing here has a garbage collector; releasing the cached assets nothing holds is the whole clean-up.
    engine::AssetBundle::UnloadUnusedAssets();
}

/*
 * Runs the steps of an author job inside a world. Prepare loads the translations and paints the
 * tools draw on. For each step, Start finds or builds the studio camera, creates an object named
 * after the tool, sets up the tool's component from the step's fields and sets it going. It
 * returns a function for the caller to poll until it gives true; End then destroys that object by
 * the same name. The camera belongs to no step: it stays in the world, and the next Start takes it
 * over with the settings it was left with.
 */
#include "Tools/AuthoringStudio.h"

#include "AppManagement/TranslationManager.h"
#include "Tools/AuthoringFiles.h"
#include "Tools/CarAXSTesterRuntime.h"
#include "Tools/ColorThumbs.h"
#include "Tools/ExportAXSReferences.h"
#include "Tools/FamilyPhoto.h"
#include "Tools/MeshStats.h"
#include "Tools/Screenshots.h"
#include "Tools/ScreenshotsStore.h"
#include "Vehicles/CarAnimated.h"
#include "Vehicles/CarConfiguratorManager.h"
#include "Vehicles/CarAXSManager.h"
#include "Vehicles/ColorsDictionnary.h"

#include "engine/assets/GltfImporter.h"
#include "engine/assets/ModelAsset.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/StringUtil.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/StudioStage.h"

#include <algorithm>
#include <fstream>
#include <sstream>

using namespace engine;

namespace {

std::string ReadText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // A file that cannot be opened and an empty file both give an empty string, which Prepare
    // treats as missing content.
    return in ? text.str() : std::string();
}

// Done once the tool's batch, started by its flag at the next frame, has run.
template<typename Tool>
std::function<bool()> UntilBatchEnds(Ref<Tool> tool)
{
    // The lambda is mutable because `started` has to be remembered from one poll to the next.
    return [tool, started = false]() mutable {
        if (!tool) {
            // A tool that no longer exists counts as done, so the caller does not wait for it
            // forever.
            return true;
        }
        // Until the next frame the tool is not running yet, and "not running" alone would end the
        // step at the first poll. With the latch, polls that see idle, running, idle answer false,
        // false, true.
        started = started || tool->IsRunning();
        return started && !tool->IsRunning();
    };
}

// A box the size of a car standing on the floor at the origin, facing +z.
Bounds CarBox() { return Bounds { Vec3(0.0f, 0.75f, 0.0f), Vec3(0.95f, 0.75f, 2.3f) }; }

// The studio camera, kept where the tools put it.
Camera& StudioCamera(World& world, int width, int height)
{
    // The size passed in counts only when the stage is built. For a camera that is already there,
    // Start sets the aspect again at each step.
    if (Camera* existing = Camera::Main(world)) {
        return *existing;
    }
    StudioStage::Options options;
    options.width = width;
    options.height = height;
    Camera& camera = StudioStage::Build(world, CarBox(), options);
    if (auto* framing = camera.GetComponent<StudioFraming>()) {
        framing->SetEnabled(false);
    }
    return camera;
}

std::vector<ScreenshotCarEntry> Entries(const std::vector<std::filesystem::path>& models)
{
    std::vector<ScreenshotCarEntry> entries;
    for (const auto& model : models) {
        // The reference is filled before the next emplace_back, which may move the entries. An
        // entry holds the model's path rather than a loaded car, and its name is the file name
        // without extension, as in the job's "cars".
        ScreenshotCarEntry& entry = entries.emplace_back();
        entry.name = model.stem().string();
        entry.carTemplate = model;
    }
    return entries;
}

// Car models placed side by side, for the tools that read cars already in the scene.
std::vector<CarAnimated*> PlaceCars(const std::vector<std::filesystem::path>& models, SceneObject& parent)
{
    std::vector<CarAnimated*> cars;
    float x = 0.0f;
    for (const auto& path : models) {
        auto model = GltfImporter::ImportGlbFile(path);
        if (!model) {
            Log::Warning("[AuthoringStudio] cannot load " + path.string());
            // Leaves before x is moved on, so a model that does not load leaves no gap in the row.
            continue;
        }
        SceneObject& car = model->Instantiate(&parent);
        car.SetName(path.stem().string());
        car.GetTransform().SetPosition(Vec3(x, 0.0f, 0.0f));
        // Cars stand at x = 0, 3, 6 and so on; a car as wide as CarBox, 1.9, leaves 1.1 to its
        // neighbour.
        x += 3.0f;
        // A model without this component stays in the scene but is left out of the returned list,
        // so the list can be shorter than the row.
        if (auto* animated = car.GetComponent<CarAnimated>()) {
            cars.push_back(animated);
        }
    }
    return cars;
}

// The named positions of the marketing shots, framed on a car-sized box
// with the field of view each will be shot with; 6 is the catalogue's
// three-quarter front view, 5 the driver's seat.
std::vector<Ref<SceneObject>> ShotPositions(SceneObject& parent, float aspect)
{
    struct Named {
        const char* name;
        Vec3 direction;
    };
    // The order matters: the position in this table is the index a job's cameraId picks and the
    // one ShotFieldOfView reads. Front at 0 gets 15 degrees, Interior 60 by its name, and the
    // others 35. Another view put first would take over the 15 degrees.
    const Named views[] = {
        { "Front", { 0.0f, 0.15f, 1.0f } },
        { "ThreeQuarterFrontLeft", { -0.8f, 0.3f, 1.0f } },
        { "Side", { 1.0f, 0.2f, 0.0f } },
        { "ThreeQuarterRear", { 0.8f, 0.35f, -1.0f } },
        { "Rear", { 0.0f, 0.2f, -1.0f } },
        { "Interior", { 0.0f, 0.0f, 1.0f } },
        { "Official", { 0.75f, 0.38f, 1.0f } },
    };
    std::vector<Ref<SceneObject>> positions;
    SceneObject& group = parent.CreateChild("CameraPositions");
    for (int i = 0; i < static_cast<int>(std::size(views)); ++i) {
        SceneObject& point = group.CreateChild(views[i].name);
        // The seat view is set by hand because it lies inside the box the other views are framed
        // around. Its direction in the table is not used.
        if (std::string_view(views[i].name) == "Interior") {
            // The driver's eyes, looking ahead through the windscreen.
            point.GetTransform().SetPositionAndRotation(Vec3(-0.35f, 1.15f, -0.15f), Math::Euler(6.0f, 0.0f, 0.0f));
        } else {
            StudioStage::Options lens;
            lens.viewDirection = views[i].direction;
            lens.fieldOfView = AuthoringFiles::ShotFieldOfView(i, views[i].name);
            // The distance depends on the aspect, so the camera's aspect has to be set before this
            // function is called, as Start does.
            const auto framing = StudioStage::Frame(CarBox(), lens, aspect);
            point.GetTransform().SetPositionAndRotation(framing.pose.position, framing.pose.rotation);
        }
        positions.emplace_back(point);
    }
    return positions;
}

// The configurator the marketing and iso shots take a configurable car's
// versions from. It reads a car's offer where a download stores it in the
// data folder, under the lower-case car id the tools ask for; the sample
// content's French offers are put there first.
CarConfiguratorManager& StudioConfigurator(World& world, SceneObject& tool, const std::filesystem::path& content)
{
    constexpr std::string_view Country = "FR_fr";
    std::error_code ec;
    // With the error code passed in, a content folder without cars_configs gives an empty loop
    // instead of an exception.
    for (const auto& folder : std::filesystem::directory_iterator(content / "cars_configs", ec)) {
        const std::string id = folder.path().filename().string();
        const auto offer = folder.path() / (id + "_" + std::string(Country) + ".json");
        const std::string lower = StringUtil::ToLowerAscii(id);
        // Only the id is lowered, the country keeps its case: Abc/Abc_FR_fr.json is stored as
        // cars_configs/abc/abc_FR_fr.json.
        const auto target = Paths::Join(world.DataFolder(), { "cars_configs", lower, lower + "_" + std::string(Country) + ".json" });
        // A car without a French offer is passed over without a message, as is an id the join
        // refuses.
        if (!std::filesystem::is_regular_file(offer, ec) || !target) {
            continue;
        }
        std::filesystem::create_directories(target->parent_path(), ec);
        // Overwrites the copy of an earlier run, so an offer edited in the content folder takes
        // effect. This call also resets `ec`, so the test below speaks for the copy; a folder that
        // could not be made makes the copy fail too.
        std::filesystem::copy_file(offer, *target, std::filesystem::copy_options::overwrite_existing, ec);
        if (ec) {
            Log::Error("[AuthoringStudio] cannot store the offer of " + id + " in " + target->string() + ": " + ec.message());
        }
    }
    // Added to the tool's own object, so it goes away with the step when End destroys that object.
    return tool.AddComponent<CarConfiguratorManager>();
}

}

bool AuthoringStudio::Prepare(World& world, const std::filesystem::path& content)
{
    // This object is not under any step's stage, so translations and paints stay for the whole
    // job.
    SceneObject& managers = world.CreateObject("Managers");
    auto& translations = managers.AddComponent<TranslationManager>();
    auto& paints = managers.AddComponent<ColorsDictionnary>();
    const std::string translationText = ReadText(content / "translations.json");
    const std::string paintText = ReadText(content / "colors.json");
    // Both texts are tested before either is imported, so a false return leaves both managers
    // without data from the content folder.
    if (translationText.empty() || paintText.empty()) {
        Log::Error("[AuthoringStudio] no translations.json or colors.json in " + content.string());
        return false;
    }
    translations.ImportDataFromJSON(translationText, true);
    translations.SetLanguage(TranslationManager::English);
    paints.UpdateColors(paintText);
    return true;
}

std::vector<std::filesystem::path> AuthoringStudio::CarModels(const std::filesystem::path& content, const std::vector<std::string>& names)
{
    std::vector<std::filesystem::path> models;
    std::error_code ec;
    for (const auto& file : std::filesystem::directory_iterator(content / "models", ec)) {
        // The comparison is exact: a file ending in ".GLB" is passed over.
        if (file.path().extension() != ".glb") {
            continue;
        }
        // An empty list of names takes every model. Otherwise a name must equal the file name
        // without extension, case included; a name with no such file adds nothing.
        if (names.empty() || std::find(names.begin(), names.end(), file.path().stem().string()) != names.end()) {
            models.push_back(file.path());
        }
    }
    // Directory order is unspecified. Sorting keeps the order of the cars the same between runs,
    // which also settles which car is "first" for ColorThumbs and CarAXSTesterRuntime.
    std::sort(models.begin(), models.end());
    return models;
}

std::function<bool()> AuthoringStudio::Start(World& world, const AuthorJob::Step& step, const std::filesystem::path& content)
{
    const auto models = CarModels(content, step.cars);
    const int width = step.Number("resWidth", 1920);
    const int height = step.Number("resHeight", 1080);
    Camera& camera = StudioCamera(world, width, height);
    // The camera may still have the aspect of the step before. The max keeps a height of 0 from
    // dividing by zero.
    camera.SetAspect(static_cast<float>(width) / static_cast<float>(std::max(height, 1)));
    // End looks the object up by this exact name, so the two must change together.
    SceneObject& tool = world.CreateObject("__Author" + step.tool);

    if (step.tool == "Screenshots") {
        auto& shots = tool.AddComponent<Screenshots>();
        shots.mainCamera = &camera;
        shots.cameraObj = &camera.Owner();
        shots.resWidth = width;
        shots.resHeight = height;
        // The fallback is read from the component just added, so a field the job leaves out keeps
        // the tool's own default.
        shots.thumbResWidth = step.Number("thumbResWidth", shots.thumbResWidth);
        shots.thumbResHeight = step.Number("thumbResHeight", shots.thumbResHeight);
        shots.isTransparent = step.Flag("isTransparent", false);
        shots.cameraId = step.Number("cameraId", shots.cameraId);
        shots.officielCameraId = step.Number("officielCameraId", shots.officielCameraId);
        shots.doAllColors = step.Flag("doAllColors", false);
        shots.topColorForAllColors = step.Text("topColorForAllColors", "");
        shots.subFolderName = step.Text("subFolderName", shots.subFolderName);
        shots.cameraPositions = ShotPositions(tool, camera.Aspect());
        // The positions range from the driver's seat to far away: clip planes for all of them.
        camera.nearClipPlane = 0.05f;
        camera.farClipPlane = 500.0f;
        shots.carHolder = &tool.CreateChild("CarHolder");
        shots.cars = Entries(models);
        shots.carConfiguratorManager = &StudioConfigurator(world, tool, content);
        // Raised last, when everything the batch reads is in place; the same holds for the flags
        // of the other tools below.
        shots.doScreenshots = true;
        return UntilBatchEnds(Ref<Screenshots>(shots));
    }
    if (step.tool == "ScreenshotsIso") {
        // The camera turns about the car on a pivot: the iso tool sets only its rotation.
        SceneObject& pivot = tool.CreateChild("IsoPivot");
        pivot.GetTransform().SetPosition(CarBox().center);
        const float distance = step.Real("distance", 9.0f);
        camera.Owner().SetParent(&pivot, false);
        // A fixed offset from the pivot keeps the camera at the same distance from the car's
        // centre, 9 by default, whichever way the pivot turns.
        camera.GetTransform().SetLocalPosition(Vec3(0.0f, 0.0f, -distance));
        camera.GetTransform().SetLocalRotation(Math::Identity());
        camera.fieldOfView = 35.0f;
        auto& iso = tool.AddComponent<ScreenshotsIso>();
        iso.mainCamera = &camera;
        // The pivot is handed over here, where Screenshots gets the camera's own object.
        iso.cameraObj = &pivot;
        iso.resWidth = width;
        iso.resHeight = height;
        iso.cameraId = step.Number("cameraId", iso.cameraId);
        iso.subFolderName = step.Text("subFolderName", iso.subFolderName);
        // One tilt and four headings a quarter turn apart, so the car is seen from each of its
        // four corners.
        iso.rotations = { { 25.0f, 225.0f, 0.0f }, { 25.0f, 135.0f, 0.0f }, { 25.0f, 45.0f, 0.0f }, { 25.0f, 315.0f, 0.0f } };
        iso.carHolder = &tool.CreateChild("CarHolder");
        iso.cars = Entries(models);
        iso.carConfiguratorManager = &StudioConfigurator(world, tool, content);
        iso.doScreenshots = true;
        return UntilBatchEnds(Ref<ScreenshotsIso>(iso));
    }
    if (step.tool == "FamilyPhoto") {
        auto& photo = tool.AddComponent<FamilyPhoto>();
        photo.targetCamera = &camera;
        photo.resWidth = width;
        photo.resHeight = height;
        photo.carsPerRow = step.Number("carsPerRow", photo.carsPerRow);
        photo.transparent = step.Flag("transparent", false);
        photo.cars = Entries(models);
        // This tool is driven by direct calls rather than a start flag: the cars are laid out
        // first, then taken. A picture path that is no longer empty marks the end.
        photo.Arrange();
        photo.Capture();
        Ref<FamilyPhoto> running(photo);
        return [running]() { return !running || !running->LastPicture().empty(); };
    }
    if (step.tool == "ExportAXSReferences") {
        auto& exporter = tool.AddComponent<ExportAXSReferences>();
        for (auto* car : PlaceCars(models, tool.CreateChild("Cars"))) {
            exporter.cars.emplace_back(car);
        }
        exporter.export_ = true;
        Ref<ExportAXSReferences> running(exporter);
        // The flag that starts the export also tells its end. It is already true when polling
        // begins, so no latch like the one in UntilBatchEnds is needed.
        return [running]() { return !running || !running->export_; };
    }
    if (step.tool == "MeshStats") {
        auto& stats = tool.AddComponent<MeshStats>();
        // The returned list is not needed, as the cars only have to be in the scene under the
        // tool.
        PlaceCars(models, tool);
        stats.ignoreUnder = step.Number("ignoreUnder", stats.ignoreUnder);
        stats.displayStats = true;
        Ref<MeshStats> running(stats);
        return [running]() { return !running || !running->displayStats; };
    }
    if (step.tool == "ColorThumbs") {
        auto& thumbs = tool.AddComponent<ColorThumbs>();
        thumbs.mainCamera = &camera;
        // Read again with this tool's own defaults instead of 1920 x 1080, which is why the aspect
        // is set a second time below.
        thumbs.resWidth = step.Number("resWidth", thumbs.resWidth);
        thumbs.resHeight = step.Number("resHeight", thumbs.resHeight);
        thumbs.isTransparent = step.Flag("isTransparent", false);
        camera.SetAspect(static_cast<float>(thumbs.resWidth) / static_cast<float>(std::max(thumbs.resHeight, 1)));
        // Only the first model is loaded. An empty list is passed on as it is, because front() on
        // an empty vector is undefined.
        auto cars = PlaceCars(models.empty() ? models : decltype(models) { models.front() }, tool.CreateChild("Cars"));
        if (!cars.empty()) {
            thumbs.car = cars.front();
        }
        thumbs.doScreenshots = true;
        return UntilBatchEnds(Ref<ColorThumbs>(thumbs));
    }
    if (step.tool == "ScreenshotsStore" || step.tool == "ScreenshotsStoreInApp") {
        // Every car at the studio's centre, shown one at a time by the tool.
        std::vector<Ref<SceneObject>> cars;
        for (auto* car : PlaceCars(models, tool.CreateChild("Cars"))) {
            // Undoes the row PlaceCars made; the cars can share one spot because each is hidden by
            // the next line.
            car->GetTransform().SetPosition(Vec3(0.0f));
            car->Owner().SetActive(false);
            cars.emplace_back(car->Owner());
        }
        if (step.tool == "ScreenshotsStoreInApp") {
            auto& inApp = tool.AddComponent<ScreenshotsStoreInApp>();
            inApp.mainCamera = &camera;
            inApp.resFactor = step.Number("resFactor", inApp.resFactor);
            inApp.cars = cars;
            for (const auto& car : cars) {
                // Names are added in the order of `cars`, so the same index means the same car in
                // both lists.
                inApp.carsNames.push_back(car->Name());
            }
            inApp.doScreenshots = true;
            return UntilBatchEnds(Ref<ScreenshotsStoreInApp>(inApp));
        }
        // One device, named and sized by the job; the studio has no frame,
        // mask or background art, so each is a plain named object and the
        // cars stand on the studio's own floor.
        auto& store = tool.AddComponent<ScreenshotsStore>();
        store.mainCamera = &camera;
        store.isTransparent = step.Flag("isTransparent", false);
        store.cars = cars;
        const std::string device = step.Text("device", "Phone");
        const Vec2 deviceRes(static_cast<float>(step.Number("deviceWidth", 1170)), static_cast<float>(step.Number("deviceHeight", 2532)));
        // Device, mask and resolution are parallel lists with one entry each here. The name comes
        // from the job's text, so it goes through SafePart.
        store.devices.emplace_back(tool.CreateChild(AuthoringFiles::SafePart(device)));
        store.devicesMasks.emplace_back(tool.CreateChild(AuthoringFiles::SafePart(device) + "Mask"));
        store.devicesRes.push_back(deviceRes);
        if (auto* light = world.FindObjectOfType<Light>()) {
            store.mainLight = &light->Owner();
            // One angle per car, all equal to the light's present one. Without a light in the
            // world both fields keep their defaults.
            store.mainLightAngle.assign(cars.size(), light->GetTransform().EulerAngles());
        }
        // Again one entry per car in each list, in the order of `cars`.
        for (const auto& car : cars) {
            store.backgrounds.emplace_back(tool.CreateChild(car->Name() + "Background"));
            store.blurryBackgrounds.emplace_back(tool.CreateChild(car->Name() + "BlurryBackground"));
        }
        // Framed for the device's upright picture.
        StudioStage::Options lens;
        lens.viewDirection = Vec3(0.75f, 0.38f, 1.0f);
        // Takes the camera's present lens, so the distance worked out here fits the field of view
        // it has.
        lens.fieldOfView = camera.fieldOfView;
        const float aspect = deviceRes.x / std::max(deviceRes.y, 1.0f);
        const auto framing = StudioStage::Frame(CarBox(), lens, aspect);
        camera.GetTransform().SetPositionAndRotation(framing.pose.position, framing.pose.rotation);
        // Replaces the aspect set from resWidth and resHeight at the top; 1170 x 2532 gives about
        // 0.46.
        camera.SetAspect(aspect);
        store.doScreenshots = true;
        return UntilBatchEnds(Ref<ScreenshotsStore>(store));
    }
    if (step.tool == "CarAXSTesterRuntime") {
        auto& tester = tool.AddComponent<CarAXSTesterRuntime>();
        auto cars = PlaceCars(models, tool.CreateChild("Cars"));
        if (!cars.empty()) {
            tester.targetCar = cars.front();
            tester.DeactivateAllAXS();
            tester.FireRestTriggers();
            Log::Info("[CarAXSTesterRuntime] " + cars.front()->Owner().Name() + " put at rest");
        }
        // The work was finished in the calls above, so the first poll already answers done.
        return []() { return true; };
    }
    Log::Error("[AuthoringStudio] unknown tool " + step.tool);
    // Parse refuses unknown names, so this is reached by a step built another way or by a listed
    // tool without a branch. Answering done lets the caller go on to the next step.
    return []() { return true; };
}

void AuthoringStudio::End(World& world, const AuthorJob::Step& step)
{
    SceneObject* stage = world.FindObject("__Author" + step.tool, true);
    if (!stage) {
        return;
    }
    // The studio camera outlives the step that hung it on a pivot.
    if (Camera* camera = Camera::Main(world); camera && camera->Owner().IsChildOf(*stage)) {
        // Has to come before the stage is destroyed, or the camera would go with it and the next
        // step would not find it.
        camera->Owner().SetParent(nullptr);
    }
    world.Destroy(*stage);
}

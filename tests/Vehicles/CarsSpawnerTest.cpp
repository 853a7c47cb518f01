/*
 * Checks the path of a car from a bundle on disk to a shown and driven object: unscrambling,
 * opening the archive, instantiating, centring, warming up and announcing it through carSpawned.
 * SpawnerFixture builds a world with the application state, a content root and the spawner, and
 * records what is announced; its derived fixtures add the sample cars and the download service. A
 * load runs over many frames, so a test calls LoadCar, steps the driver until the routine ends and
 * then inspects the spawner, the log and the disk. A null entry in the record is an announcement
 * too: it reports a load that produced no car. Tests that need generated samples skip themselves
 * when those are absent.
 */
#include "Vehicles/CarsSpawner.h"

#include "AppManagement/AppManager.h"
#include "Vehicles/CarAnimated.h"
#include "Vehicles/Content/WebServer.h"
#include "Vehicles/Crypto.h"
#include "Vehicles/Driving/CarController.h"
#include "Vehicles/Driving/CarUserControl.h"
#include "Vehicles/Driving/DrivingTerrain.h"

#include "engine/assets/AssetBundle.h"
#include "engine/core/Math.h"
#include "engine/core/Transform.h"
#include "engine/physics/WheelCollider.h"
#include "engine/platform/DeviceLocale.h"
#include "engine/platform/GlContext.h"
#include "engine/render/Material.h"
#include "engine/render/Bounds.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/testing/TestDriver.h"

#include "common/BundleScrambler.h" // the packer's scrambler
#include "../engine/assets/TestArchives.h" // zip archives made in memory

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

namespace {

const std::string Aster = "Vordi_Aster_2025";
const std::string Pico = "Vordi_Pico_2025";

fs::path SampleCars() { return fs::path(VORDI_BINARY_DIR) / "content/sample/bundlesv8/Android/cars"; }
// Looks at the two model bundles only; the texture archives are separate files, copied by
// InstallSample when a test asks for them.
bool HasSampleCars() { return fs::exists(SampleCars() / Aster) && fs::exists(SampleCars() / Pico); }

// Reads the raw bytes without any text conversion. A file that cannot be opened gives an empty
// buffer rather than an error.
Bytes ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Creates the folders on the way and replaces a file already there, so a test can write straight
// into a bundle folder that does not exist yet.
void WriteBytes(const fs::path& path, const Bytes& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The repeating-key XOR with any phrase, as a packer with another phrase would write it.
Bytes XorWith(Bytes bytes, std::string_view phrase)
{
    // The key position is the byte's offset modulo the phrase length, so the phrase must not be
    // empty.
    for (size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<std::uint8_t>(bytes[i] ^ static_cast<unsigned char>(phrase[i % phrase.size()]));
    }
    return bytes;
}

// A world with the application state and a spawner under which cars land
// on a content root; what `carSpawned` reported is recorded in order.
struct SpawnerFixture : ::testing::Test {
    engine::TestDriver d;
    AppManager* app { nullptr };
    engine::SceneObject* content { nullptr };
    CarsSpawner* spawner { nullptr };
    std::vector<CarAnimated*> spawned;

    SpawnerFixture()
    {
        // Logged searches the captured log, so capturing has to be on before the first object that
        // may write to it is created.
        d.world.GetLog().SetCapture(true);
        d.world.GetLog().SetEchoToStderr(false);
        d.world.SetService<engine::DeviceLocale>(std::make_shared<engine::ScriptedDeviceLocale>());
        app = &d.world.CreateObject("AppManager").AddComponent<AppManager>();
        content = &d.world.CreateObject("Content");
        // The root is both shifted and turned, so a car placed in world coordinates instead of the
        // root's own would miss the expected position.
        content->GetTransform().SetLocalPosition({ 3.0f, 0.5f, -2.0f });
        content->GetTransform().SetLocalEulerAngles({ 0.0f, 30.0f, 0.0f });
        spawner = &d.world.CreateObject("CarsSpawner").AddComponent<CarsSpawner>();
        spawner->parent = content;
        // Null is recorded as well, so the size of the record counts announcements, not cars.
        spawner->carSpawned.Add([this](CarAnimated* car) { spawned.push_back(car); });
    }

    // An empty name gives the cars folder with a trailing separator, and the parent_path of that
    // is the folder itself; the bad bundle tests rely on this.
    fs::path CarFile(const std::string& name) const { return app->BundlesFolder() / "cars" / name; }
    // Copies the bundle as the packer stored it, still scrambled, to where the spawner looks for
    // it. Without the textures the car can still load, but no local texture archive is there to be
    // found.
    void InstallSample(const std::string& carId, bool withTextures)
    {
        fs::create_directories(CarFile(carId).parent_path());
        fs::copy_file(SampleCars() / carId, CarFile(carId), fs::copy_options::overwrite_existing);
        if (withTextures) {
            fs::copy_file(SampleCars() / (carId + "_textures"), CarFile(carId + "_textures"), fs::copy_options::overwrite_existing);
        }
    }

    // Steps frames, a little apart so that the loader's worker delivers, until the predicate holds.
    bool RunUntil(const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(30))
    {
        return d.StepUntilWithin(done, limit);
    }
    // The whole load is over: the event came and the routine ended.
    bool RunLoad() { return RunUntil([this] { return !spawned.empty() && !spawner->loadingRoutine.IsRunning(); }); }
    bool Logged(const std::string& fragment) { return d.world.GetLog().Contains(fragment); }
};

}

// Scrambling.

TEST(Crypto, XorsWithThePassPhraseRepeatedAndUndoesItself)
{
    const auto phrase = HalvexPortal::Crypto::passPhrase;
    ASSERT_EQ(phrase.size(), 22u) << "the build's pass phrase has 22 characters";
    // A zero byte XORed with a key byte gives the key byte itself, so the output spells out the
    // key. The buffer is two bytes longer than the phrase: with 22 characters, bytes 22 and 23
    // must repeat characters 0 and 1.
    const Bytes zeros(phrase.size() + 2, 0);
    const Bytes once = HalvexPortal::Crypto::EncryptBasic(zeros);
    ASSERT_EQ(once.size(), zeros.size()) << "scrambling keeps the length";
    for (size_t i = 0; i < once.size(); ++i) {
        EXPECT_EQ(once[i], static_cast<std::uint8_t>(phrase[i % phrase.size()])) << "zero byte " << i << " becomes the key byte, wrapping after the last";
    }
    EXPECT_EQ(HalvexPortal::Crypto::EncryptBasic(once), zeros) << "the same call unscrambles";
    EXPECT_TRUE(HalvexPortal::Crypto::EncryptBasic(Bytes {}).empty()) << "an empty buffer stays empty";
}

TEST(Crypto, UnscramblesTheSampleBundlesIntoZipArchives)
{
    if (!HasSampleCars()) {
        GTEST_SKIP() << "no sample bundles in " << SampleCars() << " (build the vordi-sample-cars target first)";
    }
    Bytes bytes = ReadBytes(SampleCars() / Aster);
    // The checks below build strings from the first four bytes, so a shorter buffer has to stop
    // the test here.
    ASSERT_GT(bytes.size(), 4u) << "sample bundle is not empty";
    EXPECT_NE(std::string(bytes.begin(), bytes.begin() + 2), "PK") << "the stored bundle is scrambled";
    HalvexPortal::Crypto::EncryptBasicInPlace(bytes);
    // These four bytes are the signature of a zip archive's first local file header.
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), std::string("PK\x03\x04", 4)) << "unscrambled with the build's phrase, the bundle is a zip archive as the packer wrote it";
}

// Centring.

namespace {

// Adds a visible unit cube as a direct child of the model and returns it, so that the caller can
// still hide it.
engine::SceneObject& AddCube(engine::SceneObject& model, const std::string& name, engine::Vec3 position)
{
    auto& cube = model.CreateChild(name);
    cube.GetTransform().SetLocalPosition(position);
    cube.AddComponent<engine::MeshFilter>().mesh = std::make_shared<engine::Mesh>(engine::Mesh::Cube(1.0f));
    cube.AddComponent<engine::MeshRenderer>();
    return cube;
}

}

TEST(CarsSpawnerCentring, MovesTheShownMeshesCentreOntoTheParentAlongXAndZOnly)
{
    engine::TestDriver d;
    auto& content = d.world.CreateObject("Content");
    // With the parent turned a quarter turn, its x axis lies along world z, so an offset computed
    // in world axes and applied as a local position would give the wrong result.
    content.GetTransform().SetLocalPosition({ 5.0f, 1.0f, 2.0f });
    content.GetTransform().SetLocalEulerAngles({ 0.0f, 90.0f, 0.0f });
    auto& model = content.CreateChild("Model");
    model.GetTransform().SetLocalPosition({ 0.5f, 0.25f, -1.0f });
    model.GetTransform().SetLocalEulerAngles({ 0.0f, 180.0f, 0.0f });
    // Unit cubes whose box spans x -0.5..2.5 and z -1.5..3.5 in the model: centre (1, 1).
    AddCube(model, "Front", { 0.0f, 0.0f, 3.0f });
    AddCube(model, "Back", { 2.0f, 0.0f, -1.0f });
    // If the hidden cube counted, the box would reach 50.5 on both axes and its centre would move
    // from (1, 1) to (25, 24.5).
    AddCube(model, "Hidden", { 50.0f, 0.0f, 50.0f }).SetActive(false);

    CarsSpawner::CenterModelXZOnRoot(&model);
    // Turned half a turn, the centre lies (-1, -1) from the model's origin, at (-0.5, -2) in the
    // parent: the origin moves from (0.5, -1) to (1, 1).
    const engine::Vec3 p = model.GetTransform().LocalPosition();
    EXPECT_NEAR(p.x, 1.0f, 1e-5f) << "x moves so that the shown meshes' centre sits on the parent";
    EXPECT_FLOAT_EQ(p.y, 0.25f) << "the height is kept";
    EXPECT_NEAR(p.z, 1.0f, 1e-5f) << "z moves so that the shown meshes' centre sits on the parent";

    auto& bare = content.CreateChild("Bare");
    bare.GetTransform().SetLocalPosition({ 0.5f, 0.0f, 0.5f });
    CarsSpawner::CenterModelXZOnRoot(&bare);
    EXPECT_EQ(bare.GetTransform().LocalPosition(), engine::Vec3(0.5f, 0.0f, 0.5f)) << "a model without meshes stays where it is";
    // Nothing is left to compare after this call: the test passes if a null model simply returns.
    CarsSpawner::CenterModelXZOnRoot(nullptr);
}

// Loading a real car.

class SampleSpawnerFixture : public SpawnerFixture {
protected:
    void SetUp() override
    {
        if (!HasSampleCars()) {
            GTEST_SKIP() << "no sample bundles in " << SampleCars() << " (build the vordi-sample-cars target first)";
        }
        // Registered before any load, because a model instantiated without the registration gets
        // no car component and its load ends without a car.
        CarAnimated::Register(d.world);
    }

    // The sample Aster loaded at the world's origin, shown and stepped once; null when it does not load.
    CarAnimated* ShowAsterAtTheOrigin()
    {
        // Only the position is reset. The root keeps its turn of 30 degrees, so the car does not
        // face along a world axis, and the driving test measures distance along the car's own
        // forward direction.
        content->GetTransform().SetLocalPosition({ 0.0f, 0.0f, 0.0f });
        InstallSample(Aster, true);
        spawner->LoadCar(Aster);
        if (!RunLoad() || spawned.empty() || !spawned[0]) {
            return nullptr;
        }
        // The spawner delivers the car inactive and leaves showing it to the listener, a part this
        // helper takes over.
        spawned[0]->Owner().SetActive(true);
        d.Step();
        return spawned[0];
    }
};

TEST_F(SampleSpawnerFixture, SpawnsTheInactiveCarTurnedAndCentredOnTheContentRootOnce)
{
    InstallSample(Aster, true);
    spawner->LoadCar(Aster);
    // The request is logged inside LoadCar itself, before any frame is stepped; the rest of the
    // load needs frames.
    EXPECT_TRUE(Logged("[CarSpawner] Try to instantiate car " + Aster)) << "the request is logged";
    ASSERT_TRUE(RunLoad()) << "the load ends";

    ASSERT_EQ(spawned.size(), 1u) << "carSpawned fires exactly once";
    CarAnimated* car = spawned[0];
    ASSERT_NE(car, nullptr) << "the event carries the car";
    EXPECT_EQ(car->carId, Aster) << "the car carries the id it was loaded as";
    EXPECT_EQ(spawner->currentCar.Get(), car) << "the spawner keeps the car as its current car";
    EXPECT_FALSE(car->Owner().ActiveSelf()) << "the car arrives inactive";
    EXPECT_EQ(car->Owner().Parent(), content) << "the car is instantiated under the content root";
    EXPECT_TRUE(Logged("[CarSpawner] Object instantiated : ")) << "the instance is logged";
    EXPECT_FALSE(spawner->isLoading) << "the load is over";

    auto& transform = car->Owner().GetTransform();
    // The position is local: in the world the car stands at 0.5, the height of the root.
    EXPECT_FLOAT_EQ(transform.LocalPosition().y, 0.0f) << "the car sits at the root's height";
    const engine::Vec3 euler = transform.LocalEulerAngles();
    EXPECT_NEAR(euler.y, 180.0f, 1e-3f) << "the car is turned about the vertical axis";
    EXPECT_NEAR(std::fmod(euler.x + 360.0f, 360.0f), 0.0f, 1e-3f) << "no pitch";
    std::optional<engine::Bounds> bounds;
    for (auto* renderer : car->Owner().GetComponentsInChildren<engine::MeshRenderer>(true)) {
        bool shown = true;
        // Walks from the mesh up to the car, leaving the car itself out. The car arrives inactive,
        // so a test of the whole hierarchy would reject all of its meshes.
        for (auto* o = &renderer->Owner(); o && o != &car->Owner(); o = o->Parent()) {
            shown = shown && o->ActiveSelf();
        }
        if (auto b = renderer->WorldBounds(); b && shown) {
            // The first box is taken as it is and later ones enlarge it. Starting from a default
            // box instead could pull its own position into the result. The cast to void gives both
            // branches the same type.
            bounds ? bounds->Encapsulate(*b) : void(bounds = *b);
        }
    }
    ASSERT_TRUE(bounds.has_value()) << "the sample car has meshes";
    // The boxes are in world space and the root is shifted and turned, so the centre has to be
    // brought back into the root's space before it can be compared with zero.
    const engine::Vec3 centre = content->GetTransform().InverseTransformPoint(bounds->center);
    EXPECT_NEAR(centre.x, 0.0f, 1e-3f) << "the car is centred on the root along x";
    EXPECT_NEAR(centre.z, 0.0f, 1e-3f) << "the car is centred on the root along z";

    // Objects made from the archive must outlive it: the car is used further on while its model
    // archive is already gone. The texture archive is the one that stays loaded.
    EXPECT_EQ(engine::AssetBundle::GetLoadedAssetBundle(Aster), nullptr) << "the model archive is unloaded after instantiation";
    ASSERT_NE(car->texsBundle, nullptr) << "the car receives its texture archive";
    EXPECT_EQ(car->texsBundle->Name(), Aster + "_textures") << "the texture archive is the car's";
    EXPECT_EQ(spawner->loadedAssetBundles.count(Aster + "_textures"), 1u) << "the spawner holds the texture archive";
    EXPECT_TRUE(fs::exists(CarFile(Aster))) << "a good bundle stays on disk";
    EXPECT_FALSE(fs::exists(CarFile(Aster + ".loading"))) << "a load that ended leaves no load mark";
}

// The listeners of carSpawned may show the car at once, so its first frame
// must find every mesh and texture of it already uploaded.
TEST_F(SampleSpawnerFixture, TheAnnouncedCarIsAlreadyOnTheGpu)
{
    if (!engine::InstallPlatformRenderer(d.world, { .headless = true, .width = 64, .height = 48, .msaaSamples = 1, .shadowMapSize = 0 })) {
        GTEST_SKIP() << "EGL/OpenGL 3.3 could not be initialised headless";
    }
    InstallSample(Aster, false);
    int meshes = 0;
    std::vector<std::string> cold;
    // The check runs inside the announcement itself. After the load the car may already have been
    // drawn, and a draw would upload what was missing and hide the fault.
    spawner->carSpawned.Add([&](CarAnimated* car) {
        if (!car) {
            return;
        }
        // The argument includes inactive objects, which is needed because the car is still hidden
        // when it is announced.
        for (auto* renderer : car->Owner().GetComponentsInChildren<engine::MeshRenderer>(true)) {
            auto* filter = renderer->Owner().GetComponent<engine::MeshFilter>();
            // A renderer without vertices has nothing to upload, so a missing handle there means
            // nothing.
            if (!filter || !filter->mesh || filter->mesh->positions.empty()) {
                continue;
            }
            ++meshes;
            // A null handle means the mesh has not reached the graphics context yet, so its first
            // draw would have to upload it.
            if (!filter->mesh->Gpu().handle) {
                cold.push_back("mesh of " + renderer->Owner().Name());
            }
            for (const auto& material : renderer->SharedMaterials()) {
                auto texture = material ? material->GetMainTexture() : nullptr;
                if (texture && !texture->Gpu().handle) {
                    cold.push_back("texture of " + material->name);
                }
            }
        }
    });
    spawner->LoadCar(Aster);
    ASSERT_TRUE(RunLoad()) << "the load ends";
    ASSERT_EQ(spawned.size(), 1u);
    ASSERT_NE(spawned[0], nullptr) << "the car arrives";
    // Keeps the next check honest: with no meshes visited, the list of cold resources would be
    // empty as well.
    EXPECT_GT(meshes, 0) << "the sample car has meshes";
    EXPECT_TRUE(cold.empty()) << "nothing of the announced car waits for its first draw to upload; cold: " << (cold.empty() ? "" : cold.front());
}

// The car waits hidden for its warm-up across frames; if something else
// destroys it meanwhile, the load reports no car and keeps the good bundle.
TEST_F(SampleSpawnerFixture, ACarDestroyedWhileItWarmsUpIsAnnouncedAsNone)
{
    if (!engine::InstallPlatformRenderer(d.world, { .headless = true, .width = 64, .height = 48, .msaaSamples = 1, .shadowMapSize = 0 })) {
        GTEST_SKIP() << "EGL/OpenGL 3.3 could not be initialised headless";
    }
    InstallSample(Aster, false);
    spawner->LoadCar(Aster);
    // Inactive objects are searched too, since the car is hidden while it warms up. This stops at
    // the first frame in which it exists, before it is announced.
    ASSERT_TRUE(RunUntil([this] { return d.world.FindObjectOfType<CarAnimated>(true) != nullptr; })) << "the car is instantiated";
    ASSERT_TRUE(spawned.empty()) << "the car is not announced before its warm-up ends";
    d.world.Destroy(d.world.FindObjectOfType<CarAnimated>(true)->Owner());
    // Carries out the destruction at once, so that the routine finds the car already gone when it
    // resumes on the next step.
    d.world.ProcessDestroyQueue();
    ASSERT_TRUE(RunLoad()) << "the load ends";
    ASSERT_EQ(spawned.size(), 1u) << "carSpawned fires exactly once";
    EXPECT_EQ(spawned[0], nullptr) << "a car that went is not announced";
    EXPECT_TRUE(Logged("[CarSpawner] Car removed before it was shown : " + Aster)) << "the lost car is logged";
    EXPECT_FALSE(spawner->isLoading) << "the spawner accepts the next car";
    EXPECT_TRUE(spawner->loadedAssetBundles.empty()) << "no archive is held";
    // An announcement without a car normally goes with a deleted bundle, as in the bad bundle
    // tests. Here the file was not at fault, and deleting it would force a needless download.
    EXPECT_TRUE(fs::exists(CarFile(Aster))) << "the bundle was good and stays on disk";
    EXPECT_FALSE(fs::exists(CarFile(Aster + ".loading"))) << "the load ended and took its mark away";
}

// A bundle of several read chunks, scrambled by the packer, is unscrambled
// chunk by chunk as it is read: the car comes out only if every chunk
// boundary falls where the whole-stream key expects it.
TEST_F(SampleSpawnerFixture, ABundleOfSeveralChunksLoadsItsCar)
{
    const fs::path glb = fs::path(VORDI_BINARY_DIR) / "content/sample/models" / (Aster + ".glb");
    ASSERT_TRUE(fs::exists(glb)) << "the build generates the sample models: " << glb;
    // Stored padding takes the archive past two whole chunks and off the key's period.
    Bytes padding(2 * CarsSpawner::ReadChunkSize + 12345);
    for (size_t i = 0; i < padding.size(); ++i) {
        // A fixed multiplier spreads the index over the byte values, which gives varied padding
        // that is the same on each run.
        padding[i] = static_cast<std::uint8_t>((i * 2654435761u) >> 7);
    }
    Bytes bundle = engine::testing::MakeZip({ { Aster + ".glb", ReadBytes(glb), true }, { "padding.bin", padding, true } });
    // Anything longer than two chunks needs at least a third read, so two chunk boundaries are
    // crossed.
    ASSERT_GT(bundle.size(), 2 * CarsSpawner::ReadChunkSize) << "the bundle spans three reads";
    // The key byte for offset i is phrase[i % 22], counted from the start of the file. A reader
    // that restarted the key at each chunk would agree with this only if the chunk size were a
    // multiple of 22.
    tools::BundleScrambler::ScrambleInPlace(bundle, HalvexPortal::Crypto::passPhrase);
    WriteBytes(CarFile(Aster), bundle);

    spawner->LoadCar(Aster);
    ASSERT_TRUE(RunLoad()) << "the load ends";
    ASSERT_EQ(spawned.size(), 1u) << "carSpawned fires exactly once";
    ASSERT_NE(spawned[0], nullptr) << "the car comes out of the bundle read in chunks";
    EXPECT_EQ(spawned[0]->carId, Aster);
    EXPECT_TRUE(fs::exists(CarFile(Aster))) << "the good bundle stays on disk";
}

// A kill mid-load leaves the mark, so the mark must be on disk for the whole
// load, up to the frame after the car is announced.
TEST_F(SampleSpawnerFixture, ALoadKeepsItsBundleMarkedUntilTheShownCarHadAFrame)
{
    InstallSample(Aster, false);
    bool markedWhenAnnounced = false;
    // Looks for the mark during the announcement, because a check after the load could not tell
    // when it went away.
    spawner->carSpawned.Add([&](CarAnimated*) { markedWhenAnnounced = fs::exists(CarFile(Aster + ".loading")); });
    spawner->LoadCar(Aster);
    ASSERT_TRUE(RunUntil([this] { return spawner->isLoading; })) << "the load starts after its short wait";
    EXPECT_TRUE(fs::exists(CarFile(Aster + ".loading"))) << "the bundle is marked as soon as the load begins";
    ASSERT_TRUE(RunUntil([this] { return !spawned.empty(); })) << "the car is announced";
    EXPECT_TRUE(markedWhenAnnounced) << "announcing the car, whose listeners show it, is inside the marked load";
    // RunUntil has stopped on the announcement and no further frame has been stepped, so the mark
    // must still be there. RunLoad then gives the routine the frames it needs to end.
    EXPECT_TRUE(fs::exists(CarFile(Aster + ".loading"))) << "the shown car's first frame is still inside the marked load";
    ASSERT_TRUE(RunLoad()) << "the load ends";
    EXPECT_NE(spawned[0], nullptr) << "the car arrives";
    EXPECT_FALSE(fs::exists(CarFile(Aster + ".loading"))) << "the mark goes once the car had its frame";
}

// What a killed load leaves: the bundle with its mark. Loading it again would crash again.
TEST_F(SampleSpawnerFixture, ABundleWhoseLastLoadNeverEndedIsDeletedInsteadOfLoaded)
{
    InstallSample(Aster, true);
    // The mark is an empty file beside the bundle: that it exists is enough, whatever it holds.
    std::ofstream(CarFile(Aster + ".loading")).close();
    spawner->LoadCar(Aster);
    ASSERT_TRUE(RunLoad()) << "the load ends";
    ASSERT_EQ(spawned.size(), 1u) << "carSpawned fires exactly once";
    EXPECT_EQ(spawned[0], nullptr) << "no car comes of a bundle that took the last run down";
    // The bundle itself is a good sample, so only the mark can be the reason for refusing it. The
    // missing log entry shows that the decision falls before the archive is opened.
    EXPECT_FALSE(Logged("[CarSpawner] start bundle loading")) << "the bundle is not opened at all";
    EXPECT_TRUE(Logged("[CarSpawner] The last load of ")) << "the deletion is logged";
    EXPECT_FALSE(fs::exists(CarFile(Aster))) << "the bundle is deleted, so the card offers the download again";
    EXPECT_FALSE(fs::exists(CarFile(Aster + ".loading"))) << "its mark goes with it";
    EXPECT_FALSE(spawner->isLoading) << "the spawner accepts the next car";
}

TEST_F(SampleSpawnerFixture, ASecondRequestDuringALoadIsIgnored)
{
    InstallSample(Aster, false);
    InstallSample(Pico, false);
    spawner->LoadCar(Aster);
    // isLoading is not yet set when LoadCar returns, so the test waits for it and makes the second
    // request while a load is really under way.
    ASSERT_TRUE(RunUntil([this] { return spawner->isLoading; })) << "the load starts after its short wait";
    spawner->LoadCar(Pico);
    ASSERT_TRUE(RunLoad()) << "the load ends";
    // An accepted request logs this line at once, so its absence shows that the request was
    // dropped and not queued for later.
    EXPECT_FALSE(Logged("[CarSpawner] Try to instantiate car " + Pico)) << "the second request does nothing";
    ASSERT_EQ(spawned.size(), 1u) << "one car is announced";
    ASSERT_NE(spawned[0], nullptr) << "the first car arrives";
    EXPECT_EQ(spawned[0]->carId, Aster) << "it is the first car";
}

TEST_F(SampleSpawnerFixture, TheNextCarReplacesTheCarAndItsArchives)
{
    InstallSample(Aster, true);
    InstallSample(Pico, true);
    spawner->LoadCar(Aster);
    ASSERT_TRUE(RunLoad()) << "the first load ends";
    ASSERT_EQ(spawned.size(), 1u);
    // A Ref turns false once its object is destroyed, which lets the test ask about the first car
    // later; a raw pointer would be left dangling.
    engine::Ref<CarAnimated> first = spawned[0];
    ASSERT_NE(engine::AssetBundle::GetLoadedAssetBundle(Aster + "_textures"), nullptr) << "the first car's textures are loaded";

    // RunLoad waits for a non-empty record, so the first car's entry must go for it to wait for
    // the second announcement and for the count below to cover that load alone.
    spawned.clear();
    spawner->LoadCar(Pico);
    ASSERT_TRUE(RunLoad()) << "the second load ends";
    ASSERT_EQ(spawned.size(), 1u) << "the second load announces one car";
    ASSERT_NE(spawned[0], nullptr);
    EXPECT_EQ(spawned[0]->carId, Pico) << "the second car arrives";
    EXPECT_FALSE(first) << "the first car is destroyed";
    EXPECT_EQ(engine::AssetBundle::GetLoadedAssetBundle(Aster + "_textures"), nullptr) << "the first car's texture archive is unloaded";
    EXPECT_EQ(spawner->loadedAssetBundles.count(Aster + "_textures"), 0u) << "the spawner no longer holds it";
    EXPECT_EQ(spawner->currentCar.Get(), spawned[0]) << "the new car is current";
}

// Texture bundle.

// The download service in the world, without a network: its texture request
// keeps a present local copy and fails for a missing one.
class TextureSpawnerFixture : public SampleSpawnerFixture {
protected:
    void SetUp() override
    {
        SampleSpawnerFixture::SetUp();
        // A skip in the base SetUp returns from that function only, so without this check the
        // setup here would go on for a test that is not going to run.
        if (IsSkipped()) {
            return;
        }
        web = &d.world.CreateObject("WebServer").AddComponent<WebServer>();
        // Keeps each answer with its car id and error flag, so the tests can tell one successful
        // answer from a failure, a repeat or none.
        web->carTexturesReceived.Add([this](std::string carId, bool error) { textureAnswers.emplace_back(carId, error); });
    }
    WebServer* web { nullptr };
    std::vector<std::pair<std::string, bool>> textureAnswers;
};

TEST_F(TextureSpawnerFixture, AskedTexturesAreLoadedBesideTheCar)
{
    // With the texture file in place the service has a local copy to keep, so this request
    // succeeds without a network.
    InstallSample(Aster, true);
    spawner->LoadCar(Aster);
    ASSERT_TRUE(RunLoad()) << "the load ends";
    ASSERT_EQ(spawned.size(), 1u);
    ASSERT_NE(spawned[0], nullptr);
    EXPECT_TRUE(Logged("[CarSpawner] Download car textures : " + Aster)) << "the spawner asks the download service for the textures";
    ASSERT_EQ(textureAnswers.size(), 1u) << "the service answers once";
    EXPECT_FALSE(textureAnswers[0].second) << "the present local copy serves";
    EXPECT_FALSE(spawner->waitingDownloadTextures) << "the spawner stopped waiting";
    ASSERT_NE(spawned[0]->texsBundle, nullptr) << "the car receives the texture archive";
    EXPECT_EQ(spawned[0]->texsBundle->Name(), Aster + "_textures");
    // The texture archive is not scrambled and can be opened by its file address, unlike the model
    // bundle, which has to be unscrambled as it is read.
    EXPECT_TRUE(Logged("Load asset from : file://")) << "the plain archive is opened from its local file";
}

TEST_F(TextureSpawnerFixture, AFailedTextureDownloadLeavesTheCarWithoutTextures)
{
    // Leaving out the texture file is what makes the request fail: there is no local copy and no
    // network to fetch one.
    InstallSample(Aster, false);
    spawner->LoadCar(Aster);
    ASSERT_TRUE(RunLoad()) << "the load ends";
    ASSERT_EQ(spawned.size(), 1u) << "the car is announced once";
    ASSERT_NE(spawned[0], nullptr) << "the car comes without its textures";
    ASSERT_EQ(textureAnswers.size(), 1u);
    EXPECT_TRUE(textureAnswers[0].second) << "the download failed";
    // If the flag were cleared only on success, the routine would go on waiting after an error and
    // the car would not be announced.
    EXPECT_FALSE(spawner->waitingDownloadTextures) << "the spawner stopped waiting whatever the error";
    EXPECT_FALSE(spawner->isLoadingBundle) << "the archive step is over";
    EXPECT_EQ(spawned[0]->texsBundle, nullptr) << "the car has no texture archive";
    // The model archive is released after instantiation and no texture archive came, so nothing is
    // left to hold.
    EXPECT_TRUE(spawner->loadedAssetBundles.empty()) << "the spawner holds no archive";
    EXPECT_TRUE(fs::exists(CarFile(Aster))) << "the model bundle is kept";
}

TEST_F(TextureSpawnerFixture, ATextureArchiveAlreadyLoadedIsReusedWithoutADownload)
{
    InstallSample(Aster, true);
    // Opens the archive outside the spawner, so it is loaded but absent from the spawner's own
    // list when the load begins.
    auto request = engine::AssetBundle::LoadFromFileAsync(CarFile(Aster + "_textures"));
    ASSERT_TRUE(RunUntil([&] { return request->isDone; })) << "the texture archive opens";
    ASSERT_NE(request->bundle, nullptr);
    spawner->LoadCar(Aster);
    ASSERT_TRUE(RunLoad()) << "the load ends";
    ASSERT_EQ(spawned.size(), 1u);
    ASSERT_NE(spawned[0], nullptr);
    // Compares the archive objects themselves: a second copy opened from the same file would have
    // the right name but fail here.
    EXPECT_EQ(spawned[0]->texsBundle, request->bundle) << "the car takes the archive already loaded";
    EXPECT_TRUE(Logged("[CarSpawner] Bundle textures already available " + Aster + "_textures")) << "the reuse is logged";
    EXPECT_FALSE(Logged("[CarSpawner] Download car textures")) << "no download is asked";
    EXPECT_TRUE(textureAnswers.empty()) << "the download service was not involved";
}

// Bad bundles on disk.

namespace {

// One way a bundle can be unusable, with what the test needs to set it up and the failure it
// should report.
struct BadBundle {
    const char* name;
    std::string carId;
    // Writes what lies on disk, from the sample bundles when needed.
    std::function<void(const fs::path& carsFolder)> prepare;
    // Cases built from a sample skip when the samples are missing; the others run without them.
    bool needsSamples;
    // False leaves the car component unregistered, which turns a good bundle into one whose model
    // has no car component.
    bool registerCar;
    // The archive itself is refused ("not loaded!"), not only its content.
    bool archiveRefused;
};

// GoogleTest finds this by its name and argument types and prints the case's name in its messages;
// without it the parameter would be printed as raw bytes.
void PrintTo(const BadBundle& bundle, std::ostream* os) { *os << bundle.name; }

Bytes Sample(const std::string& carId) { return ReadBytes(SampleCars() / carId); }

// The cases go from a missing file to a valid archive with the wrong content. The first seven fail
// when the archive is opened. The last two open properly and fail later: one holds another car's
// model, the other a model that gets no car component. The garbage of exactly one chunk puts the
// end of the file on a read boundary, where the next read finds nothing.
std::vector<BadBundle> BadBundles()
{
    const std::string id = "Vordi_Broken_2025";
    return {
        { "Missing", id, [](const fs::path&) {}, false, true, true },
        { "Empty", id, [id](const fs::path& cars) { WriteBytes(cars / id, {}); }, false, true, true },
        { "Garbage", id,
            [id](const fs::path& cars) {
                // Computed noise instead of random bytes, so a failure can be repeated with the
                // same file.
                Bytes noise(5000);
                for (size_t i = 0; i < noise.size(); ++i) {
                    noise[i] = static_cast<std::uint8_t>((i * 2654435761u) >> 13);
                }
                WriteBytes(cars / id, noise);
            },
            false, true, true },
        { "ExactlyOneChunkOfGarbage", id, [id](const fs::path& cars) { WriteBytes(cars / id, Bytes(CarsSpawner::ReadChunkSize, 0x5A)); }, false, true, true },
        { "Truncated", Aster,
            [](const fs::path& cars) {
                Bytes bytes = Sample(Aster);
                // A zip archive keeps its central directory at the end, so cutting the file in
                // half removes it while the beginning still looks right.
                bytes.resize(bytes.size() / 2);
                WriteBytes(cars / Aster, bytes);
            },
            true, true, true },
        { "WrongPassPhrase", Aster,
            [](const fs::path& cars) {
                // Scrambling undoes itself, so this first call gives the plain archive, which is
                // then scrambled with another phrase. That phrase also has 22 characters, so the
                // two differ in their characters and not in their period.
                Bytes plain = HalvexPortal::Crypto::EncryptBasic(Sample(Aster));
                WriteBytes(cars / Aster, XorWith(plain, "Another-phrase-22-char"));
            },
            true, true, true },
        { "StoredUnscrambled", Aster,
            [](const fs::path& cars) { WriteBytes(cars / Aster, HalvexPortal::Crypto::EncryptBasic(Sample(Aster))); },
            true, true, true },
        { "AnotherCarsModel", id, [id](const fs::path& cars) { WriteBytes(cars / id, Sample(Pico)); }, true, true, false },
        { "ModelWithoutCarComponent", Aster, [](const fs::path& cars) { WriteBytes(cars / Aster, Sample(Aster)); }, true, false, false },
    };
}

}

// Builds on SpawnerFixture and not on SampleSpawnerFixture, whose SetUp would skip the cases that
// need no samples and register the car component for the case that must do without it.
class BadBundleTest : public SpawnerFixture, public ::testing::WithParamInterface<BadBundle> { };

TEST_P(BadBundleTest, FailsCleanlyAnnouncingNoCarAndDeletesTheFile)
{
    const BadBundle& c = GetParam();
    if (c.needsSamples && !HasSampleCars()) {
        GTEST_SKIP() << "no sample bundles in " << SampleCars() << " (build the vordi-sample-cars target first)";
    }
    if (c.registerCar) {
        CarAnimated::Register(d.world);
    }
    fs::create_directories(CarFile(c.carId).parent_path());
    // Hands over the cars folder, not the file, because each case writes its own file name into
    // it, or writes nothing at all.
    c.prepare(CarFile("").parent_path());
    spawner->LoadCar(c.carId);
    ASSERT_TRUE(RunLoad()) << c.name << ": the load ends";

    ASSERT_EQ(spawned.size(), 1u) << c.name << ": carSpawned fires exactly once";
    EXPECT_EQ(spawned[0], nullptr) << c.name << ": the event carries no car";
    // This message belongs to the load as a whole and is expected in each case, whichever step
    // failed.
    EXPECT_TRUE(Logged("[CarSpawner] Object not loaded!")) << c.name << ": the failure is logged";
    // Comparing with the flag checks both directions: the message must appear for a refused
    // archive and be absent otherwise. The fragment does not match the "Object not loaded!" line
    // above, where another word follows the bracket.
    EXPECT_EQ(Logged("[CarSpawner] not loaded!"), c.archiveRefused) << c.name << ": the archive step reports only its own failures";
    EXPECT_FALSE(fs::exists(CarFile(c.carId))) << c.name << ": the bad bundle is deleted so the download is offered again";
    EXPECT_FALSE(fs::exists(CarFile(c.carId + ".loading"))) << c.name << ": a clean failure leaves no load mark";
    EXPECT_FALSE(spawner->isLoading) << c.name << ": the spawner accepts the next car";
    EXPECT_FALSE(spawner->isLoadingBundle) << c.name << ": the archive step is over";
    EXPECT_TRUE(spawner->loadedAssetBundles.empty()) << c.name << ": no archive is held";
    EXPECT_EQ(engine::AssetBundle::GetLoadedAssetBundle(c.carId), nullptr) << c.name << ": no archive stays loaded";
    // Gives a destruction requested during the failed load a frame to take effect before the scene
    // is searched.
    d.Step();
    EXPECT_EQ(d.world.FindObjectOfType<CarAnimated>(true), nullptr) << c.name << ": no car is left in the scene";
    EXPECT_FALSE(spawner->currentCar) << c.name << ": there is no current car";
}

// The case name becomes part of the test name, so it has to be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(CarsSpawner, BadBundleTest, ::testing::ValuesIn(BadBundles()),
    [](const ::testing::TestParamInfo<BadBundle>& info) { return std::string(info.param.name); });

TEST_F(SpawnerFixture, ACarIdThatLeavesTheBundleFolderIsRefusedAndTouchesNothing)
{
    const fs::path outside = app->BundlesFolder() / "escape";
    // Lies exactly where the id leads: from the cars folder, "../escape" is this file. A failed
    // load deletes its bundle, so an id used unchecked would delete it.
    WriteBytes(outside, { 1, 2, 3 });
    spawner->LoadCar("../escape");
    ASSERT_TRUE(RunLoad()) << "the load ends";
    ASSERT_EQ(spawned.size(), 1u) << "carSpawned fires exactly once";
    // A refused id is still announced, so a listener waiting for the load gets its answer.
    EXPECT_EQ(spawned[0], nullptr) << "no car comes of a refused id";
    EXPECT_TRUE(fs::exists(outside)) << "no file outside the cars folder is deleted";
}

// Driving.

TEST_F(SampleSpawnerFixture, TheSampleCarDrivesOnItsWheelsOverItsTerrain)
{
    CarAnimated* car = ShowAsterAtTheOrigin();
    ASSERT_NE(car, nullptr) << "the sample car loads";
    // The driving parts are used without further checks below, so a car that lacks one of them has
    // to stop the test here.
    ASSERT_TRUE(car->carController && car->carUserControl && car->rb && car->carDrivingTerrain) << "the sample car brings its driving parts";
    EXPECT_FALSE(car->carDrivingTerrain->Owner().ActiveInHierarchy()) << "the showroom shows no terrain";
    car->ActivateDriving(true);
    // As a child of the car the terrain would move along with it, and the wheels would make no way
    // over the ground.
    EXPECT_NE(car->carDrivingTerrain->Owner().Parent(), &car->Owner()) << "driving takes the terrain out from under the car";
    // Lets the car drop onto its springs and come to rest first, so that the distance measured
    // later starts from a settled position.
    d.StepSeconds(2.0f);
    const engine::Vec3 rest = car->GetTransform().Position();
    EXPECT_NEAR(rest.y, 0.0f, 0.05f) << "the car settles on its springs with its tyres on the ground";
    for (const auto& wheel : car->carController->m_WheelColliders) {
        ASSERT_TRUE(wheel) << "four wheel colliders";
        EXPECT_TRUE(wheel->IsGrounded()) << "each wheel stands on a tile";
    }
    auto& input = *car->carUserControl;
    // From here on the test writes accel and brake itself, and these values drive the car instead
    // of a user's input.
    input.animatorControlled = true;
    input.accel = 1.0f;
    d.StepSeconds(3.0f);
    const engine::Vec3 moved = car->GetTransform().Position() - rest;
    // Projecting the movement on the car's forward direction leaves sideways drift out and makes
    // the root's turn irrelevant. Ten units in three seconds means an average of more than 3.3 per
    // second from a standstill.
    EXPECT_GT(glm::dot(moved, car->GetTransform().Forward()), 10.0f) << "three seconds of throttle drive the car forward";
    EXPECT_GT(car->carController->CurrentSpeed(), 15.0f) << "and up to speed";
    EXPECT_NEAR(car->GetTransform().Position().y, 0.0f, 0.1f) << "on its wheels all the way";
    EXPECT_GT(car->carDrivingTerrain->tiles.size(), 20u) << "the terrain lays tiles around the car";

    ASSERT_NE(car->brakeLight.Get(), nullptr) << "the sample car has a brake light";
    // Braking is given as a negative value, with -1 as the test's full brake and 0 as released.
    // One step is enough for the light to follow.
    input.brake = -1.0f;
    d.Step();
    EXPECT_FLOAT_EQ(car->brakeLight->intensity, 3.0f) << "braking lights the brake light at 3";
    input.brake = 0.0f;
    d.Step();
    EXPECT_FLOAT_EQ(car->brakeLight->intensity, 0.02f) << "released, it glows at 0.02";

    // Taken after the drive, when the car is more than ten units from where it started. Hiding the
    // terrain and showing it again must give back this exact position, so the comparison has no
    // tolerance.
    const engine::Vec3 placed = car->carDrivingTerrain->GetTransform().Position();
    car->ActivateDriving(false);
    EXPECT_FALSE(car->carDrivingTerrain->Owner().ActiveInHierarchy()) << "leaving the drive hides the terrain";
    car->ActivateDriving(true);
    EXPECT_EQ(car->carDrivingTerrain->GetTransform().Position(), placed) << "driving again puts the terrain in the same place";
}

// Each tyre rides on its spring: in the studio it sits where the model was
// made, and while driving it stays on its wheel as the springs work.
TEST_F(SampleSpawnerFixture, TheSampleCarsTyresRideOnTheirSprings)
{
    CarAnimated* car = ShowAsterAtTheOrigin();
    ASSERT_NE(car, nullptr) << "the sample car loads";
    ASSERT_TRUE(car->carController) << "the sample car brings its controller";
    auto& wheels = *car->carController;
    // Returns two height differences for a wheel: the tyre against its rest position, which is the
    // spring's travel, and the tyre against its follower, which should stay near zero. With the
    // rest at 0.35 and both tyre and follower at 0.33, they are -0.02 and 0.
    auto gap = [&](std::size_t i) {
        // The follower's parent marks the wheel at rest; the follower is the wheel.
        const auto* mesh = wheels.m_WheelMeshes[i].Get();
        const auto* follower = wheels.m_WheelPhysics[i].Get();
        return std::pair { mesh->GetTransform().Position().y - follower->Parent()->GetTransform().Position().y,
            mesh->GetTransform().Position().y - follower->GetTransform().Position().y };
    };
    for (std::size_t i = 0; i < 4; ++i) {
        ASSERT_TRUE(wheels.m_WheelMeshes[i] && wheels.m_WheelPhysics[i]) << "wheel " << i << " has its mesh and follower";
        // Measured before driving starts: the car is shown and has had one step, but its springs
        // should not have moved the tyres yet.
        EXPECT_NEAR(gap(i).first, 0.0f, 1e-3f) << "wheel " << i << " sits at its rest in the studio";
    }
    car->ActivateDriving(true);
    auto& input = *car->carUserControl;
    input.animatorControlled = true;
    input.accel = 1.0f;
    float travelled = 0.0f;
    for (int frame = 0; frame < 150; ++frame) {
        d.Step();
        for (std::size_t i = 0; i < 4; ++i) {
            // Checked on each frame and not only at the end, because a tyre that follows late
            // would be off only while the springs are moving.
            EXPECT_NEAR(gap(i).second, 0.0f, 0.01f) << "wheel " << i << "'s tyre stays on its wheel at frame " << frame;
            // Keeps the largest movement in either direction, since a spring can be pressed
            // together or stretched.
            travelled = std::max(travelled, std::fabs(gap(i).first));
        }
    }
    // Without this, tyres and followers that both stayed frozen at rest would pass the check on
    // each frame.
    EXPECT_GT(travelled, 0.01f) << "the tyres move on their springs as the car settles and pulls away";
}

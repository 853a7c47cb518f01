/*
 * Drives the bundle loader from archive bytes to finished assets, covering refusals, name lookup,
 * caching, loads queued on a bundle still opening, the registry and unloading. Loading is
 * asynchronous, so the fixture's helpers start a request, step the driver until it is done and
 * hand back the result, which lets most test bodies read as plain sequences. The registry is
 * reached through static functions and refuses a second bundle of a name already loaded, so a test
 * has to unload before it reuses a name. Reasons for a failure are checked through the world's
 * captured log, since the loader itself only gives back null.
 */
#include "engine/assets/AssetBundle.h"
#include "engine/assets/ModelAsset.h"
#include "engine/image/ImageCodec.h"
#include "engine/render/Texture2D.h"
#include "engine/testing/TestDriver.h"

#include "GlbWriter.h"
#include "TestArchives.h"
#include "WaitFor.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace engine;
using namespace engine::testing;

namespace {

// Makes a one-row image with four bytes of value 200 per pixel and encodes it as PNG. The width is
// the part a test can recognise after loading: Png(4) fills 16 bytes and comes back as a texture
// with Width() 4.
std::vector<uint8_t> Png(int width)
{
    Image img;
    img.width = width;
    img.height = 1;
    img.pixels.assign(static_cast<size_t>(width) * 4, 200);
    return ImageCodec::EncodePng(img);
}

class AssetBundleTest : public ::testing::Test {
protected:
    // The Contains checks search the captured lines, so capture is switched on before a test can
    // open its first bundle.
    AssetBundleTest() { driver.world.GetLog().SetCapture(true); }

    // Steps the driver until the open request is done and returns its bundle, which is null when
    // the open was refused. The request itself must not be null, because the wait reads isDone
    // through it.
    std::shared_ptr<AssetBundle> Wait(const std::shared_ptr<AssetBundleCreateRequest>& request)
    {
        EXPECT_TRUE(request) << "a load always gives a request";
        EXPECT_TRUE(StepUntilLoaded(driver, [&] { return request->isDone; })) << "the load finishes";
        return request->bundle;
    }
    // An empty name leaves the bundle to name itself, as CarBundle's does after its only model; a
    // name given here takes precedence.
    std::shared_ptr<AssetBundle> Open(std::vector<uint8_t> bytes, std::string name = {})
    {
        return Wait(AssetBundle::LoadFromMemoryAsync(std::move(bytes), std::move(name)));
    }
    // Blocks until the asset request is done and returns the asset by value. A failed load is not
    // an error here: the result then tests false, which the callers expecting nothing rely on.
    LoadedAsset Load(AssetBundle& bundle, const std::string& name, AssetType type = AssetType::Any)
    {
        auto request = bundle.LoadAssetAsync(name, type);
        EXPECT_TRUE(StepUntilLoaded(driver, [&] { return request->isDone; })) << "the asset load finishes";
        return request->asset;
    }

    // One model, one texture and one file that is neither. The single model matters: a bundle
    // opened from these bytes without a name takes the model's name, and the registry test looks
    // it up by that name.
    std::vector<uint8_t> CarBundle()
    {
        return MakeZip({ { "models/Vordi_Aster_2025.glb", TriangleGlb("Vordi_Aster_2025") },
                         { "textures/Body_Paint.png", Png(4), true },
                         { "readme.txt", Bytes("not an asset") } });
    }

    // gtest builds the fixture anew for each test, so a test begins with its own driver and that
    // driver's world.
    TestDriver driver;
};

}

TEST_F(AssetBundleTest, BadArchivesGiveANullBundleAndALogLine)
{
    // A zip ends with the record that locates its directory, so the first half of this archive,
    // used below as the truncated case, has lost it.
    const auto good = MakeZip({ { "Car.glb", std::vector<uint8_t>(4096, 7) } });
    auto oversized = MakeZip({ { "Car.glb", Bytes("small") } });
    // The entry's data is just the word small, but its declared size becomes 0x30000000 bytes, 768
    // MiB. The refusal therefore has to rest on the declared size and not on the data.
    DeclareSize(oversized, 0x30000000u);
    std::vector<ZipEntry> many;
    // The <= makes MaxEntries + 1 entries, the smallest count above the limit.
    for (int i = 0; i <= static_cast<int>(AssetBundle::MaxEntries); ++i) {
        many.push_back({ "t" + std::to_string(i) + ".png", Bytes("x") });
    }
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* expected;
    };
    // The mid-path entry shows why the start of a name is not enough to judge it:
    // textures/../../evil.png goes down one level and up two, so it ends one level above the root.
    const std::vector<Case> cases = {
        { "zero bytes", {}, "[AssetBundle] Not an archive: no bytes" },
        { "not a zip", Bytes("this is plain text, not an archive at all"), "[AssetBundle] Not a valid archive" },
        { "truncated zip", std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(good.size() / 2)), "[AssetBundle] Not a valid archive" },
        { "entry climbing out", MakeZip({ { "../evil.png", Bytes("x") } }), "[AssetBundle] Refused entry name: ../evil.png" },
        { "entry climbing out mid-path", MakeZip({ { "textures/../../evil.png", Bytes("x") } }), "[AssetBundle] Refused entry name" },
        { "absolute entry", MakeZip({ { "/etc/evil.png", Bytes("x") } }), "[AssetBundle] Refused entry name: /etc/evil.png" },
        { "oversized declared entry", oversized, "[AssetBundle] Entry too large: Car.glb" },
        { "too many entries", MakeZip(many), "[AssetBundle] Too many entries" },
    };
    for (const auto& c : cases) {
        // Without this, a line logged by an earlier case could satisfy a later one: the plain text
        // and the truncated zip expect the same message.
        driver.world.GetLog().ClearCaptured();
        auto bundle = Open(c.bytes);
        EXPECT_FALSE(bundle) << c.name << ": no bundle comes out";
        EXPECT_TRUE(driver.world.GetLog().Contains(c.expected)) << c.name << ": the log says " << c.expected;
    }
    EXPECT_TRUE(AssetBundle::GetAllLoadedAssetBundles().empty()) << "refused archives are never registered";
}

TEST_F(AssetBundleTest, ListsAndLoadsModelsAndTextures)
{
    auto bundle = Open(CarBundle());
    ASSERT_TRUE(bundle);
    EXPECT_EQ(bundle->Name(), "Vordi_Aster_2025") << "from memory without a name, the bundle takes its only model's name";
    EXPECT_EQ(bundle->GetAllAssetNames(), (std::vector<std::string> { "Vordi_Aster_2025", "Body_Paint" })) << "asset names are file names without extension; other files are not assets";

    auto model = Load(*bundle, "Vordi_Aster_2025");
    ASSERT_TRUE(model.model) << "the .glb loads as a model";
    EXPECT_FALSE(model.texture);
    // TriangleGlb writes this name into the root node, so the check reads it from the parsed model
    // and not from the entry's file name.
    EXPECT_EQ(model.model->nodes.at(0).name, "Vordi_Aster_2025");

    auto texture = Load(*bundle, "Body_Paint", AssetType::Texture);
    ASSERT_TRUE(texture.texture) << "the .png loads as a texture";
    EXPECT_EQ(texture.texture->name, "Body_Paint");
    EXPECT_EQ(texture.texture->Width(), 4);

    // The shared pointers are compared, not the contents. A texture decoded again would have the
    // same name and width but another address, as the first one is still held here.
    EXPECT_EQ(Load(*bundle, "Body_Paint").texture, texture.texture) << "a second load gives the cached texture";
    EXPECT_EQ(Load(*bundle, "body_paint").texture, texture.texture) << "names match whatever their letter case";
    EXPECT_FALSE(Load(*bundle, "Body_Paint", AssetType::Model)) << "asking for the wrong type finds nothing";
}

TEST_F(AssetBundleTest, AMissingAssetIsLoggedAndGivesNothing)
{
    auto bundle = Open(MakeZip({ { "Other_Car.glb", TriangleGlb("Other_Car") } }));
    ASSERT_TRUE(bundle);
    // LoadAssetAsync is called directly because Load would step the driver, and then nothing would
    // show whether the request was already done on return.
    auto request = bundle->LoadAssetAsync("Vordi_Aster_2025");
    EXPECT_TRUE(request->isDone) << "a name the bundle lacks is answered at once";
    EXPECT_FALSE(request->asset);
    EXPECT_TRUE(driver.world.GetLog().Contains("[AssetBundle] No asset Vordi_Aster_2025 in bundle Other_Car"));
}

TEST_F(AssetBundleTest, AnAssetAskedOfAnOpeningBundleLoadsWithIt)
{
    // No step is taken between these two calls, so the asset is asked for while the bundle is
    // still opening. The wait below is on the load alone, which is what makes the later check of
    // open->isDone a test of their order.
    auto open = AssetBundle::LoadFromMemoryAsync(CarBundle(), "Vordi_Aster_2025");
    auto load = open->LoadAssetAsync("Vordi_Aster_2025", AssetType::Model);
    EXPECT_FALSE(load->isDone) << "the load waits for the open";
    ASSERT_TRUE(StepUntilLoaded(driver, [&] { return load->isDone; })) << "the load finishes";
    EXPECT_TRUE(open->isDone) << "the open is answered no later than the load that follows it";
    ASSERT_TRUE(open->bundle);
    ASSERT_TRUE(load->asset.model) << "the model loads straight after the open";
    EXPECT_EQ(Load(*open->bundle, "Vordi_Aster_2025").model, load->asset.model) << "the bundle caches what was loaded with it";
    const auto texture = Load(*open->bundle, "Body_Paint").texture;
    ASSERT_TRUE(texture);
    // The texture is read from the new request without a step in between, so this passes only when
    // a cached asset is answered immediately.
    EXPECT_EQ(open->LoadAssetAsync("Body_Paint")->asset.texture, texture) << "asked once the open is done, it is the bundle's own load, cache and all";
}

TEST_F(AssetBundleTest, AnAssetAskedOfAFailingOpenGivesNothingAndALogLine)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> archive;
        const char* asset;
        const char* logged;
    };
    // A queued load can come to nothing at three points: the archive does not open, the opened
    // bundle lacks the name, or the entry is found but does not import.
    const std::vector<Case> cases = {
        { "refused archive", Bytes("not a zip at all"), "Vordi_Aster_2025", "[AssetBundle] Not a valid archive" },
        { "asset the bundle lacks", MakeZip({ { "Other_Car.glb", TriangleGlb("Other_Car") } }), "Vordi_Aster_2025",
          "[AssetBundle] No asset Vordi_Aster_2025 in bundle Other_Car" },
        { "damaged model", MakeZip({ { "Broken.glb", Bytes("glTF but not really, just some bytes here") } }), "Broken", "[GltfImporter] Broken: " },
    };
    for (const auto& c : cases) {
        auto open = AssetBundle::LoadFromMemoryAsync(c.archive);
        auto load = open->LoadAssetAsync(c.asset);
        ASSERT_TRUE(StepUntilLoaded(driver, [&] { return load->isDone; })) << c.name << ": the load finishes";
        EXPECT_FALSE(load->asset) << c.name << ": nothing is loaded";
        EXPECT_TRUE(driver.world.GetLog().Contains(c.logged)) << c.name << ": the log says why";
        // The refused archive leaves no bundle. The other two do open, and are unloaded so that
        // they do not stay registered into the next case.
        if (open->bundle) {
            open->bundle->Unload(true);
        }
    }
}

TEST_F(AssetBundleTest, ADamagedModelEntryFailsItsLoadOnly)
{
    // The damage is inside one entry's contents and the archive around it is well formed, so it
    // shows up when that entry is loaded and not at the open.
    auto bundle = Open(MakeZip({ { "Broken.glb", Bytes("glTF but not really, just some bytes here") }, { "Fine.png", Png(2) } }));
    ASSERT_TRUE(bundle) << "the archive itself is fine";
    EXPECT_FALSE(Load(*bundle, "Broken")) << "the damaged model gives nothing";
    EXPECT_TRUE(driver.world.GetLog().Contains("[GltfImporter] Broken: ")) << "and says why";
    EXPECT_TRUE(Load(*bundle, "Fine")) << "the other assets still load";
}

TEST_F(AssetBundleTest, RegistryKnowsLoadedBundlesUntilUnload)
{
    auto bundle = Open(CarBundle());
    ASSERT_TRUE(bundle);
    EXPECT_EQ(AssetBundle::GetLoadedAssetBundle("Vordi_Aster_2025"), bundle) << "a loaded bundle is found by name";
    EXPECT_EQ(AssetBundle::GetAllLoadedAssetBundles().size(), 1u);

    // The first bundle is still loaded and both take their name from the same model, so the names
    // collide although the caller gave none.
    EXPECT_FALSE(Open(CarBundle())) << "a second bundle of the same name is refused";
    EXPECT_TRUE(driver.world.GetLog().Contains("[AssetBundle] A bundle named Vordi_Aster_2025 is already loaded"));

    // The model is kept in a local before the unload, so the checks below can use it after the
    // bundle has let go.
    auto model = Load(*bundle, "Vordi_Aster_2025").model;
    bundle->Unload(false);
    EXPECT_FALSE(bundle->IsLoaded());
    EXPECT_FALSE(AssetBundle::GetLoadedAssetBundle("Vordi_Aster_2025")) << "unloading leaves the registry";
    ASSERT_TRUE(model);
    EXPECT_NO_FATAL_FAILURE(model->Instantiate(nullptr)) << "a model loaded before the unload stays usable";
    EXPECT_FALSE(Load(*bundle, "Vordi_Aster_2025")) << "an unloaded bundle loads nothing more";

    EXPECT_TRUE(Open(CarBundle())) << "after the unload the same bundle opens again";
}

TEST_F(AssetBundleTest, OpensFromAFileNamedAfterIt)
{
    // The name has no extension, and the whole file name is expected back as the bundle's name.
    const auto path = driver.DataFolder() / "Vordi_Aster_2025_textures";
    {
        // The inner scope closes the stream, which flushes the bytes to disk before the load reads
        // the file.
        std::ofstream out(path, std::ios::binary);
        const auto bytes = MakeZip({ { "Body_Paint.png", Png(8) } });
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    auto bundle = Wait(AssetBundle::LoadFromFileAsync(path));
    ASSERT_TRUE(bundle);
    EXPECT_EQ(bundle->Name(), "Vordi_Aster_2025_textures") << "a file's bundle is named after the file";
    EXPECT_EQ(Load(*bundle, "Body_Paint").texture->Width(), 8);

    EXPECT_FALSE(Wait(AssetBundle::LoadFromFileAsync(driver.DataFolder() / "missing"))) << "a missing file gives no bundle";
    EXPECT_TRUE(driver.world.GetLog().Contains("[AssetBundle] Cannot read "));
}

TEST_F(AssetBundleTest, UnloadUnusedAssetsReleasesOnlyWhatNobodyHolds)
{
    auto bundle = Open(MakeZip({ { "A.png", Png(2) }, { "B.png", Png(3) } }), "Textures");
    ASSERT_TRUE(bundle);
    EXPECT_EQ(bundle->Name(), "Textures") << "a given name wins";
    // This shared pointer is the outside owner that has to keep A from being released.
    auto held = Load(*bundle, "A").texture;
    // The loaded asset is a temporary that ends with this statement, and a weak pointer does not
    // own. From here on only the bundle's cache keeps B alive.
    std::weak_ptr<Texture2D> dropped = Load(*bundle, "B").texture;
    ASSERT_TRUE(held);
    ASSERT_FALSE(dropped.expired()) << "the bundle's cache keeps a loaded texture";

    // The return value counts the released assets: A has an owner outside the cache and stays, B
    // has none and goes, which gives 1.
    EXPECT_EQ(AssetBundle::UnloadUnusedAssets(), 1) << "only the texture nobody holds is released";
    EXPECT_TRUE(dropped.expired()) << "and it is gone";
    EXPECT_EQ(Load(*bundle, "A").texture, held) << "the held one is still the cached one";
}

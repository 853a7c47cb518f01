/*
 * Builds small zip archives in memory, passes them to the settings manager and checks what ends up
 * on disk and in the captured log. Zip produces the archive bytes, Read fetches an unpacked file,
 * and the fixture supplies the world, its data folder and the target folder. The first three tests
 * call UnpackConfigFolder directly. The next two add the component to an object and look at what
 * its start-up leaves behind, and the last one reads the touch display from an ini file.
 */
#include "Tracking/ZevraSettingsManager.h"

#include "Tracking/HalvexPortal/Scripts/Data/AppConfiguration.h"
#include "Tracking/HalvexPortal/Scripts/Data/PortalConfiguration.h"

#include "engine/core/SceneObject.h"
#include "engine/testing/TestDriver.h"

#include <gtest/gtest.h>

#include <zip.h> // building test archives

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

using Orvalis::Data::AppConfiguration;
using Orvalis::Data::PortalConfiguration;
namespace fs = std::filesystem;

// An archive of these entries in this order; a name ending in "/" is a folder.
// libzip stores the names as given, hostile ones included.
std::vector<std::uint8_t> Zip(const std::vector<std::pair<std::string, std::string>>& entries)
{
    zip_error_t err;
    zip_error_init(&err);
    zip_source_t* out = zip_source_buffer_create(nullptr, 0, 0, &err);
    // Takes an extra reference, because zip_close gives up the archive's own one. Without it the
    // buffer would be gone before the finished bytes are read back.
    zip_source_keep(out);
    zip_t* z = zip_open_from_source(out, ZIP_TRUNCATE, &err);
    for (const auto& [name, data] : entries) {
        if (!name.empty() && name.back() == '/') {
            zip_dir_add(z, name.c_str(), ZIP_FL_ENC_UTF_8);
            continue;
        }
        // libzip reads this buffer only in zip_close and then releases it with free, as the last
        // argument of zip_source_buffer asks, so it has to come from malloc. The extra byte keeps
        // the request above zero for an entry without data, where malloc could return null.
        char* copy = static_cast<char*>(std::malloc(data.size() + 1));
        std::memcpy(copy, data.data(), data.size());
        zip_source_t* src = zip_source_buffer(z, copy, data.size(), 1);
        // With ZIP_FL_OVERWRITE a name listed twice replaces the earlier entry instead of failing,
        // so the archive holds the later data once.
        zip_file_add(z, name.c_str(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    }
    // The archive is written into the buffer source only at this point, so measuring and reading
    // must come after it. The seek to the end gives the size, and the seek back lets the read
    // start at the first byte.
    zip_close(z);
    zip_source_open(out);
    zip_source_seek(out, 0, SEEK_END);
    auto size = static_cast<size_t>(zip_source_tell(out));
    zip_source_seek(out, 0, SEEK_SET);
    std::vector<std::uint8_t> bytes(size);
    zip_source_read(out, bytes.data(), size);
    zip_source_close(out);
    // Releases the reference taken by zip_source_keep, which frees the buffer now that the bytes
    // have been copied.
    zip_source_free(out);
    zip_error_fini(&err);
    return bytes;
}

// A file that is missing or cannot be opened reads as an empty string, so comparing with non-empty
// text also proves that the file exists.
std::string Read(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

struct ZevraSettingsManagerTest : ::testing::Test {
    engine::TestDriver d;
    // Initialised after the driver, whose data folder it needs. Only the path is formed here; the
    // folder itself is left for the unpacking to create.
    fs::path root { d.DataFolder() / "unpack" };

    ZevraSettingsManagerTest() { d.world.GetLog().SetCapture(true); }

    // Compares whole lines, so a log text that differs by one character does not count.
    bool Logged(const std::string& line)
    {
        auto lines = d.world.GetLog().CapturedLines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
};

}

TEST_F(ZevraSettingsManagerTest, UnpacksFoldersAndNestedFilesInArchiveOrder)
{
    // No entry exists for "a/" or "a/b/", so the parents of c.txt can only come from the unpacking
    // itself.
    auto zip = Zip({ { "empty/", "" }, { "a/b/c.txt", "nested" }, { "top.ini", "[General]\n" } });
    ASSERT_TRUE(ZevraSettingsManager::UnpackConfigFolder(zip, root)) << "a sound archive unpacks";
    EXPECT_TRUE(fs::is_directory(root / "empty")) << "a folder entry makes the folder";
    EXPECT_EQ(Read(root / "a" / "b" / "c.txt"), "nested") << "a nested entry makes its parent folders and its file";
    EXPECT_EQ(Read(root / "top.ini"), "[General]\n") << "a top entry lands in the folder";
    EXPECT_TRUE(Logged("[ZevraSettingsManager] : Creating file a/b/c.txt")) << "each file is logged by its entry name";
}

TEST_F(ZevraSettingsManagerTest, AnEntryLeavingTheFolderStopsTheUnpacking)
{
    struct Case {
        const char* name;
        std::string hostile;
        fs::path escaped; // where the hostile entry would have landed
    };
    // The second case first goes down and then up: "sub" enters a folder, the first ".." returns
    // to the root and the second leaves it, which ends at "x" beside the root. A check of the
    // first path step alone would let it through.
    const Case cases[] = {
        { "a parent step", "../x", root.parent_path() / "x" },
        { "a parent step inside a path", "sub/../../x", root.parent_path() / "x" },
        { "an absolute path", "/abs/x", "/abs/x" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one data folder and one log, so what an earlier case left is removed
        // first. Otherwise an old file or line could decide the checks of the next case.
        fs::remove_all(root);
        fs::remove(root.parent_path() / "x");
        d.world.GetLog().ClearCaptured();
        // Good entries stand on both sides of the hostile one. This tells stopping at that entry
        // apart from refusing the whole archive beforehand and from skipping just the one entry.
        auto zip = Zip({ { "before/", "" }, { "before/one.txt", "1" }, { c.hostile, "evil" }, { "after.txt", "2" } });
        EXPECT_FALSE(ZevraSettingsManager::UnpackConfigFolder(zip, root)) << "the unpacking fails";
        EXPECT_TRUE(Logged("[ZevraSettingsManager] Unsecure file path in zip: " + c.hostile)) << "the refusal names the entry";
        EXPECT_EQ(Read(root / "before" / "one.txt"), "1") << "entries before the hostile one stay on disk";
        EXPECT_FALSE(fs::exists(c.escaped)) << "nothing is written outside the folder";
        EXPECT_FALSE(fs::exists(root / "after.txt")) << "entries after the hostile one are not written";
    }
}

TEST_F(ZevraSettingsManagerTest, DamagedArchiveFailsWithALine)
{
    // Eight bytes cannot be an archive, since the end record of a zip file alone takes 22.
    std::vector<std::uint8_t> junk { 'P', 'K', 3, 4, 0, 0, 1, 2 };
    EXPECT_FALSE(ZevraSettingsManager::UnpackConfigFolder(junk, root)) << "a damaged archive fails";
    EXPECT_TRUE(d.world.GetLog().Contains("[ZevraSettingsManager] Not a valid archive")) << "and says so";
}

TEST_F(ZevraSettingsManagerTest, FirstStartUnpacksTheShippedConfigurationFolder)
{
    // No frame is stepped afterwards, so the search for a configuration and the unpacking have to
    // happen while the component is being added.
    d.world.CreateObject("Settings").AddComponent<ZevraSettingsManager>();
    const fs::path folder = ZevraSettingsManager::GetConfigFolderPath();
    EXPECT_TRUE(Logged("[ZevraSettingsManager] : No Orvalis config file found, generating default config files in " + folder.string()))
        << "the first start says where it unpacks";

    auto portal = PortalConfiguration::GetConfig(folder / "Orvalis.config");
    ASSERT_TRUE(portal) << "the shipped Orvalis.config reads";
    // Copying the machine name of the first body tracker lets the comparison cover the rest of the
    // document. Both documents need at least one tracker for index 0 to be valid.
    auto standard = PortalConfiguration::StdConfig();
    // The standard document names the machine; the shipped one cannot.
    (*standard.BodyTrackers)[0].ComputerNameForUDP = (*portal->BodyTrackers)[0].ComputerNameForUDP;
    EXPECT_EQ(*portal, standard) << "the shipped Orvalis.config is the standard document";
    auto app = AppConfiguration::GetConfig(folder / "App.config");
    ASSERT_TRUE(app) << "the shipped App.config reads as an application configuration";
    EXPECT_FLOAT_EQ(app->FarPlane, 2000.0f) << "with the standard far plane";
}

TEST_F(ZevraSettingsManagerTest, AConfigurationFoundUpwardsMeansNothingIsWritten)
{
    // The app's data folder sits below the installation's own configuration.
    const fs::path inner = d.DataFolder() / "app";
    fs::create_directories(inner);
    // The world now looks from the inner folder while Orvalis.config is written one level above
    // it, so the manager finds it only by searching upwards.
    d.world.SetDataFolder(inner);
    ASSERT_TRUE(PortalConfiguration::GenerateStdConfig(d.DataFolder() / "Orvalis.config")) << "set-up";
    // Lists paths, not contents. The log file is left out because logging is checked separately,
    // and the sort is needed because directory iteration has no fixed order.
    auto listing = [&] {
        std::vector<fs::path> names;
        for (const auto& e : fs::recursive_directory_iterator(d.DataFolder())) {
            if (e.path().filename() != "showroom.log") {
                names.push_back(e.path());
            }
        }
        std::sort(names.begin(), names.end());
        return names;
    };
    // Taken after the set-up, so the inner folder and the generated configuration are in both
    // listings. The log is cleared for the same reason.
    const auto before = listing();
    d.world.GetLog().ClearCaptured();
    d.world.CreateObject("Settings").AddComponent<ZevraSettingsManager>();
    EXPECT_EQ(listing(), before) << "nothing is unpacked or written";
    EXPECT_FALSE(d.world.GetLog().Contains("[ZevraSettingsManager]")) << "nothing is logged";
}

TEST_F(ZevraSettingsManagerTest, TouchDisplayComesFromZevraIniWithoutCreatingIt)
{
    const fs::path ini = ZevraSettingsManager::GetConfigFilePath();
    EXPECT_EQ(ini, d.DataFolder() / "Zevra.ini") << "the file sits in the data folder";
    EXPECT_EQ(ZevraSettingsManager::GetTouchDisplayId(), 0) << "no file: display 0";
    EXPECT_FALSE(fs::exists(ini)) << "a lookup never creates the file";
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // next lookup. That lookup must read the file again, as a remembered 0 would fail the test.
    std::ofstream(ini) << "[General]\nTOUCH_DISPLAY_ID=1\n";
    EXPECT_EQ(ZevraSettingsManager::GetTouchDisplayId(), 1) << "the file's display";
}

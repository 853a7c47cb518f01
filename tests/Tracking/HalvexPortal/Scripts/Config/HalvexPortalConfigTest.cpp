#include "Tracking/HalvexPortal/Scripts/Config/HalvexPortalConfig.h"

#include "engine/testing/TestDriver.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using Orvalis::HalvexPortalConfig;
namespace fs = std::filesystem;

struct HalvexPortalConfigTest : ::testing::Test {
    engine::TestDriver d;
    fs::path top { d.DataFolder() / "install" };
    fs::path middle { top / "portal" };
    fs::path bottom { middle / "bin" };

    HalvexPortalConfigTest() { fs::create_directories(bottom); }

    static void Touch(const fs::path& p) { std::ofstream(p) << "<PortalConfiguration/>"; }
};

}

TEST_F(HalvexPortalConfigTest, ConfigFolderIsTheDataFolderWithASeparator)
{
    EXPECT_EQ(HalvexPortalConfig::GetOrvalisConfigFolderPath(), d.DataFolder().string() + "/") << "the data folder followed by the separator";
}

TEST_F(HalvexPortalConfigTest, FindsTheNearestFileFromTheFolderUpwards)
{
    struct Case {
        const char* name;
        std::vector<fs::path> files;
        fs::path start;
        std::string expected;
    };
    const Case cases[] = {
        { "in the folder itself", { bottom / "Orvalis.config", top / "Orvalis.config" }, bottom, (bottom / "Orvalis.config").string() },
        { "in the parent", { middle / "Orvalis.config" }, bottom, (middle / "Orvalis.config").string() },
        { "two levels up", { top / "Orvalis.config" }, bottom, (top / "Orvalis.config").string() },
        { "start given with a trailing separator", { middle / "Orvalis.config" }, bottom.string() + "/", (middle / "Orvalis.config").string() },
        { "a folder of that name is no file", {}, bottom, "" },
        { "only below the start", { bottom / "Orvalis.config" }, middle, "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& p : { bottom, middle, top }) {
            fs::remove_all(p / "Orvalis.config");
        }
        for (const auto& f : c.files) {
            Touch(f);
        }
        if (std::string(c.name) == "a folder of that name is no file") {
            fs::create_directory(bottom / "Orvalis.config");
        }
        EXPECT_EQ(HalvexPortalConfig::FindOrvalisConfFile(c.start), c.expected) << "the first file found going up";
    }
}

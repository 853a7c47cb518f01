#include "contentgen/ContentSource.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <functional>

#include <unistd.h> // getpid: one folder per test process

namespace {

const std::filesystem::path DataDir = std::filesystem::path(VORDI_SOURCE_DIR) / "tools/contentgen/data";

nlohmann::ordered_json ReadData(const std::string& name)
{
    std::ifstream in(DataDir / name);
    return nlohmann::ordered_json::parse(in);
}

// A copy of the real sources with one file edited, in a folder of its own.
class EditedSources {
public:
    EditedSources(const std::string& file, const std::function<void(nlohmann::ordered_json&)>& edit)
        : dir(std::filesystem::temp_directory_path() / ("contentgen-source-" + std::to_string(::getpid()) + "-" + std::to_string(counter++)))
    {
        std::filesystem::create_directories(dir);
        for (const char* name : { "translations.json", "paints.json", "catalogue.json" }) {
            auto doc = ReadData(name);
            if (file == name) {
                edit(doc);
            }
            std::ofstream(dir / name) << doc.dump(2);
        }
    }
    ~EditedSources() { std::filesystem::remove_all(dir); }

    std::filesystem::path dir;

private:
    static inline int counter = 0;
};

}

TEST(ContentSourceTest, TheSourcesInTheTreeLoad)
{
    std::string error;
    const auto source = tools::ContentSource::Load(DataDir, error);
    ASSERT_TRUE(source.has_value()) << "the checked-in sources are consistent: " << error;
    EXPECT_EQ(tools::ContentSource::LanguageCodes().size(), 25u) << "one code per language column";
    EXPECT_EQ(tools::ContentSource::LanguageCodes()[10], "ar") << "Arabic is column 10";
}

TEST(ContentSourceTest, InconsistentSourcesAreRefusedWithTheReason)
{
    struct Case {
        const char* file;
        std::function<void(nlohmann::ordered_json&)> edit;
        const char* named;
        const char* why;
    };
    const Case cases[] = {
        { "catalogue.json", [](auto& d) { d["cars"][0]["colors"].push_back("PICO_CORAL_RED/PICO_CLOUD_WHIT"); }, "PICO_CLOUD_WHIT",
          "a two-tone entry naming a paint that is not described" },
        { "catalogue.json", [](auto& d) { d["cars"][1]["punchLineTag"] = "[PUNCHLINE_ASTR]"; }, "[PUNCHLINE_ASTR]",
          "a punch line without a translation row" },
        { "catalogue.json", [](auto& d) { d["countries"][0]["cars"].push_back({ { "carId", "Vordi_Nova_2026" } }); }, "Vordi_Nova_2026",
          "a country offering a car the catalogue does not describe" },
        { "paints.json", [](auto& d) { d["paints"][0]["name"] = "[COLOR_NOWHERE]"; }, "[COLOR_NOWHERE]",
          "a paint name without a translation row" },
        { "paints.json", [](auto& d) { d["paints"][0]["baseColor"] = "#C7291"; }, "#C7291", "a colour that is not #RRGGBB" },
        { "paints.json", [](auto& d) { d["paints"][1]["key"] = "pico/white"; }, "pico/white", "a paint key unfit for a file name" },
        { "translations.json", [](auto& d) { d["rows"][0]["xx"] = "?"; }, "xx", "a language code the app does not know" },
        { "translations.json", [](auto& d) { d["rows"][1].erase("en"); }, "English", "a row without its English text" },
    };
    for (const auto& c : cases) {
        EditedSources sources(c.file, c.edit);
        std::string error;
        EXPECT_FALSE(tools::ContentSource::Load(sources.dir, error).has_value()) << c.why << " is refused";
        EXPECT_NE(error.find(c.named), std::string::npos) << c.why << ": the reason names " << c.named << " (got: " << error << ")";
    }
}

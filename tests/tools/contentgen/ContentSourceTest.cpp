/*
 * Checks the loading of the content sources: the tree's own files must load, ages in days must
 * turn into dates, and each inconsistent edit must be refused with a reason that names the
 * culprit. The edited cases work on a temporary copy of the real files with one file changed, so a
 * refusal can be traced to that change and the tree stays untouched. They address entries by
 * index, so they depend on the order and content of the real data.
 */
#include "contentgen/ContentSource.h"

#include "Vehicles/Content/IsoDateTime.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h> // getpid: one folder per test process

namespace {

const std::filesystem::path DataDir = std::filesystem::path(VORDI_SOURCE_DIR) / "tools/contentgen/data";

// ordered_json keeps the keys in file order when a copy is written back. A file that is absent or
// malformed makes parse throw, which fails the test.
nlohmann::ordered_json ReadData(const std::string& name)
{
    std::ifstream in(DataDir / name);
    return nlohmann::ordered_json::parse(in);
}

// A copy of the real sources with one file edited, in a folder of its own.
class EditedSources {
public:
    // file must be spelled as in the list below, relative to the data folder and with "offers/"
    // where it applies, because edit runs only on an exact match. The process id and the counter
    // give each copy a folder of its own, across processes and within one.
    EditedSources(const std::string& file, const std::function<void(nlohmann::ordered_json&)>& edit)
        : dir(std::filesystem::temp_directory_path() / ("contentgen-source-" + std::to_string(::getpid()) + "-" + std::to_string(counter++)))
    {
        // Creates the copy's root folder as well; an ofstream does not create folders, so this has
        // to come before the writing.
        std::filesystem::create_directories(dir / "offers");
        std::vector<std::string> names { "translations.json", "paints.json", "catalogue.json" };
        // Offers are taken from the folder itself, so one added to the tree is copied without a
        // change here.
        for (const auto& offer : std::filesystem::directory_iterator(DataDir / "offers")) {
            names.push_back("offers/" + offer.path().filename().string());
        }
        for (const auto& name : names) {
            auto doc = ReadData(name);
            if (file == name) {
                edit(doc);
            }
            // The stream is a temporary, closed at the end of the statement, so the file is
            // complete on disk before anything loads it.
            std::ofstream(dir / name) << doc.dump(2);
        }
    }
    // The folder goes with the object, so the object must stay in scope until Load has returned.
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
    // Columns count from 0, so this is the eleventh code.
    EXPECT_EQ(tools::ContentSource::LanguageCodes()[10], "ar") << "Arabic is column 10";
}

TEST(ContentSourceTest, AnAgeCountsBackFromTheDayOfGeneration)
{
    EditedSources sources("catalogue.json", [](auto& d) {
        d["cars"][0]["releasedDaysAgo"] = 0;
        d["cars"][1]["releasedDaysAgo"] = 366;
        // A car may have an age or a written date but not both, so the age is removed before
        // carRelease is set.
        d["cars"][2].erase("releasedDaysAgo");
        d["cars"][2]["carRelease"] = "2025-05-15T08:00:00Z";
        d["countries"][0]["cars"][0]["releasedDaysAgo"] = -30;
    });
    std::string error;
    const auto source = tools::ContentSource::Load(sources.dir, error);
    ASSERT_TRUE(source.has_value()) << error;
    using namespace std::chrono;
    // floor<days> drops the time of day, leaving midnight UTC, the same moment an age of 0 stands
    // for.
    const auto today = floor<days>(system_clock::now());
    auto day = [](const std::string& text) { return IsoDateTime::Parse(text); };
    EXPECT_EQ(day(source->cars[0].carRelease), DateTime { today }) << "an age of 0 is midnight UTC of the day of generation";
    EXPECT_EQ(day(source->cars[1].carRelease), DateTime { today - days { 366 } }) << "an age counts whole days back";
    EXPECT_EQ(source->cars[2].carRelease, "2025-05-15T08:00:00Z") << "a written date is kept as written";
    ASSERT_TRUE(source->countries[0].cars[0].carRelease.has_value()) << "a country entry may carry its own age";
    EXPECT_EQ(day(*source->countries[0].cars[0].carRelease), DateTime { today + days { 30 } }) << "a negative age is a release still to come";
    // Relies on the second car of the first country having no date in the real data, as no edit
    // above touches it.
    EXPECT_FALSE(source->countries[0].cars[1].carRelease.has_value()) << "a country entry without a date keeps the car's";
}

TEST(ContentSourceTest, InconsistentSourcesAreRefusedWithTheReason)
{
    // named is the text the error must contain, and why completes the failure message.
    struct Case {
        const char* file;
        std::function<void(nlohmann::ordered_json&)> edit;
        const char* named;
        const char* why;
    };
    // Each edit breaks one rule and leaves the rest of the data as it is. Some are near misses:
    // "PICO_CLOUD_WHIT" lacks its last letter, and "#C7291" has five digits where six are needed.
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
        { "catalogue.json", [](auto& d) { d["cars"][0]["carRelease"] = "2025-03-01T00:00:00"; }, "not both", "a car dated twice" },
        { "catalogue.json", [](auto& d) { d["cars"][1].erase("releasedDaysAgo"); }, "releasedDaysAgo is required", "a car without a date" },
        { "catalogue.json", [](auto& d) { d["countries"][0]["cars"][0]["releasedDaysAgo"] = "soon"; }, "releasedDaysAgo",
          "an age that is not a whole number of days" },
        { "translations.json", [](auto& d) { d["rows"][0]["xx"] = "?"; }, "xx", "a language code the app does not know" },
        { "translations.json", [](auto& d) { d["rows"][1].erase("en"); }, "English", "a row without its English text" },
        { "catalogue.json", [](auto& d) { d["cars"][0]["configurable"] = true; }, "Vordi_Pico_2025 has no offer",
          "a configurable car without an offer" },
        { "catalogue.json", [](auto& d) { d["countries"][0]["isoCode"] = "France"; }, "isoCode", "a country code that is not ISO" },
        { "offers/Vordi_Terran_2025.json", [](auto& d) { d["versions"][0]["colors"][0]["code"] = "FOREST_GRAY"; }, "FOREST_GRAY",
          "an offer colour that belongs to no paint of the car" },
        { "offers/Vordi_Terran_2025.json", [](auto& d) { d["versions"][1]["engines"][0].erase("equipments"); }, "equipments",
          "an engine without its equipment list" },
        { "offers/Vordi_Vela_Estate_2025.json", [](auto& d) { d["versions"][0]["wheels"][1]["price"] = 450.5; }, "price",
          "a price that is not a whole number" },
    };
    for (const auto& c : cases) {
        // Made anew for each case, so one edit cannot carry over into the next, and the folder is
        // removed at the end of each round.
        EditedSources sources(c.file, c.edit);
        std::string error;
        EXPECT_FALSE(tools::ContentSource::Load(sources.dir, error).has_value()) << c.why << " is refused";
        // A refusal alone is not enough: the reason must contain the expected text, which shows
        // that the intended rule fired and not some other one.
        EXPECT_NE(error.find(c.named), std::string::npos) << c.why << ": the reason names " << c.named << " (got: " << error << ")";
    }
}

// The sample documents the build generated, read back by the showroom's own
// readers: what the content server serves must be what the app can use.

#include "AppManagement/ArabicShaper.h"
#include "AppManagement/TranslationManager.h"
#include "Vehicles/Content/CountryArray.h"
#include "Vehicles/Content/IsoDateTime.h"
#include "UI/CarIconUI.h"

#include "engine/testing/TestDriver.h"

#include "../SampleContent.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <set>
#include <sstream>

using namespace engine;
using L = TranslationManager::Language;

namespace {

std::string SampleDir() { return sample::BinaryDir() + "/content/sample"; }

// Binary mode keeps the bytes as they were written. A file that cannot be opened gives an empty
// string, not an error, so it shows up in the callers as a document that does not parse.
std::string ReadText(const std::string& name)
{
    std::ifstream in(SampleDir() + "/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// With exceptions turned off, bad or empty text gives a discarded value. Callers check
// is_discarded() or contains() before they index into it.
nlohmann::json ReadJson(const std::string& name)
{
    return nlohmann::json::parse(ReadText(name), nullptr, false);
}

// Every key a catalogue entry or a paint record sends to the translation manager.
std::set<std::string> KeysTheContentUses()
{
    // A set, since the same car is listed in several countries and would repeat its keys. A
    // document that fails to read only adds no keys here; the test that uses the set asserts that
    // it is not empty.
    std::set<std::string> keys;
    std::string error;
    const auto catalogue = CountryArray::FromJson(ReadText("countriesv4.json"), error);
    if (catalogue) {
        for (const auto& country : catalogue->countries) {
            for (const auto& car : country.cars) {
                keys.insert(car.punchLineTag);
                // The prompt is optional, so an empty tag is left out. An empty punch line or a
                // paint without a name does get in, as an empty key.
                if (!car.discoverMoreTextTag.empty()) {
                    keys.insert(car.discoverMoreTextTag);
                }
            }
        }
    }
    const auto colors = ReadJson("colors.json");
    if (colors.contains("_values")) {
        for (const auto& v : colors["_values"]) {
            keys.insert(v.value("name", ""));
        }
    }
    return keys;
}

// GoogleTest builds a new fixture for each test, so each one imports the translations into a
// manager of its own. The tests pick the language on that manager and read texts back through the
// static Translate, or look into its storage directly.
class SampleTranslationsTest : public testing::Test {
protected:
    void SetUp() override
    {
        manager = &driver.world.CreateObject("Translations").AddComponent<TranslationManager>();
        manager->ImportDataFromJSON(ReadText("translations.json"), true);
    }

    TestDriver driver;
    // Points to a component in the driver's world, so it must not be used after the driver is
    // gone.
    TranslationManager* manager { nullptr };
};

}

TEST_F(SampleTranslationsTest, EveryRowHasTheAppsLanguageCountAndAnEnglishText)
{
    const auto doc = ReadJson("translations.json");
    ASSERT_FALSE(doc.is_discarded()) << "translations.json is JSON";
    const auto& rows = doc["rows"]["rowsData"];
    ASSERT_TRUE(rows.is_array() && !rows.empty()) << "rows.rowsData is a non-empty list";
    for (const auto& row : rows) {
        const std::string key = row["key"];
        const auto& cells = row["translatedStrings"]["strings"];
        // NbLanguage closes the enum and so serves as the cell count. The check is an assert
        // because the next line uses a language's enum value as the index into the row.
        ASSERT_EQ(cells.size(), static_cast<size_t>(L::NbLanguage)) << key << " has one cell per language of the app";
        EXPECT_FALSE(cells[static_cast<size_t>(L::English)].get<std::string>().empty()) << key << " has an English text, the fallback column";
        EXPECT_NE(manager->GetStorage().stringsTranslations.Find(key), nullptr) << key << " was imported";
    }
}

TEST_F(SampleTranslationsTest, ShownTextsComeInFrenchAndShapedArabic)
{
    struct Case {
        L language;
        const char* key;
        std::string expected;
        const char* why;
    };
    // Each case switches the language and then translates one key. The Arabic expectations go
    // through ArabicShaper::Fix because Translate returns text already shaped for display, which
    // differs from the plain letters typed here.
    const Case cases[] = {
        { L::French, "[BUTTON_DOWNLOAD]", "Télécharger", "the card's download caption in French" },
        { L::French, "[CAR_EXTRACTING]", "Préparation du véhicule", "the download widget's caption in French" },
        { L::French, "[COLOR_PICO_CORAL_RED]", "Rouge Corail", "a paint name in French" },
        { L::French, "usp_trunk_title", "Coffre", "a selling-point title of the sample cars in French" },
        { L::Arabic, "[BUTTON_DOWNLOAD]", ArabicShaper::Fix("تنزيل"), "the download caption shaped in Arabic" },
        { L::Arabic, "[PUNCHLINE_TERRAN]", ArabicShaper::Fix("جاهزة لكل الطرق"), "a punch line shaped in Arabic" },
        { L::Romanian, "[BUTTON_UPDATE]", "Update", "a language without texts of its own falls back to English" },
    };
    for (const auto& c : cases) {
        manager->SetLanguage(c.language);
        EXPECT_EQ(TranslationManager::Translate(c.key), c.expected) << c.why;
    }
}

TEST_F(SampleTranslationsTest, EveryKeyTheCatalogueAndThePaintsUseHasARealText)
{
    const auto keys = KeysTheContentUses();
    ASSERT_FALSE(keys.empty()) << "the catalogue and the paints name translation keys";
    manager->SetLanguage(L::German);
    for (const auto& key : keys) {
        // Translate hands back the key itself when it finds no text, so getting anything else
        // proves there is one. A text from the English fallback counts too.
        EXPECT_NE(TranslationManager::Translate(key), key) << key << " has a text, so no bracketed key reaches the screen";
    }
}

TEST(SampleCatalogueTest, ReadsAsThreeCountriesOfTheFourSampleCars)
{
    const auto catalogue = CountryArray::Read(ReadText("countriesv4.json"));
    ASSERT_TRUE(catalogue.has_value()) << "the catalogue reader accepts countriesv4.json";
    ASSERT_EQ(catalogue->countries.size(), 3u) << "France, Belgium and the United Kingdom";
    // The ids are compared as sets, so the order of the cars within a country is free. As each
    // country has four entries, a car listed twice would leave at most three ids and one sample
    // car missing.
    std::set<std::string> sampleIds;
    for (const auto& car : sample::Cars()) {
        sampleIds.insert(car.value("carId", ""));
    }
    const std::vector<std::string> names { "France", "Belgium", "United-Kingdom" };
    // The order of the countries is part of the check: entry i must carry names[i]. The size
    // assert above keeps the index in range.
    for (size_t i = 0; i < names.size(); ++i) {
        const auto& country = catalogue->countries[i];
        EXPECT_EQ(country.name, names[i]) << "country " << i << " by its catalogue name";
        ASSERT_EQ(country.cars.size(), 4u) << country.name << " lists the four sample cars";
        std::set<std::string> ids;
        for (const auto& car : country.cars) {
            ids.insert(car.carId);
            EXPECT_LE(car.carMinVersion, 100) << car.carId << " is listed by app version 100";
            EXPECT_GT(car.version, 0) << car.carId << " has a bundle version";
            EXPECT_EQ(car.configurable, car.carId == "Vordi_Terran_2025" || car.carId == "Vordi_Vela_Estate_2025")
                << car.carId << ": the cars with an offer are the configurable ones";
            EXPECT_FALSE(car.colors.empty()) << car.carId << " offers paints";
            EXPECT_NE(car.name.find('|'), std::string::npos) << car.carId << ": the name is in its language-segment form";
            ASSERT_TRUE(car.productUri.has_value()) << car.carId << " has a product link";
            // The link must start right after the first bar: in "Label|link" the bar is at 5 and
            // the link at 6. A link without any label passes as well, since npos + 1 wraps to 0,
            // the position where it starts.
            EXPECT_EQ(car.productUri->find("https://www.vordi.example/"), car.productUri->find('|') + 1)
                << car.carId << ": links go to the example site";
            if (car.buyPassUri) {
                EXPECT_FALSE(car.discoverMoreTextTag.empty()) << car.carId << ": a purchase link comes with its prompt";
            }
        }
        EXPECT_EQ(ids, sampleIds) << country.name << " lists exactly the cars the bundles were built for";
    }
}

TEST(SampleCatalogueTest, OneCarIsPromotedAndOneIsNotYetReleasedInOneCountry)
{
    const auto catalogue = CountryArray::Read(ReadText("countriesv4.json"));
    ASSERT_TRUE(catalogue.has_value()) << "the catalogue reader accepts countriesv4.json";
    // The sample dates its cars back from the day it is generated, so now is after every release but the announced one.
    const DateTime generated = std::chrono::floor<std::chrono::milliseconds>(std::chrono::system_clock::now());
    // Counted over all countries together, so one car promoted in two of them would count as two.
    int promoted = 0;
    std::vector<std::string> unreleased;
    for (const auto& country : catalogue->countries) {
        for (const auto& car : country.cars) {
            if (car.isPromoted) {
                ++promoted;
                // A '#' and six digits make seven characters.
                EXPECT_EQ(car.promotedIconHexColor.size(), 7u) << "the promotion colour is #RRGGBB";
                EXPECT_FALSE(car.promotedIconText.empty()) << "the promotion label has a text";
            }
            if (car.carRelease > generated) {
                unreleased.push_back(country.name + "/" + car.carId);
            }
        }
    }
    // The whole list is compared, not just its length: the same estate must already be released in
    // the other countries, and no other car may have a date to come.
    EXPECT_EQ(promoted, 1) << "one promoted entry";
    EXPECT_EQ(unreleased, std::vector<std::string> { "United-Kingdom/Vordi_Vela_Estate_2025" }) << "one entry waits for its release";
}

// The cards tag a car "new" for a year after its release: a sample whose
// cars all came out lately would tag every card.
TEST(SampleCatalogueTest, ReleasesSpanSeveralYearsAndOnlyTheNewestAreNew)
{
    const auto catalogue = CountryArray::Read(ReadText("countriesv4.json"));
    ASSERT_TRUE(catalogue.has_value()) << "the catalogue reader accepts countriesv4.json";
    using namespace std::chrono;
    const auto now = floor<milliseconds>(system_clock::now());
    // Days held as a float, so the tag's period can be compared directly with the millisecond
    // difference of two dates, without rounding either to whole days.
    const auto newFor = duration<float, std::ratio<86400>>(CarIconUI::DefaultNewTagDays);
    for (const auto& country : catalogue->countries) {
        SCOPED_TRACE(country.name);
        int released = 0, recent = 0;
        // Both start at the opposite end of what they look for, so the first released car replaces
        // them. If a country had no released car, newest - oldest would stay negative and the span
        // check would fail.
        DateTime oldest = now, newest = IsoDateTime::Earliest();
        for (const auto& car : country.cars) {
            // A car still to come is skipped before any counting: its negative age would pass as
            // younger than newFor, and its date would stretch the span.
            if (car.carRelease > now) {
                continue;
            }
            ++released;
            // The comparison adds 1 for a car still within the tag's period and 0 for an older
            // one.
            recent += now - car.carRelease < newFor;
            oldest = std::min(oldest, car.carRelease);
            newest = std::max(newest, car.carRelease);
        }
        EXPECT_GE(newest - oldest, days { 3 * 365 }) << "the listed cars came out over three years or more";
        EXPECT_GE(recent, 1) << "the newest car is new";
        // Doubling the count avoids a division that would round: four released cars allow two new
        // ones, but three allow only one, as 2 * 2 is more than 3.
        EXPECT_LE(2 * recent, released) << "at most half of the cards carry the tag";
    }
}

TEST(SampleColorsTest, KeysAndRecordsPairUpAndCoverEveryCataloguePaint)
{
    const auto doc = ReadJson("colors.json");
    ASSERT_FALSE(doc.is_discarded()) << "colors.json is JSON";
    ASSERT_TRUE(doc["_keys"].is_array() && doc["_values"].is_array()) << "the two parallel lists";
    // The lists are tied together by position alone, record i belonging to key i. Equal lengths
    // are therefore asserted before the loop reads both with one index.
    ASSERT_EQ(doc["_keys"].size(), doc["_values"].size()) << "one record per key";
    std::set<std::string> keys;
    for (size_t i = 0; i < doc["_keys"].size(); ++i) {
        const std::string key = doc["_keys"][i];
        // insert reports false in second when the key is already in the set, which is how a
        // repeated paint key is caught.
        EXPECT_TRUE(keys.insert(key).second) << key << " is given once";
        const auto& v = doc["_values"][i];
        for (const char* colour : { "baseColor", "colorFresnel", "colorFresnel2", "colorFlakes" }) {
            for (const char* channel : { "r", "g", "b", "a" }) {
                ASSERT_TRUE(v[colour][channel].is_number()) << key << "." << colour << "." << channel << " is a number";
                const double c = v[colour][channel];
                EXPECT_TRUE(c >= 0.0 && c <= 1.0) << key << "." << colour << "." << channel << " lies in 0..1";
            }
        }
        for (const char* number : { "fresnelPower", "fresnelPower2", "metallic", "fresnelMetallic", "glossiness", "clearCoat", "dust",
                                    "fresnelFlakes", "flakesBumpStrenght" }) {
            EXPECT_TRUE(v[number].is_number()) << key << "." << number << " is given as a number";
        }
        EXPECT_TRUE(v["tilingFlakes"]["x"].is_number() && v["tilingFlakes"]["y"].is_number()) << key << ".tilingFlakes is an x, y pair";
        EXPECT_EQ(v["baseColor"]["a"].get<double>(), 1.0) << key << " is an opaque paint";
    }
    const auto catalogue = CountryArray::Read(ReadText("countriesv4.json"));
    ASSERT_TRUE(catalogue.has_value()) << "the catalogue reader accepts countriesv4.json";
    // Gathered over all countries and cars, since a single two-tone entry anywhere is enough.
    bool twoTone = false;
    for (const auto& country : catalogue->countries) {
        for (const auto& car : country.cars) {
            for (const auto& entry : car.colors) {
                const auto slash = entry.find('/');
                twoTone = twoTone || slash != std::string::npos;
                // The paint menu upper-cases the catalogue's keys before the lookup.
                for (const auto& part : { entry.substr(0, slash), slash == std::string::npos ? std::string() : entry.substr(slash + 1) }) {
                    if (!part.empty()) {
                        EXPECT_EQ(keys.count(part), 1u) << car.carId << " offers " << part << ", which colors.json describes";
                        // Because of that upper-casing, a key with a small letter would be looked
                        // up in another spelling than the one found here.
                        EXPECT_EQ(part.find_first_of("abcdefghijklmnopqrstuvwxyz"), std::string::npos) << part << " is upper case";
                    }
                }
            }
        }
    }
    EXPECT_TRUE(twoTone) << "at least one two-tone paint is offered";
}

TEST(SampleCatalogueTest, DefaultPaintOfEachCarIsThePaintItsModelWasBuiltIn)
{
    const auto catalogue = CountryArray::Read(ReadText("countriesv4.json"));
    ASSERT_TRUE(catalogue.has_value()) << "the catalogue reader accepts countriesv4.json";
    for (const auto& model : sample::Cars()) {
        const std::string id = model.value("carId", "");
        for (const auto& country : catalogue->countries) {
            for (const auto& car : country.cars) {
                // A country that does not list the car is passed over silently; that the lists are
                // complete is checked by the test of the three countries.
                if (car.carId != id) {
                    continue;
                }
                // The showroom paints a car without offer with the last entry of its list.
                std::string primary, secondary;
                // The two paints are tracked separately: the last non-empty entry sets the
                // primary, the last entry with a slash sets the secondary. For "RED/BLACK"
                // followed by "BLUE" that gives BLUE with BLACK, so the secondary outlives a later
                // single-tone entry.
                for (const auto& entry : car.colors) {
                    const auto slash = entry.find('/');
                    if (!entry.empty()) {
                        primary = entry.substr(0, slash);
                    }
                    if (slash != std::string::npos) {
                        secondary = entry.substr(slash + 1);
                    }
                }
                EXPECT_EQ(primary, model.value("defaultColor", "")) << country.name << "/" << id << ": default primary paint";
                // A model that names no secondary paint expects an empty one, which holds only if
                // none of the car's entries brings a second paint.
                EXPECT_EQ(secondary, model.value("defaultColorSecondary", "")) << country.name << "/" << id << ": default secondary paint";
            }
        }
    }
}

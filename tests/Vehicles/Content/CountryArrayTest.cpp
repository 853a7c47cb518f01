/*
 * Checks how catalogue JSON is turned into a CountryArray and which date texts IsoDateTime
 * accepts. Most tests call FromJson and look at the document or the error text it fills in, while
 * the failure test calls Read, which takes no error argument, and finds the reason in the world's
 * log. Expected dates are built with Utc, independently of the parser under test.
 */
#include "Vehicles/Content/CountryArray.h"

#include "engine/testing/TestDriver.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace {

std::string Fixture(const std::string& name)
{
    // A file that can't be opened yields an empty string here, so a wrong fixture name shows up
    // later, in the test that uses the text.
    std::ifstream in(std::string(VORDI_SOURCE_DIR) + "/tests/fixtures/catalogue/" + name);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

DateTime Utc(int y, unsigned m, unsigned d, int h, int mi, int s, int ms = 0)
{
    using namespace std::chrono;
    // The milliseconds make the sum a millisecond time point. Nothing checks the ranges, so
    // callers must pass a real calendar date.
    return sys_days { year { y } / month { m } / day { d } } + hours { h } + minutes { mi } + seconds { s } + milliseconds { ms };
}

}

TEST(CountryArray, ReadsTheCatalogueInDocumentOrder)
{
    std::string error;
    auto doc = CountryArray::FromJson(Fixture("countries.json"), error);
    ASSERT_TRUE(doc.has_value()) << error;
    // Fatal, because the lines below index up to countries[2].
    ASSERT_EQ(doc->countries.size(), 3u) << "every country, in document order";
    EXPECT_EQ(doc->countries[1].name, "GERMANY");
    EXPECT_TRUE(doc->countries[2].cars.empty()) << "a country without \"cars\" has no cars";

    auto& aster = doc->countries[0].cars.at(0);
    EXPECT_EQ(aster.carId, "Vordi_Aster_dad");
    EXPECT_EQ(aster.name, "fr|Aster Berline§en|Aster Saloon") << "multilingual fields are kept whole";
    EXPECT_EQ(aster.definition, "Business;Sport");
    EXPECT_TRUE(aster.configurable);
    EXPECT_EQ(aster.version, 3);
    // "Black/Red" stays one entry and the empty entry is kept, so the list is neither split nor
    // filtered while reading.
    EXPECT_EQ(aster.colors, (std::vector<std::string> { "White", "Black/Red", "" })) << "colour entries as listed";
    // The fallback makes an absent link fail the comparison instead of reading an empty optional.
    EXPECT_EQ(aster.productUri.value_or("?"), "fr|https://example.test/fr/aster$en|https://example.test/en/aster");
    EXPECT_FALSE(aster.modelUri.has_value()) << "a link key that is absent stays absent";
    EXPECT_EQ(aster.carRelease, Utc(2025, 3, 1, 0, 0, 0)) << "a date without zone is UTC";
    EXPECT_TRUE(aster.isPromoted);
    EXPECT_EQ(aster.promotedIconHexColor, "#FF8800");
    EXPECT_EQ(aster.discoverMoreTextTag, "[ASTER_DISCOVER]");
}

TEST(CountryArray, KeysAreReadWithoutRegardToCaseAndMissingOnesStayEmpty)
{
    std::string error;
    auto doc = CountryArray::FromJson(Fixture("countries.json"), error);
    ASSERT_TRUE(doc.has_value()) << error;
    auto& halo = doc->countries[0].cars.at(1);
    EXPECT_EQ(halo.name, "Concept Halo") << "\"Name\" fills name";
    EXPECT_EQ(halo.carId, "Vordi_Halo") << "\"CarId\" fills carId";
    EXPECT_EQ(halo.carType, 1) << "\"CARTYPE\" fills carType";
    // 08:30:00.250 UTC is 10:30:00.250 on a clock at +02:00: the offset is subtracted, and the
    // fraction of a second is kept.
    EXPECT_EQ(halo.carRelease, Utc(2025, 6, 1, 8, 30, 0, 250)) << "+02:00 is two hours ahead of UTC";
    EXPECT_EQ(halo.carMinVersion, 0) << "a missing number is 0";
    EXPECT_FALSE(halo.configurable) << "a missing flag is false";
    EXPECT_TRUE(halo.colors.empty()) << "a missing list is empty";
}

TEST(CountryArray, AWrongValueFailsTheWholeDocumentWithItsLogLine)
{
    struct Case {
        std::string text;
        std::string reason;
    };
    // The cases cover wrong types, a fraction for a version, a number beyond the 32-bit range,
    // broken JSON and a root that is not an object. The last one closes all its 70 nested arrays
    // properly, so it is about depth and not about truncated text.
    std::vector<Case> cases {
        { Fixture("wrong_type.json"), "carMinVersion" },
        { Fixture("bad_date.json"), "carRelease" },
        { R"({"countries":[{"name":"France","cars":[{"configurable":"yes"}]}]})", "configurable" },
        { R"({"countries":[{"name":"France","cars":[{"version":2.5}]}]})", "version" },
        { R"({"countries":[{"name":"France","cars":[{"colors":"White"}]}]})", "colors" },
        { R"({"countries":[{"name":7}]})", "name" },
        { R"({"countries":{"name":"France"}})", "countries" },
        { R"({"countries":[{"name":"France","cars":[{"carMinVersion":99999999999}]}]})", "carMinVersion" },
        { R"({"countries":[)", "" },
        { R"([1,2])", "" },
        { R"({"countries":)" + std::string(70, '[') + std::string(70, ']') + "}", "nested more than 64 deep" },
    };
    for (auto& c : cases) {
        // A new world for each case keeps its log free of earlier lines. It must exist before Read
        // is called, since Read is given no log and the line is looked for in this world.
        engine::TestDriver d;
        EXPECT_FALSE(CountryArray::Read(c.text).has_value()) << c.text;
        auto lines = d.world.GetLog().CapturedLines();
        // Exactly one line is allowed, and the check is fatal because lines[0] is read next.
        ASSERT_EQ(lines.size(), 1u) << c.text;
        EXPECT_EQ(lines[0].rfind("[WebServer] Can't convert countries description :" + c.text + "/", 0), 0u)
            << "the line carries the whole text, then the separator: " << lines[0];
        EXPECT_NE(lines[0].find(c.reason), std::string::npos) << "the reason names the value: " << lines[0];
    }
}

TEST(CountryArray, MissingOrEmptyCountryListGivesAnEmptyCatalogue)
{
    // An absent key, an empty list and null all mean no countries. Another type under the same
    // key, such as an object, is an error, as the failure cases above show.
    for (const char* text : { "{}", R"({"countries":[]})", R"({"countries":null})" }) {
        std::string error;
        auto doc = CountryArray::FromJson(text, error);
        ASSERT_TRUE(doc.has_value()) << text << ": " << error;
        EXPECT_TRUE(doc->countries.empty()) << text;
    }
}

TEST(IsoDateTime, AcceptsTheCatalogueFormsAndRefusesTheRest)
{
    struct Case {
        const char* text;
        std::optional<DateTime> expected;
    };
    // Offsets can move the date: 00:30 at +01:00 is 23:30 on 28 February, and 23:30 at -01:30 is
    // 01:00 the next day. Fractions are cut to milliseconds, so .123456789 gives 123 and .5 gives
    // 500. 29 February passes in 2024 but not in 2025.
    std::vector<Case> cases {
        { "2025-03-01T00:00:00", Utc(2025, 3, 1, 0, 0, 0) },
        { "2025-03-01T00:00:00Z", Utc(2025, 3, 1, 0, 0, 0) },
        { "2025-03-01T12:00:00.5", Utc(2025, 3, 1, 12, 0, 0, 500) },
        { "2025-03-01T12:00:00.123456789Z", Utc(2025, 3, 1, 12, 0, 0, 123) },
        { "2025-03-01T00:30:00+01:00", Utc(2025, 2, 28, 23, 30, 0) },
        { "2025-03-01T23:30:00-01:30", Utc(2025, 3, 2, 1, 0, 0) },
        { "2024-02-29T00:00:00", Utc(2024, 2, 29, 0, 0, 0) },
        { "2025-02-29T00:00:00", std::nullopt },
        { "2025-13-01T00:00:00", std::nullopt },
        { "2025-03-01T24:00:00", std::nullopt },
        { "2025-03-01", std::nullopt },
        { "2025-03-01 00:00:00", std::nullopt },
        { "2025-03-01T00:00:00.", std::nullopt },
        { "2025-03-01T00:00:00+0100", std::nullopt },
        { "2025-03-01T00:00:00Zjunk", std::nullopt },
        { "", std::nullopt },
    };
    for (auto& c : cases) {
        // Comparing optionals covers both outcomes: a refused text must give nullopt, and an
        // accepted one the exact time.
        EXPECT_EQ(IsoDateTime::Parse(c.text), c.expected) << c.text;
    }
}

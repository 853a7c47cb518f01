/*
 * Checks the string side of TranslationManager: looking up keys, choosing a language, importing
 * translation documents and formatting prices. Lookups go through the static Translate, which uses
 * the manager of the current scene and its language, so the tests call SetLanguage first. Imports
 * merge into the storage table cell by cell, or change nothing when the document is refused. The
 * fixture's rows are the baseline that the import tests count from.
 */
#include "AppManagement/TranslationManager.h"

#include "engine/testing/TestDriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

using namespace engine;
using L = TranslationManager::Language;

namespace {

// Builds a row from the cells a test cares about. The language's value is the column index, and
// columns not named stay empty, which is how the tests get missing translations.
StringsArray Row(std::initializer_list<std::pair<L, const char*>> cells)
{
    StringsArray row;
    for (auto& [language, text] : cells) {
        row.strings[static_cast<size_t>(language)] = text;
    }
    return row;
}

// Needs the build to define VORDI_SOURCE_DIR as the source root. A file that cannot be opened
// gives an empty string and no error here, so the failure shows up later in the test's own checks.
std::string ReadFixture(const std::string& name)
{
    std::ifstream in(std::string(VORDI_SOURCE_DIR) + "/tests/fixtures/l10n/" + name);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A scene with one manager and a small string table.
class TranslationManagerTest : public testing::Test {
protected:
    // These six rows are counted elsewhere: the refusal tests expect 6, and
    // LargeImportKeepsOrderAndTheDuplicateRule expects imported keys from index 6 on. Adding or
    // removing a row here means changing those numbers.
    void SetUp() override
    {
        manager = &driver.world.CreateObject("Translations").AddComponent<TranslationManager>();
        auto& table = manager->GetStorage().stringsTranslations;
        table.Set("[BUTTON_DOWNLOAD]", Row({ { L::French, "Télécharger" }, { L::English, "Download" }, { L::German, "Herunterladen" } }));
        table.Set("[ONLY_ENGLISH]", Row({ { L::English, "Only English" } }));
        table.Set("[NO_TEXT]", Row({}));
        table.Set("[TWO_LINES]", Row({ { L::English, "First\nSecond" } }));
        table.Set("[BOOK]", Row({ { L::English, "Book" }, { L::Arabic, "كتاب" } }));
        table.Set("[FRENCH_ONLY]", Row({ { L::French, "Livre" } }));
    }

    TestDriver driver;
    TranslationManager* manager { nullptr };
};

}

// The steps are the cell of the current language, then the English cell, then the key. For
// "[ONLY_ENGLISH]" in German the first is empty and the second gives "Only English". For
// "[FRENCH_ONLY]" in Russian both are empty, so the key comes back although a French text exists.
TEST_F(TranslationManagerTest, TranslateFallsBackToTheKeyLanguageThenToTheKey)
{
    struct Case {
        L language;
        const char* key;
        std::string expected;
        const char* why;
    };
    const Case cases[] = {
        { L::German, "[BUTTON_DOWNLOAD]", "Herunterladen", "a filled cell of the current language" },
        { L::French, "[BUTTON_DOWNLOAD]", "Télécharger", "French is column 0" },
        { L::German, "[MISSING]", "[MISSING]", "a key without a row comes back unchanged, brackets included" },
        { L::German, "[ONLY_ENGLISH]", "Only English", "an empty German cell takes the English cell" },
        { L::German, "[NO_TEXT]", "[NO_TEXT]", "with both cells empty the key itself" },
        { L::Russian, "[FRENCH_ONLY]", "[FRENCH_ONLY]", "the fallback is English, not French" },
        { L::English, "[TWO_LINES]", "First\n\rSecond", "a line feed is followed by a carriage return" },
        { L::English, "[BUTTON_DOWNLOAD]", "Download", "a cell without line feeds comes back as stored" },
        { L::Arabic, "[ONLY_ENGLISH]", "Only English", "an empty Arabic cell gives the English cell unshaped" },
    };
    for (const auto& c : cases) {
        // Translate takes no language, so it has to be set on the manager before each lookup.
        manager->SetLanguage(c.language);
        EXPECT_EQ(TranslationManager::Translate(c.key), c.expected) << c.why;
    }
}

TEST_F(TranslationManagerTest, ArabicCellComesBackShapedRightToLeft)
{
    // The shaping happens in the lookup itself, with no label involved, so code that calls
    // Translate directly gets shaped text in Arabic too.
    manager->SetLanguage(L::Arabic);
    // kaf, teh, alef, beh: initial, medial, final and isolated forms, in
    // reading order behind a right-to-left mark; the label turns them round.
    EXPECT_EQ(TranslationManager::Translate("[BOOK]"), "\u200F\uFEDB\uFE98\uFE8E\uFE8F") << "contextual forms, in reading order";
}

// Translate is static and can be called in a scene that has no manager, so it must cope with a
// null instance instead of using it.
TEST(TranslationManagerNoScene, EveryKeyComesBackUnchangedWithoutAManager)
{
    TestDriver driver;
    EXPECT_EQ(TranslationManager::instance(), nullptr) << "no manager in the scene";
    EXPECT_EQ(TranslationManager::Translate("[BUTTON_DOWNLOAD]"), "[BUTTON_DOWNLOAD]") << "the key itself";
}

// Names and codes come from static functions, so a language can be described before any manager
// exists. The rows pair the member name, which is plain ASCII, with the name in the language's own
// script.
TEST(TranslationManagerNoScene, LanguageTableServesWithoutAManager)
{
    TestDriver driver;
    struct Case {
        L language;
        const char* member;
        const char* code;
        const char* nativeName;
    };
    const Case cases[] = {
        { L::French, "French", "fr", "Français" },
        { L::English, "English", "en", "English" },
        { L::Arabic, "Arabic", "ar", "العربية" },
        { L::Hebrew, "Hebrew", "he", "עברית" },
        { L::Serbian, "Serbian", "sr", "Српски" },
        { L::Russian, "Russian", "ru", "Русский" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TranslationManager::LanguageName(c.language), c.member) << "member name of " << int(c.language);
        EXPECT_EQ(TranslationManager::GetLanguageInfo(c.language).Bcp47Code, c.code) << "code of " << c.member;
        EXPECT_EQ(TranslationManager::GetLanguageInfo(c.language).NativeName, c.nativeName) << "native name of " << c.member;
    }
    // NbLanguage is the number of languages, not one of them. Its member name still has to exist,
    // because the import log prints it, as ImportAddsMissingKeysAndTrimsCells expects; its
    // language info is blank.
    EXPECT_EQ(TranslationManager::LanguageName(L::NbLanguage), "NbLanguage") << "the count has a member name too";
    EXPECT_EQ(TranslationManager::GetLanguageInfo(L::NbLanguage).Bcp47Code, "") << "the count is no language";
}

// Names are matched without regard to case or surrounding blanks, and whatever does not name a
// language selects English. That includes "NbLanguage", which LanguageName does give as a name.
TEST_F(TranslationManagerTest, SetLanguageByNameIgnoresCaseAndBlanks)
{
    const std::pair<const char*, L> cases[] = {
        { "  ITALIAN ", L::Italian },
        { "arabic", L::Arabic },
        { "Russian", L::Russian },
        { "Klingon", L::English },
        { "NbLanguage", L::English },
        { "", L::English },
    };
    for (auto& [name, expected] : cases) {
        // Back to French before each name, so that English is a real result. Without this,
        // "NbLanguage" would pass even if it were ignored, because "Klingon" had just selected
        // English.
        manager->SetLanguage(L::French);
        manager->SetLanguage(std::string(name));
        EXPECT_EQ(manager->currentLanguage, expected) << "name \"" << name << "\"";
    }
    EXPECT_TRUE(driver.world.GetLog().Contains("[TranslationManager] Language set to Italian")) << "the switch is logged by member name";
}

// Follows one import through its results: a new row, a merged row, the log lines and a lookup. The
// cell numbers are language values, for example 0 for French, 1 for English and 4 for German.
TEST_F(TranslationManagerTest, ImportAddsMissingKeysAndTrimsCells)
{
    // The second argument allows new rows. With false, "[NEW_KEY]" would be skipped.
    manager->ImportDataFromJSON(ReadFixture("translations.json"), true);
    auto& table = manager->GetStorage().stringsTranslations;

    const StringsArray* added = table.Find("[NEW_KEY]");
    ASSERT_NE(added, nullptr) << "a key the storage lacked gets a row";
    EXPECT_EQ(added->strings.size(), 25u) << "a new row has 25 cells";
    EXPECT_EQ(added->strings[1], "New") << "cells are stored trimmed";
    EXPECT_EQ(added->strings[10], "جديد") << "cell 10 is Arabic";
    EXPECT_EQ(added->strings[2], "") << "cells the document leaves empty stay empty";
    EXPECT_TRUE(driver.world.GetLog().Contains("[TranslationManager] Import JSON : Add custom string : [NEW_KEY] => True"))
        << "each added key is logged";

    const StringsArray* merged = table.Find("[BUTTON_DOWNLOAD]");
    EXPECT_EQ(merged->strings[0], "Télécharger la voiture") << "blanks around a cell are removed";
    EXPECT_EQ(merged->strings[4], "Herunterladen") << "German cell taken";
    // The application side of this line prints the member name NbLanguage where a number might be
    // expected. The 5 is the length of the first row only; other rows may be longer, as the filled
    // cell 10 of "[NEW_KEY]" shows.
    EXPECT_TRUE(driver.world.GetLog().Contains("[TranslationManager] Import JSON : language in app : NbLanguage language in json 5"))
        << "the first row's cell count is logged";
    EXPECT_TRUE(driver.world.GetLog().Contains("[TranslationManager] JSON Imported : 3")) << "the row count is logged";

    // No step is needed between import and lookup: Translate reads the same table the import has
    // just filled.
    manager->SetLanguage(L::German);
    EXPECT_EQ(TranslationManager::Translate("[NEW_KEY]"), "New") << "an imported key translates at once";
}

// An import can replace a text but not erase one. The row is stored before the import so that each
// kind of cell has something to lose: blanks trim down to nothing and count as empty, null counts
// as absent, and only the Spanish cell carries text.
TEST_F(TranslationManagerTest, ImportKeepsStoredTextForEmptyBlankAndNullCells)
{
    manager->GetStorage().stringsTranslations.Set("[BLANK_CELLS]", Row({ { L::French, "Vide" }, { L::English, "Empty" } }));
    manager->ImportDataFromJSON(ReadFixture("translations.json"), true);
    const StringsArray* row = manager->GetStorage().stringsTranslations.Find("[BLANK_CELLS]");
    EXPECT_EQ(row->strings[0], "Vide") << "a cell of blanks only does not wipe the stored text";
    EXPECT_EQ(row->strings[1], "Empty") << "a null cell keeps the stored text";
    EXPECT_EQ(row->strings[2], "Vacío") << "a filled cell is taken";
}

// With false the import only updates rows that exist, so the same document merges
// "[BUTTON_DOWNLOAD]" and leaves "[NEW_KEY]" out.
TEST_F(TranslationManagerTest, ImportWithoutAddingNewStringsSkipsUnknownKeys)
{
    manager->ImportDataFromJSON(ReadFixture("translations.json"), false);
    EXPECT_FALSE(manager->GetStorage().stringsTranslations.Contains("[NEW_KEY]")) << "rows for unknown keys are skipped";
    EXPECT_EQ(manager->GetStorage().stringsTranslations.Find("[BUTTON_DOWNLOAD]")->strings[0], "Télécharger la voiture") << "known keys still merge";
}

// Two rows for one key are merged in order. The first writes A, B and C into cells 0 to 2. The
// second has an empty cell 0, so A stays, and replaces B with "Later" in cell 1. Cell 4 lies
// beyond both rows and keeps its German text.
TEST_F(TranslationManagerTest, ImportFillsOnlyTheCellsEachRowHas)
{
    manager->ImportDataFromJSON(R"({"rows":{"rowsData":[
        {"key":"[BUTTON_DOWNLOAD]","translatedStrings":{"strings":["A","B","C"]}},
        {"key":"[BUTTON_DOWNLOAD]","translatedStrings":{"strings":["","Later"]}}]}})",
        false);
    const StringsArray* row = manager->GetStorage().stringsTranslations.Find("[BUTTON_DOWNLOAD]");
    EXPECT_EQ(row->strings[0], "A") << "an empty cell of a later row keeps the earlier text";
    EXPECT_EQ(row->strings[1], "Later") << "the later row wins where it has text";
    EXPECT_EQ(row->strings[4], "Herunterladen") << "cells past the row's length are untouched";
    // The first row has three cells and the second has two, so 3 shows which one is counted.
    EXPECT_TRUE(driver.world.GetLog().Contains("language in json 3")) << "the count comes from the first row";
}

// The log tells three failures apart: no rows to import, text that is not valid JSON, and a row of
// the wrong form, whose index counts from 0. In the fourth case row 0 is good and would write "X",
// but row 1 is bad. "Télécharger" must survive, so the whole document has to be checked before the
// first cell is merged.
TEST_F(TranslationManagerTest, UnreadableDocumentsChangeNothing)
{
    struct Case {
        const char* document;
        const char* logLine;
    };
    const Case cases[] = {
        { "{}", "[TranslationManager] Error on deserialize json : {}" },
        { R"({"rows":{"rowsData":[]}})", "[TranslationManager] Error on deserialize json : {\"rows\":{\"rowsData\":[]}}" },
        { "{\"rows\": [", "[TranslationManager] Exception during deserialize json : {\"rows\": [" },
        { R"({"rows":{"rowsData":[{"key":"[BUTTON_DOWNLOAD]","translatedStrings":{"strings":["X"]}},{"key":5}]}})",
            "[TranslationManager] Translations document refused (row 1 has no text key)" },
        { R"({"rows":{"rowsData":[{"key":"[BUTTON_DOWNLOAD]","translatedStrings":{"strings":[1]}}]}})",
            "[TranslationManager] Translations document refused (row 0 has a cell that is not a string)" },
    };
    for (const auto& c : cases) {
        // Clears the lines of earlier cases, so that only this document's import can provide the
        // expected one.
        driver.world.GetLog().ClearCaptured();
        manager->ImportDataFromJSON(c.document, true);
        EXPECT_TRUE(driver.world.GetLog().Contains(c.logLine)) << "document " << c.document;
        EXPECT_EQ(manager->GetStorage().stringsTranslations.Find("[BUTTON_DOWNLOAD]")->strings[0], "Télécharger")
            << "the table stays as it was after " << c.document;
        EXPECT_EQ(manager->GetStorage().stringsTranslations.Count(), 6u) << "no row added by " << c.document;
    }
}

// What the downloader checks a fetched document with: any of these replacing
// the stored copy would leave the next offline start without translations.
TEST_F(TranslationManagerTest, DocumentsOfTheWrongShapeAreRefused)
{
    // The reason is searched for as part of the message, so the rest of the wording may vary.
    struct Case {
        std::string document;
        const char* reason;
    };
    // The cases go from the outside in: the document, rows, rowsData, then a single row. The one
    // with 100000 nested brackets is well-formed JSON and must still be refused, by the nesting
    // limit, before its depth becomes a problem for a recursive reader.
    const Case cases[] = {
        { "[]", "the document is not an object" },
        { "null", "the document is not an object" },
        { "\"rows\"", "the document is not an object" },
        { "{}", "rows is missing" },
        { R"({"rows":[]})", "rows is missing or not an object" },
        { R"({"rows":{}})", "rowsData is missing" },
        { R"({"rows":{"rowsData":null}})", "rowsData is missing" },
        { R"({"rows":{"rowsData":{"key":"[BUTTON_DOWNLOAD]"}}})", "rowsData is not an array" },
        { R"({"rows":{"rowsData":[]}})", "rowsData is empty" },
        { R"({"rows":{"rowsData":[{"key":"[A]","translatedStrings":[]}]}})", "row 0 has no list of strings" },
        { R"({"rows":{"rowsData":[{"key":"[A]","translatedStrings":{"strings":)" + std::string(100000, '[')
                + std::string(100000, ']') + "}}]}}",
            "nested more than" },
        { "{\"rows\": [", "parse error" },
    };
    for (const auto& c : cases) {
        // Failure messages quote at most 80 characters, since the nested document is over 200000
        // characters long.
        const std::string shown = c.document.substr(0, 80);
        // Declared inside the loop, so each case starts with an empty reason and cannot pass on
        // the one before it.
        std::string error;
        EXPECT_FALSE(TranslationManager::ReadDocument(c.document, error).has_value()) << "refused: " << shown;
        EXPECT_NE(error.find(c.reason), std::string::npos) << "the reason for " << shown << " is given, got: " << error;
        manager->ImportDataFromJSON(c.document, true);
        EXPECT_EQ(manager->GetStorage().stringsTranslations.Find("[BUTTON_DOWNLOAD]")->strings[0], "Télécharger")
            << "the table stays as it was after " << shown;
        EXPECT_EQ(manager->GetStorage().stringsTranslations.Count(), 6u) << "no row added by " << shown;
    }
    // The counterpart to the refusals: a good document must still be accepted, or a check that
    // refuses everything would pass this test.
    std::string error;
    const auto read = TranslationManager::ReadDocument(ReadFixture("translations.json"), error);
    ASSERT_TRUE(read.has_value()) << "the sample document reads: " << error;
    EXPECT_EQ(read->rows.rowsData.size(), 3u) << "with its three rows";
}

// A large import keeps the rules a small one has: new keys in document order,
// a key given twice is one row whose later cells win, no custom key twice.
TEST_F(TranslationManagerTest, LargeImportKeepsOrderAndTheDuplicateRule)
{
    // This key is in the custom list but has no row in the table, so the import must add its row
    // without listing it a second time.
    manager->GetStorage().customStrings.push_back("[K5]"); // added before, straight into the list
    std::string document = R"({"rows":{"rowsData":[)";
    constexpr int Rows = 5000;
    for (int i = 0; i < Rows; ++i) {
        // For i = 7 this appends {"key":"[K7]","translatedStrings":{"strings":["fr7","en"]}} and a
        // comma. The comma is right even after the last turn, because one more row follows the
        // loop.
        document += R"({"key":"[K)" + std::to_string(i) + R"(]","translatedStrings":{"strings":["fr)" + std::to_string(i) + R"(","en"]}},)";
    }
    // Repeats "[K7]" with an empty French cell and a new English one. That makes 5001 rows in the
    // document but 5000 distinct keys.
    document += R"({"key":"[K7]","translatedStrings":{"strings":["","again"]}}]}})";
    manager->ImportDataFromJSON(document, true);

    const auto& entries = manager->GetStorage().stringsTranslations.Entries();
    // Stops the test on a wrong size, because the loop below indexes up to 6 + 4999 = 5005. The
    // offset of 6 skips the rows from SetUp.
    ASSERT_EQ(entries.size(), 6u + Rows) << "one row per distinct key";
    for (int i : { 0, 1, 7, Rows - 1 }) {
        EXPECT_EQ(entries[6 + static_cast<size_t>(i)].first, "[K" + std::to_string(i) + "]") << "new keys follow in document order";
    }
    const StringsArray* twice = manager->GetStorage().stringsTranslations.Find("[K7]");
    EXPECT_EQ(twice->strings[0], "fr7") << "an empty cell of the later row keeps the earlier text";
    EXPECT_EQ(twice->strings[1], "again") << "the later row wins where it has text";
    const auto& custom = manager->GetStorage().customStrings;
    // One entry was there before and the import adds the other 4999, which makes 5000.
    EXPECT_EQ(custom.size(), static_cast<size_t>(Rows)) << "each new key is a custom key once, the earlier [K5] included";
    EXPECT_EQ(std::count(custom.begin(), custom.end(), "[K5]"), 1) << "a key put straight into the list is not added again";
}

// The scene is loaded twice and each load creates a new manager. The import goes through the first
// one only, so a translation found through the second shows that the storage does not belong to a
// single manager.
TEST(TranslationStorageTest, SceneReloadKeepsTheImportedDocument)
{
    TestDriver driver;
    driver.world.Scenes().Register(0, "Showroom_AR", [](Scene& s) { s.Create("Translations").AddComponent<TranslationManager>(); });
    driver.world.Scenes().LoadScene(0);
    TranslationManager* first = TranslationManager::instance();
    ASSERT_NE(first, nullptr);
    first->ImportDataFromJSON(ReadFixture("translations.json"), true);
    first->SetLanguage(L::English);
    driver.Step();

    driver.world.Scenes().LoadScene(0);
    driver.Step();
    // Fetched again after the reload, because the first pointer belongs to the scene that was
    // replaced.
    TranslationManager* second = TranslationManager::instance();
    ASSERT_NE(second, nullptr) << "the reloaded scene brings its manager";
    second->SetLanguage(L::English);
    EXPECT_EQ(TranslationManager::Translate("[NEW_KEY]"), "New") << "the merged document outlives the scene";
}

// The result tells whether a row was added. It is false for keys added earlier and for keys that
// were in the table from the start, so calling it again for the same key is harmless.
TEST_F(TranslationManagerTest, AddCustomStringAddsARowOnce)
{
    EXPECT_TRUE(manager->AddCustomString("[FRESH]")) << "a new key gets a row";
    EXPECT_FALSE(manager->AddCustomString("[FRESH]")) << "the second time nothing is added";
    EXPECT_FALSE(manager->AddCustomString("[BUTTON_DOWNLOAD]")) << "a key of the asset has its row already";
    EXPECT_EQ(std::count(manager->GetStorage().customStrings.begin(), manager->GetStorage().customStrings.end(), "[FRESH]"), 1)
        << "custom keys hold no duplicate";
    EXPECT_FALSE(manager->GetStorage().stringsTranslations.Contains("[button_download]")) << "keys compare case-sensitively";
}

TEST(TranslationManagerFormat, FormatPriceWithDollarSign)
{
    const std::pair<float, const char*> cases[] = {
        { 1500.0f, "$1500" },
        { 12.5f, "$12.50" },
        { -12.5f, "- $12.50" },
        { 0.0f, "$0" },
    };
    for (auto& [value, expected] : cases) {
        EXPECT_EQ(TranslationManager::FormatPrice(value), expected) << "price " << value;
    }
}

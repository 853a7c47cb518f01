/*
 * Checks how a JSON document of start-up texts becomes a table of translations, and that the app's
 * own built-in texts can be read from that table. One test parses documents written in place, good
 * and bad, and looks at cells and log lines. The other registers the built-in assets in a world
 * and reads the shared storage. Both create a driver first, which supplies the world and its log.
 */
#include "AppManagement/TranslationManager.h"
#include "AppManagement/TranslationStorage.h"
#include "Scenes/BuiltInAssets.h"

#include "engine/testing/TestDriver.h"

#include <gtest/gtest.h>

namespace {

std::string Cell(TranslationStorage& storage, const std::string& key, TranslationManager::Language language)
{
    // A missing row gives a marker instead of an empty string, so a check for "" passes only when
    // the row exists and its cell is empty.
    auto* row = storage.stringsTranslations.Find(key);
    return row ? row->strings[static_cast<size_t>(language)] : "<no row>";
}

}

TEST(BuiltInStrings, RowsBecomeOneCellPerLanguageAndBadPartsAreSkipped)
{
    engine::TestDriver d;
    auto storage = Scenes::ReadBuiltInStrings(R"({"rows":[
        {"key":"[A]","en":"Car","fr":"Voiture","ar":"سيارة"},
        {"key":"[B]","en":"Boot","xx":"?","de":7},
        {"en":"no key"},
        {"key":3,"en":"number key"}]})");
    EXPECT_EQ(Cell(*storage, "[A]", TranslationManager::English), "Car");
    EXPECT_EQ(Cell(*storage, "[A]", TranslationManager::French), "Voiture");
    EXPECT_EQ(Cell(*storage, "[A]", TranslationManager::Arabic), "سيارة");
    EXPECT_EQ(Cell(*storage, "[A]", TranslationManager::German), "") << "a language left out has no text of its own";
    EXPECT_EQ(Cell(*storage, "[B]", TranslationManager::English), "Boot") << "an unknown code or a non-text cell skips that cell only";
    EXPECT_EQ(Cell(*storage, "[B]", TranslationManager::German), "");
    EXPECT_TRUE(d.world.GetLog().Contains("[BuiltInStrings] [B]: no text for language \"xx\""));
    EXPECT_TRUE(d.world.GetLog().Contains("[BuiltInStrings] A row without a text key is skipped"));

    // Empty text, broken JSON, a wrong top level and rows of the wrong kind must still return a
    // storage, since the result is dereferenced at once.
    for (const char* bad : { "", "not json", "[]", R"({"rows":{}})" }) {
        EXPECT_TRUE(Scenes::ReadBuiltInStrings(bad)->stringsTranslations.Find("[A]") == nullptr) << bad;
    }
}

TEST(BuiltInStrings, TheAppShipsTheStartUpTexts)
{
    engine::TestDriver d;
    Scenes::RegisterBuiltInAssets(d.world);
    auto& storage = TranslationStorage::Instance();
    EXPECT_EQ(Cell(storage, "[CAMERA_PERMISSION_SETTINGS]", TranslationManager::German), "Einstellungen öffnen")
        << "the texts shown before the translations document arrives";
    EXPECT_NE(Cell(storage, "[LOADING_CATALOG]", TranslationManager::English), "");
}

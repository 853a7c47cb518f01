/*
 * Parses a JSON string table and registers a factory for it with the world's resources. A text's
 * slot is its language's position in the language table. Bad input is logged and passed over, so
 * the result may be empty but is never null.
 */
#include "Scenes/BuiltInAssets.h"

#include "AppManagement/TranslationManager.h"
#include "AppManagement/TranslationStorage.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"

#include <nlohmann/json.hpp>

namespace Scenes {

// A const pointer has internal linkage by default, so its definition must be extern too.
extern const char* const BuiltInStringsText;

std::shared_ptr<TranslationStorage> ReadBuiltInStrings(std::string_view document)
{
    auto storage = std::make_shared<TranslationStorage>();
    auto doc = nlohmann::json::parse(document, nullptr, false);
    // The order matters: operator[] throws on a document that is neither an object nor null.
    if (doc.is_discarded() || !doc.is_object() || !doc.contains("rows") || !doc["rows"].is_array()) {
        engine::Log::Error("[BuiltInStrings] The built-in string table is unreadable: no texts before the translations arrive");
        return storage;
    }
    const auto& languages = TranslationManager::LanguageTable();
    for (const auto& row : doc["rows"]) {
        if (!row.is_object() || !row.contains("key") || !row["key"].is_string()) {
            engine::Log::Error("[BuiltInStrings] A row without a text key is skipped");
            continue;
        }
        StringsArray cells;
        for (auto it = row.begin(); it != row.end(); ++it) {
            if (it.key() == "key") {
                continue;
            }
            auto column = std::find_if(languages.begin(), languages.end(), [&](const auto& l) { return l.Bcp47Code == it.key(); });
            if (column == languages.end() || !it.value().is_string()) {
                engine::Log::Error("[BuiltInStrings] " + row["key"].get<std::string>() + ": no text for language \"" + it.key() + "\"");
                continue;
            }
            // With languages en, fr, "fr" lands in strings[1]; reordering the table moves the
            // texts with it.
            cells.strings[static_cast<size_t>(column - languages.begin())] = it.value().get<std::string>();
        }
        storage->stringsTranslations.Set(row["key"].get<std::string>(), std::move(cells));
    }
    return storage;
}

void RegisterBuiltInAssets(engine::World& world)
{
    // Parsing waits until the factory is called.
    world.GetResources().RegisterBuiltIn<TranslationStorage>("TranslationStorage", [] { return ReadBuiltInStrings(BuiltInStringsText); });
}

}

#pragma once

#include <memory>
#include <string_view>

class TranslationStorage;

namespace engine {
class World;
}

namespace Scenes {

// The app's built-in string table from its source form: rows of a key and
// its texts by language code ({"rows":[{"key":..,"en":..,"fr":..}]}).
// Unknown codes and rows without a text key are skipped with an error line;
// a document that is not of that shape gives an empty table.
std::shared_ptr<TranslationStorage> ReadBuiltInStrings(std::string_view document);

// Registers the assets that ship inside the app with the world's resources.
void RegisterBuiltInAssets(engine::World& world);

}

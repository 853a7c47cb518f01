// The translations document, merged into a string table as the app does at
// start with a downloaded or stored copy.
#include "FuzzWorld.h"

#include "AppManagement/TranslationManager.h"
#include "AppManagement/TranslationStorage.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static TranslationManager& manager = fuzz::World().CreateObject("Translations").AddComponent<TranslationManager>();
    // Each input merges into an empty table of its own.
    TranslationStorage storage;
    manager.storage = &storage;
    manager.ImportDataFromJSON(fuzz::Text(data, size), true);
    (void)TranslationManager::Translate("[BUTTON_DOWNLOAD]");
    manager.storage = nullptr;
    return 0;
}

// The preferences file: loaded as the app opens it at start, read through the
// app's stored values, saved again and opened once more, as the next start
// would find it.
#include "FuzzWorld.h"

#include "AppManagement/AppManager.h"

#include "engine/core/World.h"

#include <fstream>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::ClearTempFolder();
    const auto file = fuzz::TempFolder() / "prefs.json";
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

    engine::Prefs& prefs = fuzz::World().GetPrefs();
    AppManager& app = fuzz::App();
    prefs.Open(file);
    (void)AppManager::StoredLanguage(prefs);
    (void)app.GetMRRelayHeadsetIDs();
    (void)app.GetTrunkUserObjects();
    (void)app.CarVersionStored("Vordi_Aster_2025");
    prefs.SetInt("WelcomeDone", 1);
    (void)prefs.Save();
    prefs.Open(file);
    return 0;
}

// The user's luggage objects as stored in the preferences: read back, saved
// again and read once more.
#include "FuzzWorld.h"

#include "AppManagement/AppManager.h"

#include "engine/core/World.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    AppManager& app = fuzz::App();
    fuzz::World().GetPrefs().SetString("TrunkUserObjects", fuzz::Text(data, size));
    auto objects = app.GetTrunkUserObjects();
    app.SaveTrunkUserObjects(objects);
    (void)app.GetTrunkUserObjects();
    return 0;
}

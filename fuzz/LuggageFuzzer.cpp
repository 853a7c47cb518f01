// The user's luggage objects as stored in the preferences: read back, saved
// again and read once more; and the same text as a size typed in the editor.
#include "FuzzWorld.h"

#include "AppManagement/AppManager.h"
#include "UI/TrunkObjectEditPanelUI.h"

#include "engine/core/World.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    AppManager& app = fuzz::App();
    fuzz::World().GetPrefs().SetString("TrunkUserObjects", fuzz::Text(data, size));
    auto objects = app.GetTrunkUserObjects();
    app.SaveTrunkUserObjects(objects);
    (void)app.GetTrunkUserObjects();
    (void)TrunkObjectEditPanelUI::ReadCentimetres(fuzz::Text(data, size));
    return 0;
}

// Links the app is opened with: a headset link stores headset ids.
#include "FuzzWorld.h"

#include "AppManagement/AppManager.h"
#include "AppManagement/ProcessDeepLink.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    engine::World& world = fuzz::World();
    AppManager& app = fuzz::App();
    static ProcessDeepLink& receiver = world.CreateObject("DeepLink").AddComponent<ProcessDeepLink>();
    world.GetPrefs().DeleteKey("HeadsetID");
    receiver.onDeepLinkActivated(fuzz::Text(data, size));
    (void)app.GetMRRelayHeadsetIDs();
    return 0;
}

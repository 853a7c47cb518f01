// Sync messages from the headset as a tablet's facade applies them: each
// decoded record reaches its handler, which checks what it takes (car ids
// against the catalogue, indexes and menu values against their bounds,
// poses for finite values) before it changes the scene.
#include "FuzzWorld.h"

#include "AppManagement/AppManager.h"
#include "Network/NetworkObjectToSync.h"
#include "Network/NetworkRelay.h"
#include "Network/NetworkSync.h"
#include "Vehicles/CarAXSManager.h"
#include "Vehicles/CarAnimated.h"

#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

namespace {

struct Tablet {
    Tablet()
    {
        auto& world = fuzz::World();
        auto& app = fuzz::App();
        relay = &world.CreateObject("NetworkRelay").AddComponent<NetworkRelay>();
        sync = &world.CreateObject("NetworkSync").AddComponent<NetworkSync>();
        sync->relay = relay;
        auto& root = world.CreateObject("Root");
        app.root = &root;
        auto& carObject = root.CreateChild("Car");
        car = &carObject.AddComponent<CarAnimated>();
        auto& axs = carObject.AddComponent<CarAXSManager>();
        CarAXS entry;
        entry.obj = &carObject.CreateChild("Bars");
        axs.axsList.push_back(entry);
        car->carAXSManager = &axs;
        app.currentCar = car;
        auto mirrored = std::make_shared<SyncedObject>();
        mirrored->sceneObject = &world.CreateObject("Panel");
        world.CreateObject("Mirrored").AddComponent<NetworkObjectToSync>().syncObjects.push_back(mirrored);
        sync->userUI = &world.CreateObject("UserUI");
        // The facade subscribes to the relay at its first frame.
        runtime = std::make_unique<engine::Runtime>(world);
        runtime->Step(0.02f);
    }
    NetworkRelay* relay;
    NetworkSync* sync;
    CarAnimated* car;
    std::unique_ptr<engine::Runtime> runtime;
};

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Tablet tablet;
    tablet.relay->ProcessIncomingBytes(fuzz::Bytes(data, size));
    return 0;
}

// Frames of the sync channel from a peer: the length in front, then a sync
// message handed to its delegate; on the host, as a client's message that it
// may pass on.
#include "FuzzWorld.h"

#include "Network/NetworkRelay.h"

#include "engine/core/World.h"
#include "engine/net/NetworkManager.h"

namespace {

struct Receiver {
    Receiver()
    {
        auto& world = fuzz::World();
        relay = &world.CreateObject("NetworkRelay").AddComponent<NetworkRelay>();
        client = &world.CreateObject("NetworkManager").AddComponent<engine::NetworkManager>();
        // Every delegate has a listener, so every decoded record is handed on.
        relay->receivePasstroughData.Add([](std::vector<uint8_t>) {});
        relay->receiveCarConfiguration.Add([](NetworkSyncData::CarCustomizeData) {});
        relay->receiveMenuData.Add([](NetworkSyncData::MenuData) {});
        relay->receiveObjectData.Add([](NetworkSyncData::ObjectData) {});
    }
    NetworkRelay* relay;
    engine::NetworkManager* client;
};

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Receiver receiver;
    NetworkRelay::NetChannel origin;
    origin.tag = "FUZZ";
    origin.nm = receiver.client;
    engine::NetReader reader(std::span<const uint8_t>(data, size));
    receiver.relay->OnNamedMessageReceived(origin, 0, reader);
    return 0;
}

/*
 * Takes the hub's driver when a hub is set and an ENet one otherwise, wrapping it for a relay only
 * when the relay data says forwarded.
 */
#include "engine/net/NetworkTransport.h"

#include "engine/net/NetHub.h"
#include "engine/net/RelayDriver.h"

namespace engine {

std::unique_ptr<NetDriver> NetworkTransport::MakeDriver() const
{
    auto driver = hub_ ? hub_->MakeDriver() : MakeEnetDriver(settings);
    if (relay_ && relay_->forwarded) {
        return MakeRelayDriver(std::move(driver), std::string(relay_->allocationId.begin(), relay_->allocationId.end()));
    }
    return driver;
}

}

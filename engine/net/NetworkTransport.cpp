#include "engine/net/NetworkTransport.h"

#include "engine/net/NetHub.h"

namespace engine {

std::unique_ptr<NetDriver> NetworkTransport::MakeDriver() const
{
    return hub_ ? hub_->MakeDriver() : MakeEnetDriver(settings);
}

}

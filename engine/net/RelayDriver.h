#pragma once

#include "engine/net/NetDriver.h"

#include <memory>
#include <string>

namespace engine {

// A driver that reaches its peers through a relay server over `link`, for
// the allocation `allocationId` (see RelayWire.h).
std::unique_ptr<NetDriver> MakeRelayDriver(std::unique_ptr<NetDriver> link, std::string allocationId);

}

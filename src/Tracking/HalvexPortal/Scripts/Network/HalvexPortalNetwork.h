#pragma once

#include "engine/core/Component.h"

#include <string>

namespace Orvalis {

// The tracking hub on the portal root: it holds the tracked bodies of the
// installation, which the tracking sources put in and the player update
// reads. For now it holds only its initialisation by the portal set-up;
// the bodies come with the rest of the hub.
class HalvexPortalNetwork : public engine::Component {
public:
    // The control-centre link's port and address. No control-centre client
    // is ever attached in this build, so there is nothing to connect.
    void Init(int port, const std::string& ipAddress);

    int port { 0 };
    std::string ipAddress;
};

}

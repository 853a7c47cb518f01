#pragma once

#include "engine/core/Component.h"

namespace Orvalis {

// Drives the portal from a VRPN server in place of the body skeletons. For
// now it is only the switch the portal set-up turns on when a tracker of the
// installation is a VRPN one; polling the server comes with the rest of it.
class HalvexPortalVRPNComponent : public engine::Component {
};

}

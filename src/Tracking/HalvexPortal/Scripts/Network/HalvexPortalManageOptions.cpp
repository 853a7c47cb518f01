#include "Tracking/HalvexPortal/Scripts/Network/HalvexPortalManageOptions.h"

#include "Tracking/HalvexPortal/Scripts/Network/HalvexPortalNetwork.h"

namespace Orvalis {

void HalvexPortalManageOptions::Init(HalvexPortalNetwork* hub) { network = hub; }

}

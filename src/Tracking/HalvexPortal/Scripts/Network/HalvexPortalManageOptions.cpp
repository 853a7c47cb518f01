/*
 * Option reads test IsAppConnected first, so the hub is dereferenced only once it is known to be
 * set. The values are the hub's own copies; an acknowledgement is passed on through the hub and
 * needs no connection here.
 */
#include "Tracking/HalvexPortal/Scripts/Network/HalvexPortalManageOptions.h"

#include "Tracking/HalvexPortal/Scripts/Network/HalvexPortalNetwork.h"

namespace Orvalis {

void HalvexPortalManageOptions::Init(HalvexPortalNetwork* hub) { network = hub; }

bool HalvexPortalManageOptions::IsAppConnected() const
{
    const HalvexPortalNetwork* hub = network.Get();
    return hub && hub->IsConnected();
}

int HalvexPortalManageOptions::CurrentOption() const { return IsAppConnected() ? network.Get()->currentOption : 0; }

double HalvexPortalManageOptions::CurrentOptionValue() const { return IsAppConnected() ? network.Get()->currentOptionValue : 0.0; }

void HalvexPortalManageOptions::AcknowledgeOption()
{
    if (HalvexPortalNetwork* hub = network.Get()) {
        hub->AcknowledgeOption();
    }
}

}

#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace Orvalis {

class HalvexPortalNetwork;

// The options the control centre pushes, as the app reads them, through
// the tracking hub. For now it holds only the hub the set-up gives it.
class HalvexPortalManageOptions : public engine::Component {
public:
    engine::Ref<HalvexPortalNetwork> network;

    void Init(HalvexPortalNetwork* hub);
};

}

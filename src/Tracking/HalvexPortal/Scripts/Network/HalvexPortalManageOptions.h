#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace Orvalis {

class HalvexPortalNetwork;

// The options the control centre pushes, as the app reads them through the
// tracking hub. Without a hub, or a hub without a client and without another
// source, the app counts as not connected and every option reads as none.
class HalvexPortalManageOptions : public engine::Component {
public:
    engine::Ref<HalvexPortalNetwork> network;

    void Init(HalvexPortalNetwork* hub);

    bool IsAppConnected() const;
    // The hub's current option while connected, else 0.
    int CurrentOption() const;
    double CurrentOptionValue() const;
    // The client's option goes back to none; the hub copies it at its next physics step.
    void AcknowledgeOption();
};

}

#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace Orvalis {

class HalvexPortalManageOptions;

// A sample reader of the control centre's options: it logs options 1 to 3
// with their value and acknowledges them, leaving other ids for others.
class SampleManageOptions : public engine::Component {
public:
    engine::Ref<HalvexPortalManageOptions> optionsManager;

protected:
    void Update() override;
};

}

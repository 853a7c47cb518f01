#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

class CarAnimated;

// The rally demo scene's manager: it starts driving its car 2 s after it starts.
class DakarManager : public engine::Component {
public:
    static constexpr float DriveDelay = 2.0f;

    engine::Ref<CarAnimated> carAnimated;
    void Drive();

protected:
    void Start() override;
};

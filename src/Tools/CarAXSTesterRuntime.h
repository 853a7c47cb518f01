#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <string>
#include <vector>

class CarAnimated;

// Puts a car model back at rest while its author tests it: every accessory
// off, and the closing triggers fired on the body and seat animators.
class CarAXSTesterRuntime : public engine::Component {
public:
    engine::Ref<CarAnimated> targetCar;
    std::vector<std::string> restAnimTriggers { "CloseFLDoor", "CloseFRDoor", "CloseRLDoor", "CloseRRDoor", "CloseTrunk", "SeatHigh" };

    void DeactivateAllAXS();
    void FireRestTriggers();
};

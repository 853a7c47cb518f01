#pragma once

#include "engine/core/Component.h"

#include <string>

// The painted car. Only what the application state reads stands here so
// far; the car model subsystem completes it.
class Car : public engine::Component {
public:
    std::string carName;
    std::string carDefinition;
};

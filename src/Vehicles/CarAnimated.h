#pragma once

#include "Vehicles/Car.h"

#include <string>

// The component at the root of every car model. Only its identity stands
// here so far; the car model subsystem completes it.
class CarAnimated : public Car {
public:
    // The car's identity everywhere: file names, analytics, sync, configurator requests.
    std::string carId;
};

/*
 * Waits a short delay after starting, then switches its car to driving, if one is set.
 */
#include "Vehicles/Driving/DakarManager.h"

#include "Vehicles/CarAnimated.h"

void DakarManager::Start()
{
    Invoke("Drive", DriveDelay, [this] { Drive(); });
}

void DakarManager::Drive()
{
    if (auto* car = carAnimated.Get()) {
        car->ActivateDriving(true);
    }
}

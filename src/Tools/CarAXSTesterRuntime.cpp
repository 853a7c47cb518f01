/*
 * Two independent operations bring the target car to rest, one through its accessory manager and
 * the other through its animators, and neither does anything without a car.
 */
#include "Tools/CarAXSTesterRuntime.h"

#include "Vehicles/CarAnimated.h"
#include "Vehicles/CarAXSManager.h"

void CarAXSTesterRuntime::DeactivateAllAXS()
{
    if (!targetCar || !targetCar->carAXSManager) {
        return;
    }
    CarAXSManager& manager = *targetCar->carAXSManager;
    for (int id = 0; id < static_cast<int>(manager.axsList.size()); ++id) {
        // Accessories already off are passed over, so ActivateAxs runs for real changes only.
        if (manager.axsList[static_cast<size_t>(id)].IsOn()) {
            manager.ActivateAxs(id, false);
        }
    }
}

void CarAXSTesterRuntime::FireRestTriggers()
{
    if (!targetCar) {
        return;
    }
    for (const auto& trigger : restAnimTriggers) {
        if (trigger.empty()) {
            continue;
        }
        // A car without a body animator still gets the trigger on its seats.
        if (targetCar->bodyAnimator) {
            targetCar->bodyAnimator->SetTrigger(trigger);
        }
        for (const auto& [seat, list] : targetCar->seatAnimators) {
            for (const auto& animator : list.animators) {
                if (animator) {
                    animator->SetTrigger(trigger);
                }
            }
        }
    }
}

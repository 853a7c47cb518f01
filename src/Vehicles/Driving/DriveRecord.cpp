/*
 * Reads a recorded drive through one shared index and answers with an empty optional when the
 * index lies outside the list asked for. The position and command getters advance the index and
 * the info getter does not, so a step takes its info first and only one of the other two.
 */
#include "Vehicles/Driving/DriveRecord.h"

namespace {

template<typename T>
bool Holds(const std::vector<T>& list, int index)
{
    return index >= 0 && index < static_cast<int>(list.size());
}

}

engine::Pose& CarPosition::Wheel(int mesh)
{
    switch (mesh) {
    case 0:
        return wheelFR;
    case 1:
        return wheelFL;
    case 2:
        return wheelRR;
    // Any index other than 0 to 2 ends here, so a valid reference is returned in every case.
    default:
        return wheelRL;
    }
}

const engine::Pose& CarPosition::Wheel(int mesh) const { return const_cast<CarPosition&>(*this).Wheel(mesh); }

std::optional<CarPosition> DriveRecord::GetCarFirstPosition() const
{
    if (carPositions.empty()) {
        return std::nullopt;
    }
    return carPositions.front();
}

std::optional<CarPosition> DriveRecord::GetCarPosition()
{
    if (!Holds(carPositions, currentValue)) {
        return std::nullopt;
    }
    return carPositions[static_cast<std::size_t>(currentValue++)];
}

std::optional<CarInfo> DriveRecord::GetCarInfo() const
{
    if (!Holds(carInfos, currentValue)) {
        return std::nullopt;
    }
    return carInfos[static_cast<std::size_t>(currentValue)];
}

std::optional<DriveCommands> DriveRecord::GetCurrentCommand()
{
    if (!Holds(driveCommands, currentValue)) {
        return std::nullopt;
    }
    return driveCommands[static_cast<std::size_t>(currentValue++)];
}

#pragma once

#include "engine/core/Math.h"

#include <optional>
#include <vector>

// The four commands of one physics step, in the order the input gives them.
struct DriveCommands {
    float steeringValue { 0.0f };
    float accelValue { 0.0f };
    float brakeValue { 0.0f };
    float handbrakeValue { 0.0f };
};

// The engine sound's inputs of one physics step.
struct CarInfo {
    float engineCurrentRPM { 0.0f };
    float carCurrentSpeed { 0.0f };
    bool isShifting { false };
    bool gasPedalPressing { false };
    bool isReversing { false };
};

// Local poses of the car object and of its four wheel meshes. Wheel mesh 0
// is `wheelFR`, 1 `wheelFL`, 2 `wheelRR` and 3 `wheelRL`.
struct CarPosition {
    engine::Pose wheelFL;
    engine::Pose wheelFR;
    engine::Pose wheelRR;
    engine::Pose wheelRL;
    engine::Pose car;

    engine::Pose& Wheel(int mesh);
    const engine::Pose& Wheel(int mesh) const;
};

// One recorded drive: entry i of each list belongs to physics step i of
// the recording, and `currentValue` is where a replay stands.
class DriveRecord {
public:
    std::vector<DriveCommands> driveCommands;
    std::vector<CarPosition> carPositions;
    std::vector<CarInfo> carInfos;
    int currentValue { 0 };

    void Reset() { currentValue = 0; }
    bool IsEnded() const { return currentValue >= static_cast<int>(driveCommands.size()); }
    std::optional<CarPosition> GetCarFirstPosition() const;
    // The position at the replay index, which then advances; none (and no advance) past the end.
    std::optional<CarPosition> GetCarPosition();
    // The info at the replay index, without advancing.
    std::optional<CarInfo> GetCarInfo() const;
    // The commands at the replay index, which then advances.
    std::optional<DriveCommands> GetCurrentCommand();
};

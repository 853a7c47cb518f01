#pragma once

#include "engine/ar/ARDevice.h"
#include "engine/core/Component.h"

#include <memory>
#include <optional>
#include <vector>

namespace engine {

class ARPlane;
class Material;

// Keeps one child object with an ARPlane for each plane the device has
// detected: made when the plane is found, resized as it grows, destroyed
// when the session forgets it. Planes sit on `planeLayer`, so gestures can
// ray against them with a layer mask.
class ARPlaneManager : public Component {
public:
    int planeLayer { 8 };

    // The tracked planes, oldest first.
    std::vector<ARPlane*> Trackables() const;
    int TrackableCount() const { return static_cast<int>(Trackables().size()); }
    ARPlane* GetPlane(uint64_t trackableId) const;

    // Shows or hides the planes' pictures; their colliders stay either way.
    // Planes found later follow the last setting.
    void SetTrackablesActive(bool active);
    bool TrackablesActive() const { return trackablesActive_; }

    // From the device: bring the plane objects up to date.
    void Sync(const std::optional<ARDevice::Plane>& floor);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    std::shared_ptr<Material> material_;
    bool trackablesActive_ { true };
};

}

#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/Bounds.h"

#include <optional>

namespace engine {
class World;
}

// Sits on a luggage model: on request it gives the model one box collider
// around its meshes, so a tap on a packed or demo object finds it.
class TrunkAccesoryGO : public engine::Component {
public:
    // The "TrunkAccesoryGO" record of model extras: `doBounds`.
    static void Register(engine::World& world);

    // The layer the model is put on with its collider, which the car
    // view's taps test.
    static constexpr int TapLayer = 12;

    // A one-shot request, served (and cleared) at the next frame step.
    bool doBounds { false };

    void RemoveExistingColliders();
    // The box, in this object's frame, around the world boxes of every
    // renderer here and below; a zero box at the origin without one.
    engine::Bounds CalculateLocalBounds() const;
    // The same union in world space.
    engine::Bounds CalculateBounds() const;

protected:
    void Update() override;

private:
    engine::Bounds TransformBoundsToLocal(const engine::Bounds& world) const;
};

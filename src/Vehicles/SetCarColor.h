#pragma once

#include "Vehicles/ColorsDictionnary.h"

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

#include <string>

namespace engine {
class World;
}

// Paints one model part (a showcase piece, a swatch sphere) with a fixed
// paint of the dictionary when it is first enabled: the first mesh renderer
// on the object or its children gets the paint in its own material.
class SetCarColor : public engine::Component {
public:
    // (-1, -1): the paint's own flakes tiling.
    static constexpr engine::Vec2 NoForcedTiling { -1.0f, -1.0f };

    // The "SetCarColor" record of model extras: fields `colorCode` and
    // `forceFlakesTiling` ([x, y]).
    static void Register(engine::World& world);

    engine::Ref<ColorsDictionnary> dico;
    std::string colorCode;
    engine::Vec2 forceFlakesTiling { NoForcedTiling };

protected:
    void Start() override;
};

#pragma once

#include "engine/ar/ARTypes.h"
#include "engine/core/Component.h"

namespace engine {

class World;

// The AR session: while enabled the simulated device runs and tracks (see
// ARDevice for the walk of states); disabling it stops tracking and keeps
// what was found; Reset forgets the planes and tracks anew.
class ARSession : public Component {
public:
    void Reset();

    // The framework's state, which the availability wait polls.
    static ARSessionState State(World& world);
    static void CheckAvailability(World& world);

protected:
    void OnEnable() override;
    void OnDisable() override;
};

}

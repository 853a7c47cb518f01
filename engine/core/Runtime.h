#pragma once

#include <cstdint>

namespace engine {

class World;

// Runs the frames of one world. A frame, in this order:
//   1. input (posted main-thread work, platform events, touch phases)
//   2. physics steps (fixed 0.02 s of scaled time each)
//   3. frame steps
//   4. routines and delayed calls
//   5. late steps
//   6. rendering
//   7. end-of-frame routines
//   8. deferred destruction, then a pending scene load and the prefs save
class Runtime {
public:
    explicit Runtime(World& world)
        : world_(world)
    {
    }

    void Step(float deltaSeconds);
    void StepTicks(int64_t deltaTicks);

private:
    World& world_;
};

}

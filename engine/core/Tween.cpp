#include "engine/core/Tween.h"

#include "engine/core/World.h"

namespace engine {

Routine Tween(float duration, float from, float to, std::function<void(float)> set, TweenTime time)
{
    if (duration <= 0.0f) {
        set(to);
        co_return;
    }
    float elapsed = 0.0f;
    for (;;) {
        // A routine runs in its owner's world, so the current world's clock is the owner's.
        auto& clock = World::Current()->GetTime();
        elapsed += time == TweenTime::Scaled ? clock.deltaTime() : clock.unscaledDeltaTime();
        if (elapsed >= duration) {
            set(to);
            co_return;
        }
        set(from + (to - from) * (elapsed / duration));
        co_await EndOfFrame {};
    }
}

}

#pragma once

#include "engine/core/Routine.h"

#include <functional>

namespace engine {

enum class TweenTime { Scaled, Unscaled };

// Moves a value from `from` to `to` in a straight line over `duration` seconds
// of scaled or unscaled time, handing each step to `set`. The first step comes
// at once, one frame's time in; each next one at the end of a frame; the last
// hands `to` itself, so the value never overshoots. A duration of 0 or less
// hands `to` at once.
//
// The routine belongs to whoever starts it (`StartRoutine(Tween(...))`) or
// awaits it as a child; `set` may only touch what lives as long as that owner.
Routine Tween(float duration, float from, float to, std::function<void(float)> set, TweenTime time = TweenTime::Scaled);

}

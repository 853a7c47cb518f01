#pragma once

#include "AppManagement/SerializableDictionary.h"

#include "engine/anim/Animator.h"
#include "engine/core/Ref.h"

#include <vector>

// The animators of one seat.
struct AnimatorList {
    std::vector<engine::Ref<engine::Animator>> animators;
};

// Per seat index, the animators of that seat.
using SeatAnimators = SerializableDictionary<int, AnimatorList>;

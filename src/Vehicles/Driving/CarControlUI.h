#pragma once

#include "AppManagement/HoldableButton.h"

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

// The driving controls panel: the five hold buttons the driving input reads.
class CarControlUI : public engine::Component {
public:
    engine::Ref<HoldableButton> left;
    engine::Ref<HoldableButton> right;
    engine::Ref<HoldableButton> accelerate;
    engine::Ref<HoldableButton> brake;
    engine::Ref<HoldableButton> handbrake;
};
